// An explore's live state: the current parameter values (and a Python model's values), the
// evaluation derived from them, the prediction marker, and the once-per-frame commit of changes,
// so that a burst of input events redraws the figure and readouts once.
import { batch, computed, signal, type ReadonlySignal, type Signal } from '@preact/signals';
import type { Value } from '../expr';
import { num } from '../expr/values';
import { readDraws, replaceDraws, MAX_DRAW } from '../draws-store';
import { DRAW_PRESS, sameValue, type CompiledExplore, type Evaluation } from './compile';

/** When the next frame runs, and how to cancel it; tests give their own. */
export interface FrameScheduler {
  request(run: () => void): unknown;
  cancel(handle: unknown): void;
}

/** Animation frames, or 16 ms timers where there are none. */
export const WINDOW_FRAMES: FrameScheduler = {
  request: (run) =>
    typeof requestAnimationFrame === 'function' ? requestAnimationFrame(() => run()) : setTimeout(run, 16),
  cancel: (handle) =>
    typeof cancelAnimationFrame === 'function'
      ? cancelAnimationFrame(handle as number)
      : clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/** A point on the figure. */
export interface MarkerPoint {
  readonly x: number;
  readonly y: number;
}

/** The live state of one explore. */
export interface ExploreState {
  readonly compiled: CompiledExplore;
  /** The values shown: committed once per frame. */
  readonly values: ReadonlySignal<ReadonlyMap<string, Value>>;
  readonly evaluation: ReadonlySignal<Evaluation>;
  readonly marker: Signal<MarkerPoint>;
  /** Sets one value for the next frame; true when it differs from what is pending or shown. */
  set(name: string, value: Value): boolean;
  /** Replaces every value at once, now (a Python model's result, a reset). */
  replace(values: ReadonlyMap<string, Value>): void;
  /** Commits pending changes now (a test, or a control that must show its value at once). */
  flush(): void;
  /** The readouts as one sentence: "label: text" or "expr = text", joined by "; ". */
  readoutSentence(): string;
  dispose(): void;
}

/** Makes the state of an explore from its starting values. */
export function exploreState(
  compiled: CompiledExplore,
  start: { readonly values?: ReadonlyMap<string, Value>; readonly marker?: MarkerPoint },
  frames: FrameScheduler = WINDOW_FRAMES,
): ExploreState {
  const values = signal<ReadonlyMap<string, Value>>(start.values ?? compiled.defaults());
  const evaluation = computed(() => compiled.evaluate(values.value));
  const marker = signal<MarkerPoint>(start.marker ?? { x: 0, y: 0 });
  let pending: Map<string, Value> | null = null;
  let frame: unknown;

  const flush = () => {
    if (frame !== undefined) frames.cancel(frame);
    frame = undefined;
    if (!pending) return;
    const next = new Map(values.value);
    for (const [k, v] of pending) next.set(k, v);
    pending = null;
    values.value = next;
  };

  return {
    compiled,
    values,
    evaluation,
    marker,
    set(name, value) {
      const current = pending?.get(name) ?? values.value.get(name);
      if (sameValue(current, value)) return false;
      (pending ??= new Map()).set(name, value);
      frame ??= frames.request(flush);
      return true;
    },
    replace(next) {
      if (frame !== undefined) frames.cancel(frame);
      frame = undefined;
      pending = null;
      batch(() => (values.value = new Map(next)));
    },
    flush,
    readoutSentence() {
      const shown = evaluation.value.readouts;
      return compiled.readouts
        .map((r, i) => (r.label ? `${r.label}: ${shown[i]?.text ?? ''}` : `${r.expr} = ${shown[i]?.text ?? ''}`))
        .join('; ');
    },
    dispose() {
      if (frame !== undefined) frames.cancel(frame);
      frame = undefined;
      pending = null;
    },
  };
}

/** The stored draw counter of one explore: 0 when none is kept. */
export function keptDraw(storage: Storage | undefined, bookId: string, exploreId: string): number {
  return readDraws(storage)[bookId]?.[exploreId] ?? 0;
}

/** Stores an explore's draw counter; 0 removes its entry (and an emptied book). */
export function keepDraw(storage: Storage | undefined, bookId: string, exploreId: string, n: number): void {
  if (bookId === '' || exploreId === '') return;
  const all = readDraws(storage);
  const book = { ...(all[bookId] ?? {}) };
  if (n > 0 && n <= MAX_DRAW) book[exploreId] = n;
  else delete book[exploreId];
  const next = { ...all, [bookId]: book };
  if (Object.keys(book).length === 0) delete next[bookId];
  replaceDraws(storage, next);
}

/** The draw counter as the explore's value. */
export const drawValue = (n: number): Value => num(n);

/** The draw counter an explore's values hold. */
export function drawOf(values: ReadonlyMap<string, Value>): number {
  const v = values.get(DRAW_PRESS);
  return v?.kind === 'number' && Number.isSafeInteger(v.value) && v.value >= 0 ? v.value : 0;
}
