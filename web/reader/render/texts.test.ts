import { afterAll, describe, expect, it } from 'vitest';
import { DEFAULT_WORDS, wordsFor } from '../../i18n/catalogues';
import {
  durationText,
  exerciseErrorText,
  gateLocation,
  gateLocationText,
  groupDigits,
  mentionsHint,
  whenText,
} from './texts';
import { imageCandidates, isExternalAddress } from './assets';

// Calendar days depend on the time zone: fix one for these tests.
const zone = process.env.TZ;
process.env.TZ = 'Europe/Berlin';
afterAll(() => {
  process.env.TZ = zone;
});

describe('whenText', () => {
  const now = new Date(2026, 2, 10, 22, 30).getTime(); // Tuesday 10 March, 22:30
  const at = (d: number, h: number, m: number) => new Date(2026, 2, d, h, m).getTime();
  it.each([
    ['the past', now - 1000, 'now'],
    ['this very moment', now, 'now'],
    ['later today', at(10, 23, 5), 'today at 11:05 PM'],
    ['after midnight', at(11, 0, 40), 'tomorrow at 12:40 AM'],
    ['two days on', at(12, 9, 0), 'Thursday, March 12 at 9:00 AM'],
  ])('%s', (_name, time, text) => {
    expect(whenText(time, now, DEFAULT_WORDS)).toBe(text);
  });

  it('speaks the language of the words', () => {
    expect(whenText(at(12, 9, 5), now, wordsFor('uk', 'adult'))).toContain('четвер');
  });
});

describe('durationText', () => {
  it.each([
    [0, '1 minute'],
    [29_000, '1 minute'],
    [90_000, '2 minutes'],
    [59 * 60_000, '59 minutes'],
    [59.6 * 60_000, 'about 1 hour'],
    [47 * 3_600_000, 'about 47 hours'],
    [48 * 3_600_000, 'about 2 days'],
    [10 * 86_400_000, 'about 10 days'],
  ])('%d ms', (ms, text) => {
    expect(durationText(ms, DEFAULT_WORDS)).toBe(text);
  });
});

describe('groupDigits', () => {
  it.each([
    ['1234', '1234'],
    ['12345', '12\u202f345'],
    ['-1234567', '\u22121\u202f234\u202f567'],
    ['0.123456', '0.123456'],
    ['12345.678901', '12\u202f345.678901'],
    ['x = 100000 m', 'x = 100\u202f000 m'],
  ])('%s', (text, grouped) => {
    expect(groupDigits(text)).toBe(grouped);
  });
});

describe('gate locations', () => {
  const chapters = [
    { gates: ['g-pre'], title: 'Preface' },
    { gates: ['g1'], number: 1, title: 'Distance' },
    { gates: ['g2', 'g3'], number: 2, title: 'Speed' },
  ];
  it.each([
    ['g1', 'in Chapter 1'],
    ['g3', '2 in Chapter 2'],
    ['g-pre', 'in “Preface”'],
    ['nowhere', 'in this book'],
  ])('%s', (id, text) => {
    expect(gateLocationText(gateLocation(id, chapters), DEFAULT_WORDS)).toBe(text);
  });
});

describe('exercise error texts', () => {
  it.each([
    [{ code: 'locked' }, true, 'This exercise is locked. Pass the checkpoint named above first.'],
    [
      { code: 'closed' },
      true,
      'Your progress was closed in this window. Open the book again from the library to continue.',
    ],
    [{ code: 'closed' }, false, 'Your progress was closed in this tab. Reload the page to continue.'],
    [
      { code: 'confirm-required' },
      false,
      'Showing the solution now needs a confirmation. Choose Show solution again to read what it means first.',
    ],
    [
      { code: 'disk-full' },
      true,
      'Your answer could not be saved, so it was not counted. Try again; if it keeps happening, reload the page.',
    ],
    [
      null,
      true,
      'Your answer could not be saved, so it was not counted. Try again; if it keeps happening, reload the page.',
    ],
  ])('%j in app %s', (error, inApp, text) => {
    expect(exerciseErrorText(error, DEFAULT_WORDS, inApp)).toBe(text);
  });
});

describe('mentionsHint', () => {
  it('finds the word in English in any case', () => {
    expect(mentionsHint('A HINT appeared', DEFAULT_WORDS)).toBe(true);
    expect(mentionsHint('Try again', DEFAULT_WORDS)).toBe(false);
  });
});

describe('addresses', () => {
  it.each([
    ['https://x.org', true],
    ['mailto:a@b', true],
    ['//cdn.x/y.png', true],
    ['x+y.z-w:rest', true],
    ['#anchor', false],
    ['../assets/a.png', false],
    ['1:2', false],
  ])('%s external: %s', (address, external) => {
    expect(isExternalAddress(address)).toBe(external);
  });

  it.each([
    ['figure.png', ['chapters/figure.png', 'figure.png']],
    ['../assets/a%20b.png', ['assets/a b.png']],
    ['/assets/a.png', ['assets/a.png']],
    ['./img/../x.png', ['chapters/x.png', 'x.png']],
    ['../../x.png', []],
    ['bad%zz.png', ['chapters/bad%zz.png', 'bad%zz.png']],
  ])('%s', (address, candidates) => {
    expect(imageCandidates(address)).toEqual(candidates);
  });
});
