// The marks of a test book over a fresh memory store, for the tests of the marks' views.
import { DEFAULT_WORDS } from '../../../i18n/catalogues';
import { MemoryStore } from '../../../records/store';
import type { ChapterOutline } from '../../pages/outlines';
import { MarksState } from '../marks-state';

/** The marks of book "b" over a fresh memory store at a fixed time, read unless `load` is false; timers never fire. */
export async function memoryMarks(
  outlines: readonly ChapterOutline[],
  { now = 1, load = true }: { now?: number; load?: boolean } = {},
): Promise<MarksState> {
  const marks = new MarksState({
    store: new MemoryStore(),
    bookId: 'b',
    outlines,
    now: () => now,
    words: DEFAULT_WORDS,
    timers: { setTimeout: () => 0, clearTimeout: () => undefined },
  });
  if (load) await marks.load();
  return marks;
}
