// The preview's learner store: the learner store's operations over a wrapped store, with change
// listeners the author tools follow, and variant picks kept in memory only, so an author can show
// an exercise in another variant without writing anything.
import type { ShownRecord } from '../records/types';
import type { LearnerStore } from '../records/store';

/** One variant picked in the author tools; newer than every stored row when made. */
export interface VariantPick extends ShownRecord {}

/** What the preview store adds to the learner store. */
export interface PreviewStoreExtras {
  readonly inner: LearnerStore;
  pickVariant(bookId: string, exerciseId: string, variant: number, now: number): Promise<VariantPick>;
  clearPicks(bookId: string): void;
  picked(bookId: string): VariantPick[];
  /** Calls the listener once after the writes of a task; answers the function that removes it. */
  onChange(listener: () => void): () => void;
}

/** A learner store for the preview. */
export type PreviewStore = LearnerStore & PreviewStoreExtras;

/** The state every preview store of one preview shares: the picks. */
export interface PreviewPicks {
  readonly list: VariantPick[];
}

/** The learner store's operations that write. */
const WRITES: ReadonlySet<string> = new Set([
  'installBook',
  'addAttempt',
  'addShown',
  'addHint',
  'addPrediction',
  'upsertConcept',
  'recordGatePass',
  'saveWorking',
  'saveScratch',
  'addMark',
  'updateMark',
  'removeMark',
  'importProfile',
]);

/** Wraps a learner store; `notifies` false for the store of a transaction, which notifies once at its end. */
export function createPreviewStore(
  inner: LearnerStore,
  picks: PreviewPicks = { list: [] },
  notifies = true,
): PreviewStore {
  const listeners = new Set<() => void>();
  let scheduled = false;
  const notify = () => {
    if (!notifies || scheduled) return;
    scheduled = true;
    // After every microtask of this task has run, so the writes of one task are heard once.
    setTimeout(() => {
      scheduled = false;
      for (const listener of [...listeners]) listener();
    }, 0);
  };
  const lastTimestamp = async (): Promise<number | undefined> => {
    const stored = await inner.lastTimestamp();
    const newest = picks.list.reduce<number | undefined>((m, p) => (m === undefined || p.ts > m ? p.ts : m), undefined);
    if (stored === undefined) return newest;
    if (newest === undefined) return stored;
    return Math.max(stored, newest);
  };
  const extras: PreviewStoreExtras & Record<string, unknown> = {
    inner,
    async pickVariant(bookId, exerciseId, variant, now) {
      const last = await lastTimestamp();
      const ts = Math.max(Math.floor(now), last === undefined ? -Infinity : last + 1);
      const pick = { bookId, exerciseId, variant, ts };
      picks.list.push(pick);
      notify();
      return pick;
    },
    clearPicks(bookId) {
      for (let i = picks.list.length - 1; i >= 0; i--) if (picks.list[i].bookId === bookId) picks.list.splice(i, 1);
      notify();
    },
    picked: (bookId) => picks.list.filter((p) => p.bookId === bookId),
    onChange(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    async listShown(bookId: string, exerciseId?: string) {
      const rows = await inner.listShown(bookId, exerciseId);
      const mine = picks.list.filter(
        (p) => p.bookId === bookId && (exerciseId === undefined || p.exerciseId === exerciseId),
      );
      return [...rows, ...mine.map((p) => ({ ...p }))];
    },
    lastTimestamp,
    async transaction<T>(body: (tx: LearnerStore) => Promise<T> | T): Promise<T> {
      const result = await inner.transaction((tx) => body(createPreviewStore(tx, picks, false)));
      notify();
      return result;
    },
  };
  return new Proxy(inner, {
    get(target, prop) {
      if (typeof prop === 'string' && prop in extras) return extras[prop];
      const value = Reflect.get(target, prop, target);
      if (typeof value !== 'function') return value;
      if (typeof prop === 'string' && WRITES.has(prop)) {
        return async (...args: unknown[]) => {
          const result = await (value as (...a: unknown[]) => Promise<unknown>).apply(target, args);
          notify();
          return result;
        };
      }
      return (value as (...a: unknown[]) => unknown).bind(target);
    },
  }) as PreviewStore;
}
