// Keeping a Python model's values in step: one call 300 ms after the values stop changing, the
// same values never asked for twice at once, answers for values the learner has left never shown, failures said and retried.
import { signal } from '@preact/signals';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { num, type Value } from '../expr/values';
import {
  keepModelInStep,
  pythonSpecOf,
  type ModelOutcome,
  type ModelSyncStatus,
  type PythonModelLink,
} from './python-link';

const PARAMS = [{ name: 'v', defaultValue: num(4) }];
const spec = { file: 'graders/models.py', function: 'race', names: ['t'] };

/** A model whose answers the test gives, one call at a time. */
function scriptedModel() {
  const calls: { v: number; settle: (o: ModelOutcome | Error) => void }[] = [];
  const link: PythonModelLink = {
    spec,
    compute: (values) =>
      new Promise((resolve, reject) => {
        const v = values.get('v');
        calls.push({
          v: v?.kind === 'number' ? v.value : NaN,
          settle: (o) => (o instanceof Error ? reject(o) : resolve(o)),
        });
      }),
  };
  return { link, calls };
}

function setUp() {
  const model = scriptedModel();
  const values = signal<ReadonlyMap<string, Value>>(
    new Map([
      ['v', num(4)],
      ['t', num(25)],
    ]),
  );
  const statuses: ModelSyncStatus[] = [];
  const warnings: string[] = [];
  const sync = keepModelInStep({
    link: model.link,
    params: PARAMS,
    exploreId: 'race',
    values,
    replace: (next) => (values.value = next),
    onStatus: (s) => statuses.push(s),
    warn: (w) => warnings.push(w),
  });
  const move = (v: number) => (values.value = new Map([...values.value, ['v', num(v)]]));
  const t = () => values.value.get('t');
  return { ...model, values, statuses, warnings, sync, move, t };
}

const flush = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('keeping a model in step', () => {
  it('makes no call for the starting values, and one for a burst of changes once they rest 300 ms', async () => {
    const s = setUp();
    await vi.advanceTimersByTimeAsync(1000);
    expect(s.calls).toHaveLength(0);
    s.move(5);
    await vi.advanceTimersByTimeAsync(200);
    s.move(6);
    await vi.advanceTimersByTimeAsync(299);
    expect(s.calls).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(s.calls.map((c) => c.v)).toEqual([6]);
    expect(s.statuses).toEqual(['updating']);
    s.calls[0].settle({ ok: true, values: new Map([['t', num(50)]]) });
    await flush();
    expect(s.t()).toEqual(num(50));
    expect(s.statuses).toEqual(['updating', 'idle']);
    // The new values are the computed ones: putting them in place calls nothing more.
    await vi.advanceTimersByTimeAsync(1000);
    expect(s.calls).toHaveLength(1);
  });

  it('drops an answer for values the learner has left and shows the one for theirs', async () => {
    const s = setUp();
    s.move(5);
    await vi.advanceTimersByTimeAsync(300);
    s.move(7);
    await vi.advanceTimersByTimeAsync(300);
    expect(s.calls.map((c) => c.v)).toEqual([5, 7]);
    s.calls[0].settle({ ok: true, values: new Map([['t', num(20)]]) });
    await flush();
    expect(s.t()).toEqual(num(25));
    // The values asked for already are not asked for again while their answer is on its way.
    await vi.advanceTimersByTimeAsync(1000);
    expect(s.calls).toHaveLength(2);
    // A model that gives no value for a name takes that name out.
    s.calls[1].settle({ ok: true, values: new Map() });
    await flush();
    expect(s.t()).toBeUndefined();
    expect(s.values.value.get('v')).toEqual(num(7));
  });

  it('says a model error, keeps the last values and tries again after each wait; a failing Python waits for a change', async () => {
    const s = setUp();
    s.move(5);
    await vi.advanceTimersByTimeAsync(300);
    s.calls[0].settle({ ok: false, message: 'division by zero' });
    await flush();
    expect(s.statuses).toEqual(['updating', 'failed']);
    expect(s.warnings).toEqual(['Fennwold: explore "race": division by zero']);
    expect(s.t()).toEqual(num(25));
    await vi.advanceTimersByTimeAsync(300);
    expect(s.calls).toHaveLength(2);
    s.calls[1].settle(new Error('the worker stopped'));
    await flush();
    expect(s.warnings[1]).toBe('Fennwold: explore "race": the worker stopped');
    await vi.advanceTimersByTimeAsync(5000);
    expect(s.calls).toHaveLength(2);
    s.move(6);
    await vi.advanceTimersByTimeAsync(300);
    expect(s.calls).toHaveLength(3);
  });

  it('ignores an answer that arrives after the block has gone', async () => {
    const s = setUp();
    s.move(5);
    await vi.advanceTimersByTimeAsync(300);
    s.sync.dispose();
    s.calls[0].settle({ ok: true, values: new Map([['t', num(20)]]) });
    await flush();
    expect(s.t()).toEqual(num(25));
    expect(s.statuses).toEqual(['updating']);
    s.move(9);
    await vi.advanceTimersByTimeAsync(1000);
    expect(s.calls).toHaveLength(1);
  });
});

describe('the model an explore names', () => {
  it('is read from the node, or is none', () => {
    expect(pythonSpecOf({ python: { file: 'graders/m.py', function: 'f', names: ['a', 3, 'b'] } })).toEqual({
      file: 'graders/m.py',
      function: 'f',
      names: ['a', 'b'],
    });
    expect(pythonSpecOf({ python: { file: 'graders/m.py' } })).toBeUndefined();
    expect(pythonSpecOf({})).toBeUndefined();
  });
});
