// The book-wide defaults book.yml sets for answers and working, applied to the compiled
// chapters where a block does not set its own.
import type { ContentNode } from '../reader/package/content';
import { NUMERAL_TYPES, VALUE_INPUT_TYPES, childNodes, isNode } from '../reader/package/content';
import { chapterKey } from '../reader/package/model';
import type { CompiledChapter } from './chapter';

/** The answer types a book-wide input mode reaches. */
const INPUT_REACH: Record<string, readonly string[]> = { numeral: NUMERAL_TYPES, value: VALUE_INPUT_TYPES };

function eachNode(nodes: readonly ContentNode[], visit: (node: ContentNode) => void): void {
  for (const node of nodes) {
    visit(node);
    eachNode(childNodes(node), visit);
    if (isNode(node.predict)) eachNode([node.predict], visit);
  }
}

/** The predictions of explores and the predictions bound to cells among these nodes. */
function predictionsOf(node: ContentNode): ContentNode[] {
  if (node.type === 'fenn:explore' && isNode(node.predict)) return [node.predict];
  if (node.type === 'fenn:cell' && Array.isArray(node.predicts)) return (node.predicts as unknown[]).filter(isNode);
  return [];
}

/** Gives every answer, check and number prediction without its own input mode the book's. */
export function applyAnswerDefaults(chapters: readonly CompiledChapter[], input: string | undefined): void {
  const reach = input === undefined ? undefined : INPUT_REACH[input];
  if (!input || !reach) return;
  for (const chapter of chapters) {
    eachNode(chapter.children, (node) => {
      if ((node.type === 'fenn:answer' || node.type === 'fenn:check') && reach.includes(String(node.answerType))) {
        const options = (node.options ??= {}) as Record<string, unknown>;
        if (options.input === undefined) options.input = input;
      }
      for (const prediction of predictionsOf(node)) {
        if (prediction.answerType === 'number' && prediction.input === undefined) prediction.input = input;
      }
    });
  }
}

/** The book's working levels: a default and per-chapter levels. */
export interface WorkingDefaults {
  readonly default?: string;
  readonly chapters?: Readonly<Record<string, string>>;
}

const isCodeExercise = (node: ContentNode) =>
  node.grader !== undefined || childNodes(node).some((c) => c.type === 'fenn:starter');

/** Gives each chapter's checks, declarative exercises and number predictions without a level the chapter's level. */
export function applyWorkingDefaults(chapters: readonly CompiledChapter[], working: WorkingDefaults | undefined): void {
  if (!working) return;
  for (const chapter of chapters) {
    const level = working.chapters?.[chapterKey(chapter.file)] ?? working.default;
    if (!level || level === 'plain') continue;
    for (const node of chapter.children) {
      if (node.type === 'fenn:check' && node.working === undefined) node.working = level;
      if (node.type === 'fenn:exercise' && node.working === undefined && !isCodeExercise(node)) node.working = level;
      for (const prediction of predictionsOf(node)) {
        if (prediction.answerType === 'number' && prediction.working === undefined) prediction.working = level;
      }
    }
  }
}
