// @vitest-environment happy-dom
import { cleanup, render } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../i18n';
import { CardCover } from './card-cover';
import type { Card } from './cards';
import { coverColour, fnv1a32, titleSizeClass } from './cover-look';
import { finishedBefore, previousBookSentence, previousInSeries, seriesLine, seriesOrder } from './series';
import { testCard } from './testing/cards';

afterEach(cleanup);

const card = (over: Partial<Card> = {}): Card =>
  testCard('b', { title: 'Tides', authors: ['A. Author', 'B. Author'], ...over });

describe('cover look', () => {
  it('hashes with 32-bit FNV-1a of the UTF-8 bytes', () => {
    expect(fnv1a32('')).toBe(0x811c9dc5);
    expect(fnv1a32('a')).toBe(0xe40c292c);
  });

  it('gives an empty id the sixth colour', () => {
    expect(coverColour('')).toBe('#3a3f4b');
  });

  it.each([
    ['x'.repeat(14), 'l'],
    ['x'.repeat(15), 'm'],
    ['😀'.repeat(14), 'l'],
    ['x'.repeat(32), 'm'],
    ['x'.repeat(33), 's'],
    ['x'.repeat(64), 's'],
    ['x'.repeat(65), 'xs'],
  ])('a title of %s gets size %s', (title, size) => {
    expect(titleSizeClass(title)).toBe(size);
  });
});

describe('CardCover', () => {
  it('draws a cover without an image in the book colour with title and authors', () => {
    const view = render(<CardCover card={card({ subtitle: 'A first course' })} fallbackTitle="x" fallbackId="y" />);
    const cover = view.container.querySelector('[data-cover]') as HTMLElement;
    expect(cover.getAttribute('data-cover')).toBe('drawn');
    expect(cover.style.getPropertyValue('--lib-cover-bg')).toBe(coverColour('b'));
    expect(cover.querySelector('.lib-cover-title--l')!.textContent).toBe('Tides');
    expect(cover.textContent).toContain('A. Author, B. Author');
    expect(cover.getAttribute('aria-hidden')).toBe('true');
  });

  it('uses the fallback id and title while there is no card', () => {
    const view = render(<CardCover fallbackTitle="file.fenn" fallbackId="shelf:k" size="panel" />);
    const cover = view.container.querySelector('.lib-cover--panel') as HTMLElement;
    expect(cover.style.getPropertyValue('--lib-cover-bg')).toBe(coverColour('shelf:k'));
    expect(cover.textContent).toBe('file.fenn');
  });

  it('shows the back cover on the back side, else the front', () => {
    const image = { bytes: new Uint8Array([1]), type: 'image/png' };
    const both = card({ cover: image, backCover: image });
    expect(
      render(<CardCover card={both} fallbackTitle="" fallbackId="" side="back" />)
        .container.querySelector('[data-cover]')!
        .getAttribute('data-cover'),
    ).toBe('back');
    expect(
      render(<CardCover card={card({ cover: image })} fallbackTitle="" fallbackId="" side="back" />)
        .container.querySelector('[data-cover]')!
        .getAttribute('data-cover'),
    ).toBe('image');
  });
});

describe('series', () => {
  const inSeries = (id: string, number: number, extra: Partial<Card> = {}) => ({
    id,
    card: card({ bookId: id, series: { id: 's', title: 'Sea', number }, ...extra }),
  });

  it('gathers a series at its first place, ordered by number', () => {
    const entries: { id: string; card?: Card }[] = [
      { id: 'a' },
      inSeries('s3', 3),
      { id: 'b', card: card() },
      inSeries('s1', 1),
      inSeries('s2', 2),
      { id: 'c' },
    ];
    expect(seriesOrder(entries).map((e) => e.id)).toEqual(['a', 's1', 's2', 's3', 'b', 'c']);
  });

  it('keeps editions of a series apart', () => {
    const entries = [inSeries('x1', 1), inSeries('y1', 1, { edition: 2 }), inSeries('x2', 2)];
    expect(seriesOrder(entries).map((e) => e.id)).toEqual(['x1', 'x2', 'y1']);
  });

  it('finds the book before, preferring the same language', () => {
    const third = card({ bookId: 'c', language: 'uk', series: { id: 's', title: 'Sea', number: 3, after: 'b' } });
    const entries = [
      { id: 'en', card: card({ bookId: 'b', language: 'en' }) },
      { id: 'uk', card: card({ bookId: 'b', language: 'uk' }) },
    ];
    expect(previousInSeries(entries, third)!.id).toBe('uk');
    expect(previousInSeries([entries[0]], third)!.id).toBe('en');
  });

  it('joins the series and edition labels', () => {
    expect(seriesLine(DEFAULT_WORDS, { series: { id: 's', title: 'Sea', number: 2 }, edition: 2 })).toBe(
      'Book 2 of Sea · Second edition',
    );
    expect(seriesLine(DEFAULT_WORDS, {})).toBeUndefined();
  });

  const series = { id: 's', title: 'Sea', number: 3, after: 'b' };
  it.each([
    [{ title: 'Waves', number: 2 }, 'This book follows Book 2, Waves.'],
    [{}, 'This book follows Book 2 of Sea.'],
    [{ progress: { passed: 0, started: false } }, 'This book follows Book 2 of Sea. It is not started yet.'],
    [
      { progress: { passed: 4, total: 4, started: true } },
      'This book follows Book 2 of Sea. Every checkpoint in it is passed.',
    ],
    [
      { progress: { passed: 1, total: 4, started: true } },
      'This book follows Book 2 of Sea. Checkpoints passed in it: 1 of 4.',
    ],
    [{ progress: { passed: 3, started: true } }, 'This book follows Book 2 of Sea. Checkpoints passed in it: 3.'],
    [{ progress: { passed: 0, started: true } }, 'This book follows Book 2 of Sea.'],
  ])('sentence for %j', (before, sentence) => {
    expect(previousBookSentence(DEFAULT_WORDS, series, before)).toBe(sentence);
  });

  it('says nothing of a book that follows none, and knows when the one before is finished', () => {
    expect(previousBookSentence(DEFAULT_WORDS, { id: 's', title: 'Sea', number: 1 }, {})).toBeUndefined();
    expect(finishedBefore({ progress: { passed: 2, total: 2, started: true } })).toBe(true);
    expect(finishedBefore({ progress: { passed: 0, total: 0, started: false } })).toBe(false);
  });
});
