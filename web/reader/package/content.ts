// The content tree of a chapter: mdast and MyST nodes mixed with the book format's
// own `fenn:` nodes, and the fixed vocabularies the rest of the reader shares.

/** Where a node stood in its source file, when the compiler recorded it. */
export interface Position {
  start?: { line: number; column?: number };
  end?: { line: number; column?: number };
}

/** One node of a chapter. Fields beyond `type`, `children` and `position` depend on the kind. */
export interface ContentNode {
  type: string;
  children?: ContentNode[];
  position?: Position;
  [field: string]: unknown;
}

/** The kinds of answer an exercise part may ask for. */
export const ANSWER_TYPES = [
  'number',
  'expression',
  'vector',
  'point',
  'choice',
  'order',
  'position',
  'table',
  'matrix',
  'direction',
  'text',
  'fraction',
] as const;
/** One kind of answer. */
export type AnswerType = (typeof ANSWER_TYPES)[number];

/** How a learner may work an answer out: the working modes, from none to a full calculator. */
export const WORKING_MODES = [
  'plain',
  'arithmetic',
  'algebra',
  'calculator',
  'calculator-functions',
  'calculator-only',
  'off',
] as const;
/** One working mode. */
export type WorkingMode = (typeof WORKING_MODES)[number];
/** The working modes under their other name. */
export const WORKING_LEVELS = WORKING_MODES;

/** How an answer is typed: a numeral, a value with units, or an expression. */
export const INPUT_MODES = ['numeral', 'value', 'expression'] as const;
/** One input mode. */
export type InputMode = (typeof INPUT_MODES)[number];
/** Answer types where the input mode "numeral" applies. */
export const NUMERAL_TYPES: readonly AnswerType[] = ['number', 'fraction', 'table'];
/** Answer types where an input mode applies at all. */
export const VALUE_INPUT_TYPES: readonly AnswerType[] = ['number', 'fraction', 'table', 'point', 'vector'];

/** The figures an answer may be given on: a number line, a tape, a grid, a map. */
export const ANSWER_VIEW_KINDS = ['line', 'tape', 'grid', 'map'] as const;
/** One kind of answer figure. */
export type AnswerViewKind = (typeof ANSWER_VIEW_KINDS)[number];

/** Exercise, explore, check, gate, concept, answer, choice and mistake ids. */
export const ID_RULE = /^[a-z0-9]+(?:-[a-z0-9]+)*$/;

/** Node kinds that are carried in the tree but never shown. */
export const NEVER_SHOWN = new Set(['html', 'comment', 'mystComment', 'definition', 'footnoteDefinition']);

/** Whether a value is an id by the id rule. */
export function isId(text: unknown): text is string {
  return typeof text === 'string' && ID_RULE.test(text);
}

/** Whether a value is one of the answer types. */
export function isAnswerType(text: unknown): text is AnswerType {
  return (ANSWER_TYPES as readonly unknown[]).includes(text);
}

/** Whether a value is one of the working modes. */
export function isWorkingLevel(text: unknown): text is WorkingMode {
  return (WORKING_MODES as readonly unknown[]).includes(text);
}

/** Whether a view (an object with a `kind`) is one of the answer views. */
export function isAnswerView(view: unknown): boolean {
  const kind = typeof view === 'object' && view !== null ? (view as { kind?: unknown }).kind : undefined;
  return (ANSWER_VIEW_KINDS as readonly unknown[]).includes(kind);
}

/** 1 for line and tape views, 2 for grid views, undefined for every other view. */
export function viewDimension(view: unknown): 1 | 2 | undefined {
  const kind = typeof view === 'object' && view !== null ? (view as { kind?: unknown }).kind : undefined;
  if (kind === 'line' || kind === 'tape') return 1;
  if (kind === 'grid') return 2;
  return undefined;
}

/** Whether a value from a chapter file is a node at all (a book may hold anything there). */
export function isNode(value: unknown): value is ContentNode {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The children of a node that are nodes; none when `children` is not a list. */
export function childNodes(node: ContentNode): ContentNode[] {
  return Array.isArray(node.children) ? node.children.filter(isNode) : [];
}

/** Walks a list of nodes depth first, in document order, passing over entries that are not nodes. */
export function walk(
  nodes: readonly ContentNode[],
  visit: (node: ContentNode, siblings: readonly ContentNode[], index: number) => void,
): void {
  // An explicit stack: how deeply a chapter nests is up to its book, not to the call stack.
  const stack: { list: readonly ContentNode[]; index: number }[] = [{ list: nodes, index: 0 }];
  while (stack.length > 0) {
    const top = stack[stack.length - 1];
    if (top.index >= top.list.length) {
      stack.pop();
      continue;
    }
    const index = top.index++;
    const node = top.list[index];
    if (!isNode(node)) continue;
    visit(node, top.list, index);
    if (Array.isArray(node.children)) stack.push({ list: node.children, index: 0 });
  }
}

/** Mistake codes about how an answer was written: it could not be read as asked. */
export const INPUT_CODES = [
  'syntax',
  'unknown-variable',
  'missing-units',
  'wrong-units',
  'missing-function',
  'missing-variable',
] as const;
/** Mistake codes about a readable value that is wrong. */
export const VALUE_CODES = ['sign', 'magnitude', 'precision', 'swapped-components', 'wrong-value'] as const;
/** Mistake codes that only some answer types detect. */
export const TYPE_CODES = [
  'transposed',
  'swapped-rows',
  'swapped-columns',
  'wrong-case',
  'spacing',
  'leading-zeros',
  'wrong-form',
  'reversed-order',
  'adjacent-swap',
  'wrong-indent',
  'distractor-used',
  'missing-item',
  'not-lowest-terms',
  'not-mixed',
  'not-improper',
  'reciprocal',
  'added-across',
  'subtracted-across',
  'uncoloured',
  'neighbours-share',
  'too-many-colours',
] as const;
/** Mistake codes a grading run reports about itself. */
export const RUNTIME_CODES = ['sampling-failed', 'grader-crashed'] as const;
/** Every code the reader detects on its own; an author may not declare these as mistakes. */
export const STANDARD_CODES: ReadonlySet<string> = new Set<string>([
  ...INPUT_CODES,
  ...VALUE_CODES,
  ...TYPE_CODES,
  ...RUNTIME_CODES,
]);
/** The codes the grading library keeps for itself: input, value and runtime codes. */
export const RESERVED_CODES: ReadonlySet<string> = new Set<string>([...INPUT_CODES, ...VALUE_CODES, ...RUNTIME_CODES]);
