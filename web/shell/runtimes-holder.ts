// The application's hold on the open book's runtimes: made when a book opens, disposed when
// another opens or the screen goes, and started before a chapter that runs code is shown, so
// its first cell need not wait for the whole boot.
import type { Words } from '../i18n/words';
import { bookRuntimes, type BookRuntimes } from '../runtime/book-runtimes';
import type { DataFiles } from '../runtime/outcomes';
import { runtimesNeeded, type ContentNode } from '../runtime/runtimes-needed';

/** The holder of one page. */
export interface RuntimesHolder {
  /** Makes the runtimes of a newly opened book, disposing of the previous book's. */
  open(data: DataFiles, words: () => Words): BookRuntimes;
  /** The open book's runtimes, if a book is open. */
  current(): BookRuntimes | null;
  /** Starts every runtime the chapter uses; call before showing it. */
  prepareChapter(chapter: { readonly children?: readonly ContentNode[] }): void;
  /** Disposes of the open book's runtimes (the screen goes). */
  close(): void;
}

/** Starts each of the book's runtimes that the chapter's code needs; gives the names it started. */
export function bootNeeded(
  book: Pick<BookRuntimes, 'runtimes'>,
  chapter: { readonly children?: readonly ContentNode[] },
): string[] {
  const runtimes = book.runtimes as Readonly<Record<string, { boot(): Promise<unknown> } | undefined>>;
  const started: string[] = [];
  for (const name of runtimesNeeded(chapter)) {
    const runtime = Object.hasOwn(runtimes, name) ? runtimes[name] : undefined;
    if (!runtime) continue;
    void runtime.boot();
    started.push(name);
  }
  return started;
}

/** A holder; `make` builds a book's runtimes (the page's by default). */
export function createRuntimesHolder(make: typeof bookRuntimes = bookRuntimes): RuntimesHolder {
  let held: BookRuntimes | null = null;
  const close = () => {
    held?.dispose();
    held = null;
  };
  return {
    open(data, words) {
      close();
      held = make(data, words);
      return held;
    },
    current: () => held,
    prepareChapter(chapter) {
      if (held) bootNeeded(held, chapter);
    },
    close,
  };
}
