import { describe, expect, it, vi } from 'vitest';
import { Announcer } from './announcer';
import { readNumber } from './lenient';
import { flipSign, isNegative } from './sign';
import { clamp, snap, stepDecimals, stepped } from './steps';
import { correctTyped, keysToReplace } from './decimal-aid';

describe('announcer', () => {
  const region = () => ({ textContent: '' }) as HTMLElement;

  it('says only the last of two texts within the delay', () => {
    vi.useFakeTimers();
    const out = region();
    const a = new Announcer();
    a.attach(out);
    a.announce('x = 1');
    vi.advanceTimersByTime(300);
    a.announce('x = 2');
    vi.advanceTimersByTime(499);
    expect(out.textContent).toBe('');
    vi.advanceTimersByTime(1);
    expect(out.textContent).toBe('x = 2');
    vi.useRealTimers();
  });

  it('says a kept text even when a newer one follows', () => {
    vi.useFakeTimers();
    const out = region();
    const seen: string[] = [];
    Object.defineProperty(out, 'textContent', { set: (v: string) => seen.push(v), get: () => seen.at(-1) ?? '' });
    const a = new Announcer();
    a.attach(out);
    a.announce('Prediction committed.', true);
    a.announce('x = 2');
    vi.advanceTimersByTime(500);
    expect(seen).toEqual(['Prediction committed.', 'x = 2']);
    vi.useRealTimers();
  });

  it('marks the same text said twice in a row so that it is read again', () => {
    vi.useFakeTimers();
    const out = region();
    const a = new Announcer();
    a.attach(out);
    a.announce('x = 2');
    vi.advanceTimersByTime(500);
    a.announce('x = 2');
    vi.advanceTimersByTime(500);
    expect(out.textContent).toBe('x = 2\u200b');
    vi.useRealTimers();
  });

  it('writes nothing after it is disposed', () => {
    vi.useFakeTimers();
    const out = region();
    const a = new Announcer();
    a.attach(out);
    a.announce('late');
    a.dispose();
    vi.advanceTimersByTime(1000);
    expect(out.textContent).toBe('');
    vi.useRealTimers();
  });
});

describe('lenient number reading', () => {
  it.each([
    ['1 234.5', false, 1234.5],
    ['1\u202f234\u00a0567', false, 1234567],
    ['2 1/4', false, 2.25],
    ['−3 1/2', false, -3.5],
    ['1,5', true, 1.5],
    ['1,5', false, undefined],
    ['1,234', true, 1.234],
    ['1,2,3', true, undefined],
    ['−2.5', false, -2.5],
    ['.5', false, 0.5],
    ['1e3', false, 1000],
    ['  7  ', false, 7],
    ['', false, undefined],
    ['-', false, undefined],
    ['.', false, undefined],
    ['2 1/0', false, undefined],
    ['12 34', false, undefined],
    ['1e999', false, undefined],
    ['abc', false, undefined],
    ['(1, 2)', false, undefined],
  ])('%j with decimal comma %s reads %s', (text, comma, n) => {
    expect(readNumber(text, comma)).toBe(n);
  });

  it('evaluates a small expression as the last resort', () => {
    expect(readNumber('pi/2', false)).toBeCloseTo(Math.PI / 2, 12);
    expect(readNumber('2^10', false)).toBe(1024);
  });
});

describe('sign', () => {
  it.each([
    ['5', false, '-5'],
    ['  5', false, '-5'],
    ['+5', false, '-5'],
    ['-5', true, '5'],
    ['− 5', true, '5'],
    ['–5', true, '5'],
    ['', false, '-'],
  ])('%j', (text, negative, flipped) => {
    expect(isNegative(text)).toBe(negative);
    expect(flipSign(text)).toBe(flipped);
  });
});

describe('steps', () => {
  it.each([
    [0.1, 1],
    [0.25, 2],
    [1, 0],
    [1e-7, 7],
    [undefined, 6],
    [0, 6],
  ])('step %s has %d decimals', (step, decimals) => {
    expect(stepDecimals(step)).toBe(decimals);
  });

  it.each([
    ['up by a tenth', 1.2, 1, false, { step: 0.1 }, 1.3],
    ['Shift moves ten steps', 1.2, 1, true, { step: 0.1 }, 2.2],
    ['down past the minimum stops at it', 0.05, -1, false, { step: 0.1, min: 0 }, 0],
    ['up past the maximum stops at it', 9.5, 1, true, { step: 1, max: 10 }, 10],
    ['no step means 1', 3, 1, false, {}, 4],
  ] as const)('%s', (_name, from, dir, shift, options, result) => {
    expect(stepped(from, dir, shift, options)).toBe(result);
  });

  it('snaps to the grid from the minimum, then clamps', () => {
    expect(snap(0.37, 0.25, 0.1)).toBe(0.35);
    expect(snap(0.37, 0.25)).toBe(0.25);
    expect(clamp(snap(12, 5, -1), -1, 10)).toBe(10);
  });
});

describe('decimal aid', () => {
  it.each([
    ['iPad keypad, book with points', false, { regionKeysHidden: true }, [',']],
    ['iPad keypad, book with commas', true, { regionKeysHidden: true }, ['.']],
    ['desktop, German locale, book with points', false, { regionKeysHidden: false, platformMark: ',' }, [',']],
    ['desktop, host mark wins', false, { regionKeysHidden: false, hostMark: '.', platformMark: ',' }, []],
    ['desktop, marks agree', false, { regionKeysHidden: false, platformMark: '.' }, []],
    [
      'desktop, blank host mark counts as none',
      true,
      { regionKeysHidden: false, hostMark: ' ', platformMark: '.' },
      ['.'],
    ],
  ])('%s', (_name, comma, sources, keys) => {
    expect(keysToReplace(comma, sources)).toEqual(keys);
  });

  it('replaces one typed key just before the caret', () => {
    expect(correctTyped('1,5', 2, ',', [','], false)).toEqual({ text: '1.5', caret: 2 });
    expect(correctTyped('1,5', 2, ',5', [','], false)).toBeUndefined();
    expect(correctTyped('1,5', 3, ',', [','], false)).toBeUndefined();
    expect(correctTyped('1.5', 2, '.', [], false)).toBeUndefined();
  });
});
