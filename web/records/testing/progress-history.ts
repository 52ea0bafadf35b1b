// A small book with plain and choice exercises behind gates, and a fixed history over it
// rich enough to matter: choice misses that eliminate variants, passing gates, reveals,
// reviews, showings and rows of another book and of an exercise the book does not have.
import type { Progress } from '../progress';
import type { ContentNode, ProgressIndex } from '../progress-index';
import type { AttemptRecord, AttemptStatus, ShownRecord } from '../types';

/** The first stamp of the history. */
export const T0 = Date.UTC(2026, 4, 1, 8, 30);
const ex = (id: string, concepts: string[], variants: number, children: ContentNode[]): ContentNode => ({
  type: 'fenn:exercise',
  id,
  concepts,
  variants,
  children,
});
const choice = (id: string, options: string[]): ContentNode => ({
  type: 'fenn:answer',
  id,
  answerType: 'choice',
  choices: options.map((o) => ({ id: o })),
});
const number: ContentNode = { type: 'fenn:answer', id: 'n', answerType: 'number' };

/** Two plain exercises and two whose misses count against their choices, behind gates. */
export const book = {
  bookId: 'bk',
  graph: { concepts: { a: { title: 'A', requires: [] }, b: { title: 'B', requires: ['a'] } } },
  chapters: [
    {
      file: 'one.md',
      children: [
        ex('n1', ['a'], 3, [number]),
        ex('c1', ['a'], 3, [choice('p', ['x', 'y', 'z', 'w'])]),
        { type: 'fenn:gate', id: 'ga', certifies: ['a'], requires: { kind: 'k-of', k: 1, exercises: ['n1', 'c1'] } },
      ],
    },
    {
      file: 'two.md',
      children: [
        ex('n2', ['b'], 2, [number]),
        ex('c2', ['b'], 2, [choice('q', ['x', 'y', 'z'])]),
        { type: 'fenn:gate', id: 'gb', certifies: ['b'], requires: { kind: 'all', exercises: ['n2', 'c2'] } },
      ],
    },
  ],
};

/** A fixed pseudo-random history: answers with parts and submissions, showings, rows of another book and exercise. */
export function history(): { attempts: AttemptRecord[]; shown: ShownRecord[] } {
  let seed = 11;
  const rand = (n: number) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return Math.floor(seed / 65536) % n;
  };
  const ids = ['n1', 'c1', 'n2', 'c2', 'gone'];
  const statuses: AttemptStatus[] = ['pass', 'fail', 'fail', 'grader-error', 'error'];
  const attempts: AttemptRecord[] = [];
  const shown: ShownRecord[] = [];
  for (let step = 0; step < 400; step++) {
    const exerciseId = ids[rand(ids.length)];
    const variant = rand(2);
    const ts = T0 + step * 6 * 3600_000;
    const bookId = rand(10) === 0 ? 'other' : 'bk';
    if (rand(4) === 0) {
      shown.push({ bookId, exerciseId, variant, ts });
      continue;
    }
    const status = statuses[rand(statuses.length)];
    const answer = ['x', 'y', 'z', 'w'][rand(4)];
    attempts.push({
      bookId,
      exerciseId,
      variant,
      ts,
      status,
      hintsUsed: rand(3),
      revealed: rand(8) === 0,
      review: rand(3) === 0,
      // The choice answered is told either by the verdict or only by the submission.
      parts: rand(2) === 0 ? [{ part: exerciseId === 'c2' ? 'q' : 'p', status, observed: answer }] : [],
      submission: { [exerciseId === 'c2' ? 'q' : 'p']: answer },
      durationMs: 100 + step,
    });
  }
  return { attempts, shown };
}

/** Everything a progress model answers about a book at a time, for comparing two models. */
export function progressView(p: Progress, index: ProgressIndex, now: number) {
  return {
    exercises: [...index.exercises.keys()].map((id) => p.exerciseStatus(id)),
    gates: [...index.gates.keys()].map((id) => p.gateStatus(id)),
    concepts: [...index.concepts.keys()].map((id) => p.conceptStatus(id, now)),
    review: p.reviewSession(now),
    pending: p.pending(),
    issues: p.issues(),
    latest: p.latestTs,
    // The replays themselves, with their first review answers told by stamp (lean reads leave parts out).
    histories: [...index.exercises.keys()].map((id) => {
      const h = p.history(id);
      return { ...h, firstReviewSubmissions: h.firstReviewSubmissions.map((a) => a.ts) };
    }),
  };
}
