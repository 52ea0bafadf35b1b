// Performance marks of the first paint of a screen, which the start-up benchmark reads.

/** The mark set when the shelf's books were first painted, before the covers of cards still being built. */
export const SHELF_SHOWN = 'fennwold:shelf-shown';
/** The mark set when the shelf with its cards was first painted. */
export const SHELF_PAINTED = 'fennwold:shelf-painted';
/** The mark set when a chapter was first painted. */
export const CHAPTER_PAINTED = 'fennwold:chapter-painted';
/** The mark set when a chapter with code was first painted (the Python benchmark starts there). */
export const CODE_CHAPTER_PAINTED = 'fennwold:code-chapter-painted';

/**
 * Marks the next frame after this one (what was just rendered is then on screen), once per page;
 * `then` runs after the mark (at once when the page has marked it before or cannot mark).
 */
export function markPaintedOnce(name: string, then?: () => void): void {
  if (
    typeof performance === 'undefined' ||
    typeof requestAnimationFrame === 'undefined' ||
    performance.getEntriesByName(name).length > 0
  ) {
    then?.();
    return;
  }
  requestAnimationFrame(() =>
    setTimeout(() => {
      if (performance.getEntriesByName(name).length === 0) performance.mark(name);
      then?.();
    }, 0),
  );
}
