// The book-wide defaults book.yml sets for answers and working, applied to the compiled
// chapters where a block does not set its own.
import type { ContentNode } from '../reader/package/content';
import { NUMERAL_TYPES, VALUE_INPUT_TYPES, childNodes, isNode } from '../reader/package/content';
import { chapterKey } from '../reader/package/model';
import { ChapterDraft, type ChapterNodes } from './chapter-draft';

/** The answer types a book-wide input mode reaches. */
const INPUT_REACH: Record<string, readonly string[]> = { numeral: NUMERAL_TYPES, value: VALUE_INPUT_TYPES };

/**
 * Each step's result by the chapter it was given and the setting it applied. Compiled chapters
 * are never changed, so an unchanged chapter of the next compile gets the same result back, and
 * the steps after it see the same chapter again.
 */
const appliedBefore = new WeakMap<ChapterNodes, Map<string, ChapterNodes>>();

function applied<C extends ChapterNodes>(chapter: C, setting: string, apply: () => C): C {
  let bySetting = appliedBefore.get(chapter);
  const known = bySetting?.get(setting);
  if (known) return known as C;
  const result = apply();
  if (!bySetting) appliedBefore.set(chapter, (bySetting = new Map()));
  bySetting.set(setting, result);
  return result;
}

/** Visits every node with the path to it from the top level, into explores' and cells' predictions too. */
function eachNode(
  nodes: readonly ContentNode[],
  visit: (node: ContentNode, path: readonly ContentNode[]) => void,
  above: readonly ContentNode[] = [],
): void {
  for (const node of nodes) {
    const path = [...above, node];
    visit(node, path);
    eachNode(childNodes(node), visit, path);
    if (isNode(node.predict)) eachNode([node.predict], visit, path);
  }
}

/** The predictions of explores and the predictions bound to cells among these nodes. */
function predictionsOf(node: ContentNode): ContentNode[] {
  if (node.type === 'fenn:explore' && isNode(node.predict)) return [node.predict];
  if (node.type === 'fenn:cell' && Array.isArray(node.predicts)) return (node.predicts as unknown[]).filter(isNode);
  return [];
}

/** The chapters with every answer, check and number prediction without its own input mode given the book's. */
export function applyAnswerDefaults<C extends ChapterNodes>(chapters: readonly C[], input: string | undefined): C[] {
  const reach = input === undefined ? undefined : INPUT_REACH[input];
  if (!input || !reach) return [...chapters];
  return chapters.map((chapter) =>
    applied(chapter, `input ${input}`, () => {
      const draft = new ChapterDraft(chapter);
      eachNode(draft.children, (node, path) => {
        if ((node.type === 'fenn:answer' || node.type === 'fenn:check') && reach.includes(String(node.answerType))) {
          const options = (node.options ?? {}) as Record<string, unknown>;
          if (options.input === undefined) draft.write(path).options = { ...options, input };
        }
        for (const prediction of predictionsOf(node)) {
          if (prediction.answerType === 'number' && prediction.input === undefined)
            draft.write([...path, prediction]).input = input;
        }
      });
      return draft.result() as C;
    }),
  );
}

/** The book's working levels: a default and per-chapter levels. */
export interface WorkingDefaults {
  readonly default?: string;
  readonly chapters?: Readonly<Record<string, string>>;
}

const isCodeExercise = (node: ContentNode) =>
  node.grader !== undefined || childNodes(node).some((c) => c.type === 'fenn:starter');

/** The chapters with each chapter's checks, declarative exercises and number predictions without a level given the chapter's. */
export function applyWorkingDefaults<C extends ChapterNodes>(
  chapters: readonly C[],
  working: WorkingDefaults | undefined,
): C[] {
  if (!working) return [...chapters];
  return chapters.map((chapter) => {
    const level = working.chapters?.[chapterKey(chapter.file)] ?? working.default;
    if (!level || level === 'plain') return chapter;
    return applied(chapter, `working ${level}`, () => {
      const draft = new ChapterDraft(chapter);
      for (const node of draft.children) {
        const kindTakes =
          (node.type === 'fenn:check' || (node.type === 'fenn:exercise' && !isCodeExercise(node))) &&
          node.working === undefined;
        if (kindTakes) draft.write([node]).working = level;
        for (const prediction of predictionsOf(node)) {
          if (prediction.answerType === 'number' && prediction.working === undefined)
            draft.write([node, prediction]).working = level;
        }
      }
      return draft.result() as C;
    });
  });
}
