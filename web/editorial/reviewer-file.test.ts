import { describe, expect, it } from 'vitest';
import { readReviewerFile, reviewerFileName, writeReviewerFile, type ReviewerFile } from './reviewer-file';

const review: ReviewerFile = {
  format: 'fennreview',
  formatVersion: 1,
  book: { id: 'algebra', version: '1.2', title: 'Algebra', language: 'en' },
  source: { commit: 'abc1234', uncommitted: true },
  built: '2026-10-16',
  reviewer: 'Anna',
  saved: '2026-10-17T10:05',
  comments: [
    {
      id: 'c-1a2b3c4d',
      chapter: '01-one',
      anchor: { section: 'intro', quote: ' spaced words ', before: 'the ', after: ' end' },
      at: '2026-10-17T10:00',
      body: 'Unclear.',
    },
    { id: 'c-2', chapter: '_book', at: '2026-10-17T10:01', body: 'Overall fine.' },
  ],
  replies: [
    { to: 'c-7f3a', at: '2026-10-17T10:02', status: 'resolved' },
    { to: 'c-2', at: '2026-10-17T10:03:09', body: 'Also this.', status: 'reopened' },
  ],
};

const file = (over: Record<string, unknown>) => ({ ...JSON.parse(writeReviewerFile(review)), ...over });
const problems = (value: unknown) => {
  const read = readReviewerFile(value);
  return read.ok ? [] : read.problems.map((p) => [p.at, p.message, p.fix]);
};

describe('writeReviewerFile and readReviewerFile', () => {
  it('round-trips a review, one final line feed, two-space indent', () => {
    const text = writeReviewerFile(review);
    expect(text.endsWith('}\n')).toBe(true);
    expect(text.endsWith('\n\n')).toBe(false);
    expect(text.split('\n')[1]).toBe('  "format": "fennreview",');
    expect(readReviewerFile(JSON.parse(text))).toEqual({ ok: true, value: review });
  });

  it('writes the format members in order and nothing the input adds', () => {
    const extra = {
      ...review,
      note: 'x',
      comments: [{ ...review.comments[0], by: 'Eve', anchor: { after: ' a', quote: 'q', block: 'b' } }],
      book: { ...review.book, pages: 3 },
    } as unknown as ReviewerFile;
    const written = JSON.parse(writeReviewerFile(extra));
    expect(Object.keys(written)).toEqual([
      'format',
      'formatVersion',
      'book',
      'source',
      'built',
      'reviewer',
      'saved',
      'comments',
      'replies',
    ]);
    expect(Object.keys(written.book)).toEqual(['id', 'version', 'title', 'language']);
    expect(Object.keys(written.comments[0])).toEqual(['id', 'chapter', 'anchor', 'at', 'body']);
    expect(Object.keys(written.comments[0].anchor)).toEqual(['block', 'quote', 'after']);
  });

  it('trims texts on reading but keeps the quote and its context', () => {
    const read = readReviewerFile(file({ reviewer: '  Anna ', book: { id: ' algebra', version: '1.2 ' } }));
    if (!read.ok) throw new Error(JSON.stringify(read.problems));
    expect(read.value.reviewer).toBe('Anna');
    expect(read.value.book).toEqual({ id: 'algebra', version: '1.2' });
    expect(read.value.comments[0].anchor).toEqual(review.comments[0].anchor);
  });

  it('leaves out optional members that are absent', () => {
    const read = readReviewerFile(
      file({ source: undefined, built: undefined, comments: undefined, replies: undefined }),
    );
    if (!read.ok) throw new Error(JSON.stringify(read.problems));
    expect(Object.keys(read.value)).toEqual([
      'format',
      'formatVersion',
      'book',
      'reviewer',
      'saved',
      'comments',
      'replies',
    ]);
    expect(read.value.comments).toEqual([]);
  });
});

describe('readReviewerFile problems', () => {
  it.each([
    [
      'a review record given as a review',
      { format: 'fenn-review-record' },
      [
        [
          'format',
          'this is not a .fennreview file (its "format" is "fenn-review-record", not "fennreview")',
          'open a .fennreview file',
        ],
      ],
    ],
    [
      'a newer format',
      { formatVersion: 3 },
      [
        [
          'formatVersion',
          'a .fennreview file was written by a newer Fennwold (format 3; this one reads format 1)',
          'update Fennwold, then try again',
        ],
      ],
    ],
    [
      'a missing book',
      { book: undefined },
      [['book', 'the review names no book', 'write "book": { "id": ..., "version": ... }']],
    ],
    [
      'a missing reviewer',
      { reviewer: undefined },
      [['reviewer', 'reviewer must be a non-empty string, and it is missing', 'write "reviewer": a string']],
    ],
    [
      'a reviewer that is a number',
      { reviewer: 7 },
      [['reviewer', 'reviewer must be a non-empty string', 'write "reviewer": a string']],
    ],
    [
      'a saved time with a zone',
      { saved: '2026-10-17T10:05+02:00' },
      [
        [
          'saved',
          'saved is "2026-10-17T10:05+02:00", which is not a time as YYYY-MM-DDTHH:MM',
          'write a time as YYYY-MM-DDTHH:MM',
        ],
      ],
    ],
    [
      'a comment that is a text',
      { comments: ['hi'] },
      [
        [
          'comments[0]',
          'comments[0] must be an object with id, chapter, at and body',
          'write { "id": "c-1a2b3c4d", "chapter": "01-one", "at": "2026-10-17T10:00", "body": "..." }',
        ],
      ],
    ],
    [
      'two comments with one id',
      { comments: [review.comments[1], { ...review.comments[1], body: 'again' }] },
      [['comments[1].id', 'two comments of the review have the id c-2', 'give one of them another id']],
    ],
    [
      'a reply to no comment id',
      { replies: [{ to: 'seven', at: '2026-10-17T10:02', body: 'x' }] },
      [
        [
          'replies[0].to',
          'replies[0].to is "seven", which is not the id of the comment it answers',
          'write the id of the comment it answers',
        ],
      ],
    ],
    [
      'a reply that reopens without a body',
      { replies: [{ to: 'c-2', at: '2026-10-17T10:02', status: 'reopened' }] },
      [
        [
          'replies[0].body',
          'replies[0] reopens the comment without saying why',
          'write why it is not resolved in body',
        ],
      ],
    ],
    [
      'a reply that says nothing',
      { replies: [{ to: 'c-2', at: '2026-10-17T10:02' }] },
      [
        [
          'replies[0].body',
          'replies[0] says nothing',
          'write what the reply says in body (only a reply that resolves may leave it out)',
        ],
      ],
    ],
    [
      'a reply with a record-only status',
      { replies: [{ to: 'c-2', at: '2026-10-17T10:02', body: 'x', status: 'addressed' }] },
      [
        [
          'replies[0].status',
          'replies[0].status is "addressed", which is not one of resolved, reopened',
          'write one of resolved, reopened',
        ],
      ],
    ],
  ])('%s', (_name, over, expected) => {
    expect(problems(file(over))).toEqual(expected);
  });

  it('refuses what is not an object', () => {
    expect(problems([])).toEqual([
      ['', 'the file is not a JSON object', 'save the review again from the Fennwold app'],
    ]);
  });
});

describe('reviewerFileName', () => {
  it.each([
    ['Algebra', 'Anna', '2026-10-17T10:05', 'Algebra review, Anna, 2026-10-17 10.05.fennreview'],
    ['', 'a/b', '2026-10-17T10:05', 'book review, a b, 2026-10-17 10.05.fennreview'],
    ['  A:  "B"  ', '', '2026-10-17T10:05:30', 'A B review, reviewer, 2026-10-17 10.05:30.fennreview'],
    ['Tab\tand\u0001<c>|d?*', ' \\ ', '2026-10-17T10:05', 'Tab and c d review, reviewer, 2026-10-17 10.05.fennreview'],
  ])('%j by %j at %s', (title, reviewer, saved, expected) => {
    expect(reviewerFileName(title, reviewer, saved)).toBe(expected);
  });
});
