import { describe, expect, it, vi } from 'vitest';
import { readReviewRecord, type ReviewRecord } from '../editorial/record';
import { readReviewerFile } from '../editorial/reviewer-file';
import { chooseDraft, draftKey, type Draft, emptyDraft, keptText, markedSaved, readKept, unsavedCount } from './draft';
import { DraftStore, READ_FAILED, WRITE_FAILED } from './draft-store';
import { reviewFileOf } from './review-file';
import { MemoryStorage, recordJson } from './test-fixtures';
import { dayText } from './places';
import { buildThreads, localTime, newCommentId, replyReady, statusActions } from './threads';

const RECORD = (() => {
  const read = readReviewRecord(recordJson());
  if (!read.ok) throw new Error(JSON.stringify(read.problems));
  return read.value;
})();
const KEY = draftKey(RECORD);

const draft = (over: Partial<Draft> = {}): Draft => ({ ...emptyDraft(KEY), ...over });
const comment = (id: string, saved = false) => ({
  id,
  chapter: '01-distance',
  at: '2026-12-02T09:00',
  body: `on ${id}`,
  saved,
});

describe('the draft key', () => {
  it.each([
    [RECORD, 'fennwold:review:first-steps:2026-12-01:abc1234def'],
    [{ ...RECORD, source: { uncommitted: true } }, 'fennwold:review:first-steps:2026-12-01:none'],
    [{ ...RECORD, source: undefined }, 'fennwold:review:first-steps:2026-12-01:none'],
  ] as [ReviewRecord, string][])('names the copy by book, build day and commit', (record, key) => {
    expect(draftKey(record)).toBe(key);
  });
});

describe('which kept draft a page starts from', () => {
  const local = (at: number) => keptText(draft({ at, comments: [comment('c-1111aaaa')] }));
  const native = (at: number) => keptText(draft({ at, comments: [comment('c-2222bbbb')] }));
  it.each([
    ['local newer', local(20), native(10), 'local', 'c-1111aaaa'],
    ['native newer', local(10), native(20), 'native', 'c-2222bbbb'],
    ['equally new: native', local(10), native(10), 'native', 'c-2222bbbb'],
    ['only local', local(10), null, 'local', 'c-1111aaaa'],
    ['only native', null, native(10), 'native', 'c-2222bbbb'],
    ['local damaged', '{"key": ', native(10), 'native', 'c-2222bbbb'],
    ['native damaged', local(10), 'not json', 'local', 'c-1111aaaa'],
    ['both damaged', '[1,2', '"text"', 'none', undefined],
    ['neither', null, null, 'none', undefined],
    [
      'local of another copy',
      keptText({ ...draft({ at: 99 }), key: 'fennwold:review:first-steps:2026-11-01:none' }),
      native(10),
      'native',
      'c-2222bbbb',
    ],
  ])('%s', (_, localText, nativeText, from, first) => {
    const chosen = chooseDraft(readKept(localText, KEY), readKept(nativeText, KEY), KEY);
    expect(chosen.from).toBe(from);
    expect(chosen.draft.comments[0]?.id).toBe(first);
  });

  it('reads a kept text without lists or time as an empty draft of time 0', () => {
    expect(readKept('{}', KEY)).toEqual(emptyDraft(KEY));
    expect(readKept(JSON.stringify({ at: 5, comments: [comment('c-1'), 7, null], replies: 'x' }), KEY)).toEqual({
      key: KEY,
      at: 5,
      comments: [comment('c-1')],
      replies: [],
    });
  });
});

const memoryStorage = (entries: Record<string, string> = {}): Storage => {
  const storage = new MemoryStorage();
  for (const [k, v] of Object.entries(entries)) storage.setItem(k, v);
  return storage;
};

describe('DraftStore', () => {
  it('copies a newer local draft to the host unchanged and answers later loads from memory', async () => {
    const localText = keptText(draft({ at: 50, comments: [comment('c-1')] }));
    const writes: [string, string][] = [];
    const read = vi.fn(async () => keptText(draft({ at: 40 })));
    const store = new DraftStore(memoryStorage({ [KEY]: localText }), {
      readReviewDraft: read,
      writeReviewDraft: async (k, t) => void writes.push([k, t]),
    });
    const first = await store.load(KEY);
    expect(first.comments.map((c) => c.id)).toEqual(['c-1']);
    await store.settled(KEY);
    expect(writes).toEqual([[KEY, localText]]);
    await store.load(KEY);
    expect(read).toHaveBeenCalledTimes(1);
  });

  it('logs a host that cannot read and starts from the page storage', async () => {
    const log = vi.fn();
    const store = new DraftStore(
      memoryStorage({ [KEY]: keptText(draft({ at: 3, comments: [comment('c-1')] })) }),
      { readReviewDraft: async () => Promise.reject(new Error('disk')) },
      () => 0,
      log,
    );
    expect((await store.load(KEY)).comments).toHaveLength(1);
    expect(log).toHaveBeenCalledWith(READ_FAILED, expect.any(Error));
  });

  it('keeps every change in storage and at the host, in order, past a failed host write', async () => {
    const storage = memoryStorage();
    const log = vi.fn();
    const seen: string[] = [];
    let call = 0;
    let clock = 1000;
    const store = new DraftStore(
      storage,
      {
        writeReviewDraft: async (_k, text) => {
          call++;
          // The first write is slow and the second fails: the third must still come after both.
          if (call === 1) await new Promise((r) => setTimeout(r, 30));
          if (call === 2) throw new Error('full');
          seen.push(JSON.parse(text).comments.length);
        },
      },
      () => clock++,
      log,
    );
    let d = await store.load(KEY);
    for (const id of ['c-1', 'c-2', 'c-3']) d = store.keep({ ...d, comments: [...d.comments, comment(id)] });
    await store.settled(KEY);
    expect(seen).toEqual([1, 3]);
    expect(log).toHaveBeenCalledWith(WRITE_FAILED, expect.any(Error));
    expect(readKept(storage.getItem(KEY), KEY)).toMatchObject({ at: 1002, comments: [{}, {}, {}] });
    expect((await store.load(KEY)).comments).toHaveLength(3);
  });
});

describe('who may resolve or reopen', () => {
  it.each([
    ['Ben', 'Ben', 'open', ['resolved']],
    ['Ben', 'Ben', 'addressed', ['resolved', 'reopened']],
    ['Ben', 'Ben', 'resolved', ['reopened']],
    ['Ben', 'Ben', 'reopened', ['resolved']],
    ['Ben', 'ben', 'addressed', []],
    ['Ben', 'Anna', 'open', []],
    ['Ben', '', 'open', []],
  ] as const)('a thread by %s, reviewer %s, status %s', (by, reviewer, status, actions) => {
    expect(statusActions({ by, status }, reviewer)).toEqual(actions);
  });

  it.each([
    [undefined, '', false],
    [undefined, '  ', false],
    [undefined, 'ok', true],
    ['resolved', '', true],
    ['reopened', ' ', false],
    ['reopened', 'still wrong', true],
  ] as const)('a reply with status %s and text %j may be sent: %s', (status, body, ready) => {
    expect(replyReady(status, body)).toBe(ready);
  });
});

describe('threads', () => {
  it('lists the record, then the draft, with the draft replies appended and the last status in force', () => {
    const d = draft({
      comments: [comment('c-aaaa0001')],
      replies: [
        { to: 'c-0002', at: '2026-12-02T09:05', status: 'resolved', saved: false },
        { to: 'c-0002', at: '2026-12-02T09:06', body: 'Thanks.', saved: false },
        { to: 'c-aaaa0001', at: '2026-12-02T09:07', body: 'More.', saved: true },
        { to: 'c-gone', at: '2026-12-02T09:08', body: 'Lost.', saved: false },
      ],
    });
    const threads = buildThreads(RECORD, d, 'Anna');
    expect(threads.map((t) => [t.id, t.by, t.status, t.replies.length, t.own !== undefined])).toEqual([
      ['c-0001', 'Ben', 'open', 0, false],
      ['c-0002', 'Anna', 'resolved', 3, false],
      ['c-aaaa0001', 'Anna', 'open', 1, true],
    ]);
    expect(threads[1].replies.map((r) => r.by)).toEqual(['Ben', 'Anna', 'Anna']);
  });

  it('counts what is not saved yet and keeps the count after a saved reply is removed', () => {
    const d = draft({
      comments: [comment('c-1'), comment('c-2', true)],
      replies: [
        { to: 'c-1', at: 'x', body: 'a', saved: true },
        { to: 'c-1', at: 'x', body: 'b', saved: false },
      ],
    });
    expect(unsavedCount(d)).toBe(2);
    expect(unsavedCount({ ...d, replies: d.replies.slice(1) })).toBe(2);
    expect(unsavedCount(markedSaved(d))).toBe(0);
  });
});

describe('the file a sitting writes', () => {
  it('holds the book, source, build day, reviewer and every item without saved marks, and reads back', () => {
    const d = draft({
      comments: [
        {
          id: 'c-00aa11bb',
          chapter: '01-distance',
          anchor: { section: 'speed', quote: 'km per hour', before: 'in' },
          at: '2026-12-02T09:00',
          body: 'Say kilometres.',
          saved: true,
        },
        { id: 'c-00aa11cc', chapter: '_book', at: '2026-12-02T09:01', body: 'Lovely book.', saved: false },
      ],
      replies: [
        { to: 'c-0001', at: '2026-12-02T09:02', body: 'Agreed.', saved: false },
        { to: 'c-0002', at: '2026-12-02T09:03', status: 'resolved', saved: false },
        { to: 'c-00aa11bb', at: '2026-12-02T09:04', body: 'Not yet.', status: 'reopened', saved: false },
      ],
    });
    const out = reviewFileOf(RECORD, d, 'Anna', '2026-12-02T09:10');
    expect(out.name).toBe('First Steps review, Anna, 2026-12-02 09.10.fennreview');
    expect(out.text).not.toMatch(/"saved": (true|false)/);
    const read = readReviewerFile(JSON.parse(out.text));
    expect(read.ok && read.value).toEqual({
      format: 'fennreview',
      formatVersion: 1,
      book: { id: 'first-steps', version: '1.3', title: 'First Steps', language: 'en' },
      source: { commit: 'abc1234def', uncommitted: false },
      built: '2026-12-01',
      reviewer: 'Anna',
      saved: '2026-12-02T09:10',
      comments: [
        {
          id: 'c-00aa11bb',
          chapter: '01-distance',
          anchor: { section: 'speed', quote: 'km per hour', before: 'in' },
          at: '2026-12-02T09:00',
          body: 'Say kilometres.',
        },
        { id: 'c-00aa11cc', chapter: '_book', at: '2026-12-02T09:01', body: 'Lovely book.' },
      ],
      replies: [
        { to: 'c-0001', at: '2026-12-02T09:02', body: 'Agreed.' },
        { to: 'c-0002', at: '2026-12-02T09:03', status: 'resolved' },
        { to: 'c-00aa11bb', at: '2026-12-02T09:04', body: 'Not yet.', status: 'reopened' },
      ],
    });
  });
});

describe('ids and times', () => {
  it('draws a comment id again until it is new', () => {
    const draws = [
      [0, 0, 0, 1],
      [0, 0, 0, 1],
      [255, 16, 1, 0],
    ];
    const id = newCommentId(new Set(['c-00000001']), (bytes) => bytes.set(draws.shift()!));
    expect(id).toBe('c-ff100100');
  });

  it('writes local time zero-padded to the minute', () => {
    expect(localTime(new Date(2026, 0, 5, 7, 3, 59).getTime())).toBe('2026-01-05T07:03');
  });

  it.each([
    ['2026-12-01', 'en', '1 December 2026'],
    ['2026-12-01', 'uk', '1 грудня 2026 р.'],
    ['2026-12-01', 'ru', '1 декабря 2026 г.'],
    ['2026-03-09', 'en', '9 March 2026'],
    // Not a day of the calendar, or not a day at all: shown as written.
    ['2026-02-30', 'en', '2026-02-30'],
    ['soon', 'uk', 'soon'],
  ])('writes the build day %s in %s as %s', (day, language, text) => {
    expect(dayText(day, language)).toBe(text);
  });
});
