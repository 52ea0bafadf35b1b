// What the self-test needs to know about its book before it looks at the page: read with the
// reader's own package reader, so the checks expect what the book holds, not what the page shows.
import type { ContentNode } from '../reader/package/content';
import type { OpenResult } from '../reader/package/open';

import { SelfTestFailure } from './results';

/** Counts of what one chapter holds, in reading order. */
export interface ChapterStats {
  index: number;
  math: number;
  cells: number;
  predicts: number;
  fieldExercises: number;
  requestableHints: number;
  gradedCodeExercises: number;
}

/** The facts about the self-test's book. */
export interface BookFacts {
  bookId: string;
  exercises: ReadonlyMap<string, ContentNode>;
  review: boolean;
  chapters: readonly ChapterStats[];
  /** The first chapter with a field exercise, else the first chapter. */
  firstChapter: ChapterStats;
  /** The first chapter with a code cell, when there is one. */
  codeChapter: ChapterStats | null;
}

/** Reads a package's bytes; by default the reader's package reader, loaded on first use. */
export type PackageReader = (bytes: Uint8Array, name: string) => Promise<OpenResult>;

const MATH_TYPES = new Set(['inlineMath', 'math', 'fenn:x', 'fenn:xmath']);

const defaultReader: PackageReader = async (bytes, name) =>
  (await import('../reader/package/open')).readBookPackage(bytes, name);

function kids(node: ContentNode): ContentNode[] {
  return Array.isArray(node.children) ? node.children.filter((c) => typeof c === 'object' && c !== null) : [];
}

/** Whether an exercise has a hint a learner may ask for (one that answers no mistake). */
export function hasRequestableHint(exercise: ContentNode): boolean {
  return kids(exercise).some((c) => c.type === 'fenn:hint' && c.mistake === undefined);
}

function hasCode(node: ContentNode): boolean {
  return typeof node.code === 'string' && node.code.trim() !== '';
}

/** Counts one chapter's mathematics, cells, predictions and exercises, adding its exercises to `exercises`. */
export function chapterStats(
  index: number,
  children: readonly ContentNode[],
  exercises?: Map<string, ContentNode>,
): ChapterStats {
  const stats: ChapterStats = {
    index,
    math: 0,
    cells: 0,
    predicts: 0,
    fieldExercises: 0,
    requestableHints: 0,
    gradedCodeExercises: 0,
  };
  // Iterative: how deeply a chapter nests is up to its book.
  const stack: ContentNode[] = [...children].reverse();
  while (stack.length > 0) {
    const node = stack.pop()!;
    if (MATH_TYPES.has(node.type)) stats.math += 1;
    else if (node.type === 'fenn:cell') stats.cells += 1;
    else if (node.type === 'fenn:explore' && node.predict !== undefined && node.predict !== null) stats.predicts += 1;
    else if (node.type === 'fenn:exercise') {
      if (typeof node.id === 'string' && exercises && !exercises.has(node.id)) exercises.set(node.id, node);
      const parts = kids(node);
      if (node.grader === undefined) {
        stats.fieldExercises += 1;
        if (hasRequestableHint(node)) stats.requestableHints += 1;
      } else if (parts.some((c) => c.type === 'fenn:solution' && hasCode(c))) {
        stats.gradedCodeExercises += 1;
      }
    }
    const inner = kids(node);
    for (let i = inner.length - 1; i >= 0; i -= 1) stack.push(inner[i]);
  }
  return stats;
}

/** Opens the package and takes its facts; a refusal fails with the reader's detail. */
export async function bookFacts(
  bytes: Uint8Array,
  name: string,
  read: PackageReader = defaultReader,
): Promise<BookFacts> {
  const opened = await read(bytes, name);
  if (!opened.ok) throw new SelfTestFailure(`the package does not open: ${opened.refusal.detail}`, opened.refusal);
  const { book, review } = opened.opened;
  const exercises = new Map<string, ContentNode>();
  const chapters = book.chapters.map((chapter, index) => chapterStats(index, chapter.children, exercises));
  const empty = chapterStats(0, []);
  return {
    bookId: book.manifest.id,
    exercises,
    review: review !== undefined,
    chapters,
    firstChapter: chapters.find((c) => c.fieldExercises > 0) ?? chapters[0] ?? empty,
    codeChapter: chapters.find((c) => c.cells > 0) ?? null,
  };
}
