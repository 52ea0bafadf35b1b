// Python's start, spread over the learner's way to the code: when a book with code is shown its
// runtime files are fetched and compiled and, on a first launch, its start-up image is made; before a chapter with code shows, its runtimes boot
// and the code editor starts loading, so the first cell need not wait for either from the start.
import { useEffect, useLayoutEffect } from 'preact/hooks';
import type { BookRuntimes } from '../runtime/book-runtimes';
import { runtimesNeeded } from '../runtime/runtimes-needed';
import type { ChapterOutline } from '../reader/pages/outlines';
import { loadCodeEditor } from '../reader/code/editor-load';
import { CODE_CHAPTER_PAINTED, markPaintedOnce } from './paint-mark';
import { bootNeeded } from './runtimes-holder';

/** Boots what the current chapter's code needs and starts the editor's load; nothing for a chapter without code. */
export function useChapterCode(
  code: Pick<BookRuntimes, 'runtimes'> | undefined,
  chapter: ChapterOutline | undefined,
  loadEditor: () => Promise<unknown> = loadCodeEditor,
): void {
  useLayoutEffect(() => {
    if (!chapter?.usesCode) return;
    markPaintedOnce(CODE_CHAPTER_PAINTED);
    loadEditor().catch(() => {
      // Each field says so itself and shows plain code.
    });
    if (code) bootNeeded(code, chapter.chapter);
  }, [code, chapter]);
}

/** Once the book is on screen, warms every runtime some chapter of it needs (its files, and its start-up image made when none is kept). */
export function useBookCodeWarm(
  code: Pick<BookRuntimes, 'runtimes'> | undefined,
  outlines: readonly ChapterOutline[],
): void {
  useEffect(() => {
    if (!code) return;
    const names = new Set<string>();
    for (const o of outlines) if (o.usesCode) for (const name of runtimesNeeded(o.chapter)) names.add(name);
    const runtimes = code.runtimes as Readonly<Record<string, { warm?(): Promise<void> } | undefined>>;
    for (const name of names) if (Object.hasOwn(runtimes, name)) void runtimes[name]?.warm?.();
  }, [code, outlines]);
}
