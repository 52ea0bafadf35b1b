import { describe, expect, it } from 'vitest';
import { LearnerStore, MemoryStore } from '../records/store';
import { createPreviewStore } from './preview-store';

const book = (id: string) => ({ bookId: id, version: '1.0.0', installedAt: 1 });

describe('the preview store', () => {
  it('shows a picked variant as newer than every stored row, without writing it', async () => {
    const inner = new MemoryStore();
    const store = createPreviewStore(inner);
    await store.installBook(book('b'));
    await store.addShown({ bookId: 'b', exerciseId: 'e1', variant: 0, ts: 5_000 });
    // Picked at a time before the stored row: the pick still comes after it.
    const pick = await store.pickVariant('b', 'e1', 2, 1_000);
    expect(pick.ts).toBe(5_001);
    expect(await store.listShown('b', 'e1')).toEqual([
      { bookId: 'b', exerciseId: 'e1', variant: 0, ts: 5_000 },
      { bookId: 'b', exerciseId: 'e1', variant: 2, ts: 5_001 },
    ]);
    expect(await store.lastTimestamp()).toBe(5_001);
    expect(await inner.listShown('b', 'e1')).toHaveLength(1);
    expect(store.picked('b')).toHaveLength(1);
    expect(await store.listShown('other')).toEqual([]);
    store.clearPicks('b');
    expect(await store.listShown('b', 'e1')).toHaveLength(1);
  });

  it('is still a learner store, and its reads answer from the wrapped one', async () => {
    const inner = new MemoryStore();
    const store = createPreviewStore(inner);
    expect(store instanceof LearnerStore).toBe(true);
    expect(store instanceof MemoryStore).toBe(true);
    await inner.installBook(book('b'));
    expect((await store.listBooks()).map((b) => b.bookId)).toEqual(['b']);
  });

  it('calls each listener once for the writes of one task, and once after a transaction', async () => {
    const store = createPreviewStore(new MemoryStore());
    let calls = 0;
    store.onChange(() => calls++);
    await store.installBook(book('b'));
    await new Promise((r) => setTimeout(r, 0));
    const afterInstall = calls;
    expect(afterInstall).toBe(1);
    await Promise.all([
      store.addShown({ bookId: 'b', exerciseId: 'e1', variant: 0, ts: 1 }),
      store.addShown({ bookId: 'b', exerciseId: 'e2', variant: 0, ts: 2 }),
    ]);
    await new Promise((r) => setTimeout(r, 0));
    const afterWrites = calls;
    expect(afterWrites).toBe(afterInstall + 1);
    await store.transaction(async (tx) => {
      await tx.recordGatePass({ bookId: 'b', gateId: 'g', passedAt: 3 });
      await tx.upsertConcept({ bookId: 'b', conceptId: 'c', state: 'open' });
    });
    await new Promise((r) => setTimeout(r, 0));
    expect(calls).toBe(afterWrites + 1);
  });

  it('shares the picks with the store of a transaction', async () => {
    const store = createPreviewStore(new MemoryStore());
    await store.pickVariant('b', 'e1', 1, 10);
    const seen = await store.transaction((tx) => tx.listShown('b'));
    expect(seen.map((r) => r.variant)).toEqual([1]);
  });
});
