// The blocks of an opened book the session acts on, found once when it opens:
// exercises, explores (with the named predictions of code cells) and self-checks,
// each by id, with the chapter file each id sits in.
import { cellPredictionExplore } from '../predict/cell-prediction';
import { isNode, walk, type ContentNode } from '../package/content';

/** A chapter as the session reads it: its file and its content tree. */
export interface SessionChapter {
  readonly file: string;
  readonly children?: ContentNode[];
}

/** The book's interactive blocks by id, in chapter order; the first node of an id wins. */
export interface BookBlocks {
  readonly exercises: ReadonlyMap<string, ContentNode>;
  readonly explores: ReadonlyMap<string, ContentNode>;
  readonly checks: ReadonlyMap<string, ContentNode>;
  /** Every block id to the file of its chapter. */
  readonly chapterOf: ReadonlyMap<string, string>;
  /** The chapters' files in book order. */
  readonly chapterFiles: readonly string[];
}

const idOf = (node: ContentNode): string | undefined =>
  typeof node.id === 'string' && node.id !== '' ? node.id : undefined;

/** Walks every chapter once and indexes its exercises, explores, cell predictions and self-checks. */
export function bookBlocks(chapters: readonly SessionChapter[]): BookBlocks {
  const exercises = new Map<string, ContentNode>();
  const explores = new Map<string, ContentNode>();
  const checks = new Map<string, ContentNode>();
  const chapterOf = new Map<string, string>();
  const keep = (table: Map<string, ContentNode>, id: string | undefined, node: ContentNode, file: string) => {
    if (id === undefined || table.has(id)) return;
    table.set(id, node);
    if (!chapterOf.has(id)) chapterOf.set(id, file);
  };
  for (const chapter of chapters) {
    const children = Array.isArray(chapter.children) ? chapter.children : [];
    walk(children, (node) => {
      if (node.type === 'fenn:exercise') keep(exercises, idOf(node), node, chapter.file);
      else if (node.type === 'fenn:explore') keep(explores, idOf(node), node, chapter.file);
      else if (node.type === 'fenn:check') keep(checks, idOf(node), node, chapter.file);
      else if (node.type === 'fenn:cell' && Array.isArray(node.predicts)) {
        for (const prediction of node.predicts) {
          if (!isNode(prediction)) continue;
          const id = idOf(prediction);
          if (id !== undefined && !explores.has(id))
            keep(explores, id, cellPredictionExplore(prediction), chapter.file);
        }
      }
    });
  }
  return { exercises, explores, checks, chapterOf, chapterFiles: chapters.map((c) => c.file) };
}
