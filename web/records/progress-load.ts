// Loading a book's progress model from the learner store with lean reads: the
// attempts come without the columns the replay never reads, so a long history
// costs little more than its row count.
import { Progress, type ProgressOptions } from './progress';
import type { ProgressIndex } from './progress-index';
import type { AttemptRecord, ConceptRecord, GateRecord, ShownRecord } from './types';

/** What loading progress reads of a store. */
export interface ProgressSource {
  listAttemptTimeline(bookId: string, whole: readonly string[]): Promise<AttemptRecord[]>;
  listShown(bookId: string): Promise<ShownRecord[]>;
  listGates(bookId: string): Promise<GateRecord[]>;
  listConcepts(bookId: string): Promise<ConceptRecord[]>;
}

/**
 * The progress model of one book, as a full replay of all its rows would give it.
 * Only exercises whose every answer is a choice read their attempts whole, since
 * their misses are judged on what was answered.
 */
export async function loadProgress(
  source: ProgressSource,
  index: ProgressIndex,
  options: ProgressOptions = {},
): Promise<Progress> {
  const whole = [...index.exercises.values()].filter((e) => e.allChoice).map((e) => e.id);
  const [attempts, shown, gates, concepts] = await Promise.all([
    source.listAttemptTimeline(index.bookId, whole),
    source.listShown(index.bookId),
    source.listGates(index.bookId),
    source.listConcepts(index.bookId),
  ]);
  return new Progress(index, { attempts, shown, gates, concepts }, options);
}
