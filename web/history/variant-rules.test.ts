import { describe, expect, it } from 'vitest';
import { checkFolder, SOUND_BOOK } from './check-fixtures';

const CHAPTER = SOUND_BOOK['chapters/01-speed.md'];
/** The sound book's walker exercise (its :vars: on line 28) with other vars and variants. */
const walker = (vars: string, variants: number) =>
  CHAPTER.replace(':vars: d = randint(2, 9)', `:vars: ${vars}`).replace(':variants: 4', `:variants: ${variants}`);

/** A code exercise with vars on line 64, after the sound chapter, with its text. */
const codeExercise = (text: string) =>
  `${CHAPTER}\n::::{exercise} double\n:concepts: speed\n:runtime: python\n:grader: graders/g.py::grade\n:vars: n = randint(1, 2)\n:variants: 4\n\n${text}\n\n:::{starter} python\ndef double(x):\n    ...\n:::\n\n:::{solution} python\ndef double(x):\n    return 2 * x\n:::\n::::\n`;
const PYTHON_BOOK = SOUND_BOOK['book.yml'].replace('optional: []', 'optional: [python@2026.1]');
const BLIND_GRADER = 'from fenn.grade import Verdict\n\ndef grade(sub, seed):\n    return Verdict.ok()\n';
const READING_GRADER =
  'from fenn.grade import Verdict\n\ndef grade(sub, seed):\n    n = sub.vars["n"]\n    return Verdict.ok()\n';

const identical = async (files: Record<string, string>) =>
  (await checkFolder(files)).diagnostics
    .filter((d) => d.rule === 'variants-identical')
    .map((d) => [d.line, d.message, d.fix]);

describe('variant rule', () => {
  it('names each group of variants that draw the same values, and the variants count that keeps them apart', async () => {
    expect(await identical({ 'chapters/01-speed.md': walker('d = randint(1, 2); k = 3', 5) })).toEqual([
      [
        28,
        'variants 0, 3 and 4 (d = 1, k = 3); variants 1 and 2 (d = 2, k = 3) draw the same values, so a fresh version can be a question the learner has already seen solved; only 2 of the 5 variants differ',
        'widen the ranges or the choices in :vars: so every variant differs, or lower :variants: to 2, which keeps variants 0 to 1, all different',
      ],
    ]);
  });

  it.each([
    ['variants that all differ', { 'chapters/01-speed.md': walker('d = randint(1, 1000)', 3) }],
    ['a single variant', { 'chapters/01-speed.md': walker('d = randint(1, 2)', 1) }],
    [
      'a grader that never reads the vars, and a text that shows none',
      {
        'book.yml': PYTHON_BOOK,
        'chapters/01-speed.md': codeExercise('Write double(x).'),
        'graders/g.py': BLIND_GRADER,
      },
    ],
  ])('nothing for %s', async (_, files) => {
    const result = await checkFolder(files);
    // The exercises are sound, so the rule had values to compare.
    expect(result.diagnostics.filter((d) => d.severity === 'error')).toEqual([]);
    expect(result.diagnostics.filter((d) => d.rule === 'variants-identical')).toEqual([]);
  });

  it.each([
    ['the text shows a var', 'Write double(x); try it on {x}`n`.', BLIND_GRADER],
    ['the grader reads the vars', 'Write double(x).', READING_GRADER],
  ])('compares the vars of a code exercise when %s', async (_, text, grader) => {
    const found = await identical({
      'book.yml': PYTHON_BOOK,
      'chapters/01-speed.md': codeExercise(text),
      'graders/g.py': grader,
    });
    expect(found).toEqual([
      [
        64,
        'variants 0, 2 and 3 (n = 2) draw the same values, so a fresh version can be a question the learner has already seen solved; only 2 of the 4 variants differ',
        'widen the ranges or the choices in :vars: so every variant differs, or lower :variants: to 2, which keeps variants 0 to 1, all different',
      ],
    ]);
  });
});
