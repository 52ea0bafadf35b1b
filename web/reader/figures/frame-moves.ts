// Pointer moves folded to the frames that show them: a fast pointer sends several moves a frame,
// and redrawing a figure for each would spend the frame on drawings nobody sees.

/** A drag's moves, applied at most once at once and once at the frame's start. */
export interface FrameMoves<T> {
  /** Applies the move now when none was applied since the last frame, else keeps it for the next frame. */
  push(move: T): void;
  /** Applies a kept move now (the drag ends: its last place must not wait for a frame). */
  flush(): void;
  /** Forgets a kept move and any frame asked for. */
  cancel(): void;
}

/** The frames a window shows, or none (every move applied at once). */
export type FrameRequest = ((run: () => void) => unknown) | undefined;

/** The window's animation frames, when it has them. */
export const windowFrames = (win: Window | null | undefined): FrameRequest =>
  win && typeof win.requestAnimationFrame === 'function' ? (run) => win.requestAnimationFrame(() => run()) : undefined;

/**
 * Folds moves to frames. The first move after a frame is applied at once, so a lone move costs no
 * latency; the later ones of the same frame keep only the newest, applied when the frame starts.
 */
export function frameMoves<T>(frames: FrameRequest, apply: (move: T) => void): FrameMoves<T> {
  let waiting = false;
  let kept: { move: T } | undefined;
  // A frame asked for before a cancel belongs to a drag that is over.
  let generation = 0;
  const ask = () => {
    const mine = generation;
    frames!(() => {
      if (mine !== generation) return;
      const next = kept;
      kept = undefined;
      if (!next) {
        waiting = false;
        return;
      }
      // The frame shows this move: the next one waits for the frame after.
      apply(next.move);
      ask();
    });
  };
  return {
    push(move) {
      if (!frames) return apply(move);
      if (waiting) {
        kept = { move };
        return;
      }
      waiting = true;
      apply(move);
      ask();
    },
    flush() {
      const next = kept;
      kept = undefined;
      if (next) apply(next.move);
    },
    cancel() {
      kept = undefined;
      waiting = false;
      generation++;
    },
  };
}
