// The learner records of the web side: validation, schema, store, progress and reviews.
export { canonicalCopy, canonicalJson, compareCodePoints, plainData } from './canonical';
export { cardDue, cardToJson, firstCard, parseCard, rateCard, type RatingName, type StoredCard } from './cards';
export { MonotonicClock } from './clock';
export { DRIVER_CLOSED, sqlDriver, type SqlDriver, type SqlInvoke } from './driver';
export { errorReason, isStoreError, StoreError, type StoreErrorCode } from './errors';
export {
  chooseVariant,
  type ChoicePart,
  exerciseHistory,
  type ExerciseHistory,
  mergeTimeline,
  type Pass,
  type PassReason,
} from './history';
export {
  type ConceptStatus,
  type ExerciseStatus,
  type GateStatus,
  loadProgressSummary,
  loadRecords,
  minimumCover,
  Progress,
  ProgressError,
  type ProgressChange,
  type ProgressSummary,
  progressSummary,
  type RatingRecord,
  type ReviewItem,
  type ReviewQueue,
} from './progress';
export { type BookContent, buildProgressIndex, type ProgressIndex } from './progress-index';
export { type CachedProgressSource, type CacheOutcome, ProgressCache, type ProgressCacheShelf } from './progress-cache';
export { indexedDbCacheShelf, memoryCacheShelf } from './progress-cache-shelf';
export { loadProgress, type ProgressSource } from './progress-load';
export { ReviewRunner, type ReviewHost, ReviewSession, SessionError, type SessionSnapshot } from './review';
export { META_TABLE, migrate, MIGRATIONS, readRow, RECORD_TABLES, SCHEMA_VERSION } from './schema';
export { LearnerStore, MemoryStore, openSqlStore } from './store';
/** The record types the store reads and writes. */
export type * from './types';
export {
  validateAttempt,
  validateBook,
  validateConcept,
  validateGate,
  validateHint,
  validateMark,
  validatePrediction,
  validateScratch,
  validateShown,
  validateWorking,
} from './validate';
