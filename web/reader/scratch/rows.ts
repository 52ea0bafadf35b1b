// The rows of the scratch paper and what keys, pastes and buttons do to them: pure functions from
// rows to rows, each telling where the focus goes next and what must be said.

/** One row: a key unique in the page (so a row keeps its identity) and its text. */
export interface Row {
  readonly key: number;
  readonly text: string;
}

/** Most rows a scratch paper holds. */
export const MAX_ROWS = 200;
/** Most characters in one row. */
export const MAX_ROW_CHARS = 1000;

/** Where the caret goes after an edit: a row by key and an offset in its text. */
export interface Caret {
  readonly key: number;
  readonly offset: number;
}

/** What an edit gives: the new rows and the caret, or a refusal at the row limit. */
export type RowEdit =
  { readonly rows: readonly Row[]; readonly caret: Caret; readonly cut?: boolean } | { readonly refused: 'max-rows' };

/** Makes keys unique in the page. */
export type KeyMaker = () => number;

let pageKey = 0;
/** The page's own key maker. */
export const pageKeys: KeyMaker = () => ++pageKey;

/** Rows made from saved texts; an empty list gives one empty row. */
export function rowsOf(texts: readonly string[], key: KeyMaker): Row[] {
  const list = texts.length === 0 ? [''] : texts;
  return list.map((text) => ({ key: key(), text }));
}

/** Cuts a text to the row limit, never inside a surrogate pair. */
export function cutRow(text: string): { readonly text: string; readonly cut: boolean } {
  if (text.length <= MAX_ROW_CHARS) return { text, cut: false };
  let end = MAX_ROW_CHARS;
  const last = text.charCodeAt(end - 1);
  if (last >= 0xd800 && last <= 0xdbff) end -= 1;
  return { text: text.slice(0, end), cut: true };
}

/** Enter in row `index` with the selection from `start` to `end`. */
export function splitRow(rows: readonly Row[], index: number, start: number, end: number, key: KeyMaker): RowEdit {
  if (rows.length >= MAX_ROWS) return { refused: 'max-rows' };
  const row = rows[index];
  const before = row.text.slice(0, start);
  const after = row.text.slice(end);
  const next = rows.slice();
  if (start === 0 && end === 0 && row.text !== '') {
    // The caret at the very start of a written row: an empty row goes above and the text keeps its identity.
    next.splice(index, 0, { key: key(), text: '' });
    return { rows: next, caret: { key: row.key, offset: 0 } };
  }
  const lower = { key: key(), text: after };
  next.splice(index, 1, { key: row.key, text: before }, lower);
  return { rows: next, caret: { key: lower.key, offset: 0 } };
}

/** Backspace in an empty row: the row goes and the caret ends the row above; undefined when nothing happens. */
export function joinEmptyRow(rows: readonly Row[], index: number): RowEdit | undefined {
  if (rows.length <= 1 || rows[index].text !== '') return undefined;
  const next = rows.filter((_, i) => i !== index);
  if (index === 0) return { rows: next, caret: { key: next[0].key, offset: 0 } };
  const above = next[index - 1];
  return { rows: next, caret: { key: above.key, offset: above.text.length } };
}

/** Arrow Up or Down from row `index` at `column`: the row to go to and the caret there, or undefined at the edge. */
export function moveCaret(rows: readonly Row[], index: number, column: number, down: boolean): Caret | undefined {
  const target = rows[index + (down ? 1 : -1)];
  if (!target) return undefined;
  return { key: target.key, offset: Math.min(column, target.text.length) };
}

/** The lines of a pasted text, or undefined when it holds no line break (the input takes it as it is). */
export function pastedLines(text: string): string[] | undefined {
  const lines = text.replace(/\r\n?/g, '\n').replace(/\n+$/, '').split('\n');
  return lines.length > 1 ? lines : undefined;
}

/** A multi-line paste into row `index` over the selection from `start` to `end`. */
export function pasteRows(
  rows: readonly Row[],
  index: number,
  start: number,
  end: number,
  lines: readonly string[],
  key: KeyMaker,
): RowEdit {
  const row = rows[index];
  const before = row.text.slice(0, start);
  const after = row.text.slice(end);
  const room = MAX_ROWS - rows.length + 1;
  let pasted = lines.slice();
  if (pasted.length > room) pasted = [...pasted.slice(0, room - 1), pasted.slice(room - 1).join(' ')];
  const texts = pasted.map((line, i) => (i === 0 ? before + line : line));
  const lastLength = texts[texts.length - 1].length;
  texts[texts.length - 1] += after;
  let cut = false;
  const made: Row[] = texts.map((text, i) => {
    const c = cutRow(text);
    cut ||= c.cut;
    return { key: i === 0 ? row.key : key(), text: c.text };
  });
  const last = made[made.length - 1];
  const next = rows.slice();
  next.splice(index, 1, ...made);
  return { rows: next, caret: { key: last.key, offset: Math.min(lastLength, last.text.length) }, cut };
}

/** "Add a line": an empty row at the end. */
export function addRow(rows: readonly Row[], key: KeyMaker): RowEdit {
  if (rows.length >= MAX_ROWS) return { refused: 'max-rows' };
  const row = { key: key(), text: '' };
  return { rows: [...rows, row], caret: { key: row.key, offset: 0 } };
}

/** The rows' texts as saved. */
export function rowTexts(rows: readonly Row[]): string[] {
  return rows.map((r) => r.text);
}

/** Whether a row continues the row above ("=", "≈" or "~" first). */
export function continuesAbove(text: string): boolean {
  return /^\s*[=≈~]/u.test(text);
}

/** The last non-blank row above row `index`, or "" when there is none. */
export function lastWrittenAbove(rows: readonly Row[], index: number): string {
  for (let i = index - 1; i >= 0; i--) if (rows[i].text.trim()) return rows[i].text;
  return '';
}
