// Python-style indentation for the code editor: four-space steps, the lines a selection covers,
// and the indentation a new line takes from the text before the cursor.

/** Spaces in one indentation step. */
export const INDENT = 4;

/** A selection range as offsets into the text. */
export interface Range {
  readonly from: number;
  readonly to: number;
}

/** Where each line starts, for a text. */
function lineStarts(text: string): number[] {
  const starts = [0];
  for (let i = 0; i < text.length; i++) if (text[i] === '\n') starts.push(i + 1);
  return starts;
}

function lineAt(starts: readonly number[], offset: number): number {
  let lo = 0;
  let hi = starts.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (starts[mid] <= offset) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

/**
 * The line numbers (from 0) that the ranges cover, each once, in order; a non-empty range that
 * ends exactly at the start of a line leaves that line out.
 */
export function selectedLines(text: string, ranges: readonly Range[]): number[] {
  const starts = lineStarts(text);
  const lines = new Set<number>();
  for (const r of ranges) {
    const first = lineAt(starts, r.from);
    let last = lineAt(starts, r.to);
    if (r.to > r.from && last > first && starts[last] === r.to) last -= 1;
    for (let n = first; n <= last; n++) lines.add(n);
  }
  return [...lines].sort((a, b) => a - b);
}

/** The spaces Tab inserts at a column: up to the next multiple of four (a full four on one). */
export function tabSpaces(column: number): string {
  return ' '.repeat(INDENT - (column % INDENT));
}

/** How much to remove from the start of a line to dedent it: a tab, or up to four spaces. */
export function dedentWidth(line: string): number {
  if (line.startsWith('\t')) return 1;
  let n = 0;
  while (n < INDENT && line[n] === ' ') n++;
  return n;
}

const DEDENTING = /^(return|pass|break|continue|raise)\b/;

/** The indentation of the line after `before` (the current line's text up to the cursor). */
export function newLineIndent(before: string): string {
  const lead = /^[ \t]*/.exec(before)![0];
  const trimmed = before.trim();
  if (trimmed.startsWith('#')) return lead;
  const code = before.replace(/\s*#[^'"]*$/, '').trimEnd();
  if (code.endsWith(':')) return lead + ' '.repeat(INDENT);
  if (DEDENTING.test(trimmed)) {
    const width = lead.replace(/\t/g, ' '.repeat(INDENT)).length;
    return ' '.repeat(Math.max(0, width - INDENT));
  }
  return lead;
}
