import { describe, expect, it } from 'vitest';
import { pollUntil, type PollTimer } from './poll';
import { SelfTestFailure } from './results';

// A clock that moves only when the poll sleeps.
function fakeTimer(): PollTimer & { sleeps: number[] } {
  let now = 0;
  const sleeps: number[] = [];
  return {
    sleeps,
    now: () => now,
    sleep: async (ms) => {
      sleeps.push(ms);
      now += ms;
    },
  };
}

describe('pollUntil', () => {
  it('answers the first value that is something, calling at once and then every interval', async () => {
    const timer = fakeTimer();
    const answers = [undefined, null, 0];
    expect(await pollUntil('x', () => answers.shift(), 1000, 50, timer)).toBe(0);
    expect(timer.sleeps).toEqual([50, 50]);
    const once = fakeTimer();
    expect(await pollUntil('x', async () => false, 1000, 50, once)).toBe(false);
    expect(once.sleeps).toEqual([]);
  });

  it('names what it waited for when the time is up', async () => {
    const timer = fakeTimer();
    const polled = pollUntil('the chapter heading', () => undefined, 200, 50, timer);
    await expect(polled).rejects.toThrow(new SelfTestFailure('timed out after 200 ms waiting for the chapter heading'));
    await expect(polled).rejects.toBeInstanceOf(SelfTestFailure);
    expect(timer.sleeps).toEqual([50, 50, 50, 50]);
  });
});
