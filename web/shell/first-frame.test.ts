import { afterEach, describe, expect, it, vi } from 'vitest';
import { beforeFirstFrame, FIRST_FACES, loadFirstFaces } from './first-frame';

afterEach(() => vi.useRealTimers());

const never = new Promise<never>(() => {});

/** When the wait settled, in fake milliseconds after it began, or nothing within 10 s. */
async function settledAfter(waits: () => readonly Promise<unknown>[], ms: number): Promise<number | undefined> {
  vi.useFakeTimers();
  let at: number | undefined;
  void beforeFirstFrame(waits(), ms).then(() => (at = Date.now() - start));
  const start = Date.now();
  for (let t = 0; t < 10_000 && at === undefined; t += 10) await vi.advanceTimersByTimeAsync(10);
  return at;
}

describe('beforeFirstFrame', () => {
  it.each([
    ['nothing to wait for', () => [], 0],
    ['answers that are in', () => [Promise.resolve(1), Promise.resolve(2)], 0],
    ['a failed read, which does not hold the frame', () => [Promise.reject(new Error('no')), Promise.resolve()], 0],
    ['an answer that comes later', () => [new Promise((r) => setTimeout(r, 40))], 40],
    ['a read that never answers, up to the bound', () => [Promise.resolve(), never], 250],
  ] as const)('settles for %s', async (_name, waits, expected) => {
    const at = await settledAfter(waits as () => Promise<unknown>[], 250);
    expect(at).toBeDefined();
    expect(Math.abs(at! - expected)).toBeLessThanOrEqual(10);
  });
});

describe('loadFirstFaces', () => {
  it('asks for each face the first screen draws with', async () => {
    const load = vi.fn(async (_face: string) => [] as FontFace[]);
    await loadFirstFaces({ load });
    expect(load.mock.calls.map(([face]) => face)).toEqual([...FIRST_FACES]);
    expect(FIRST_FACES.join(' ')).toMatch(/"Inter Variable".*"Literata Variable"/);
  });

  it.each([
    ['without a font set', undefined],
    ['when a face fails to load', { load: async () => Promise.reject(new Error('no such face')) }],
  ])('settles %s', async (_name, fonts) => {
    await expect(loadFirstFaces(fonts as never)).resolves.toBeUndefined();
  });
});
