// Brings the reader back to where the author was reading before the page reloaded: the saved
// place (hash route, scroll offset, anchors below the app bar) is read once and removed, then
// kept aligned while late images and mathematics move the text, until the reader takes over.

/** The session storage key of the saved reading place. */
export const READING_PLACE_KEY = 'fennwold-preview-scroll';

/** The place saved before a reload. */
export interface SavedPlace {
  readonly hash: string;
  readonly y: number;
  readonly anchors: readonly { readonly id: string; readonly offset: number }[];
}

/** The saved place when it belongs to this page's route and lies below the top; it is removed either way. */
export function takeSavedPlace(storage: Storage | undefined, hash: string): SavedPlace | undefined {
  let raw: string | null | undefined;
  try {
    raw = storage?.getItem(READING_PLACE_KEY);
    storage?.removeItem(READING_PLACE_KEY);
  } catch {
    return undefined;
  }
  if (!raw) return undefined;
  try {
    const place = JSON.parse(raw) as Partial<SavedPlace>;
    if (place.hash !== hash || typeof place.y !== 'number' || !(place.y > 0)) return undefined;
    const anchors = Array.isArray(place.anchors)
      ? place.anchors.filter((a) => typeof a?.id === 'string' && typeof a?.offset === 'number')
      : [];
    return { hash: place.hash, y: place.y, anchors };
  } catch {
    return undefined;
  }
}

const until = (done: Promise<unknown>, ms: number) =>
  Promise.race([done, new Promise<void>((resolve) => setTimeout(resolve, ms))]);

function sessionReady(root: HTMLElement): Promise<void> {
  return new Promise((resolve) => {
    if (root.getAttribute('data-session') === 'ready') return resolve();
    const watch = new MutationObserver(() => {
      if (root.getAttribute('data-session') !== 'ready') return;
      watch.disconnect();
      resolve();
    });
    watch.observe(root, { attributes: true, attributeFilter: ['data-session'] });
  });
}

/** Restores the saved place on this page, if any; answers when done (or at once without one). */
export async function restoreReadingPlace(win: Window = window): Promise<void> {
  let storage: Storage | undefined;
  try {
    storage = win.sessionStorage;
  } catch {
    storage = undefined;
  }
  const place = takeSavedPlace(storage, win.location.hash);
  if (!place) return;
  const doc = win.document;
  const root = doc.documentElement;
  win.history.scrollRestoration = 'manual';
  await until(sessionReady(root), 5000);
  await until(doc.fonts?.ready ?? Promise.resolve(), 5000);
  const anchoring = root.style.overflowAnchor;
  root.style.overflowAnchor = 'none';
  let takenOver = false;
  const takeOver = () => (takenOver = true);
  const events = ['wheel', 'touchstart', 'keydown', 'mousedown'] as const;
  for (const name of events) win.addEventListener(name, takeOver, { once: true, passive: true });
  const align = () => {
    const bar = doc.querySelector('.app-bar')?.getBoundingClientRect().bottom ?? 0;
    for (const anchor of place.anchors) {
      const element = doc.getElementById(anchor.id);
      if (!element) continue;
      const distance = element.getBoundingClientRect().top - bar - anchor.offset;
      if (Math.abs(distance) > 1) win.scrollBy(0, distance);
      return;
    }
    win.scrollTo(0, place.y);
  };
  align();
  const end = performance.now() + 1500;
  await new Promise<void>((resolve) => {
    const frame = () => {
      if (takenOver || performance.now() >= end) return resolve();
      align();
      win.requestAnimationFrame(frame);
    };
    win.requestAnimationFrame(frame);
  });
  for (const name of events) win.removeEventListener(name, takeOver);
  root.style.overflowAnchor = anchoring;
  root.setAttribute('data-preview-place', 'restored');
}
