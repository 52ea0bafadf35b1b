import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../../i18n/catalogues';
import type { Chapter, PrintPages } from '../package/book';
import type { ContentNode } from '../package/content';
import { bookPages, bookPageText, bookPosition, groupPageNumber, textWeight } from './book-pages';

const text = (value: string): ContentNode => ({ type: 'text', value });
const para = (chars: number): ContentNode => ({ type: 'paragraph', children: [text('x'.repeat(chars))] });
const heading = (title: string): ContentNode => ({ type: 'heading', depth: 2, children: [text(title)] });

describe('text weight', () => {
  it.each([
    ['a text node counts its value', text('hello'), 5],
    [
      'comments and raw HTML count nothing',
      { type: 'paragraph', children: [text('ab'), { type: 'comment', value: 'xxxx' }, { type: 'html', value: '<b>' }] },
      2,
    ],
    ['a computed value counts its expression', { type: 'fenn:x', expr: 'v*t' }, 3],
    [
      'a formula with values counts its TeX pieces and values',
      { type: 'fenn:xmath', tex: ['a = ', ' m'], children: [{ type: 'fenn:x', expr: 'v' }] },
      7,
    ],
    ['a wrong answer is not read', { type: 'fenn:wrong', children: [text('never shown')] }, 0],
  ])('%s', (_name, node, weight) => {
    expect(textWeight(node as ContentNode)).toBe(weight);
  });
});

describe('book pages', () => {
  // Two chapters of 8000 characters each: 16000 characters, an estimate of 10 pages.
  const chapters: Chapter[] = [
    { file: 'one.json', children: [heading('Start'), para(4000), para(3995)] },
    { file: 'two.json', children: [heading('Next'), para(1000), para(7000 - 4)] },
  ];

  it('estimates pages from the text when the book has no print map', () => {
    const pages = bookPages(chapters, { estimate: true });
    expect(pages && 'estimate' in pages && pages.estimate).toBe(10);
    expect(pages?.text.total).toBe(16000);
    expect(bookPages(chapters, {})).toBeUndefined();
    expect(bookPages([{ file: 'empty.json', children: [] }], { estimate: true })).toBeUndefined();
  });

  it('places a screen page at 42% of the text on estimated page 5 of 10', () => {
    const book: Chapter[] = [
      { file: 'a.json', children: [para(6720)] },
      { file: 'b.json', children: [para(9280)] },
    ];
    const pages = bookPages(book, { estimate: true })!;
    const position = bookPosition(pages, 'b.json', [undefined], 0, 0)!;
    expect(position).toEqual({ page: 5, last: 5, total: 10, percent: 42, estimated: true });
    expect(bookPageText(position, DEFAULT_WORDS)).toBe('About page 5 of 10');
    expect(DEFAULT_WORDS.t('pages.bookShare', { p: position.percent })).toBe('42% of the book');
  });

  it('keys blocks as the page engine does, so a relative anchor finds its weight', () => {
    const pages = bookPages(chapters, { estimate: true })!;
    // Block 2 of chapter one has no id: it is keyed "start~2" and lies 4005 characters in.
    const position = bookPosition(pages, 'one.json', ['start', undefined, undefined], 2, 2)!;
    expect(position.percent).toBe(25);
    expect(position.page).toBe(3);
    expect(bookPosition(pages, 'missing.json', [], 0, 0)).toBeUndefined();
  });

  const print: PrintPages = {
    version: 1,
    total: 1200,
    chapters: { 'one.json': { start: 12, at: { start: 12, 'start~2': 13 } }, 'two.json': { start: 40, at: {} } },
  };

  it('takes printed pages from the map: a range, the chapter start, no entry', () => {
    const pages = bookPages(chapters, { print })!;
    const range = bookPosition(pages, 'one.json', ['start', undefined, undefined], 0, 2)!;
    expect(range).toMatchObject({ page: 12, last: 13, total: 1200, estimated: false });
    expect(bookPageText(range, DEFAULT_WORDS)).toBe('Pages 12–13 of 1,200');
    const unlisted = bookPosition(pages, 'two.json', ['next', undefined, undefined], 1, 2)!;
    expect(unlisted).toMatchObject({ page: 40, last: 40 });
    expect(bookPageText(unlisted, DEFAULT_WORDS)).toBe('Page 40 of 1,200');
    const noEntry = bookPages([...chapters, { file: 'three.json', children: [para(10)] }], { print })!;
    expect(bookPosition(noEntry, 'three.json', [undefined], 0, 0)).toBeUndefined();
  });

  it.each([
    [999, 'en', '999'],
    [1200, 'en', '1,200'],
    [1234567, 'en-GB', '1,234,567'],
    [1200, 'ru', '1200'],
    [12000, 'uk', '12\u00a0000'],
  ])('groups %i in %s as %s', (n, language, grouped) => {
    expect(groupPageNumber(n, language)).toBe(grouped);
  });

  it('says an estimated range with "About"', () => {
    expect(bookPageText({ page: 3, last: 4, total: 10, percent: 20, estimated: true }, DEFAULT_WORDS)).toBe(
      'About pages 3–4 of 10',
    );
  });
});
