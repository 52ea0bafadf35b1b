import { describe, expect, it } from 'vitest';
import { MemoryStore } from '../records/store';
import type { ProgressIndex } from '../records/progress-index';
import { chapterPredictions, countPhrase, passGate, resetPrediction, resetProgress } from './author-progress';
import { toolsBadge } from './author-tools';
import { createPreviewStore } from './preview-store';

const index: ProgressIndex = {
  bookId: 'b',
  exercises: new Map(),
  concepts: new Map(),
  gates: new Map([
    [
      'g1',
      {
        id: 'g1',
        certifies: ['c1', 'c2'],
        requires: { kind: 'all', k: 0, exercises: [] },
        order: 0,
        chapter: 'chapters/a.md',
      },
    ],
  ]),
};

async function storeWithTwoBooks() {
  const store = createPreviewStore(new MemoryStore());
  for (const bookId of ['b', 'other']) {
    await store.installBook({ bookId, version: '1.0.0', installedAt: 1 });
    await store.addShown({ bookId, exerciseId: 'e1', variant: 1, ts: 10 });
    await store.addPrediction({ bookId, exploreId: 'fig', ts: 11, answer: 3 });
    await store.recordGatePass({ bookId, gateId: 'g1', passedAt: 12 });
  }
  return store;
}

describe('progress actions of the author tools', () => {
  it("resets only this book's rows and its picks", async () => {
    const store = await storeWithTwoBooks();
    await store.pickVariant('b', 'e1', 2, 20);
    await resetProgress(store, 'b');
    expect(await store.listShown('b')).toEqual([]);
    expect(await store.listPredictions('b')).toEqual([]);
    expect(await store.listGates('b')).toEqual([]);
    expect(await store.listShown('other')).toHaveLength(1);
    expect(await store.listGates('other')).toHaveLength(1);
    expect((await store.listBooks()).map((b) => b.bookId).sort()).toEqual(['b', 'other']);
  });

  it('passes a gate, making its concepts learned; passing again learns nothing new', async () => {
    const store = createPreviewStore(new MemoryStore());
    await store.installBook({ bookId: 'b', version: '1.0.0', installedAt: 1 });
    expect(await passGate(store, index, 'g1', 1_000.7)).toEqual(['c1', 'c2']);
    const concepts = await store.listConcepts('b');
    expect(concepts.map((c) => [c.conceptId, c.state])).toEqual([
      ['c1', 'learned'],
      ['c2', 'learned'],
    ]);
    expect(concepts.every((c) => typeof c.dueAt === 'number' && c.dueAt > 1_000)).toBe(true);
    expect((await store.listGates('b'))[0].passedAt).toBe(1_000);
    expect(await passGate(store, index, 'g1', 2_000)).toEqual([]);
    await expect(passGate(store, index, 'nope', 0)).rejects.toThrow('the book has no gate "nope"');
  });

  it('takes back a committed prediction, and changes nothing for one never committed', async () => {
    const store = await storeWithTwoBooks();
    expect(await resetPrediction(store, 'b', 'never')).toBe(0);
    expect(await store.listPredictions('b')).toHaveLength(1);
    expect(await resetPrediction(store, 'b', 'fig')).toBe(1);
    expect(await store.listPredictions('b')).toEqual([]);
    expect(await store.listPredictions('other')).toHaveLength(1);
  });
});

describe("a chapter's predictions", () => {
  it('lists explores and code cell predictions in order, not looking inside them', () => {
    const chapter = {
      children: [
        { type: 'fenn:explore', id: 'speed_vs-time', predict: { type: 'fenn:predict' }, number: 3, children: [] },
        { type: 'section', children: [{ type: 'fenn:explore', id: 'slope', predict: { type: 'fenn:predict' } }] },
        { type: 'fenn:explore', id: 'no-prediction' },
        {
          type: 'fenn:cell',
          predicts: [{ id: 'how-many' }],
          children: [{ type: 'fenn:explore', id: 'inner', predict: {} }],
        },
      ],
    };
    expect(chapterPredictions(chapter)).toEqual([
      { id: 'speed_vs-time', label: 'Figure 3: Speed vs time' },
      { id: 'slope', label: 'Explore: Slope' },
      { id: 'how-many', label: 'Code cell: How many' },
    ]);
  });
});

describe('the counting words and the badge', () => {
  const read = (severities: string[], checked: boolean) => ({
    version: 0,
    bookDir: '/b',
    bookId: 'b',
    stale: [],
    checked,
    diagnostics: severities.map((severity) => ({ severity, rule: 'r', file: 'f', message: 'm' })) as never,
  });
  it.each([
    [read(['error'], true), '1 error'],
    [read(['warning', 'warning'], true), '2 warnings'],
    [read(['warning'], false), 'not checked'],
    [read([], true), 'no problems'],
  ])('%#: %s', (answer, text) => {
    expect(toolsBadge(answer)?.text).toBe(text);
  });
  it('counts', () => {
    expect([countPhrase(0, 'warning'), countPhrase(1, 'error'), countPhrase(2, 'error')]).toEqual([
      '0 warnings',
      '1 error',
      '2 errors',
    ]);
  });
});
