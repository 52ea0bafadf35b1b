// @vitest-environment happy-dom
// The page layout engine over a real DOM with the blocks' heights given: each block's box is
// stacked from `data-h` below the container's top, as a browser would lay out the column.
import { afterEach, describe, expect, it } from 'vitest';
import { bringIntoView, type PageInfo, PageEngine, pagedEngineOf, resolveIn } from './page-engine';
import { useColumnBoxes } from './testing/column-boxes';

const boxes = useColumnBoxes();
let shown: PageEngine | null = null;
afterEach(() => {
  shown?.dispose();
  shown = null;
  document.body.innerHTML = '';
});

// The page area is 1112 - 100 - 12 = 1000 px; the head takes `head` of it on the first page.
function chapter(blocks: string, head = 0): { root: HTMLElement; engine: PageEngine; seen: [PageInfo, string][] } {
  const root = document.createElement('div');
  root.setAttribute('data-root', '');
  root.innerHTML = `<div class="fenn-pages-head" data-h="${head}"></div><article class="fenn-chapter">${blocks}</article>`;
  document.body.appendChild(root);
  const engine = new PageEngine(
    root,
    new Map([
      ['s1', 'Speed'],
      ['s2', 'Time'],
    ]),
  );
  shown = engine;
  const seen: [PageInfo, string][] = [];
  engine.onChange = (info, reason) => seen.push([info, reason]);
  return { root, engine, seen };
}

const p = (h: number, id = '') => `<p data-h="${h}"${id ? ` id="${id}"` : ''}>text</p>`;
const h2 = (id: string) => `<h2 id="${id}" data-h="40">${id}</h2>`;
const styleOf = (engine: PageEngine) =>
  document.querySelector(`style[data-fenn-pages-style="${engine.root.getAttribute('data-fenn-pages')}"]`)!.textContent!;

describe('the page layout engine', () => {
  it('breaks the chapter, shows one page with a scoped screen-only sheet, and turns', () => {
    const { engine, seen } = chapter(p(400, 'a') + p(400) + p(400) + h2('s1') + p(300) + p(300), 150);
    engine.enable(0);
    expect(engine.info()).toMatchObject({ index: 0, count: 3, first: 0, last: 1 });
    expect(seen.at(-1)?.[1]).toBe('start');
    expect(styleOf(engine)).toContain('@media screen');
    expect(styleOf(engine)).toContain(':nth-child(n+3)');
    expect(styleOf(engine)).not.toContain('fenn-pages-head');
    expect(engine.turn(1)).toBe(true);
    expect(engine.info()).toMatchObject({ index: 1, first: 2, last: 2, anchor: 'a~2' });
    expect(styleOf(engine)).toContain('.fenn-pages-head');
    expect(styleOf(engine)).toContain(':nth-child(-n+2)');
    expect(engine.turn(1)).toBe(true);
    expect(engine.info()).toMatchObject({ index: 2, first: 3, anchor: 's1', section: { id: 's1', title: 'Speed' } });
    expect(engine.turn(1)).toBe(false);
    expect(engine.turn(-1)).toBe(true);
    expect(seen.map(([, r]) => r)).toEqual(['start', 'turn', 'turn', 'turn']);
    engine.disable();
    expect(styleOf(engine)).toBe('');
  });

  it('turns to the top of the window and focuses the page start', () => {
    const { engine } = chapter(p(600, 'a') + p(600, 'b') + p(600, 'c'));
    engine.enable(0);
    boxes.setScroll(300);
    engine.turn(1);
    expect(boxes.scroll()).toBe(0);
    expect(document.activeElement?.id).toBe('b');
    expect(document.activeElement?.getAttribute('tabindex')).toBe('-1');
  });

  it('starts at the block given, reveals an element on another page and resolves anchors', () => {
    const { root, engine, seen } = chapter(p(600, 'a') + p(600) + `<div data-h="600" id="ex"><input id="field"></div>`);
    engine.enable(1);
    expect(engine.info().index).toBe(1);
    expect(engine.reveal(document.getElementById('field')!)).toBe(true);
    expect(seen.at(-1)).toEqual([expect.objectContaining({ index: 2, anchor: 'ex' }), 'reveal']);
    expect(pagedEngineOf(document.getElementById('field')!)).toBe(engine);
    expect(resolveIn(root, 'a~1')).toBe(root.querySelector('article')!.children[1]);
    expect(resolveIn(root, 'field')?.id).toBe('field');
    expect(resolveIn(root, 'a~7')).toBeNull();
    engine.disable();
    expect(engine.reveal(document.getElementById('field')!)).toBe(false);
    expect(pagedEngineOf(document.getElementById('field')!)).toBeUndefined();
  });

  it('keeps a page anchor through a small edit before it', () => {
    const { root, engine } = chapter(p(600, 's0') + p(300) + p(600) + p(600));
    engine.enable(2);
    const anchor = engine.info().anchor!;
    expect(anchor).toBe('s0~2');
    // A block is inserted between the base and the anchored block: the anchor now names the
    // block two places after s0, which is the inserted block's successor in the old order.
    root.querySelector('article')!.children[1].insertAdjacentHTML('afterend', p(10));
    const target = resolveIn(root, anchor)!;
    expect([...root.querySelector('article')!.children].indexOf(target)).toBe(2);
  });

  it('re-breaks the shown page when a block on it grows, keeping the grown block and the focused field still', () => {
    const { engine, seen } = chapter(
      p(500, 'a') +
        p(500, 'b') +
        p(300, 'c') +
        `<div data-h="300" id="ex"><input id="f"></div>` +
        p(300, 'd') +
        p(300, 'e'),
    );
    engine.enable(2);
    expect(engine.info()).toMatchObject({ index: 1, first: 2, last: 4 });
    document.getElementById('f')!.focus();
    const before = document.getElementById('f')!.getBoundingClientRect().top;
    // A hint opens in the exercise: it grows by 250 px, so "d" no longer fits under it and moves on.
    document.getElementById('ex')!.setAttribute('data-h', '550');
    engine.resized(document.getElementById('ex')!);
    expect(engine.info()).toMatchObject({ index: 1, first: 2, last: 3, count: 3 });
    expect(document.getElementById('f')!.getBoundingClientRect().top).toBe(before);
    expect(engine.canScroll(1)).toBe(false);
    expect(seen.at(-1)).toEqual([expect.objectContaining({ last: 3 }), 'layout']);
    // Grown past the page, the exercise keeps its page, which becomes longer and scrolls.
    document.getElementById('ex')!.setAttribute('data-h', '900');
    engine.resized(document.getElementById('ex')!);
    expect(engine.info()).toMatchObject({ index: 1, first: 2, last: 3 });
    expect(engine.canScroll(1)).toBe(true);
    // Closed again, the page takes back what fits.
    document.getElementById('ex')!.setAttribute('data-h', '300');
    engine.resized(document.getElementById('ex')!);
    expect(engine.info()).toMatchObject({ index: 1, first: 2, last: 4 });
  });

  it('keeps the shown page as it is when a block on a later page grows', () => {
    const { engine } = chapter(p(500, 'a') + p(500, 'b') + p(300, 'c') + p(300, 'd') + p(300, 'e') + p(300, 'f'));
    engine.enable(2);
    expect(engine.info()).toMatchObject({ index: 1, first: 2, last: 4 });
    document.getElementById('f')!.setAttribute('data-h', '700');
    engine.resized(document.getElementById('f')!);
    expect(engine.info()).toMatchObject({ index: 1, first: 2, last: 4, count: 3 });
  });

  it('keeps the place when the window is resized: the page holding the first block is shown', () => {
    const { engine, seen } = chapter(p(400, 'a') + p(400, 'b') + p(400, 'c') + p(400, 'd') + p(400, 'e') + p(400, 'f'));
    engine.enable(4);
    expect(engine.info()).toMatchObject({ index: 2, first: 4 });
    Object.defineProperty(window, 'innerHeight', { configurable: true, value: 612 });
    engine.schedule();
    expect(engine.info()).toMatchObject({ index: 4, first: 4, count: 6 });
    expect(seen.at(-1)?.[1]).toBe('layout');
  });

  it('starts a section preceded by an empty anchor block at the anchor block', () => {
    const { engine } = chapter(p(100, 'a') + '<span id="target"></span>' + h2('s2') + p(100));
    engine.enable(0);
    engine.turn(1);
    expect(engine.info()).toMatchObject({ first: 1, anchor: 'target' });
    expect(engine.info().section).toBeUndefined();
  });

  it('brings an element into view through the engine only when paged', () => {
    const { engine } = chapter(p(600, 'a') + p(600, 'b') + p(600, 'c'));
    let scrolled = 0;
    HTMLElement.prototype.scrollIntoView = function () {
      scrolled++;
    };
    bringIntoView(document.getElementById('c')!);
    expect(scrolled).toBe(1);
    engine.enable(0);
    bringIntoView(document.getElementById('c')!);
    expect(engine.info().first).toBe(2);
    expect(scrolled).toBe(1);
  });

  it('turns off content-visibility for the blocks before it first measures them', () => {
    const { root, engine } = chapter(p(400, 'a') + p(400));
    const boxes = Element.prototype.getBoundingClientRect;
    const seen: string[] = [];
    Element.prototype.getBoundingClientRect = function (this: Element) {
      if (root.hasAttribute('data-fenn-measuring')) seen.push(styleOf(engine));
      return boxes.call(this);
    };
    try {
      engine.enable(0);
    } finally {
      Element.prototype.getBoundingClientRect = boxes;
    }
    expect(seen.length).toBeGreaterThan(0);
    expect(seen.every((text) => text.includes('content-visibility: visible'))).toBe(true);
  });

  it('turns without measuring the chapter again unless something asked for a layout or the window changed', () => {
    const { root, engine } = chapter(p(600, 'a') + p(600, 'b') + p(600, 'c') + p(600, 'd'));
    engine.enable(0);
    // Each measurement sets and removes the measuring mark on the container.
    const marks = new MutationObserver(() => {});
    marks.observe(root, { attributes: true, attributeFilter: ['data-fenn-measuring'] });
    const measurements = () => marks.takeRecords().length / 2;
    engine.turn(1);
    expect(measurements()).toBe(0);
    engine.schedule();
    expect(measurements()).toBe(1);
    engine.turn(1);
    expect(measurements()).toBe(0);
    Object.defineProperty(window, 'innerHeight', { configurable: true, value: 1312 });
    engine.turn(-1);
    expect(measurements()).toBe(1);
    marks.disconnect();
  });

  it('leaves nothing behind when disposed', () => {
    const { root, engine } = chapter(p(100));
    engine.enable();
    engine.dispose();
    expect(root.hasAttribute('data-fenn-pages')).toBe(false);
    expect(document.querySelector('style[data-fenn-pages-style]')).toBeNull();
  });
});
