// @vitest-environment happy-dom
// Paged reading in the reader screen: turning pages carries the page's anchor into the address
// and the reading place, and the place opens at that page again.
import { cleanup, fireEvent, render } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { OpenedBook } from '../reader/package/open';
import { useColumnBoxes } from '../reader/paging/testing/column-boxes';
import { ReaderScreen } from './reader-screen';

// A block is as high as its text is long, a heading 40 px: pages hold 1000 px.
useColumnBoxes((el) => (/^H\d$/.test(el.tagName) ? 40 : (el.textContent ?? '').length));

const text = (value: string) => ({ type: 'text', value });
const heading = (title: string, depth = 1) => ({ type: 'heading', depth, children: [text(title)] });
const para = (n: number) => ({ type: 'paragraph', children: [text('x'.repeat(n))] });
const book = (): OpenedBook =>
  ({
    book: {
      manifest: { id: 'tides', title: 'Tides', version: '1.0.0', language: 'en', authors: [] },
      graph: { concepts: {} },
      // Pages: [One, 600] [600] [Waves, 300].
      chapters: [
        { file: 'one.md', children: [heading('One'), para(600), para(600), heading('Waves', 2), para(300)] },
        { file: 'two.md', children: [heading('Two'), para(100)] },
      ],
      assets: {},
      graders: {},
    },
    data: {},
    missing: [],
    origin: { kind: 'dev' },
  }) as unknown as OpenedBook;

const place = () => JSON.parse(localStorage.getItem('fennwold:places')!)['tides@en'];
const pager = () => document.querySelector('nav.fenn-pager');

beforeEach(() => {
  localStorage.clear();
  history.replaceState(null, '', '/index.html?book=last');
});
afterEach(() => cleanup());

describe('paged reading in the reader screen', () => {
  it('turns pages by keys, carrying the page anchor into the address and the place, without moving focus to the title', () => {
    render(<ReaderScreen opened={book()} now={() => 7} />);
    expect(pager()!.getAttribute('data-pages')).toBe('3');
    fireEvent.keyDown(document.body, { key: 'ArrowRight' });
    expect(location.hash).toBe('#/one/one~2');
    expect(place()).toEqual({ chapter: 'one', number: 1, title: 'One', section: 'one~2', at: 7 });
    fireEvent.keyDown(document.body, { key: 'ArrowRight' });
    expect(location.hash).toBe('#/one/waves');
    expect(place()).toEqual({
      chapter: 'one',
      number: 1,
      title: 'One',
      section: 'waves',
      sectionTitle: 'Waves',
      at: 7,
    });
    // The turn focused the page's start, and the quiet route change left it there.
    expect(document.activeElement?.id).toBe('waves');
  });

  it('opens again at the page of the anchor in the address', () => {
    history.replaceState(null, '', '/index.html?book=last#/one/one~2');
    render(<ReaderScreen opened={book()} />);
    expect(pager()!.getAttribute('data-page')).toBe('1');
    expect(pager()!.querySelector('.fenn-pager-where')!.textContent).toBe('Page 2 of 3');
  });

  it('scrolls the chapter with the chapter navigation in the scroll mode', () => {
    localStorage.setItem('fennwold:reading', 'scroll');
    render(<ReaderScreen opened={book()} />);
    expect(pager()).toBeNull();
    expect(document.querySelector('main#main')!.className).toBe('page');
    expect(document.querySelector('.chapter-nav-link--next')!.getAttribute('href')).toBe('#/two');
    fireEvent.keyDown(document.body, { key: 'ArrowRight' });
    expect(location.hash).toBe('');
  });

  it('skips to the page start when the chapter title is on another page', () => {
    history.replaceState(null, '', '/index.html?book=last#/one/waves');
    render(<ReaderScreen opened={book()} />);
    fireEvent.click(document.querySelector('.skip-link')!);
    expect(document.activeElement?.id).toBe('waves');
  });
});
