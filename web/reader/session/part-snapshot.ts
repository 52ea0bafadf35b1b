// What the pages need to draw one answer part: its type and shape from the
// prepared checker, and the learner's last verdict and input on it.
import type { Checker } from '../answers/checker';
import type { LastInput, LearnerVerdict, PartSnapshot } from './types';

/** Answer types whose fields show a live preview of what is typed. */
const PREVIEWABLE = new Set([
  'number',
  'expression',
  'vector',
  'point',
  'position',
  'matrix',
  'direction',
  'text',
  'table',
  'fraction',
]);

/** Answer types whose expected value has components the field draws one box each for. */
const COMPONENT_TYPES = new Set(['vector', 'point', 'direction']);

const isRecord = (x: unknown): x is Record<string, unknown> => typeof x === 'object' && x !== null && !Array.isArray(x);
const strings = (x: unknown): x is string[] => Array.isArray(x) && x.every((s) => typeof s === 'string');
const numbers = (x: unknown): x is number[] => Array.isArray(x) && x.every((s) => typeof s === 'number');

/** The number of components of a checker's expected value, whatever form its type keeps it in. */
function componentCount(checker: Checker): number | undefined {
  const expected = (checker as { expectedValue?: unknown }).expectedValue;
  if (Array.isArray(expected)) return expected.length;
  if (isRecord(expected)) {
    if (Array.isArray(expected.items)) return expected.items.length;
    if (Array.isArray(expected.components)) return expected.components.length;
    if (isRecord(expected.value) && Array.isArray(expected.value.items)) return expected.value.items.length;
  }
  return undefined;
}

/** A stored answer in one of the input shapes, or nothing when it is none of them. */
export function normaliseInput(input: unknown): LastInput | undefined {
  if (typeof input === 'string') return input;
  if (!isRecord(input)) return undefined;
  if (strings(input.components)) return { components: [...input.components] };
  if (strings(input.choices)) return { choices: [...input.choices] };
  if (typeof input.x === 'number' && typeof input.y === 'number') return { x: input.x, y: input.y };
  if (Array.isArray(input.rows) && input.rows.every(strings)) return { rows: input.rows.map((r) => [...r]) };
  if (strings(input.order)) {
    return numbers(input.indents)
      ? { order: [...input.order], indents: [...input.indents] }
      : { order: [...input.order] };
  }
  if (isRecord(input.cells) && Object.values(input.cells).every((c) => typeof c === 'string')) {
    return { cells: { ...(input.cells as Record<string, string>) } };
  }
  return undefined;
}

/** The snapshot of one answer part. */
export function partSnapshot(checker: Checker, verdict: LearnerVerdict | undefined, lastInput: unknown): PartSnapshot {
  const spec = checker.spec;
  const type = checker.answerType;
  const out: { -readonly [K in keyof PartSnapshot]: PartSnapshot[K] } = {
    id: checker.id,
    answerType: type,
    previewable: checker.authorError === undefined && PREVIEWABLE.has(type),
  };
  if (spec.choices.length > 0 && type !== 'order') {
    out.choices = structuredClone(spec.choices);
  }
  if (type === 'choice') out.multiple = spec.options.multiple?.trim() === 'true';
  if (COMPONENT_TYPES.has(type)) {
    const n = componentCount(checker);
    if (n !== undefined) out.components = n;
  }
  if (type === 'position' && spec.view !== undefined) out.view = structuredClone(spec.view);
  if (spec.units !== undefined) out.units = spec.units;
  else if (type === 'number' && spec.options.in !== undefined) {
    out.units = spec.options.in;
    out.unitGiven = true;
  }
  if (type === 'number' && spec.options.input === 'numeral') out.numeral = true;
  if (type === 'number' && spec.options.input === 'value') out.value = true;
  if (checker.layout !== undefined) out.layout = checker.layout;
  if (verdict) out.verdict = verdict;
  const input = normaliseInput(lastInput);
  if (input !== undefined) out.lastInput = input;
  return out;
}
