import { describe, expect, it } from 'vitest';
import { frameMoves } from './frame-moves';

/** Frames run by hand: `frame()` runs what was asked for so far. */
function handFrames() {
  let asked: (() => void)[] = [];
  return {
    request: (run: () => void) => void asked.push(run),
    frame() {
      const now = asked;
      asked = [];
      for (const run of now) run();
    },
    get waiting() {
      return asked.length;
    },
  };
}

describe('pointer moves folded to frames', () => {
  it('applies the first move at once and only the newest of the rest when the frame starts', () => {
    const frames = handFrames();
    const applied: number[] = [];
    const moves = frameMoves<number>(frames.request, (m) => applied.push(m));
    moves.push(1);
    moves.push(2);
    moves.push(3);
    expect(applied).toEqual([1]);
    frames.frame();
    expect(applied).toEqual([1, 3]);
    // The frame that drew 3 is spent: the next move waits for the one after.
    moves.push(4);
    expect(applied).toEqual([1, 3]);
    frames.frame();
    expect(applied).toEqual([1, 3, 4]);
    // A quiet frame ends the waiting, and nothing more is asked for.
    frames.frame();
    expect(frames.waiting).toBe(0);
    moves.push(5);
    expect(applied).toEqual([1, 3, 4, 5]);
  });

  it('a flush applies the kept move at once; a cancel forgets it and the frame asked for', () => {
    const frames = handFrames();
    const applied: number[] = [];
    const moves = frameMoves<number>(frames.request, (m) => applied.push(m));
    moves.push(1);
    moves.push(2);
    moves.flush();
    expect(applied).toEqual([1, 2]);
    moves.push(3);
    moves.cancel();
    frames.frame();
    expect(applied).toEqual([1, 2]);
    // After a cancel the next drag starts afresh.
    moves.push(4);
    expect(applied).toEqual([1, 2, 4]);
  });

  it('without frames every move is applied at once', () => {
    const applied: number[] = [];
    const moves = frameMoves<number>(undefined, (m) => applied.push(m));
    moves.push(1);
    moves.push(2);
    expect(applied).toEqual([1, 2]);
  });
});
