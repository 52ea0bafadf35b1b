import { describe, expect, it } from 'vitest';
import { CLOCK_OFFSET_KEY, createPreviewClock, offsetText } from './preview-clock';
import { previewProfileName } from './preview-profile';

const DAY = 86_400_000;
const HOUR = 3_600_000;

function memoryStorage(initial: Record<string, string> = {}): Storage {
  const map = new Map(Object.entries(initial));
  return {
    get length() {
      return map.size;
    },
    clear: () => map.clear(),
    getItem: (k) => map.get(k) ?? null,
    key: (i) => [...map.keys()][i] ?? null,
    removeItem: (k) => void map.delete(k),
    setItem: (k, v) => void map.set(k, String(v)),
  };
}

describe('the offset text', () => {
  it.each([
    [0, 'now'],
    [DAY, '+1 day'],
    [2 * DAY, '+2 days'],
    [-DAY, '-1 day'],
    [36 * HOUR, '+36 h'],
    [-90 * 60_000, '-2 h'],
    [9 * DAY, '+9 days'],
  ])('%d ms reads %s', (ms, text) => {
    expect(offsetText(ms)).toBe(text);
  });
});

describe('the preview clock', () => {
  it('moves, keeps its offset in session storage, and forgets it on reset', () => {
    const storage = memoryStorage();
    const clock = createPreviewClock(storage, () => 1_000_000);
    const heard: number[] = [];
    clock.onChange((ms) => heard.push(ms));
    clock.move(2 * DAY);
    clock.move(7 * DAY);
    expect(offsetText(clock.offsetMs)).toBe('+9 days');
    expect(clock.now()).toBe(1_000_000 + 9 * DAY);
    expect(storage.getItem(CLOCK_OFFSET_KEY)).toBe(String(9 * DAY));
    // A reload of the page reads the same offset back.
    expect(createPreviewClock(storage, () => 0).offsetMs).toBe(9 * DAY);
    clock.reset();
    expect(offsetText(clock.offsetMs)).toBe('now');
    expect(storage.getItem(CLOCK_OFFSET_KEY)).toBeNull();
    expect(heard).toEqual([2 * DAY, 9 * DAY, 0]);
  });

  it.each([['garbage'], ['Infinity'], ['NaN']])('reads an unusable stored offset %s as 0', (stored) => {
    expect(createPreviewClock(memoryStorage({ [CLOCK_OFFSET_KEY]: stored })).offsetMs).toBe(0);
  });

  it('keeps working when the storage refuses', () => {
    const refusing = memoryStorage();
    refusing.setItem = () => {
      throw new Error('quota');
    };
    const clock = createPreviewClock(refusing, () => 0);
    clock.move(DAY);
    expect(clock.now()).toBe(DAY);
  });
});

describe("the preview profile's name", () => {
  it.each([
    ['Linear.Algebra_2', 'preview-linear-algebra-2'],
    ['Physics..Part_One', 'preview-physics-part-one'],
    ['!!!', 'preview-book'],
    ['--Ab--', 'preview-ab'],
  ])('%s gives %s', (id, name) => {
    expect(previewProfileName(id)).toBe(name);
  });

  it('cuts a long id to 64 characters without a trailing hyphen', () => {
    const name = previewProfileName(`${'a'.repeat(55)}-${'b'.repeat(44)}`);
    expect(name.length).toBeLessThanOrEqual(64);
    expect(name.endsWith('-')).toBe(false);
    expect(name).toBe(`preview-${'a'.repeat(55)}`);
  });
});
