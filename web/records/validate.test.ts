import { describe, expect, it } from 'vitest';
import { StoreError } from './errors';
import {
  validateAttempt,
  validateBook,
  validateConcept,
  validateGate,
  validateHint,
  validateMark,
  validatePrediction,
  validateScratch,
  validateShown,
  validateWorking,
} from './validate';
import { attempt as attemptOf } from './testing/records';

const attempt = attemptOf({ parts: [{ part: 'a', status: 'pass' }] });
const mark = {
  bookId: 'b',
  chapter: 'c1',
  kind: 'question',
  anchor: { block: 'x' },
  createdAt: 10,
  updatedAt: 10,
};
const scratch = {
  bookId: 'b',
  exerciseId: 'e',
  variant: 0,
  strokes: [{ pointer: 'pen', points: [0, 0, 0.5] }],
  updatedAt: 1,
};
const working = { bookId: 'b', exerciseId: 'e', variant: 0, lines: ['x = 1'], updatedAt: 1 };

type Validator = (value: unknown) => unknown;
const validators: Record<string, Validator> = {
  book: validateBook,
  attempt: (v) => validateAttempt(v, 'new'),
  storedAttempt: (v) => validateAttempt(v, 'stored'),
  shown: validateShown,
  hint: validateHint,
  prediction: (v) => validatePrediction(v, 'new'),
  concept: validateConcept,
  gate: validateGate,
  working: validateWorking,
  scratch: validateScratch,
  mark: (v) => validateMark(v, 'new'),
  storedMark: (v) => validateMark(v, 'stored'),
};

function issuesOf(kind: string, value: unknown): string[] {
  try {
    validators[kind](value);
  } catch (error) {
    expect(error).toBeInstanceOf(StoreError);
    expect((error as StoreError).code).toBe('invalid-record');
    return [...(error as StoreError).issues];
  }
  throw new Error(`${kind} was accepted`);
}

describe('good records are accepted and normalised', () => {
  it.each([
    ['book', { bookId: 'b', version: '1.0', installedAt: 0 }, { bookId: 'b', version: '1.0', installedAt: 0 }],
    [
      'book',
      { bookId: 'b', version: '1', installedAt: 3, runtimeProfile: 'py' },
      { bookId: 'b', version: '1', installedAt: 3, runtimeProfile: 'py' },
    ],
    [
      'attempt',
      { ...attempt, durationMs: 12.6, submission: { z: 1, a: [1, 2] } },
      { ...attempt, durationMs: 13, submission: { a: [1, 2], z: 1 } },
    ],
    [
      'attempt',
      { ...attempt, parts: [{ part: 'a', status: 'fail', observed: NaN, big: 2n, code: 'sign', message: '' }] },
      {
        ...attempt,
        parts: [
          { big: { $bigint: '2' }, code: 'sign', message: '', observed: { $number: 'NaN' }, part: 'a', status: 'fail' },
        ],
      },
    ],
    [
      'attempt',
      { ...attempt, parts: [JSON.parse('{"part": "a", "status": "fail", "observed": {"__proto__": [1]}}')] },
      { ...attempt, parts: [JSON.parse('{"observed": {"__proto__": [1]}, "part": "a", "status": "fail"}')] },
    ],
    ['storedAttempt', { ...attempt, id: 4 }, { ...attempt, id: 4 }],
    ['shown', { bookId: 'b', exerciseId: 'e', variant: 2, ts: 0 }, { bookId: 'b', exerciseId: 'e', variant: 2, ts: 0 }],
    [
      'hint',
      { bookId: 'b', exerciseId: 'e', variant: 0, ts: 1, hint: 0, requested: false, mistake: 'sign' },
      { bookId: 'b', exerciseId: 'e', variant: 0, ts: 1, hint: 0, requested: false, mistake: 'sign' },
    ],
    [
      'prediction',
      { bookId: 'b', exploreId: 'x', ts: 1, answer: null },
      { bookId: 'b', exploreId: 'x', ts: 1, answer: null },
    ],
    [
      'concept',
      { bookId: 'b', conceptId: 'c', state: 'learned', card: { due: 'x' }, dueAt: 5 },
      { bookId: 'b', conceptId: 'c', state: 'learned', card: { due: 'x' }, dueAt: 5 },
    ],
    ['gate', { bookId: 'b', gateId: 'g', passedAt: 9 }, { bookId: 'b', gateId: 'g', passedAt: 9 }],
    ['working', { ...working, lines: ['', ' '] }, { ...working, lines: ['', ' '] }],
    [
      'scratch',
      { ...scratch, strokes: [{ pointer: 'touch', points: [0.123456, -0.00001, 0.333, 1000, -1000, 1] }] },
      { ...scratch, strokes: [{ pointer: 'touch', points: [0.1235, 0, 0.33, 1000, -1000, 1] }] },
    ],
    ['mark', { ...mark, note: '   ' }, mark],
    [
      'mark',
      { ...mark, anchor: { section: 's', paragraph: 0, quote: ' q ' }, note: 'n', resolvedAt: 10 },
      { ...mark, anchor: { section: 's', paragraph: 0, quote: ' q ' }, note: 'n', resolvedAt: 10 },
    ],
    ['storedMark', { ...mark, id: 1 }, { ...mark, id: 1 }],
  ])('%s %o', (kind, value, expected) => {
    expect(validators[kind](value)).toEqual(expected);
  });

  it('keeps scratch negative zero out of the stored points', () => {
    const out = validateScratch({ ...scratch, strokes: [{ pointer: 'pen', points: [-0, -0.00001, 0] }] });
    expect(Object.is(out.strokes[0].points[0], 0)).toBe(true);
    expect(Object.is(out.strokes[0].points[1], 0)).toBe(true);
  });
});

describe('bad records are refused with every issue', () => {
  it.each([
    ['book', null, ['book: expected an object']],
    ['book', [], ['book: expected an object']],
    [
      'book',
      {},
      [
        'book.bookId: missing; expected a non-empty string',
        'book.version: missing; expected a non-empty string',
        'book.installedAt: missing; expected an integer >= 0',
      ],
    ],
    [
      'book',
      { bookId: '', version: 1, installedAt: 1.5, runtimeProfile: '', foo: 1 },
      [
        'book.foo: unknown field; remove it',
        'book.bookId: expected a non-empty string',
        'book.version: expected a non-empty string',
        'book.installedAt: 1.5 is not an integer; round it (stored as SQLite INTEGER)',
        'book.runtimeProfile: expected a non-empty string',
      ],
    ],
    ['attempt', { ...attempt, id: 3 }, ['attempt.id: ids are assigned by the store; leave it out']],
    ['storedAttempt', attempt, ['attempt.id: missing; expected an integer >= 1']],
    ['storedAttempt', { ...attempt, id: 0 }, ['attempt.id: expected an integer >= 1']],
    [
      'attempt',
      { ...attempt, variant: -1, ts: 2 ** 53, status: 'ok', hintsUsed: '1', revealed: 1, durationMs: -1 },
      [
        'attempt.variant: expected an integer >= 0',
        'attempt.ts: expected an integer >= 0',
        'attempt.status: expected one of pass, fail, error, timeout, grader-error',
        'attempt.hintsUsed: expected an integer >= 0',
        'attempt.revealed: expected true or false',
        'attempt.durationMs: expected a finite number >= 0',
      ],
    ],
    [
      'attempt',
      { ...attempt, review: undefined, parts: undefined },
      ['attempt.parts: missing; expected an array of part verdicts', 'attempt.review: missing; expected true or false'],
    ],
    ['attempt', { ...attempt, parts: {} }, ['attempt.parts: expected an array of part verdicts']],
    [
      'attempt',
      { ...attempt, parts: [1, { status: 'x', code: '', message: 5 }] },
      [
        'attempt.parts[0]: expected an object',
        'attempt.parts[1].part: missing; expected a non-empty string',
        'attempt.parts[1].status: expected one of pass, fail, error, timeout, grader-error',
        'attempt.parts[1].code: expected a non-empty string',
        'attempt.parts[1].message: expected a string',
      ],
    ],
    [
      'attempt',
      { ...attempt, submission: { v: NaN } },
      ['attempt.submission.v is NaN, which JSON cannot hold; store null or a finite number'],
    ],
    [
      'shown',
      { bookId: 'b', exerciseId: 'e', variant: 0.5, ts: -3 },
      [
        'shown.variant: 0.5 is not an integer; round it (stored as SQLite INTEGER)',
        'shown.ts: expected an integer >= 0',
      ],
    ],
    [
      'hint',
      { bookId: 'b', exerciseId: 'e', variant: 0, ts: 1, hint: -1 },
      ['hint.hint: expected an integer >= 0', 'hint.requested: missing; expected true or false'],
    ],
    [
      'prediction',
      { bookId: 'b', exploreId: 'x', ts: 1, correct: 'yes' },
      ['prediction.answer: missing; expected a JSON value', 'prediction.correct: expected true or false'],
    ],
    [
      'concept',
      { bookId: 'b', conceptId: 'c', state: 'known', dueAt: 1.25 },
      [
        'concept.state: expected one of locked, open, learned, due, shaky',
        'concept.dueAt: 1.25 is not an integer; round it (stored as SQLite INTEGER)',
      ],
    ],
    [
      'gate',
      { bookId: 'b', gateId: 5 },
      ['gate.gateId: expected a non-empty string', 'gate.passedAt: missing; expected an integer >= 0'],
    ],
    [
      'working',
      { ...working, lines: Array.from({ length: 201 }, () => 'x') },
      ['working.lines: 201 lines; at most 200 are kept'],
    ],
    [
      'working',
      { ...working, lines: ['a\nb', 'c\rd', 7, 'x'.repeat(1001)] },
      [
        'working.lines[0]: a line cannot hold a line break; split it into lines',
        'working.lines[1]: a line cannot hold a line break; split it into lines',
        'working.lines[2]: expected a string',
        'working.lines[3]: 1001 characters; at most 1000',
      ],
    ],
    ['working', { ...working, lines: 'x' }, ['working.lines: expected an array of strings']],
    ['working', { ...working, lines: undefined }, ['working.lines: missing; expected an array of strings']],
    ['scratch', { ...scratch, strokes: undefined }, ['scratch.strokes: missing; expected an array of strokes']],
    [
      'scratch',
      { ...scratch, strokes: Array.from({ length: 2001 }, () => ({ pointer: 'pen', points: [0, 0, 0] })) },
      ['scratch.strokes: 2001 strokes; at most 2000 are kept (clear the scratch, or undo some)'],
    ],
    [
      'scratch',
      { ...scratch, strokes: Array.from({ length: 2 }, () => ({ pointer: 'pen', points: new Array(30003).fill(0) })) },
      ['scratch.strokes: 20002 points in all; at most 20000 are kept (clear the scratch, or undo some)'],
    ],
    [
      'scratch',
      {
        ...scratch,
        strokes: [
          { pointer: 'pencil', points: [0, 0, 0, 1] },
          { pointer: 'pen', points: [0, 0, 1.2, 0, 0, -1] },
          { pointer: 'pen', points: [1001, NaN, 0] },
          { pointer: 'pen', points: [], extra: 1 },
        ],
      },
      [
        'scratch.strokes[0].pointer: expected one of pen, touch, mouse',
        'scratch.strokes[0].points: expected x, y, pressure triples: a non-empty array whose length is a multiple of 3',
        'scratch.strokes[1].points[2]: a pressure must be a number from 0 to 1',
        "scratch.strokes[2].points[0]: a coordinate must be a finite number, a fraction of the area's width",
        'scratch.strokes[3].extra: unknown field; remove it',
        'scratch.strokes[3].points: expected x, y, pressure triples: a non-empty array whose length is a multiple of 3',
      ],
    ],
    [
      'mark',
      { ...mark, kind: 'bookmark', resolvedAt: 20 },
      ['mark.resolvedAt: only a question is resolved; a bookmark is removed instead'],
    ],
    [
      'mark',
      { ...mark, createdAt: 10, updatedAt: 9, resolvedAt: 5 },
      ['mark.updatedAt: is before createdAt', 'mark.resolvedAt: is before createdAt'],
    ],
    ['mark', { ...mark, note: 'n'.repeat(501) }, ['mark.note: 501 characters; a note holds at most 500']],
    ['mark', { ...mark, note: 3 }, ['mark.note: expected a string']],
    [
      'mark',
      { ...mark, anchor: { section: 's', quote: 'q' } },
      ['mark.anchor: expected a block id, or a section, a paragraph index and a quote'],
    ],
    [
      'mark',
      { ...mark, anchor: { block: '', paragraph: -1, quote: '  ', at: 1 } },
      [
        'mark.anchor.at: unknown field; remove it',
        'mark.anchor.block: expected a non-empty string',
        'mark.anchor.paragraph: expected an integer >= 0',
        'mark.anchor.quote: expected a non-empty string',
      ],
    ],
    [
      'mark',
      { ...mark, anchor: { block: 'b', quote: 'é'.repeat(201) } },
      ['mark.anchor.quote: 201 characters; at most 200'],
    ],
    ['mark', { ...mark, anchor: 'here' }, ['mark.anchor: expected an object']],
    [
      'mark',
      { ...mark, kind: 'note', foo: 1 },
      ['mark.foo: unknown field; remove it', 'mark.kind: expected one of bookmark, question'],
    ],
  ])('%s %o', (kind, value, issues) => {
    expect(issuesOf(kind, value)).toEqual(issues);
  });

  it('lists the first ten issues in the message and counts the rest', () => {
    const record: Record<string, unknown> = { ...attempt };
    for (let i = 0; i < 13; i++) record[`extra${i}`] = i;
    let error: StoreError | undefined;
    try {
      validateAttempt(record);
    } catch (e) {
      error = e as StoreError;
    }
    expect(error?.issues).toHaveLength(13);
    expect(error?.message).toBe(
      [
        'Invalid attempt:',
        ...Array.from({ length: 10 }, (_, i) => `  attempt.extra${i}: unknown field; remove it`),
        '  ...and 3 more',
      ].join('\n'),
    );
  });

  it('keeps at most 200 issues on the error', () => {
    const lines = Array.from({ length: 150 }, () => 'a\nb');
    const record = { ...working, lines, bookId: '', exerciseId: '' };
    const many: Record<string, unknown> = { ...record };
    for (let i = 0; i < 100; i++) many[`x${i}`] = 1;
    let error: StoreError | undefined;
    try {
      validateWorking(many);
    } catch (e) {
      error = e as StoreError;
    }
    expect(error?.issues).toHaveLength(200);
    expect(error?.message.split('\n').at(-1)).toBe('  ...and 242 more');
  });
});
