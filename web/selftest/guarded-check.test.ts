import { describe, expect, it } from 'vitest';
import { guardedCheck } from './guarded-check';
import { SelfTestFailure, SelfTestSkip } from './results';

describe('guardedCheck', () => {
  it.each([
    ['a success passes', { ok: 1 }, 'the book has a figure', { ok: 1 }],
    ['a skip the book does not contradict passes', new SelfTestSkip({ reason: 'no figure' }), null, 'skip'],
    [
      'a locked skip passes even when the book shows the target',
      new SelfTestSkip({ reason: 'r', locked: true }),
      'x',
      'skip',
    ],
  ])('%s', async (_, answer, expectation, expected) => {
    const result = await guardedCheck(
      async () => answer,
      () => expectation,
    )();
    if (expected === 'skip') expect(result).toBe(answer);
    else expect(result).toEqual(expected);
  });

  it.each([
    [
      { reason: 'no hint button' },
      "skipped (no hint button), but the book has hints: the reader's markup may have changed",
    ],
    [{ count: 0 }, "skipped, but the book has hints: the reader's markup may have changed"],
  ])("fails a skip the book contradicts, with the skip's detail (%o)", async (detail, message) => {
    const run = guardedCheck(
      async () => new SelfTestSkip(detail),
      () => 'the book has hints',
    );
    const error = await run().then(
      () => null,
      (e: unknown) => e,
    );
    expect(error).toBeInstanceOf(SelfTestFailure);
    expect((error as SelfTestFailure).message).toBe(message);
    expect((error as SelfTestFailure).detail).toEqual(detail);
  });
});
