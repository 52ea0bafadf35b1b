import { describe, expect, it } from 'vitest';
import { SelfTestFailure, SelfTestSkip, type Check } from './results';
import { runChecks, type CheckProgress } from './run-checks';

const pass = (name: string, answer?: unknown): Check => ({ name, run: async () => answer });
const fail = (name: string, thrown: unknown, fatal = false): Check => ({
  name,
  fatal,
  run: async () => {
    throw thrown;
  },
});

describe('runChecks', () => {
  it('leaves the checks after a failed fatal check not run, with 0 ms', async () => {
    let time = 0;
    const clock = () => (time += 3);
    const events: CheckProgress[] = [];
    const run = await runChecks(
      [pass('a'), fail('b', new SelfTestFailure('no book'), true), pass('c'), pass('d'), fail('e', new Error('x'))],
      { env: 1 },
      (event) => events.push(event),
      clock,
    );
    expect(run.ok).toBe(false);
    expect(run.env).toEqual({ env: 1 });
    expect(run.checks).toEqual([
      { name: 'a', ok: true, ms: 3 },
      { name: 'b', ok: false, ms: 3, error: 'no book' },
      { name: 'c', ok: false, ms: 0, error: 'not run: b failed' },
      { name: 'd', ok: false, ms: 0, error: 'not run: b failed' },
      { name: 'e', ok: false, ms: 0, error: 'not run: b failed' },
    ]);
    // A start before each check that runs, and every result once it is recorded.
    expect(events.map((e) => (e.phase === 'start' ? `start ${e.check}` : `end ${e.name}`))).toEqual([
      'start a',
      'end a',
      'start b',
      'end b',
      'end c',
      'end d',
      'end e',
    ]);
  });

  it.each([
    ['a plain text', 'it broke', 'it broke'],
    ['a plain error', new Error('gone'), 'gone'],
    ['a type error, named', new TypeError('x is not a function'), 'TypeError: x is not a function'],
    ['a failure of its own, unnamed', new SelfTestFailure('timed out'), 'timed out'],
    ['a number', 42, '42'],
  ])('reports a check that throws %s', async (_, thrown, error) => {
    const run = await runChecks([fail('c', thrown)], null, undefined, () => 0);
    expect(run.checks).toEqual([{ name: 'c', ok: false, ms: 0, error }]);
  });

  it("keeps a failure's detail, a success's answer and a skip, which counts as ok", async () => {
    const run = await runChecks(
      [
        fail('f', new SelfTestFailure('wrong', { seen: 2 })),
        pass('v', { rows: 1 }),
        pass('zero', 0),
        { name: 's', run: async () => new SelfTestSkip({ reason: 'not built yet: store' }) },
      ],
      null,
      undefined,
      () => 0,
    );
    expect(run.checks).toEqual([
      { name: 'f', ok: false, ms: 0, error: 'wrong', detail: { seen: 2 } },
      { name: 'v', ok: true, ms: 0, detail: { rows: 1 } },
      { name: 'zero', ok: true, ms: 0, detail: 0 },
      { name: 's', ok: true, skipped: true, ms: 0, detail: { reason: 'not built yet: store' } },
    ]);
    const onlyASkip = await runChecks([{ name: 's', run: async () => new SelfTestSkip({ reason: 'r' }) }], null);
    expect(onlyASkip.ok).toBe(true);
  });
});
