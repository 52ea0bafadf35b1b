// The book the session benchmark opens: 200 exercises in 10 chapters, each with
// drawn values, an inline value, a number answer, two hints and a solution, a gate
// per chapter, and a history of 10,000 attempts.
import type { ContentNode } from '../../package/content';
import type { BookGraph } from '../../../records/progress-index';
import type { AttemptRecord, ShownRecord } from '../../../records/types';

/** The benchmark book's id. */
export const BENCH_BOOK = 'session-bench';
/** How many exercises the book has. */
export const EXERCISES = 200;
/** How many attempts its history holds. */
export const ATTEMPTS = 10_000;
const CHAPTERS = 10;
const CONCEPTS = 20;

const text = (value: string): ContentNode => ({ type: 'text', value });

function exercise(n: number): ContentNode {
  return {
    type: 'fenn:exercise',
    id: `ex-${n}`,
    concepts: [`c${Math.floor((n * CONCEPTS) / EXERCISES)}`],
    variants: 3,
    vars: 'n = randint(2, 9); m = randint(1, 5)',
    enumerator: String(n + 1),
    children: [
      {
        type: 'paragraph',
        children: [text('Double '), { type: 'fenn:x', expr: 'n' }, text(' and add '), { type: 'fenn:x', expr: 'm' }],
      },
      { type: 'fenn:answer', id: 'a', answerType: 'number', expect: '2*n + m' },
      { type: 'fenn:hint', children: [{ type: 'paragraph', children: [text('Double first.')] }] },
      { type: 'fenn:hint', mistake: 'sign', children: [{ type: 'paragraph', children: [text('Mind the sign.')] }] },
      { type: 'fenn:solution', children: [{ type: 'paragraph', children: [{ type: 'fenn:x', expr: '2*n + m' }] }] },
    ],
  };
}

/** The concept graph: each concept needs the one before it, in runs of two. */
export function benchGraph(): BookGraph {
  const concepts: BookGraph['concepts'] = {};
  for (let c = 0; c < CONCEPTS; c++)
    concepts[`c${c}`] = { title: `Concept ${c}`, requires: c % 2 === 1 ? [`c${c - 1}`] : [] };
  return { concepts };
}

/** The chapters, each with its exercises and a gate over them. */
export function benchChapters(): { file: string; children: ContentNode[] }[] {
  const perChapter = EXERCISES / CHAPTERS;
  return Array.from({ length: CHAPTERS }, (_, ch) => {
    const ids = Array.from({ length: perChapter }, (_, i) => ch * perChapter + i);
    const certifies = [...new Set(ids.map((n) => `c${Math.floor((n * CONCEPTS) / EXERCISES)}`))];
    return {
      file: `chapter-${ch}.md`,
      children: [
        { type: 'heading', depth: 1, children: [text(`Chapter ${ch}`)] },
        ...ids.map(exercise),
        {
          type: 'fenn:gate',
          id: `gate-${ch}`,
          certifies,
          requires: { kind: 'k-of', k: 5, exercises: ids.map((n) => `ex-${n}`) },
        },
      ],
    };
  });
}

/** The i-th stored attempt (misses, with every fourth round a pass) and the shown record before it. */
export function benchHistory(i: number, ts: number): { shown: ShownRecord; attempt: AttemptRecord } {
  const exerciseId = `ex-${i % EXERCISES}`;
  const round = Math.floor(i / EXERCISES);
  const status = round % 4 === 3 ? 'pass' : 'fail';
  const variant = round % 3;
  return {
    shown: { bookId: BENCH_BOOK, exerciseId, variant, ts },
    attempt: {
      bookId: BENCH_BOOK,
      exerciseId,
      variant,
      ts: ts + 1,
      status,
      parts: [{ part: 'a', status, ...(status === 'fail' ? { code: 'wrong-value' } : {}) }],
      hintsUsed: round % 2,
      revealed: false,
      review: false,
      durationMs: 1000 + (i % 500),
      submission: { a: String(round) },
    },
  };
}
