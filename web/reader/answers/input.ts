// What a learner gives for one answer part, when it counts as blank, and the
// trimmed copy of it that a verdict shows as observed.

/** A learner's input for one answer part, by the shape of the answer. */
export type AnswerInput =
  | string
  | { readonly components: readonly string[] }
  | { readonly choices: readonly string[] }
  | { readonly rows: readonly (readonly string[])[] }
  | { readonly order: readonly string[]; readonly indents?: readonly number[] }
  | { readonly cells: Readonly<Record<string, string>> }
  | { readonly x: number; readonly y: number };

const isRecord = (x: unknown): x is Record<string, unknown> => typeof x === 'object' && x !== null && !Array.isArray(x);
const blankText = (x: unknown): boolean => typeof x !== 'string' || x.trim() === '';
const texts = (x: unknown): unknown[] => (Array.isArray(x) ? x : []);

/**
 * Whether an input is blank: none at all, blanks only, all components, entries
 * or cells blank, no choice or order. A placed marker is never blank.
 */
export function isBlank(input: unknown): boolean {
  if (input === undefined || input === null) return true;
  if (typeof input === 'string') return input.trim() === '';
  if (!isRecord(input)) return false;
  if ('x' in input && 'y' in input) return false;
  if ('components' in input) return texts(input.components).every(blankText);
  if ('choices' in input) return texts(input.choices).length === 0;
  if ('rows' in input) return texts(input.rows).every((row) => texts(row).every(blankText));
  if ('order' in input) return texts(input.order).length === 0;
  if ('cells' in input) return isRecord(input.cells) ? Object.values(input.cells).every(blankText) : true;
  return false;
}

const trimText = (x: unknown): unknown => (typeof x === 'string' ? x.trim() : x);

/** The input as a verdict shows it: every text trimmed, lists copied, indents only when given. */
export function trimmedInput(input: unknown): unknown {
  if (typeof input === 'string') return input.trim();
  if (!isRecord(input)) return input;
  if ('x' in input && 'y' in input) return { x: input.x, y: input.y };
  if ('components' in input) return { components: texts(input.components).map(trimText) };
  if ('choices' in input) return { choices: texts(input.choices).map(trimText) };
  if ('rows' in input) return { rows: texts(input.rows).map((row) => texts(row).map(trimText)) };
  if ('order' in input) {
    const out: Record<string, unknown> = { order: texts(input.order).map(trimText) };
    if (input.indents !== undefined) out.indents = texts(input.indents).slice();
    return out;
  }
  if ('cells' in input && isRecord(input.cells)) {
    return { cells: Object.fromEntries(Object.entries(input.cells).map(([id, t]) => [id, trimText(t)])) };
  }
  return input;
}
