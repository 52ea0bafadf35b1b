// Before a chapter with code shows: its runtimes start booting and the code editor starts loading,
// so the first cell need not wait for either from the beginning. (Not earlier, at the book's
// opening: the runtime's 12 MB come through the app's scheme in small reads that hold up the
// page's own commands, and a save made as the window closes could then miss its time.)
import { useLayoutEffect } from 'preact/hooks';
import type { BookRuntimes } from '../runtime/book-runtimes';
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
