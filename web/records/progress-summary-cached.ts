// A book's progress summary through the profile's saved replays: the shelf's cards and series
// lines sum up each book as the reader session opens it, so a long history is replayed once and
// not again for every card each time the shelf is shown.
import type { ProgressCache, CachedProgressSource } from './progress-cache';
import { type BookContent, buildProgressIndex } from './progress-index';
import { type ProgressSummary, summaryOfProgress } from './progress';
import type { PredictionRecord } from './types';

/** What a summary through the cache reads of a store. */
export interface CachedSummarySource extends CachedProgressSource {
  listPredictions(bookId: string): Promise<PredictionRecord[]>;
}

/** A book's progress summary at a time, equal to the full replay's (`loadProgressSummary`), loaded through the cache. */
export async function loadCachedProgressSummary(
  cache: ProgressCache,
  source: CachedSummarySource,
  book: BookContent,
  now: number,
): Promise<ProgressSummary> {
  const index = buildProgressIndex(book);
  const [loaded, predictions, gates] = await Promise.all([
    cache.load(source, index),
    source.listPredictions(book.bookId),
    source.listGates(book.bookId),
  ]);
  const { progress } = loaded.progress.reconcile();
  const started =
    loaded.mark.attempts.count > 0 || loaded.mark.shown.count > 0 || predictions.length > 0 || gates.length > 0;
  return summaryOfProgress(index, progress, started, now);
}
