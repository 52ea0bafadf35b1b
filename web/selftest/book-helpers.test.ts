import { describe, expect, it } from 'vitest';
import type { ContentNode } from '../reader/package/content';
import { packageFiles, sampleFiles, zipFiles } from '../reader/package/fixtures/build';
import { bookFacts, chapterStats, type BookFacts } from './book-facts';
import { waitForCommit } from './database-commit';
import { expectedAnswers } from './expected-answers';
import { counted, GUARD_EXPECTATIONS } from './guard-expectations';
import { SelfTestFailure } from './results';

function facts(first: Partial<ReturnType<typeof chapterStats>>, code?: Partial<ReturnType<typeof chapterStats>>) {
  const base = chapterStats(0, []);
  return {
    firstChapter: { ...base, ...first },
    codeChapter: code ? { ...base, ...code } : null,
  } as unknown as BookFacts;
}

describe('GUARD_EXPECTATIONS', () => {
  it.each<[string, BookFacts, string | null]>([
    ['chapter-1-katex', facts({ math: 3 }), 'the chapter has math'],
    ['chapter-1-katex', facts({}), null],
    ['exercise-pass', facts({ fieldExercises: 1 }), 'the chapter checked has 1 exercise answered in fields'],
    ['exercise-pass', facts({ fieldExercises: 2 }), 'the chapter checked has 2 exercises answered in fields'],
    ['prediction-committed', facts({ predicts: 1 }), 'the chapter checked has 1 prediction'],
    ['hint-requested', facts({ requestableHints: 3 }), 'the chapter checked has 3 exercises with a hint to ask for'],
    ['hint-requested', facts({ fieldExercises: 3 }), null],
    ['python-stop', facts({}, { index: 2, cells: 1 }), 'chapter 3 has 1 code cell'],
    ['python-cell', facts({}), null],
    [
      'code-exercise-graded',
      facts({}, { index: 0, cells: 2, gradedCodeExercises: 2 }),
      "the book's first chapter with code has 2 code exercises with a worked solution",
    ],
    ['code-exercise-graded', facts({}, { index: 0, cells: 2 }), null],
  ])('%s', (check, book, expected) => {
    expect(GUARD_EXPECTATIONS[check](book)).toBe(expected);
  });

  it('counts in the singular for one only', () => {
    expect([0, 1, 2].map((n) => counted(n, 'code cell'))).toEqual(['0 code cells', '1 code cell', '2 code cells']);
  });
});

describe('waitForCommit', () => {
  function timer() {
    let now = 0;
    return { now: () => now, sleep: async (ms: number) => void (now += ms) };
  }

  it('answers the first reading that holds and how long it took', async () => {
    const readings = [[], [], ['pass']];
    const answer = await waitForCommit(
      'the pass',
      async () => readings.shift()!,
      (r) => r.length > 0,
      timer(),
    );
    expect(answer).toEqual({ reading: ['pass'], ms: 200 });
  });

  it('fails after 10 s with the last reading as detail', async () => {
    const failure = await waitForCommit(
      'the hint',
      async () => ({ hints: [] }),
      () => false,
      timer(),
    ).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(SelfTestFailure);
    expect((failure as SelfTestFailure).message).toBe('the hint was not committed to the database file within 10 s');
    expect((failure as SelfTestFailure).detail).toEqual({ hints: [] });
  });
});

describe('expectedAnswers', () => {
  it('answers the sample exercise with the text its checker expects, which the checker passes', async () => {
    const book = await bookFacts(zipFiles(packageFiles(sampleFiles())), 'first-steps.fenn');
    const exercise = book.exercises.get('runner-speed')!;
    const answers = await expectedAnswers(exercise, book.bookId, 0);
    expect(answers).toEqual([{ part: 'speed', text: expect.any(String) }]);
    const { prepareVariant, checkSubmission } = await import('../reader/answers');
    const verdict = checkSubmission(prepareVariant(exercise, { bookId: book.bookId, variant: 0 }), {
      speed: answers[0].text,
    });
    expect(verdict.status).toBe('pass');
  });

  it('draws each variant from its own values', async () => {
    const exercise: ContentNode = {
      type: 'fenn:exercise',
      id: 'double',
      variants: 4,
      vars: 'a = randint(1, 1000)',
      children: [{ type: 'fenn:answer', id: 'x', answerType: 'number', expect: '2*a' }],
    };
    const texts = await Promise.all([0, 1, 2, 3].map(async (v) => (await expectedAnswers(exercise, 'b', v))[0].text));
    expect(texts.every((t) => t !== undefined && /^\d+$/.test(t))).toBe(true);
    expect(new Set(texts).size).toBeGreaterThan(1);
    expect(texts.every((t) => Number(t) % 2 === 0)).toBe(true);
  });
});
