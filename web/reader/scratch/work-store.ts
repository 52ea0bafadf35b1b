// Where scratch work lives: the learner store handed down to exercises, the reading settings,
// the per-page cache that keeps rows and strokes while an exercise is drawn again, the store
// that keeps nothing, and the page's list of saves to make before its window closes.
import { createContext } from 'preact';
import type { ScratchRecord, Stroke, WorkingRecord } from '../../records/types';
import type { PlotList } from './plotted-rows';
import type { RowPlotMemory } from './row-plot';

/** The learner store's scratch operations. */
export interface WorkStore {
  loadWorking(bookId: string, exerciseId: string, variant: number): Promise<WorkingRecord | undefined>;
  saveWorking(working: WorkingRecord): Promise<void>;
  loadScratch(bookId: string, exerciseId: string, variant: number): Promise<ScratchRecord | undefined>;
  saveScratch(scratch: ScratchRecord): Promise<void>;
}

/** The open learner store and its book, or nothing while it is not ready. */
export interface StoreContextValue {
  readonly store: WorkStore | null;
  readonly bookId: string;
  /** The book's base of a bare log, when it sets one. */
  readonly logBase?: 'e' | 10;
}

/** The learner store the reader screen hands down to exercises. */
export const StoreContext = createContext<StoreContextValue>({ store: null, bookId: '' });

/** The reading settings exercises read. */
export interface ReadingSettings {
  /** The reference card's examples are buttons that add them. */
  readonly pressExamples?: boolean;
}

/** The reading settings the reader screen provides; empty by default. */
export const ReadingSettingsContext = createContext<ReadingSettings>({});

/** What the page keeps of one exercise variant's scratch work. */
export interface WorkRecord {
  lines?: string[];
  strokes?: Stroke[];
  loaded?: boolean;
  /** The rows on the plot, by line. */
  plot?: PlotList;
  /** What the plot remembers (range, marker, sliders) while the page lives. */
  plotMemory?: RowPlotMemory;
}

const CACHES = new WeakMap<object, Map<string, WorkRecord>>();
const SHARED = {};

/** The page's record for a book, exercise and variant, created empty on first use. */
export function workRecord(store: WorkStore | null, bookId: string, exerciseId: string, variant: number): WorkRecord {
  const owner = store ?? SHARED;
  let cache = CACHES.get(owner);
  if (!cache) CACHES.set(owner, (cache = new Map()));
  const key = JSON.stringify([bookId, exerciseId, variant]);
  let record = cache.get(key);
  if (!record) cache.set(key, (record = {}));
  return record;
}

const STUBS = new WeakMap<object, WorkStore>();

/** A store that loads nothing and saves nothing, the same one for the same key. */
export function stubStore(key: object): WorkStore {
  let stub = STUBS.get(key);
  if (!stub) {
    stub = Object.freeze({
      loadWorking: () => Promise.resolve(undefined),
      saveWorking: () => Promise.resolve(),
      loadScratch: () => Promise.resolve(undefined),
      saveScratch: () => Promise.resolve(),
    });
    STUBS.set(key, stub);
  }
  return stub;
}

/** Runs an operation, turning a synchronous throw into a rejected promise. */
export function callSafely<T>(operation: () => Promise<T>): Promise<T> {
  try {
    return operation();
  } catch (e) {
    return Promise.reject(e);
  }
}
