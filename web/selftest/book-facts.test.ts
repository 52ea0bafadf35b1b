import { describe, expect, it } from 'vitest';
import type { ContentNode } from '../reader/package/content';
import { packageFiles, sampleFiles, zipFiles, rawZip, stored } from '../reader/package/fixtures/build';
import { bookFacts, chapterStats } from './book-facts';
import { SelfTestFailure } from './results';

const n = (type: string, fields: Record<string, unknown> = {}, children: ContentNode[] = []): ContentNode => ({
  type,
  ...fields,
  children,
});

describe('chapterStats', () => {
  it.each<[string, ContentNode[], Partial<ReturnType<typeof chapterStats>>]>([
    [
      'mathematics of every kind, however deep',
      [n('paragraph', {}, [n('inlineMath'), n('emphasis', {}, [n('fenn:x')])]), n('math'), n('fenn:xmath')],
      { math: 4 },
    ],
    [
      'cells, and explores only when they predict',
      [n('fenn:cell'), n('fenn:explore', { predict: { id: 'p' } }), n('fenn:explore')],
      { cells: 1, predicts: 1 },
    ],
    [
      'field exercises and the requestable hints among them',
      [
        n('fenn:exercise', { id: 'a' }, [n('fenn:hint'), n('fenn:hint', { mistake: 'm' })]),
        n('fenn:exercise', { id: 'b' }, [n('fenn:hint', { mistake: 'm' })]),
      ],
      { fieldExercises: 2, requestableHints: 1 },
    ],
    [
      'graded code exercises only with a solution that has code',
      [
        n('fenn:exercise', { id: 'c', grader: 'g.py::f' }, [n('fenn:solution', { code: 'x = 1' })]),
        n('fenn:exercise', { id: 'd', grader: 'g.py::f' }, [n('fenn:solution', { code: '  ' })]),
        n('fenn:exercise', { id: 'e', grader: 'g.py::f' }, [n('fenn:solution', {}, [n('paragraph')])]),
      ],
      { gradedCodeExercises: 1, fieldExercises: 0 },
    ],
  ])('%s', (_, children, expected) => {
    expect(chapterStats(0, children)).toMatchObject(expected);
  });

  it('walks a chapter nested deeper than the call stack allows', () => {
    let node = n('inlineMath');
    for (let i = 0; i < 50_000; i++) node = n('emphasis', {}, [node]);
    expect(chapterStats(0, [node]).math).toBe(1);
  });
});

describe('bookFacts', () => {
  it('reads the sample book: its id, exercises and the first chapter with a field exercise', async () => {
    const facts = await bookFacts(zipFiles(packageFiles(sampleFiles())), 'first-steps.fenn');
    expect(facts.bookId).toBe('first-steps');
    expect([...facts.exercises.keys()]).toEqual(['runner-speed']);
    expect(facts.review).toBe(false);
    expect(facts.firstChapter).toMatchObject({ index: 1, fieldExercises: 1, requestableHints: 1 });
    expect(facts.chapters[0].math).toBeGreaterThan(0);
    expect(facts.codeChapter).toBeNull();
  });

  it('fails with the reader detail when the ZIP is not a book', async () => {
    const bytes = rawZip([stored('notes.txt', 'not a book\n')]);
    const failure = await bookFacts(bytes, 'notes.fenn').catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(SelfTestFailure);
    expect((failure as SelfTestFailure).message).toMatch(/^the package does not open: ./);
    expect((failure as SelfTestFailure).detail).toMatchObject({ name: 'notes.fenn' });
  });
});
