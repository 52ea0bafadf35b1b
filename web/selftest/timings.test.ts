import { describe, expect, it } from 'vitest';
import { MARK_OPEN, MARK_OPENED, settleReader, watchTimings, type TimingPage } from './timings';

/** A page whose clock, marks and root attributes the test moves by hand; the timer never fires. */
function page() {
  const marks = new Map<string, number>();
  const attributes = new Map<string, string>();
  let now = 0;
  let tick: () => void = () => {};
  let cleared = false;
  const p: TimingPage = {
    performance: {
      now: () => now,
      getEntriesByName: (name: string) =>
        marks.has(name) ? ([{ startTime: marks.get(name)! }] as unknown as PerformanceEntryList) : [],
    },
    root: { getAttribute: (name) => attributes.get(name) ?? null },
    setInterval: (fn) => {
      tick = fn;
      return 1;
    },
    clearInterval: () => {
      cleared = true;
    },
  };
  return {
    p,
    marks,
    attributes,
    at: (ms: number) => {
      now = ms;
      tick();
    },
    cleared: () => cleared,
  };
}

describe('watchTimings', () => {
  it('fills each timing when its moment comes and stops at the ready session', () => {
    const { p, marks, attributes, at, cleared } = page();
    const timings: Record<string, number> = {};
    watchTimings(p, timings, 'AfterReload');
    at(100);
    expect(timings).toEqual({});
    marks.set(MARK_OPEN, 120.4);
    marks.set(MARK_OPENED, 180.6);
    at(200);
    expect(timings).toEqual({ pageToOpenAfterReloadMs: 120, openPackageAfterReloadMs: 60 });
    attributes.set('data-book-source', 'package');
    at(250);
    expect(timings.openToBookShownAfterReloadMs).toBe(130);
    attributes.set('data-session', 'ready');
    at(300);
    expect(timings.openToSessionReadyAfterReloadMs).toBe(180);
    expect(cleared()).toBe(true);
  });

  it('gives up after its limit without inventing timings', () => {
    const { p, at, cleared } = page();
    const timings: Record<string, number> = {};
    watchTimings(p, timings, '', 1000);
    at(999);
    expect(cleared()).toBe(false);
    at(1000);
    expect(cleared()).toBe(true);
    expect(timings).toEqual({});
  });
});

describe('settleReader', () => {
  it('ends at once when no app root is mounted', async () => {
    const started = Date.now();
    await settleReader({ getAttribute: () => null }, false, 30_000);
    expect(Date.now() - started).toBeLessThan(1000);
  });

  it('waits for the book and then its session, and a timeout is not an error', async () => {
    const attributes = new Map([['data-book-source', 'opening']]);
    const root = { getAttribute: (name: string) => attributes.get(name) ?? null };
    setTimeout(() => attributes.set('data-book-source', 'package'), 60);
    setTimeout(() => attributes.set('data-session', 'ready'), 120);
    const started = Date.now();
    await settleReader(root, true, 5000);
    expect(attributes.get('data-session')).toBe('ready');
    expect(Date.now() - started).toBeLessThan(4000);
    await expect(settleReader({ getAttribute: () => null }, true, 100)).resolves.toBeUndefined();
  });
});
