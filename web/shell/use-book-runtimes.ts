// The app root's runtimes for the book it shows: made once per opened book through the page's
// holder, disposed when the book changes, the library shows or the root goes.
import { useEffect, useMemo } from 'preact/hooks';
import type { Words } from '../i18n/words';
import type { BookRuntimes } from '../runtime/book-runtimes';
import type { OpenedBook } from '../reader/package/open';
import type { RuntimesHolder } from './runtimes-holder';

/** The runtimes of `opened` (none while no book is shown); `words` gives the learner's current words. */
export function useBookRuntimes(
  holder: RuntimesHolder,
  opened: OpenedBook | undefined,
  words: () => Words,
): BookRuntimes | undefined {
  const runtimes = useMemo(() => (opened ? holder.open(opened.data, words) : undefined), [holder, opened]);
  useEffect(() => {
    if (!runtimes) holder.close();
    return () => {
      if (runtimes && holder.current() === runtimes) holder.close();
    };
  }, [runtimes]);
  return runtimes;
}
