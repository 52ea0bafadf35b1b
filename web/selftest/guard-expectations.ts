// What the book shows a guarded check should find: when such a check skips for want of its
// target although the book has one, the page's markup, not the book, made it miss.
import type { BookFacts } from './book-facts';

/** A count with its noun, singular for one: "1 exercise", "3 exercises". */
export function counted(n: number, noun: string): string {
  return `${n} ${noun}${n === 1 ? '' : 's'}`;
}

/** The expectation of each guarded check, from the book facts; null where the count it names is 0. */
export const GUARD_EXPECTATIONS: Readonly<Record<string, (facts: BookFacts) => string | null>> = {
  'chapter-1-katex': ({ firstChapter }) => (firstChapter.math > 0 ? 'the chapter has math' : null),
  'chapter-1-interactive': ({ firstChapter }) =>
    firstChapter.fieldExercises > 0 ? 'the chapter has exercises answered in fields' : null,
  'exercise-pass': ({ firstChapter: { fieldExercises: n } }) =>
    n > 0 ? `the chapter checked has ${counted(n, 'exercise')} answered in fields` : null,
  'progress-written': ({ firstChapter }) =>
    firstChapter.fieldExercises > 0 ? 'the chapter checked has exercises answered in fields' : null,
  'prediction-committed': ({ firstChapter: { predicts: n } }) =>
    n > 0 ? `the chapter checked has ${counted(n, 'prediction')}` : null,
  'hint-requested': ({ firstChapter: { requestableHints: n } }) =>
    n > 0 ? `the chapter checked has ${counted(n, 'exercise')} with a hint to ask for` : null,
  'python-cell': ({ codeChapter }) =>
    codeChapter ? `chapter ${codeChapter.index + 1} has ${counted(codeChapter.cells, 'code cell')}` : null,
  'python-stop': ({ codeChapter }) =>
    codeChapter ? `chapter ${codeChapter.index + 1} has ${counted(codeChapter.cells, 'code cell')}` : null,
  'code-exercise-graded': ({ codeChapter }) =>
    codeChapter && codeChapter.gradedCodeExercises > 0
      ? `the book's first chapter with code has ${counted(codeChapter.gradedCodeExercises, 'code exercise')} with a worked solution`
      : null,
};
