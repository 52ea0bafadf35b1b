// What the page's first frame waits for. Text drawn before its face has loaded is laid out with
// every fallback family of the face's stack, looked up for each size and weight it is drawn at (on
// Linux each one is a fontconfig match), and that made the shelf's first frame cost the web process
// well over 100 ms of its main thread. So the faces the first screen draws with are asked for as
// the page starts, and the first render waits for them (and, on the shelf, for the books with their
// cached cards), for a short while at most: all of it comes from the program itself within
// milliseconds, and the screen is then drawn once, complete, instead of two or three times.

/** The faces the first screen draws with: the interface face and the body face, upright (their Latin subsets). */
export const FIRST_FACES: readonly string[] = ['16px "Inter Variable"', '16px "Literata Variable"'];

/** The longest the first render waits, so a slow read shows the screen without it rather than nothing. */
export const FIRST_FRAME_WAIT_MS = 250;

/** Starts loading the first screen's faces; settles once they are in, or failed (the fallbacks then draw). */
export function loadFirstFaces(fonts: Pick<FontFaceSet, 'load'> | undefined): Promise<void> {
  if (!fonts) return Promise.resolve();
  return Promise.all(FIRST_FACES.map((face) => fonts.load(face))).then(
    () => undefined,
    () => undefined,
  );
}

/** Settles when every wait has settled (answered or failed), or after `ms`, whichever comes first. */
export function beforeFirstFrame(waits: readonly Promise<unknown>[], ms = FIRST_FRAME_WAIT_MS): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, ms);
    void Promise.allSettled(waits).then(() => {
      clearTimeout(timer);
      resolve();
    });
  });
}
