import { describe, expect, it } from 'vitest';
import type { Stroke } from '../../records/types';
import {
  addPoint,
  admit,
  canUndo,
  clear,
  commitStroke,
  inkWidth,
  isFull,
  MAX_POINTS,
  MAX_STROKES,
  padHeight,
  padPoint,
  pointerKind,
  pressureOf,
  undo,
  type PadState,
} from './strokes';

const stroke = (...ys: number[]): Stroke => ({ pointer: 'mouse', points: ys.flatMap((y, i) => [i / 10, y, 0.5]) });

describe('points', () => {
  it.each([
    ['pen with pressure, capped and rounded', 'pen', 1.234, 1],
    ['pen pressure rounded to two places', 'pen', 0.3333, 0.33],
    ['pen reporting none', 'pen', 0, 0.5],
    ['touch', 'touch', 0.9, 0.5],
    ['mouse', 'mouse', 0, 0.5],
    ['an unknown pointer draws as a mouse', pointerKind('eraser'), 0.7, 0.5],
  ] as const)('%s', (_name, kind, raw, pressure) => {
    expect(pressureOf(kind, raw)).toBe(pressure);
  });

  it('keeps x in [0, 1] and y in [0, height/width], four decimals, as fractions of the width', () => {
    expect(padPoint(123.456, 50, { width: 400, height: 200 }, 0.5)).toEqual([0.3086, 0.125, 0.5]);
    expect(padPoint(-5, 900, { width: 400, height: 200 }, 0.5)).toEqual([0, 0.5, 0.5]);
    expect(padPoint(500, 10, { width: 400, height: 200 }, 0.5)[0]).toBe(1);
  });

  it('merges a point closer than 0.002 into the last, keeping the larger pressure', () => {
    const first = addPoint([], [0.5, 0.5, 0.3], 0);
    expect(first.outcome).toBe('added');
    const raised = addPoint(first.points, [0.5012, 0.5, 0.8], 0);
    expect(raised).toEqual({ points: [0.5, 0.5, 0.8], outcome: 'merged' });
    const lower = addPoint(raised.points, [0.501, 0.501, 0.2], 0);
    expect(lower).toEqual({ points: [0.5, 0.5, 0.8], outcome: 'merged' });
    expect(addPoint(lower.points, [0.51, 0.5, 0.2], 0).points).toEqual([0.5, 0.5, 0.8, 0.51, 0.5, 0.2]);
  });

  it('refuses a point that would reach the point limit', () => {
    expect(addPoint([0, 0, 0.5], [0.5, 0.5, 0.5], MAX_POINTS - 3).outcome).toBe('added');
    expect(addPoint([0, 0, 0.5], [0.5, 0.5, 0.5], MAX_POINTS - 2).outcome).toBe('refused');
  });

  it('is full one stroke or one point before the limits', () => {
    const many = Array.from({ length: MAX_STROKES - 1 }, () => stroke(0));
    expect(isFull(many.slice(1))).toBe(false);
    expect(isFull(many)).toBe(true);
    const heavy: Stroke = { pointer: 'pen', points: new Array((MAX_POINTS - 1) * 3).fill(0) };
    expect(isFull([heavy])).toBe(true);
  });
});

describe('palm rejection', () => {
  it.each([
    ['mouse, primary button', 'mouse', undefined, false, true, 'draw'],
    ['mouse, other button', 'mouse', undefined, false, false, 'ignore'],
    ['touch before any pen', 'touch', undefined, false, true, 'draw'],
    ['touch after a pen', 'touch', undefined, true, true, 'ignore'],
    ['a pen replaces a touch stroke in progress', 'pen', 'touch', false, true, 'replace'],
    ['a second touch is ignored', 'touch', 'touch', false, true, 'ignore'],
    ['a mouse while a pen draws is ignored', 'mouse', 'pen', true, true, 'ignore'],
  ] as const)('%s', (_name, kind, inProgress, penSeen, primary, outcome) => {
    expect(admit(kind, inProgress, { penSeen }, primary)).toBe(outcome);
  });
});

describe('undo and clear', () => {
  const a = stroke(0.1);
  const b = stroke(0.2);
  const two: PadState = commitStroke(commitStroke({ strokes: [], steps: [] }, a), b);

  it('undoes the last stroke and says how many are left', () => {
    const once = undo(two);
    expect(once.state.strokes).toEqual([a]);
    expect([once.said, once.params]).toEqual(['scratch.undone', { n: 1 }]);
    expect(undo(once.state).said).toBe('scratch.undoneEmpty');
    expect(undo({ strokes: [], steps: [] })).toMatchObject({ said: 'scratch.nothingToUndo', changed: false });
  });

  it('brings every stroke back after a clear, then undoes the last stroke', () => {
    const cleared = clear(two);
    expect(cleared.state.strokes).toEqual([]);
    expect(cleared.said).toBe('scratch.cleared');
    expect(canUndo(cleared.state)).toBe(true);
    const back = undo(cleared.state);
    expect(back.said).toBe('scratch.restored');
    expect(back.state.strokes).toEqual([a, b]);
    expect(undo(back.state).state.strokes).toEqual([a]);
  });

  it('says so when clearing an empty pad, and undoes loaded strokes that have no step', () => {
    expect(clear({ strokes: [], steps: [] })).toMatchObject({ said: 'scratch.alreadyEmpty', changed: false });
    expect(undo({ strokes: [a], steps: [] }).state).toEqual({ strokes: [], steps: [] });
    expect(canUndo({ strokes: [], steps: [] })).toBe(false);
  });
});

describe('pad height and ink', () => {
  it.each([
    ['a narrow empty pad', 200, [], 176],
    ['half the width', 600, [], 300],
    ['24 px below the lowest point', 600, [stroke(0.1, 0.9)], 564],
    ['a low point rounds up', 300, [stroke(0.70001)], 235],
  ] as const)('%s', (_name, width, strokes, height) => {
    expect(padHeight(width, strokes)).toBe(height);
  });

  it('draws between 1.6 and 3.2 px at base, scaled by pressure', () => {
    expect(inkWidth(0.5, 100)).toBeCloseTo(1.6 * 1, 10);
    expect(inkWidth(1, 2000)).toBeCloseTo(3.2 * 1.55, 10);
    expect(inkWidth(0, 600)).toBeCloseTo(2.4 * 0.45, 10);
  });
});
