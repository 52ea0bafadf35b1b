// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../../i18n/catalogues';
import type { ChapterOutline } from '../pages/outlines';
import { bookPages } from './book-pages';
import { bringIntoView, type PageInfo } from './page-engine';
import { dialogOpen, pageKey, swipeTurn } from './page-keys';
import { backText, PageTurn } from './page-turn';
import { useColumnBoxes } from './testing/column-boxes';

const boxes = useColumnBoxes();
afterEach(() => {
  cleanup();
  document.body.innerHTML = '';
});

const outline = {
  slug: 'one',
  title: 'One',
  chapter: { file: 'one.json', children: [] },
  sections: [{ id: 's1', title: 'Speed', depth: 2 }],
} as unknown as ChapterOutline;

// Three pages of 1000 px: [a b] [c ex] [s1 d].
function Chapter() {
  return (
    <article class="fenn-chapter">
      <p id="a" data-h="500">
        A{' '}
        <a href="#fn-1" id="ref">
          1
        </a>
      </p>
      <p data-h="500">B</p>
      <p data-h="600">C</p>
      <div data-h="300" id="ex">
        <input id="field" />
        <button id="grip" data-keeps-arrows="">
          ⠿
        </button>
        <button id="plain">ok</button>
      </div>
      <h2 id="s1" data-h="40">
        Speed
      </h2>
      <p data-h="400" id="fn-1">
        Note
      </p>
    </article>
  );
}

function mount(props: Partial<Parameters<typeof PageTurn>[0]> = {}) {
  const seen: [PageInfo, string][] = [];
  const view = render(
    <div data-root="">
      <PageTurn
        enabled
        outline={outline}
        head={<div data-h="0">Chapter 1</div>}
        prev={{ href: '#/zero', title: 'Zero' }}
        next={{ href: '#/two', title: 'Two' }}
        onPage={(info, reason) => seen.push([info, reason])}
        {...props}
      >
        <Chapter />
      </PageTurn>
    </div>,
  );
  const pager = () => view.container.querySelector('nav.fenn-pager')!;
  return {
    view,
    seen,
    pager,
    key: (key: string, init: KeyboardEventInit = {}, target: Element = document.body) =>
      fireEvent.keyDown(target, { key, ...init }),
  };
}

describe('the page-turn view', () => {
  it('opens a new chapter at its anchor and says where the page is', () => {
    const { seen, pager } = mount({ at: 'fn-1' });
    expect(seen[0][1]).toBe('reveal');
    expect(pager().getAttribute('data-page')).toBe('2');
    expect(pager().getAttribute('data-pages')).toBe('3');
    expect(pager().getAttribute('aria-label')).toBe('Pages');
    expect(pager().querySelector('.fenn-pager-where')!.textContent).toBe('Page 3 of 3 · Speed');
    const next = pager().querySelector<HTMLAnchorElement>('a.fenn-pager-turn--next')!;
    expect([next.getAttribute('href'), next.getAttribute('rel'), next.getAttribute('aria-label')]).toEqual([
      '#/two',
      'next',
      'Next chapter: Two',
    ]);
    expect((pager().querySelector('.fenn-pager-fill') as HTMLElement).style.width).toBe('100%');
  });

  it('starts on the first page with a link to the previous chapter and a Next button', () => {
    const { pager } = mount();
    const prev = pager().querySelector('.fenn-pager-turn--prev')!;
    expect(prev.tagName).toBe('A');
    expect(prev.getAttribute('aria-label')).toBe('Previous chapter: Zero');
    const next = pager().querySelector('button.fenn-pager-turn--next')!;
    expect(next.textContent).toBe('Next page→');
    expect(next.getAttribute('aria-keyshortcuts')).toBe('ArrowRight PageDown');
    expect((pager().querySelector('.fenn-pager-fill') as HTMLElement).style.width).toBe('33.3%');
  });

  it('turns by arrow keys, announces the page and refuses at the end', () => {
    const { seen, pager, key, view } = mount();
    expect(key('ArrowRight')).toBe(false);
    expect(seen.at(-1)).toEqual([expect.objectContaining({ index: 1, anchor: 'a~2' }), 'turn']);
    expect(view.container.querySelector('[role=status]')!.textContent).toBe('Page 2 of 3');
    key('ArrowRight');
    expect(view.container.querySelector('[role=status]')!.textContent).toBe('Page 3 of 3, Speed');
    // At the last page nothing turns and the key keeps its default.
    expect(key('ArrowRight')).toBe(true);
    key('ArrowLeft');
    expect(pager().getAttribute('data-page')).toBe('1');
  });

  it('keeps the focus on the pager control that turned the page', () => {
    const { pager } = mount({ prev: undefined });
    const side = (dir: 'prev' | 'next') => pager().querySelector<HTMLElement>(`.fenn-pager-turn--${dir}`)!;
    const press = (dir: 'prev' | 'next') =>
      act(() => {
        side(dir).focus();
        fireEvent.click(side(dir));
      });
    press('next');
    expect(pager().getAttribute('data-page')).toBe('1');
    expect(document.activeElement).toBe(side('next'));
    // On the last page the chapter link takes Next's place, and the focus goes with it.
    press('next');
    expect(pager().getAttribute('data-page')).toBe('2');
    expect(document.activeElement).toBe(side('next'));
    expect(side('next').tagName).toBe('A');
    press('prev');
    press('prev');
    // Previous is disabled on the first page of a chapter with none before it: Next takes the focus.
    expect(pager().getAttribute('data-page')).toBe('0');
    expect((side('prev') as HTMLButtonElement).disabled).toBe(true);
    expect(document.activeElement).toBe(side('next'));
  });

  it.each([
    ['a text field', 'field', {}],
    ['an element that keeps its arrows', 'grip', {}],
    ['Shift held', 'plain', { shiftKey: true }],
    ['Alt held', 'plain', { altKey: true }],
  ])('leaves ArrowRight alone in %s', (_name, id, init) => {
    const { seen, key } = mount();
    key('ArrowRight', init, document.getElementById(id)!);
    expect(seen.map(([, r]) => r)).toEqual(['reveal']);
  });

  it('turns with ArrowRight on a plain button, but not while a dialog is open', () => {
    const { seen, key, view } = mount();
    const dialog = document.createElement('dialog');
    dialog.setAttribute('open', '');
    view.container.appendChild(dialog);
    key('ArrowRight', {}, document.getElementById('plain')!);
    expect(seen.map(([, r]) => r)).toEqual(['reveal']);
    dialog.remove();
    key('ArrowRight', {}, document.getElementById('plain')!);
    expect(seen.map(([, r]) => r)).toEqual(['reveal', 'turn']);
  });

  it('scrolls a page taller than the window with PageDown before turning it', () => {
    const { seen, key } = mount();
    // The first page grows past the window: PageDown is left to scroll it.
    document.getElementById('a')!.setAttribute('data-h', '900');
    act(() => {
      key('ArrowRight');
      key('ArrowLeft');
    });
    expect(seen.at(-1)?.[0]).toMatchObject({ index: 0, last: 1 });
    expect(key('PageDown')).toBe(true);
    expect(seen.at(-1)?.[0].index).toBe(0);
    // In a text field PageDown is the field's.
    document.getElementById('a')!.setAttribute('data-h', '500');
    key('PageDown', {}, document.getElementById('field')!);
    expect(seen.at(-1)?.[0].index).toBe(0);
    expect(key('PageDown')).toBe(false);
    expect(seen.at(-1)?.[0].index).toBe(1);
  });

  it('shows "Back to page 1" after a footnote link leads to another page, and Alt+ArrowLeft returns', () => {
    const { seen, pager, key } = mount();
    fireEvent.click(document.getElementById('ref')!);
    act(() => bringIntoView(document.getElementById('fn-1')!));
    expect(pager().getAttribute('data-page')).toBe('2');
    const back = pager().querySelector('.fenn-pages-back')!;
    expect(back.textContent).toBe('← Back to page 1');
    expect(back.getAttribute('aria-keyshortcuts')).toBe('Alt+ArrowLeft');
    act(() => {
      key('ArrowLeft', { altKey: true });
    });
    expect(seen.at(-1)).toEqual([expect.objectContaining({ index: 0 }), 'turn']);
    expect(pager().querySelector('.fenn-pages-back')).toBeNull();
  });

  it('turns forward on a quick one-finger swipe to the left, but not from a button', () => {
    const { seen } = mount();
    const on = document.getElementById('a')!;
    fireEvent.touchStart(on, { touches: [{ clientX: 400, clientY: 100 }] });
    fireEvent.touchEnd(on, { touches: [], changedTouches: [{ clientX: 330, clientY: 110 }] });
    expect(seen.at(-1)).toEqual([expect.objectContaining({ index: 1 }), 'turn']);
    fireEvent.touchStart(document.getElementById('plain')!, { touches: [{ clientX: 400, clientY: 100 }] });
    fireEvent.touchEnd(document.getElementById('plain')!, {
      touches: [],
      changedTouches: [{ clientX: 300, clientY: 100 }],
    });
    expect(seen.filter(([, r]) => r === 'turn')).toHaveLength(1);
  });

  it('scrolling, docks "Back to where you were" after a jump of more than a window, and returns to the block', () => {
    const { view } = mount({ enabled: false });
    boxes.setScroll(300);
    fireEvent.click(document.getElementById('ref')!);
    act(() => {
      boxes.setScroll(2400);
      fireEvent.scroll(window);
    });
    const back = view.container.querySelector('.fenn-pages-dock .fenn-pages-back')!;
    expect(back.textContent).toBe('← Back to where you were');
    act(() => {
      fireEvent.click(back);
    });
    // Block "a" was 200 px above the window's top; it is put back there.
    expect(boxes.scroll()).toBe(300);
    expect(document.activeElement?.id).toBe('a');
    expect(view.container.querySelector('.fenn-pages-back')).toBeNull();
  });

  it('shows no pager when scrolling, and the chapter head only on the first page', () => {
    const { view } = mount({ enabled: false });
    expect(view.container.querySelector('nav.fenn-pager')).toBeNull();
    expect(view.container.querySelector('.fenn-pages[data-paged]')).toBeNull();
    expect(view.container.querySelector('.fenn-pages-head')!.textContent).toBe('Chapter 1');
  });

  it('gives book pages from the print map with their share of the book', () => {
    const pages = bookPages(
      [{ file: 'one.json', children: [{ type: 'paragraph', children: [{ type: 'text', value: 'x'.repeat(100) }] }] }],
      {
        print: { version: 1, total: 1500, chapters: { 'one.json': { start: 12, at: { s1: 14 } } } },
      },
    );
    const { pager, key } = mount({ pages });
    const where = () => pager().querySelector('.fenn-pager-page')!;
    expect(where().textContent).toBe('Page 12 of 1,500');
    expect(where().getAttribute('data-book-estimate')).toBe('false');
    expect(pager().querySelector('.fenn-pager-share')!.textContent).toBe('0% of the book');
    key('ArrowRight');
    key('ArrowRight');
    expect(where().textContent).toBe('Page 14 of 1,500');
    expect(where().getAttribute('data-book-page')).toBe('14');
  });
});

describe('page keys and swipes', () => {
  it.each([
    [60, 10, 300, 1],
    [-60, 10, 300, -1],
    [60, 10, 900, undefined],
    [40, 0, 100, undefined],
    [60, 31, 300, undefined],
  ])('a swipe of %i px sideways and %i down in %i ms turns %s', (dx, dy, ms, dir) => {
    // A finger moving to the left (negative x) reads forward.
    expect(swipeTurn(-dx, dy, ms)).toBe(dir);
  });

  it('reads keys with modifiers, composition and taken defaults as not the pages\u2019', () => {
    const base = {
      altKey: false,
      ctrlKey: false,
      metaKey: false,
      shiftKey: false,
      isComposing: false,
      defaultPrevented: false,
      target: document.body,
    };
    expect(pageKey({ ...base, key: 'PageUp' }, false)).toEqual({ dir: -1, paging: true });
    expect(pageKey({ ...base, key: 'ArrowLeft', ctrlKey: true }, false)).toBeUndefined();
    expect(pageKey({ ...base, key: 'ArrowLeft', isComposing: true }, false)).toBeUndefined();
    expect(pageKey({ ...base, key: 'ArrowLeft', defaultPrevented: true }, false)).toBeUndefined();
    expect(pageKey({ ...base, key: 'Home' }, false)).toBeUndefined();
    expect(pageKey({ ...base, key: 'ArrowRight' }, true)).toBeUndefined();
    const slider = document.createElement('div');
    slider.setAttribute('role', 'slider');
    expect(pageKey({ ...base, key: 'ArrowRight', target: slider }, false)).toBeUndefined();
    expect(pageKey({ ...base, key: 'PageDown', target: slider }, false)).toEqual({ dir: 1, paging: true });
    expect(dialogOpen(document)).toBe(false);
  });

  it('words the way back by the remembered book page, or the place when the pages are the same', () => {
    const position = { page: 12, last: 12, total: 300, percent: 4, estimated: false };
    const page = { kind: 'page', anchor: 'a', page: 0, first: 0, last: 1 } as const;
    expect(backText({ ...page, position }, { ...position, page: 20, last: 20 }, DEFAULT_WORDS)).toBe('Back to page 12');
    expect(backText({ ...page, position }, position, DEFAULT_WORDS)).toBe('Back to where you were');
    expect(backText(page, undefined, DEFAULT_WORDS)).toBe('Back to page 1');
    expect(backText({ kind: 'scroll', anchor: 'a', offset: 0, y: 900 }, undefined, DEFAULT_WORDS)).toBe(
      'Back to where you were',
    );
  });
});
