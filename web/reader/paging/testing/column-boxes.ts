// Boxes for happy-dom as a browser would lay out a paged chapter: the head, then the article's
// shown blocks one under another, each as high as its `data-h`, the container's top at 100 px.
// The window is 1112 px high, so a page has 1112 - 100 - 12 = 1000 px (less any reserve).
import { afterEach, beforeEach } from 'vitest';
import { engineOfRoot } from '../page-engine';

/** Where the paged container starts below the window's top. */
export const ROOT_TOP = 100;

const state = { scroll: 0 };

function rect(top: number, height: number, width = 600): DOMRect {
  return {
    top,
    bottom: top + height,
    height,
    width,
    left: 0,
    right: width,
    x: 0,
    y: top,
    toJSON: () => ({}),
  } as DOMRect;
}

/** A block's height: its `data-h`, else what the test's own measure says (default 0). */
let measureBlock: (el: Element) => number = () => 0;
const heightOf = (el: Element) => (el.hasAttribute('data-h') ? Number(el.getAttribute('data-h')) : measureBlock(el));

function containerOf(el: Element): Element | null {
  return el.closest('[data-fenn-pages]') ?? el.closest('[data-root]') ?? el.closest('.fenn-pages');
}

// Whether a block is hidden by the shown page's sheet (nothing is hidden while measuring).
function hidden(root: Element, block: Element): boolean {
  const engine = engineOfRoot(root);
  if (!engine?.enabled || root.hasAttribute('data-fenn-measuring')) return false;
  const { first, last, index } = engine.info();
  if (block.classList.contains('fenn-pages-head')) return index > 0;
  const i = [...block.parentElement!.children].indexOf(block);
  return i < first || i > last;
}

function boxOf(this: Element): DOMRect {
  const root = containerOf(this);
  if (!root) return rect(0, 0, 0);
  const head = root.querySelector('.fenn-pages-head');
  const headHeight = head && !hidden(root, head) ? heightOf(head) : 0;
  if (this === root || this.classList.contains('fenn-chapter')) return rect(ROOT_TOP - state.scroll, 5000);
  if (this === head) return rect(ROOT_TOP - state.scroll, headHeight);
  let block: Element | null = this;
  while (block && !block.parentElement?.classList.contains('fenn-chapter')) block = block.parentElement;
  if (!block) return rect(0, 0, 0);
  let y = ROOT_TOP + headHeight;
  for (let at = block.previousElementSibling; at; at = at.previousElementSibling)
    if (!hidden(root, at)) y += heightOf(at);
  const h = hidden(root, block) ? 0 : heightOf(block);
  return rect(y - state.scroll, h, h === 0 ? 0 : 600);
}

/** Installs the boxes, a scrollable window and immediate animation frames around each test. */
export function useColumnBoxes(measure: (el: Element) => number = () => 0): {
  scroll: () => number;
  setScroll: (y: number) => void;
} {
  const original = Element.prototype.getBoundingClientRect;
  beforeEach(() => {
    state.scroll = 0;
    measureBlock = measure;
    Element.prototype.getBoundingClientRect = boxOf;
    Object.defineProperty(window, 'innerHeight', { configurable: true, value: 1112 });
    window.scrollTo = ((_x: number, y: number) => {
      state.scroll = y;
    }) as typeof window.scrollTo;
    window.scrollBy = ((_x: number, y: number) => {
      state.scroll += y;
    }) as typeof window.scrollBy;
    Object.defineProperty(window, 'scrollY', { configurable: true, get: () => state.scroll });
    // The frame has run by the time the request returns, so no request is left pending.
    window.requestAnimationFrame = ((f: FrameRequestCallback) => {
      f(0);
      return 0;
    }) as typeof window.requestAnimationFrame;
  });
  afterEach(() => {
    Element.prototype.getBoundingClientRect = original;
  });
  return { scroll: () => state.scroll, setScroll: (y) => (state.scroll = y) };
}
