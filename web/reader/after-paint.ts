// Work that must wait until the next frame is painted. Preact runs effects after a frame, but on a
// page busy for more than its fallback timer it runs them before the first frame, and work an effect
// then posts for "later" would land in that frame, making the first paint pay for it.

/**
 * Runs a task once the next frame is painted (a task posted from the frame's callback runs after
 * its rendering), never inside that frame; gives the function that cancels it.
 */
export function afterPaint(win: Window, task: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const frame = win.requestAnimationFrame(() => {
    timer = setTimeout(task, 0);
  });
  return () => {
    win.cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
}
