import { describe, expect, it } from 'vitest';
import { KEPT_READING_KEY, READING_KEY, keepReadingMode, restoreReadingMode } from './reading-mode';

function storage(initial: Record<string, string> = {}) {
  const items = new Map(Object.entries(initial));
  return {
    items,
    getItem: (k: string) => items.get(k) ?? null,
    setItem: (k: string, v: string) => void items.set(k, v),
    removeItem: (k: string) => void items.delete(k),
  };
}

describe('reading mode during a self-test', () => {
  it('reads in scroll mode and puts the learner\'s "pages" back, across a second pass', () => {
    const s = storage({ [READING_KEY]: 'pages' });
    keepReadingMode(s);
    expect(s.items.get(READING_KEY)).toBe('scroll');
    keepReadingMode(s); // the second pass after the reload
    expect(s.items.get(KEPT_READING_KEY)).toBe('pages');
    restoreReadingMode(s);
    expect(Object.fromEntries(s.items)).toEqual({ [READING_KEY]: 'pages' });
  });

  it('leaves no reading mode behind when the learner had none', () => {
    const s = storage();
    keepReadingMode(s);
    restoreReadingMode(s);
    expect(s.items.size).toBe(0);
  });

  it('goes on when storage refuses', () => {
    const refusing = {
      getItem: () => {
        throw new Error('denied');
      },
      setItem: () => {
        throw new Error('denied');
      },
      removeItem: () => {},
    };
    expect(() => keepReadingMode(refusing)).not.toThrow();
    expect(() => restoreReadingMode(refusing)).not.toThrow();
  });
});
