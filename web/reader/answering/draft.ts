// What a learner has typed, chosen or placed for one answer part but not yet sent: the draft,
// where it starts from, the answer it sends, the text it previews, and the switch between one
// field and separate fields for vector-like parts. Drafts are values: every change is a new one.
import type { AnswerInput } from '../answers/input';
import { layoutOf, type PartLayout, type PartView } from './session-view';

/** A placed position. */
export interface Position {
  readonly x: number;
  readonly y: number;
}

/** How a vector-like part is typed: one field, or one field per component. */
export type DraftMode = 'text' | 'components';

/** The unsent answer of one part. */
export interface Draft {
  readonly text: string;
  readonly components: readonly string[];
  readonly mode: DraftMode;
  readonly choices: readonly string[];
  readonly position?: Position;
  readonly rows: readonly (readonly string[])[];
  readonly order: readonly string[];
  readonly left: readonly string[];
  readonly indents: Readonly<Record<string, number>>;
  readonly touched: boolean;
  readonly cells: Readonly<Record<string, string>>;
}

const VECTOR_LIKE = new Set(['vector', 'point', 'direction']);
const isRecord = (x: unknown): x is Record<string, unknown> => typeof x === 'object' && x !== null && !Array.isArray(x);
const blank = (s: string) => s.trim() === '';

/** Whether the part's answer is typed as components (vector, point, direction). */
export function isVectorLike(part: Pick<PartView, 'answerType'>): boolean {
  return VECTOR_LIKE.has(part.answerType);
}

/** The asked cells of a table layout, in reading order. */
export function askedCells(layout: PartLayout | undefined): string[] {
  if (layout?.kind !== 'table' || !Array.isArray(layout.rows)) return [];
  const ids: string[] = [];
  for (const row of layout.rows as unknown[]) {
    if (!Array.isArray(row)) continue;
    for (const cell of row)
      if (isRecord(cell) && cell.kind === 'asked' && typeof cell.id === 'string') ids.push(cell.id);
  }
  return ids;
}

function emptyRows(layout: PartLayout | undefined): string[][] {
  if (layout?.kind !== 'matrix') return [];
  const rows = typeof layout.rows === 'number' ? layout.rows : 0;
  const cols = layout.cols ?? 0;
  return Array.from({ length: rows }, () => Array.from({ length: cols }, () => ''));
}

function orderStart(layout: PartLayout | undefined): Pick<Draft, 'order' | 'indents'> {
  if (layout?.kind !== 'order' || !layout.items) return { order: [], indents: {} };
  const indents: Record<string, number> = {};
  for (const item of layout.items) indents[item.id] = layout.indent ? 0 : (item.indent ?? 0);
  return { order: layout.items.map((i) => i.id), indents };
}

/** A part's draft before anything was typed. */
export function emptyDraft(part: PartView): Draft {
  const n = part.components ?? 2;
  const cells: Record<string, string> = {};
  for (const id of askedCells(layoutOf(part))) cells[id] = '';
  return {
    text: '',
    components: Array.from({ length: n }, () => ''),
    mode: 'text',
    choices: [],
    rows: emptyRows(layoutOf(part)),
    ...orderStart(layoutOf(part)),
    left: [],
    touched: false,
    cells,
  };
}

const strings = (x: unknown): string[] | undefined =>
  Array.isArray(x) && x.every((s) => typeof s === 'string') ? (x as string[]).slice() : undefined;

/** A part's draft, started from its last recorded input when it has one. */
export function initialDraft(part: PartView): Draft {
  const draft = emptyDraft(part);
  const last: unknown = part.lastInput;
  if (typeof last === 'string') return { ...draft, text: last };
  if (!isRecord(last)) return draft;
  const components = strings(last.components);
  if (components) return { ...draft, components, mode: 'components' };
  const choices = strings(last.choices);
  if (choices) return { ...draft, choices };
  if (typeof last.x === 'number' && typeof last.y === 'number') return { ...draft, position: { x: last.x, y: last.y } };
  if (Array.isArray(last.rows)) return { ...draft, rows: last.rows.map((r) => strings(r) ?? []) };
  const order = strings(last.order);
  if (order) {
    const items = layoutOf(part)?.items?.map((i) => i.id) ?? [];
    if (!order.every((id) => items.includes(id))) return draft;
    const indents = { ...draft.indents };
    const given = Array.isArray(last.indents) ? last.indents : [];
    order.forEach((id, i) => {
      if (typeof given[i] === 'number') indents[id] = given[i] as number;
    });
    return { ...draft, order, left: items.filter((id) => !order.includes(id)), indents, touched: true };
  }
  if (isRecord(last.cells)) {
    const cells = { ...draft.cells };
    for (const id of Object.keys(cells)) if (typeof last.cells[id] === 'string') cells[id] = last.cells[id] as string;
    return { ...draft, cells };
  }
  return draft;
}

/** The answer the form sends for a part, or undefined when the part is blank. Texts go untrimmed. */
export function answerOf(part: PartView, draft: Draft): AnswerInput | undefined {
  const typed = blank(draft.text) ? undefined : draft.text;
  switch (part.answerType) {
    case 'matrix':
      return draft.rows.every((row) => row.every(blank)) ? undefined : { rows: draft.rows.map((r) => r.slice()) };
    case 'order':
      if (!draft.touched) return undefined;
      return layoutOf(part)?.indent
        ? { order: draft.order.slice(), indents: draft.order.map((id) => draft.indents[id] ?? 0) }
        : { order: draft.order.slice() };
    case 'table': {
      const ids = askedCells(layoutOf(part));
      if (ids.every((id) => blank(draft.cells[id] ?? ''))) return undefined;
      return { cells: Object.fromEntries(ids.map((id) => [id, draft.cells[id] ?? ''])) };
    }
    case 'choice':
      return draft.choices.length === 0 ? undefined : { choices: draft.choices.slice() };
    case 'position':
      if (typed !== undefined) return typed;
      return draft.position ? { x: draft.position.x, y: draft.position.y } : undefined;
    default:
      if (isVectorLike(part) && draft.mode === 'components') {
        return draft.components.every(blank) ? undefined : { components: draft.components.slice() };
      }
      return typed;
  }
}

const NO_PREVIEW = new Set(['choice', 'position', 'order', 'table']);

/** The text a part's draft previews, or undefined when it previews nothing. */
export function previewTextOf(part: PartView, draft: Draft): string | undefined {
  if (NO_PREVIEW.has(part.answerType)) return undefined;
  if (part.answerType === 'matrix') {
    if (draft.rows.length === 0 || draft.rows.some((row) => row.some(blank))) return undefined;
    return `[${draft.rows.map((row) => `[${row.map((e) => e.trim()).join(', ')}]`).join(', ')}]`;
  }
  if (isVectorLike(part) && draft.mode === 'components') {
    return draft.components.some(blank) ? undefined : `(${draft.components.map((c) => c.trim()).join(', ')})`;
  }
  return blank(draft.text) ? undefined : draft.text;
}

const OPENING = /^[([<⟨]\s*/u;
const CLOSING = /\s*[)\]>⟩]$/u;

/** A vector-like draft switched to one field or to separate fields, carrying what was typed across. */
export function switchMode(draft: Draft, mode: DraftMode): Draft {
  if (mode === draft.mode) return draft;
  if (mode === 'text') {
    const filled = draft.components.some((c) => !blank(c));
    return { ...draft, mode, text: filled ? `(${draft.components.map((c) => c.trim()).join(', ')})` : draft.text };
  }
  const inner = draft.text.trim().replace(OPENING, '').replace(CLOSING, '');
  const pieces = inner.split(',').map((p) => p.trim());
  return { ...draft, mode, components: pieces.length === draft.components.length ? pieces : draft.components };
}

/** Whether two JSON values are equal, members compared by name whatever their order. */
function sameJson(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  if (Array.isArray(a)) {
    const other = b as unknown[];
    return a.length === other.length && a.every((x, i) => sameJson(x, other[i]));
  }
  const x = a as Record<string, unknown>;
  const y = b as Record<string, unknown>;
  const keys = Object.keys(x);
  return keys.length === Object.keys(y).length && keys.every((k) => Object.hasOwn(y, k) && sameJson(x[k], y[k]));
}

/**
 * Whether a draft's answer differs from the part's last recorded input. The record comes back
 * from the store with its members in the store's order (a table's cells sorted by id), so members
 * are compared by name.
 */
export function differsFromLast(part: PartView, draft: Draft): boolean {
  return !sameJson(answerOf(part, draft) ?? null, part.lastInput ?? null);
}
