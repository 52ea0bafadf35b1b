// What the review mode's tests share: a small review record and a storage kept in memory.

/** A review record of one chapter with two threads, Ben's open one and Anna's addressed one; `over` replaces members. */
export const recordJson = (over: Record<string, unknown> = {}) => ({
  format: 'fenn-review-record',
  formatVersion: 1,
  book: { id: 'first-steps', title: 'First Steps', version: '1.3', language: 'en' },
  source: { commit: 'abc1234def', uncommitted: false },
  built: '2026-12-01',
  filter: 'unresolved',
  chapters: [
    {
      id: '01-distance',
      title: 'Distance and time',
      state: 'drafted',
      sections: [{ label: 'speed', title: 'Speed', state: 'drafted' }],
    },
  ],
  comments: [
    {
      id: 'c-0001',
      chapter: '01-distance',
      by: 'Ben',
      at: '2026-11-30T10:00',
      status: 'open',
      body: 'Why km?',
      replies: [],
      place: 'found',
      anchor: { block: 'p1', quote: 'ten kilometres' },
    },
    {
      id: 'c-0002',
      chapter: '01-distance',
      by: 'Anna',
      at: '2026-11-30T11:00',
      status: 'addressed',
      body: 'Units everywhere.',
      replies: [{ by: 'Ben', at: '2026-11-30T12:00', body: 'Done.', status: 'addressed', commit: 'abc1234' }],
      place: 'text-changed',
    },
  ],
  ...over,
});

/** The draft key of that record. */
export const RECORD_KEY = 'fennwold:review:first-steps:2026-12-01:abc1234def';

/** A page storage in memory. */
export class MemoryStorage implements Storage {
  private readonly map = new Map<string, string>();
  get length() {
    return this.map.size;
  }
  key = (i: number) => [...this.map.keys()][i] ?? null;
  getItem = (k: string) => this.map.get(k) ?? null;
  setItem = (k: string, v: string) => void this.map.set(k, v);
  removeItem = (k: string) => void this.map.delete(k);
  clear = () => this.map.clear();
}
