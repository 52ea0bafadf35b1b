// A small book for the session's tests: two chapters, a gate, variants, hints,
// a locked exercise, code exercises, a self-check and an explore with a prediction.
import type { ContentNode } from '../../package/content';
import type { BookGraph } from '../../../records/progress-index';
import type { GradeRequest, GradeResult } from '../../../runtime/outcomes';
import type { LearnerStore } from '../../../records/store';
import type { CodeGrader, OpenArgs } from '../reader-session';

const answer = (id: string, fields: Record<string, unknown>): ContentNode => ({ type: 'fenn:answer', id, ...fields });
const hint = (text: string, mistake?: string): ContentNode => ({
  type: 'fenn:hint',
  ...(mistake ? { mistake } : {}),
  children: [{ type: 'paragraph', children: [{ type: 'text', value: text }] }],
});
const x = (expr: string): ContentNode => ({ type: 'fenn:x', expr });
const para = (...children: ContentNode[]): ContentNode => ({ type: 'paragraph', children });

/** The concept graph: b needs a; c stands alone. */
export const GRAPH: BookGraph = {
  concepts: {
    a: { title: 'Adding' },
    b: { title: 'Borrowing', requires: ['a'] },
    c: { title: 'Counting' },
  },
};

/** The first chapter: three exercises on a (two of them with three variants), a gate on two of them, a self-check. */
export const CHAPTER_ONE = {
  file: 'one',
  children: [
    { type: 'heading', depth: 1, children: [{ type: 'text', value: 'One' }] },
    {
      type: 'fenn:exercise',
      id: 'e1',
      concepts: ['a'],
      enumerator: '1.1',
      children: [
        para({ type: 'text', value: 'Add.' }),
        answer('p', { answerType: 'number', expect: '5' }),
        hint('Count on your fingers.'),
        hint('Mind the sign.', 'sign'),
        hint('Two and three.'),
        { type: 'fenn:solution', children: [para({ type: 'text', value: 'Five.' })] },
      ],
    },
    {
      type: 'fenn:exercise',
      id: 'e2',
      concepts: ['a'],
      variants: 3,
      vars: 'n = randint(2, 9)',
      children: [
        para({ type: 'text', value: 'Double ' }, x('n'), { type: 'text', value: '.' }),
        answer('p', { answerType: 'number', expect: '2*n' }),
        { type: 'fenn:solution', children: [para(x('2*n'))] },
      ],
    },
    {
      type: 'fenn:exercise',
      id: 'e4',
      concepts: ['a'],
      variants: 3,
      vars: 'n = randint(2, 9)',
      children: [answer('p', { answerType: 'number', expect: 'n + 1' })],
    },
    {
      type: 'fenn:gate',
      id: 'g1',
      certifies: ['a'],
      requires: { kind: 'all', exercises: ['e1', 'e2'] },
      children: [],
    },
    {
      type: 'fenn:check',
      id: 'k1',
      answerType: 'number',
      expect: '3',
      children: [hint('One more than two.'), hint('Positive, please.', 'sign')],
    },
  ],
} satisfies { file: string; children: ContentNode[] };

/** The second chapter: an exercise locked behind a, code exercises and explores (with a prediction, a broken one, none). */
export const CHAPTER_TWO = {
  file: 'two',
  children: [
    { type: 'heading', depth: 1, children: [{ type: 'text', value: 'Two' }] },
    {
      type: 'fenn:exercise',
      id: 'e3',
      concepts: ['b'],
      children: [answer('p', { answerType: 'number', expect: '7' })],
    },
    {
      type: 'fenn:exercise',
      id: 'c1',
      concepts: ['c'],
      runtime: 'python',
      grader: 'graders/count.py::check',
      timeoutMs: 4000,
      children: [
        { type: 'fenn:starter', language: 'python', code: 'def count(xs):\n    pass\n' },
        { type: 'fenn:solution', language: 'python', code: 'def count(xs):\n    return len(xs)\n' },
      ],
    },
    {
      type: 'fenn:exercise',
      id: 'c2',
      concepts: ['c'],
      runtime: 'python',
      grader: 'graders/missing.py::check',
      children: [],
    },
    {
      type: 'fenn:exercise',
      id: 'c3',
      concepts: ['c'],
      variants: 3,
      vars: 'n = 5; m = randint(1, 1000)',
      runtime: 'python',
      grader: 'graders/count.py::check',
      children: [
        { type: 'fenn:starter', language: 'python', code: 'n = {{n}}\n' },
        { type: 'fenn:solution', language: 'python', code: 'n = {{ n }}\nprint(n)\n' },
      ],
    },
    {
      type: 'fenn:exercise',
      id: 'c4',
      concepts: ['c'],
      variants: 3,
      vars: 'm = randint(1, 1000)',
      runtime: 'python',
      grader: 'graders/count.py::check',
      children: [{ type: 'fenn:starter', language: 'python', code: 'm = {{m}}\n' }],
    },
    {
      type: 'fenn:explore',
      id: 'x1',
      params: [{ name: 'k', value: { kind: 'number', value: 2 } }],
      model: [{ name: 'y', expr: '3 * k' }],
      view: { kind: 'plane', x: { lo: { value: 0 }, hi: { value: 1 } }, y: { lo: { value: 0 }, hi: { value: 1 } } },
      predict: { type: 'fenn:predict', answerType: 'number', expect: 'y' },
      children: [],
    },
    {
      type: 'fenn:explore',
      id: 'x2',
      model: [{ name: 'y', expr: '1 / 0' }],
      predict: { type: 'fenn:predict', answerType: 'number', expect: 'y' },
      children: [],
    },
    { type: 'fenn:explore', id: 'x3', model: [], children: [] },
  ],
} satisfies { file: string; children: ContentNode[] };

/** The book's chapters in order. */
export const CHAPTERS = [CHAPTER_ONE, CHAPTER_TWO];

/** The book's grader files. */
export const GRADERS = { 'graders/count.py': 'def check(sub, seed):\n    ...\n' };

/** A grader that passes code using `len` and fails any other, at once. */
export const lenGrader: CodeGrader = {
  grade: (request: GradeRequest): Promise<GradeResult> =>
    Promise.resolve({
      verdict: { part: 'code', status: request.source.includes('len') ? 'pass' : 'fail' },
      stdout: '',
      stderr: '',
      durationMs: 3,
    }),
};

/** A grading runtime whose gradings the test settles one by one. */
export class DeferredGrader implements CodeGrader {
  readonly requests: GradeRequest[] = [];
  private readonly pending: { resolve: (r: GradeResult) => void; reject: (e: unknown) => void }[] = [];

  grade(request: GradeRequest): Promise<GradeResult> {
    this.requests.push(request);
    return new Promise((resolve, reject) => this.pending.push({ resolve, reject }));
  }

  /** How many gradings wait to be settled. */
  get waiting(): number {
    return this.pending.length;
  }

  /** Settles the oldest waiting grading with a verdict. */
  finish(status: GradeResult['verdict']['status'], message?: string): void {
    const next = this.pending.shift();
    if (!next) throw new Error('no grading is waiting');
    next.resolve({
      verdict: { part: 'code', status, ...(message !== undefined ? { message } : {}) },
      stdout: 'out\n',
      stderr: '',
      durationMs: 12,
    });
  }

  /** Fails the oldest waiting grading as a runtime that could not run. */
  crash(error: Error): void {
    const next = this.pending.shift();
    if (!next) throw new Error('no grading is waiting');
    next.reject(error);
  }
}

/** A clock the test sets by hand. */
export class TestClock {
  constructor(public now = 1_700_000_000_000) {}
  readonly read = (): number => this.now;
  advance(ms: number): void {
    this.now += ms;
  }
}

/** The tests' book id. */
export const BOOK_ID = 'book';

/** Opening arguments of the tests' book over a store, a clock and grading runtimes. */
export function bookArgs(store: LearnerStore, clock: TestClock, codeGraders: Record<string, CodeGrader>): OpenArgs {
  return {
    bookId: BOOK_ID,
    version: '1.0.0',
    graph: GRAPH,
    chapters: CHAPTERS,
    store,
    clock: clock.read,
    graders: GRADERS,
    codeGraders,
  };
}
