import { describe, expect, it } from 'vitest';
import { commentsFile } from './names';
import { readReviewRecord, reviewPeople, type ReviewRecord } from './record';

const record = (over: Record<string, unknown> = {}) => ({
  format: 'fenn-review-record',
  formatVersion: 1,
  book: { id: ' algebra ', title: 'Algebra', version: '1.2', language: 'en' },
  built: '2026-10-16',
  filter: 'unresolved',
  chapters: [
    {
      id: '01-one',
      title: 'One',
      number: 1,
      state: 'drafted',
      sections: [{ label: 'intro', title: '  Intro ', state: 'planned', changed: true }],
    },
  ],
  comments: [
    {
      id: 'c-7f3a',
      chapter: '01-one',
      by: 'Ben',
      at: '2026-10-16T22:20',
      status: 'open',
      body: 'Why?',
      place: 'found',
      anchor: { block: 'p-3', quote: '  two words ', before: 'the ' },
      replies: [{ by: 'Anna', at: '2026-10-16T22:30:15', body: 'Because.', status: 'addressed', commit: 'abc1234' }],
    },
  ],
  ...over,
});

const problems = (value: unknown) => {
  const read = readReviewRecord(value);
  return read.ok ? [] : read.problems;
};

describe('readReviewRecord', () => {
  it('normalises a valid record: texts trimmed, members in order, defaults filled, quote kept exactly', () => {
    const read = readReviewRecord(record({ source: null, approvers: [' Anna '] }));
    expect(read.ok).toBe(true);
    const value = (read as { value: ReviewRecord }).value;
    expect(Object.keys(value)).toEqual([
      'format',
      'formatVersion',
      'book',
      'built',
      'filter',
      'approvers',
      'chapters',
      'comments',
    ]);
    expect(value.book.id).toBe('algebra');
    expect(value.approvers).toEqual(['Anna']);
    expect(value.chapters[0]).toEqual({
      id: '01-one',
      title: 'One',
      number: 1,
      state: 'drafted',
      text: false,
      sections: [{ label: 'intro', title: '  Intro ', state: 'planned', changed: true }],
    });
    expect(Object.keys(value.chapters[0])).toEqual(['id', 'title', 'number', 'state', 'text', 'sections']);
    expect(value.comments[0].anchor).toEqual({ block: 'p-3', quote: '  two words ', before: 'the ' });
    expect(value.comments[0].replies[0].at).toBe('2026-10-16T22:30:15');
  });

  it('keeps front and changed only when true and approvers only when the file has them', () => {
    const read = readReviewRecord(
      record({ chapters: [{ id: 'a', title: 'A', state: 'absent', front: false, changed: false, text: true }] }),
    );
    if (!read.ok) throw new Error(JSON.stringify(read.problems));
    expect(read.value.chapters[0]).toEqual({ id: 'a', title: 'A', state: 'absent', text: true, sections: [] });
    expect('approvers' in read.value).toBe(false);
  });

  it.each([
    [
      'a newer format',
      { formatVersion: 2 },
      [
        {
          at: 'formatVersion',
          message: 'a review record was written by a newer Fennwold (format 2; this one reads format 1)',
          fix: 'update Fennwold, then try again',
        },
      ],
    ],
    [
      'a fractional version',
      { formatVersion: 1.5 },
      [
        {
          at: 'formatVersion',
          message: 'a review record has no valid "formatVersion"',
          fix: 'write "formatVersion": 1',
        },
      ],
    ],
    [
      'version 0',
      { formatVersion: 0 },
      [
        {
          at: 'formatVersion',
          message: 'a review record has no valid "formatVersion"',
          fix: 'write "formatVersion": 1',
        },
      ],
    ],
    [
      'another format',
      { format: 'fennreview' },
      [
        {
          at: 'format',
          message: 'this is not a review record (its "format" is "fennreview", not "fenn-review-record")',
          fix: 'open a review record',
        },
      ],
    ],
    [
      'no format',
      { format: undefined },
      [
        {
          at: 'format',
          message: 'this is not a review record (its "format" is undefined, not "fenn-review-record")',
          fix: 'open a review record',
        },
      ],
    ],
  ])('%s ends the reading with one problem', (_name, over, expected) => {
    expect(problems(record(over))).toEqual(expected);
  });

  it('refuses what is not an object', () => {
    for (const value of [null, [], 'text', 3]) {
      expect(problems(value)).toEqual([
        {
          at: '',
          message: 'the review record is not a JSON object',
          fix: 'build the review copy again with fenn build --review',
        },
      ]);
    }
  });

  it.each([
    [
      'chapter number 0',
      { chapters: [{ id: 'a', title: 'A', state: 'drafted', number: 0 }] },
      'chapters[0].number',
      'chapters[0].number must be a whole number from 1 up',
    ],
    [
      'chapter number 2.5',
      { chapters: [{ id: 'a', title: 'A', state: 'drafted', number: 2.5 }] },
      'chapters[0].number',
      'chapters[0].number must be a whole number from 1 up',
    ],
    ['a missing book', { book: undefined }, 'book', 'the review record names no book'],
    [
      'a missing book title',
      { book: { id: 'a', version: '1', language: 'en' } },
      'book.title',
      'book.title must be a non-empty string, and it is missing',
    ],
    ['a blank built day', { built: '  ' }, 'built', 'built must be a day as YYYY-MM-DD'],
    [
      'a built day with a time',
      { built: '2026-10-16T10:00' },
      'built',
      'built is "2026-10-16T10:00", which is not a day as YYYY-MM-DD',
    ],
    ['an unknown filter', { filter: 'some' }, 'filter', 'filter is "some", which is not one of unresolved, all'],
    [
      'a commit in capitals',
      { source: { commit: 'ABC1234' } },
      'source.commit',
      'source.commit is "ABC1234", which is not a commit of 7 to 40 hexadecimal digits',
    ],
    [
      'a source that is a text',
      { source: 'abc1234' },
      'source',
      'source must be an object with commit and uncommitted',
    ],
    [
      'uncommitted as a text',
      { source: { uncommitted: 'yes' } },
      'source.uncommitted',
      'source.uncommitted must be true or false',
    ],
    ['a blank approver', { approvers: ['Anna', ' '] }, 'approvers[1]', 'approvers[1] must be a name'],
    ['chapters not a list', { chapters: {} }, 'chapters', 'chapters must be a list'],
    ['a chapter that is a text', { chapters: ['one'] }, 'chapters[0]', 'chapters[0] must be an object'],
    [
      'an unknown section state',
      { chapters: [{ id: 'a', title: 'A', state: 'drafted', sections: [{ label: 's', state: 'done' }] }] },
      'chapters[0].sections[0].state',
      'chapters[0].sections[0].state is "done", which is not one of absent, planned, drafted, approved',
    ],
    [
      'a time with a zone',
      { comments: [{ ...record().comments[0], at: '2026-10-16T22:20Z' }] },
      'comments[0].at',
      'comments[0].at is "2026-10-16T22:20Z", which is not a time as YYYY-MM-DDTHH:MM',
    ],
    [
      'a bad comment id',
      { comments: [{ ...record().comments[0], id: 'C-7F' }] },
      'comments[0].id',
      'comments[0].id is "C-7F", which is not a comment id such as c-7f3a',
    ],
    [
      'an unknown place',
      { comments: [{ ...record().comments[0], place: 'lost' }] },
      'comments[0].place',
      'comments[0].place is "lost", which is not one of found, text-changed, orphaned, chapter',
    ],
    [
      'a reply that is a text',
      { comments: [{ ...record().comments[0], replies: ['ok'] }] },
      'comments[0].replies[0]',
      'comments[0].replies[0] must be an object with by, at and body',
    ],
  ])('%s is a problem at its place and the record fails', (_name, over, at, message) => {
    const found = problems(record(over));
    expect(found.map((p) => [p.at, p.message])).toEqual([[at, message]]);
    expect(found[0].fix).not.toBe('');
  });

  it('collects every problem rather than stopping at the first', () => {
    const found = problems(
      record({ built: undefined, filter: undefined, chapters: [{ id: '', title: 'A', state: 'x' }] }),
    );
    expect(found.map((p) => p.at)).toEqual(['built', 'filter', 'chapters[0].id', 'chapters[0].state']);
    expect(found[0]).toEqual({
      at: 'built',
      message: 'built must be a day as YYYY-MM-DD, and it is missing',
      fix: 'write "built": a day as YYYY-MM-DD',
    });
  });

  it('lists the first 200 problems of a flood and counts the rest, in bounded time and memory', () => {
    const bad = { id: '', chapter: '', by: '', at: 'x', status: 'y', body: '' };
    const cases = [
      { what: '100,000 broken comments', value: record({ comments: Array.from({ length: 100000 }, () => bad) }) },
      { what: '100,000 broken chapters', value: record({ chapters: Array.from({ length: 100000 }, () => ({})) }) },
    ];
    for (const c of cases) {
      const before = process.memoryUsage().heapUsed;
      const found = problems(c.value);
      expect(found, c.what).toHaveLength(201);
      expect(found[200]!.message, c.what).toMatch(/^\.\.\.and \d{5,} more problems like these$/);
      expect(process.memoryUsage().heapUsed - before, c.what).toBeLessThan(256 * 1024 * 1024);
    }
    // A record with a few problems lists them all and no count.
    expect(problems(record({ built: undefined }))).toHaveLength(1);
  });
});

describe('anchors in a record', () => {
  const withAnchor = (anchor: unknown) => problems(record({ comments: [{ ...record().comments[0], anchor }] }));
  it.each([
    [
      'block and section',
      { block: 'p-1', section: 's' },
      'comments[0].anchor',
      'comments[0].anchor names a block and a section',
    ],
    [
      'context without quote',
      { block: 'p-1', before: 'x' },
      'comments[0].anchor',
      'comments[0].anchor has context around no quote',
    ],
    [
      'a member page',
      { block: 'p-1', page: 3 },
      'comments[0].anchor.page',
      'comments[0].anchor has "page", which an anchor does not take',
    ],
    [
      'a blank quote',
      { quote: '  ' },
      'comments[0].anchor.quote',
      'comments[0].anchor.quote must be a non-empty string',
    ],
    [
      'a list',
      ['p-1'],
      'comments[0].anchor',
      'comments[0].anchor must be an object with block or section, and quote, before and after',
    ],
    [
      'the first problem only',
      { page: 1, block: 'b', section: 's' },
      'comments[0].anchor.page',
      'comments[0].anchor has "page", which an anchor does not take',
    ],
  ])('%s is refused', (_name, anchor, at, message) => {
    expect(withAnchor(anchor).map((p) => [p.at, p.message])).toEqual([[at, message]]);
  });
});

describe('reviewPeople', () => {
  it('lists approvers, then authors and repliers, trimmed, each once, blanks dropped', () => {
    const read = readReviewRecord(
      record({
        approvers: ['Zoe', 'Ben'],
        comments: [
          {
            ...record().comments[0],
            by: 'Ben',
            replies: [
              { by: ' Anna ', at: '2026-10-16T22:30', body: 'x' },
              { by: 'Carl', at: '2026-10-16T22:31', body: 'y' },
            ],
          },
          {
            ...record().comments[0],
            id: 'c-2',
            by: 'Dana',
            replies: [{ by: 'Anna', at: '2026-10-16T22:32', body: 'z' }],
          },
        ],
      }),
    );
    if (!read.ok) throw new Error(JSON.stringify(read.problems));
    expect(reviewPeople(read.value)).toEqual(['Zoe', 'Ben', 'Anna', 'Carl', 'Dana']);
  });
});

it('commentsFile names the chapter file', () => {
  expect(commentsFile('01-one')).toBe('editorial/comments/01-one.yml');
});
