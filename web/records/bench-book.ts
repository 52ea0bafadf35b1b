// The book and history the learner-store benchmarks use, in Node and in the real window.
import type { BookContent, ContentNode } from './progress-index';
import type { AttemptRecord, AttemptStatus, HintRecord } from './types';

// The page has no process; under Node the sizes can be changed for a quick run.
const env = (globalThis as { process?: { env: Record<string, string | undefined> } }).process?.env ?? {};
/** How many exercises the benchmark book has. */
export const EXERCISES = Number(env.FENN_BENCH_EXERCISES ?? 1000);
/** How many attempts the benchmark records in all. */
export const ATTEMPTS = Number(env.FENN_BENCH_ATTEMPTS ?? 100_000);
const CHAPTERS = 20;
const CONCEPTS = 100;

/** A book of 20 chapters, 1,000 exercises, 100 concepts and a gate per chapter. */
export function benchBook(): BookContent {
  const concepts: Record<string, { title: string; requires: string[] }> = {};
  for (let c = 0; c < CONCEPTS; c++)
    concepts[`c${c}`] = { title: `Concept ${c}`, requires: c % 10 === 0 ? [] : [`c${c - 1}`] };
  const chapters: { file: string; children: ContentNode[] }[] = [];
  const perChapter = EXERCISES / CHAPTERS;
  for (let ch = 0; ch < CHAPTERS; ch++) {
    const children: ContentNode[] = [];
    const ids: string[] = [];
    for (let i = 0; i < perChapter; i++) {
      const n = ch * perChapter + i;
      const id = `ex-${n}`;
      ids.push(id);
      const concept = `c${Math.floor((n * CONCEPTS) / EXERCISES)}`;
      children.push({
        type: 'fenn:exercise',
        id,
        variants: 3,
        concepts: [concept],
        children: [{ type: 'fenn:answer', id: 'a', answerType: 'number' }],
      });
    }
    const certified = [...new Set(ids.map((id) => `c${Math.floor((Number(id.slice(3)) * CONCEPTS) / EXERCISES)}`))];
    children.push({
      type: 'fenn:gate',
      id: `gate-${ch}`,
      certifies: certified,
      requires: { kind: 'k-of', k: certified.length, exercises: ids },
    });
    chapters.push({ file: `chapter-${String(ch).padStart(2, '0')}.md`, children });
  }
  return { bookId: 'bench-book', graph: { concepts }, chapters };
}

/** The i-th attempt of the benchmark's history, with its hint row every fifth round. */
export function benchAttempt(bookId: string, i: number, ts: number): { attempt: AttemptRecord; hint?: HintRecord } {
  const statuses: AttemptStatus[] = ['fail', 'fail', 'pass', 'error'];
  const exerciseId = `ex-${i % EXERCISES}`;
  const round = Math.floor(i / EXERCISES);
  const status = statuses[round % statuses.length];
  return {
    attempt: {
      bookId,
      exerciseId,
      variant: round % 3,
      ts,
      status,
      parts: [{ part: 'a', status, observed: round }],
      hintsUsed: round % 2,
      revealed: false,
      review: false,
      durationMs: 1000 + (i % 500),
      submission: { a: String(round) },
    },
    hint: round % 5 === 0 ? { bookId, exerciseId, variant: round % 3, ts, hint: 0, requested: true } : undefined,
  };
}
