import { describe, expect, it } from 'vitest';
import { ReviewSession, SessionError } from './review';
import { ModelHost } from './testing/model-host';

function start(host = new ModelHost()) {
  const queue = host.progress.reviewSession(host.now);
  return { host, session: new ReviewSession(host, host.now, queue.items, queue.unavailable) };
}

describe('review session', () => {
  it('walks the queue, rating only the first answer of each item', async () => {
    const { host, session } = start();
    const begun = await session.begin();
    expect(begun.items.map((i) => `${i.exerciseId}:${i.chapter}`)).toEqual(['ea:one.md', 'ec:two.md', 'eb:one.md']);
    expect(begun.current).toMatchObject({
      exerciseId: 'ea',
      state: 'current',
      variant: 1,
      concepts: [{ id: 'a', title: 'Area' }],
    });

    await expect(session.next()).rejects.toThrow(SessionError);
    await expect(session.next()).rejects.toThrow(
      'review item "ea" is not answered yet: submit an answer or reveal the solution (which rates Again) before next()',
    );

    const first = await session.submit('ea', 'right');
    expect(first.ratings).toMatchObject([{ conceptId: 'a', rating: 'good', state: 'learned' }]);
    const again = await session.submit('ea', 'wrong');
    expect(again.ratings).toEqual([]);
    expect(session.snapshot().current).toMatchObject({
      state: 'answered',
      first: { status: 'pass', hintsUsed: 0, responseMs: 1200 },
    });

    await session.next();
    await session.reveal('ec', { confirmSpendLast: true });
    expect(session.snapshot().current).toMatchObject({
      state: 'answered',
      first: { status: 'revealed' },
      ratings: [{ rating: 'again', state: 'shaky', title: 'Cube' }],
    });
    await session.next();
    await session.submit('eb', 'grader-error');
    expect(session.snapshot().current?.state).toBe('current');
    await session.submit('eb', 'wrong');
    const done = await session.next();
    expect(done.finished).toBe(true);
    expect(done.current).toBeUndefined();
    expect(done.summary).toMatchObject({
      answered: 3,
      revealed: 1,
      stillDue: [],
      unavailable: [],
      dueNow: 0,
      strengthened: [{ conceptId: 'a', title: 'Area' }],
    });
    expect(done.summary.needsAnotherLook.map((r) => r.conceptId).sort()).toEqual(['b', 'c']);
    expect(host.released).toEqual(['ea', 'ec', 'eb']);
    expect(Object.isFrozen(done.items[0].ratings[0])).toBe(true);
    expect(host.progress.conceptStatus('c', host.now).learnedState).toBe('shaky');
  });

  it('skips items the host will not present and counts their concepts as still due', async () => {
    const host = new ModelHost();
    host.refused.add('ea');
    const { session } = start(host);
    const snap = await session.begin();
    expect(snap.items[0]).toMatchObject({ state: 'skipped', skipped: 'locked' });
    expect(snap.current?.exerciseId).toBe('ec');
    expect(snap.summary.stillDue).toEqual([{ id: 'a', title: 'Area' }]);
    expect(snap.summary.dueNow).toBe(1);
  });

  it('does not rate an answer for another exercise than the current one', async () => {
    const { session } = start();
    await session.begin();
    const result = await session.submit('eb', 'right');
    expect(result.ratings).toEqual([]);
    expect(session.snapshot().current).toMatchObject({ exerciseId: 'ea', state: 'current' });
  });

  it('tells listeners about its own changes and the host’s, and stops after close', async () => {
    const { host, session } = start();
    const versions: number[] = [];
    session.subscribe((s) => versions.push(s.version));
    await session.begin();
    host.poke();
    expect(versions).toEqual([1, 2]);
    expect(session.itemFor('ea')?.exerciseId).toBe('ea');
    expect(session.itemFor('eb')).toBeUndefined();
    session.close();
    host.poke();
    expect(versions).toEqual([1, 2]);
    expect(host.released).toEqual(['ea']);
  });

  it('keeps going after a failed call', async () => {
    const { host, session } = start();
    await session.begin();
    host.submit = async () => {
      throw new Error('store is gone');
    };
    await expect(session.submit('ea', 'right')).rejects.toThrow('store is gone');
    expect(session.snapshot().current?.state).toBe('current');
    await expect(session.reveal('ea')).resolves.toEqual({ revealed: 'ea' });
  });
});
