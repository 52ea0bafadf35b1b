// The drawing pad's model: strokes as fractions of the pad's width, merging close points, the
// capacity, which pointer may draw (palm rejection), undo and clear, the pad's height and the
// ink width. Pure, so the pad component only carries events in and pixels out.
import type { Pointer, Stroke } from '../../records/types';

/** Strokes on one pad stay fewer than this. */
export const MAX_STROKES = 2000;
/** Points on one pad, all strokes together, stay fewer than this. */
export const MAX_POINTS = 20_000;
/** Points closer than this (as a fraction of the width) are one point. */
export const MERGE_DISTANCE = 0.002;
/** The pressure of pointers that report none. */
export const DEFAULT_PRESSURE = 0.5;

const round = (x: number, places: number) => {
  const f = 10 ** places;
  return Math.round(x * f) / f;
};

/** The stroke kind of a pointer type; anything unknown draws as a mouse. */
export function pointerKind(type: string): Pointer {
  return type === 'pen' || type === 'touch' ? type : 'mouse';
}

/** A pointer's pressure as stored: a pen's own (capped at 1, two decimals), else 0.5. */
export function pressureOf(kind: Pointer, pressure: number | undefined): number {
  if (kind !== 'pen' || pressure === undefined || !(pressure > 0)) return DEFAULT_PRESSURE;
  return round(Math.min(1, pressure), 2);
}

/** A point in pad pixels as stored: x and y as fractions of the width (4 decimals) and the pressure. */
export function padPoint(
  px: number,
  py: number,
  size: { readonly width: number; readonly height: number },
  pressure: number,
): [number, number, number] {
  const w = size.width > 0 ? size.width : 1;
  const x = Math.min(1, Math.max(0, px / w));
  const y = Math.min(size.height / w, Math.max(0, py / w));
  return [round(x, 4), round(y, 4), pressure];
}

/** How many points the strokes hold in all. */
export function pointCount(strokes: readonly Stroke[]): number {
  let n = 0;
  for (const s of strokes) n += s.points.length / 3;
  return n;
}

/** Whether no new stroke fits. */
export function isFull(strokes: readonly Stroke[]): boolean {
  return strokes.length + 1 >= MAX_STROKES || pointCount(strokes) + 1 >= MAX_POINTS;
}

/** What adding one point to the stroke in progress did. */
export type PointAdded = 'added' | 'merged' | 'refused';

/**
 * Adds a point to the stroke in progress (its flat list is replaced, never changed in place):
 * refused when the pad would reach its point limit; within the merge distance of the last point
 * it only raises that point's pressure.
 */
export function addPoint(
  points: readonly number[],
  point: readonly [number, number, number],
  pointsElsewhere: number,
): { readonly points: readonly number[]; readonly outcome: PointAdded } {
  const n = points.length;
  if (n >= 3) {
    const dx = point[0] - points[n - 3];
    const dy = point[1] - points[n - 2];
    if (Math.hypot(dx, dy) < MERGE_DISTANCE) {
      if (point[2] <= points[n - 1]) return { points, outcome: 'merged' };
      const next = points.slice();
      next[n - 1] = point[2];
      return { points: next, outcome: 'merged' };
    }
  }
  if (pointsElsewhere + n / 3 + 1 >= MAX_POINTS) return { points, outcome: 'refused' };
  return { points: [...points, ...point], outcome: 'added' };
}

/** The pointer policy's memory: whether a pen has touched a pad on this page. */
export interface PenSeen {
  penSeen: boolean;
}

/** The page's one policy memory. */
export const PAGE_PEN: PenSeen = { penSeen: false };

/** What a pressing pointer does: draw, replace a touch stroke in progress with a pen one, or nothing. */
export function admit(
  kind: Pointer,
  inProgress: Pointer | undefined,
  seen: PenSeen,
  primary: boolean,
): 'draw' | 'replace' | 'ignore' {
  if (kind === 'touch' && seen.penSeen) return 'ignore';
  if (kind === 'mouse' && !primary) return 'ignore';
  if (inProgress === undefined) return 'draw';
  return kind === 'pen' && inProgress === 'touch' ? 'replace' : 'ignore';
}

/** One step of the undo history. */
export type Step = { readonly kind: 'stroke' } | { readonly kind: 'clear'; readonly removed: readonly Stroke[] };

/** The pad's strokes and this visit's undo history. */
export interface PadState {
  readonly strokes: readonly Stroke[];
  readonly steps: readonly Step[];
}

/** A change to the pad and the key of what is said about it (with its parameters). */
export interface PadChange {
  readonly state: PadState;
  readonly said: string;
  readonly params?: Readonly<Record<string, string | number>>;
  readonly changed: boolean;
}

/** Appends a finished stroke. */
export function commitStroke(state: PadState, stroke: Stroke): PadState {
  return { strokes: [...state.strokes, stroke], steps: [...state.steps, { kind: 'stroke' }] };
}

/** Undo: brings a cleared drawing back, else takes the last stroke away. */
export function undo(state: PadState): PadChange {
  const last = state.steps[state.steps.length - 1];
  if (last?.kind === 'clear') {
    return {
      state: { strokes: [...last.removed, ...state.strokes], steps: state.steps.slice(0, -1) },
      said: 'scratch.restored',
      changed: true,
    };
  }
  if (state.strokes.length === 0) return { state, said: 'scratch.nothingToUndo', changed: false };
  const strokes = state.strokes.slice(0, -1);
  const steps = last?.kind === 'stroke' ? state.steps.slice(0, -1) : state.steps;
  return strokes.length === 0
    ? { state: { strokes, steps }, said: 'scratch.undoneEmpty', changed: true }
    : { state: { strokes, steps }, said: 'scratch.undone', params: { n: strokes.length }, changed: true };
}

/** Clear: every stroke goes into one step that undo can bring back. */
export function clear(state: PadState): PadChange {
  if (state.strokes.length === 0) return { state, said: 'scratch.alreadyEmpty', changed: false };
  return {
    state: { strokes: [], steps: [...state.steps, { kind: 'clear', removed: state.strokes }] },
    said: 'scratch.cleared',
    changed: true,
  };
}

/** Whether undo has something to do. */
export function canUndo(state: PadState): boolean {
  return state.strokes.length > 0 || state.steps[state.steps.length - 1]?.kind === 'clear';
}

/** Smallest pad height in pixels. */
export const MIN_PAD_HEIGHT = 176;
/** Room kept below the lowest point, in pixels. */
export const PAD_MARGIN = 24;

/** The pad's height for its width: at least 176 px and half the width, and 24 px below the lowest point. */
export function padHeight(width: number, strokes: readonly Stroke[]): number {
  let lowest = 0;
  for (const s of strokes) for (let i = 1; i < s.points.length; i += 3) lowest = Math.max(lowest, s.points[i]);
  const needed = strokes.length === 0 ? 0 : Math.ceil(lowest * width + PAD_MARGIN);
  return Math.max(MIN_PAD_HEIGHT, Math.round(0.5 * width), needed);
}

/** The ink width for a pressure on a pad of this width. */
export function inkWidth(pressure: number, width: number): number {
  return Math.min(3.2, Math.max(1.6, 0.004 * width)) * (0.45 + 1.1 * pressure);
}
