import { describe, expect, it } from 'vitest';
import { memoryBookFs } from '../source/testing';
import { runChecks } from './check-runner';
import { checkFolder, SOUND_BOOK } from './check-fixtures';
import { definesName } from './self-tests';

const codeExercise = (id: string, grader: string) =>
  `\n::::{exercise} ${id}\n:concepts: speed\n:runtime: python\n:grader: ${grader}\n\nWrite double(x).\n\n:::{starter} python\ndef double(x):\n    ...\n:::\n\n:::{solution} python\ndef double(x):\n    return 2 * x\n:::\n::::\n`;
const GRADER = 'from fenn.grade import Verdict\n\ndef grade(sub, seed):\n    return Verdict.ok()\n';
const PYTHON_BOOK = SOUND_BOOK['book.yml'].replace('optional: []', 'optional: [python@2026.1]');

describe('exercise self-tests', () => {
  it('lists every code exercise not graded without Python in one warning', async () => {
    const chapter =
      SOUND_BOOK['chapters/01-speed.md'] +
      codeExercise('one', 'graders/g.py::grade') +
      codeExercise('two', 'graders/g.py::grade');
    const result = await checkFolder({
      'book.yml': PYTHON_BOOK,
      'chapters/01-speed.md': chapter,
      'graders/g.py': GRADER,
    });
    expect(result.diagnostics).toEqual([
      expect.objectContaining({
        severity: 'warning',
        rule: 'selftest-python-skipped',
        line: 60,
        message: 'code self-tests were skipped (--no-python): "one", "two" were not graded',
        fix: 'run fenn check without --no-python before building',
      }),
    ]);
    expect(result.summary.selfTests).toMatchObject({
      exercises: 3,
      variants: 6,
      code: 0,
      codeSkipped: 2,
      notGraded: [
        { id: 'one', reason: '--no-python' },
        { id: 'two', reason: '--no-python' },
      ],
    });
  });

  it('hands a runtime it makes the data files, and lists the exercises as not graded when it cannot start', async () => {
    const files = {
      ...SOUND_BOOK,
      'book.yml': PYTHON_BOOK,
      'chapters/01-speed.md': SOUND_BOOK['chapters/01-speed.md'] + codeExercise('one', 'graders/g.py::grade'),
      'graders/g.py': GRADER,
      'data/runs.csv': 'd,t\n100,20\n',
      'data/tables/more.csv': 'd\n1\n',
    };
    const given: string[][] = [];
    const result = await runChecks('/book', {
      fs: memoryBookFs(files),
      git: false,
      pythonRuntime: (data) => {
        given.push(Object.keys(data).sort());
        throw new Error('no worker threads here');
      },
    });
    expect(given).toEqual([['runs.csv', 'tables/more.csv']]);
    expect(result.diagnostics).toEqual([
      expect.objectContaining({
        rule: 'selftest-python-skipped',
        message:
          'code self-tests were skipped (the Python runtime did not start: no worker threads here): "one" was not graded',
      }),
    ]);
    expect(result.summary.selfTests).toMatchObject({ code: 0, codeSkipped: 1 });
  });

  it("grades each variant of a code exercise with that variant's drawn values, filled into its code too", async () => {
    const withVars = codeExercise('scaled', 'graders/g.py::grade')
      .replace(':runtime: python\n', ':runtime: python\n:vars: k = randint(2, 1000)\n:variants: 3\n')
      .replace('return 2 * x', 'return {{k}} * x');
    const seen: { vars?: Readonly<Record<string, unknown>>; source: string }[] = [];
    await runChecks('/book', {
      fs: memoryBookFs({
        ...SOUND_BOOK,
        'book.yml': PYTHON_BOOK,
        'chapters/01-speed.md': SOUND_BOOK['chapters/01-speed.md'] + withVars,
        'graders/g.py': GRADER,
      }),
      git: false,
      pythonConcurrency: 1,
      pythonRuntime: {
        grade: async (request) => {
          seen.push({ vars: request.vars, source: request.source });
          return { verdict: { status: request.source.includes('return') ? 'pass' : 'fail' } };
        },
      },
    });
    const solutions = seen.filter((s) => s.source.includes('return'));
    // The solution is graded twice in each of the 3 variants, each time with its own k, which is
    // also what its {{k}} became.
    expect(solutions).toHaveLength(6);
    for (const { vars, source } of solutions) {
      expect(vars).toEqual({ k: expect.any(Number) });
      expect(source).toContain(`return ${vars!.k} * x`);
    }
    expect(new Set(solutions.map((s) => s.vars!.k)).size).toBeGreaterThan(1);
  });

  it("tries each prediction as the reader does, at its explore's start", async () => {
    const explore = (expect: string) =>
      `\n::::{explore} walk\n:params: v = 4 in 1..8\n:view: plane(0..10, 0..10)\n\n:::{predict} number\n:expect: ${expect}\nHow far in 2 s?\n:::\n::::\n`;
    const book = SOUND_BOOK['book.yml'].replace('required: [math@1]', 'required: [math@1, views@1]');
    const sound = await checkFolder({
      'book.yml': book,
      'chapters/01-speed.md': SOUND_BOOK['chapters/01-speed.md'] + explore('2 * v'),
    });
    expect(sound.diagnostics).toEqual([]);
    expect(sound.summary.selfTests?.predictions).toBe(1);
    const faulty = await checkFolder({
      'book.yml': book,
      'chapters/01-speed.md': SOUND_BOOK['chapters/01-speed.md'] + explore('v / 3\n:tolerance: 0.000001'),
    });
    // The shown answer, rounded, falls outside its own tolerance: placed on the :tolerance: line.
    expect(faulty.diagnostics.map((d) => [d.rule, d.severity, d.line, d.directive, d.message])).toEqual([
      [
        'selftest-display-rounding',
        'warning',
        66,
        'predict number',
        'predict in explore "walk": the expected value as displayed, "1.333", does not pass (wrong-value), so a learner who types the value shown after committing fails',
      ],
    ]);
  });

  it.each([
    [
      'graders/check.txt::grade',
      {},
      'grader-invalid',
      'the grader graders/check.txt is not a Python file: a grader is a .py file, run by fenn.grade (SPEC 7.5)',
      'write ":grader: graders/check.py::grade" with a .py file',
    ],
    [
      'graders/g.py::grade',
      { 'graders/g.py': undefined },
      'grader-missing',
      'the grader file graders/g.py does not exist',
      'add graders/g.py to the book folder, or correct :grader:',
    ],
    [
      'graders/g.py::judge',
      {},
      'grader-missing',
      'graders/g.py defines no function "judge" at its top level, so the grader cannot be called',
      'define def judge(sub, seed): at the top level of graders/g.py, or correct the name after :: in :grader:',
    ],
  ] as const)('%s', async (grader, more, rule, message, fix) => {
    const chapter = SOUND_BOOK['chapters/01-speed.md'] + codeExercise('one', grader);
    const result = await checkFolder({
      'book.yml': PYTHON_BOOK,
      'chapters/01-speed.md': chapter,
      'graders/g.py': GRADER,
      ...more,
    });
    expect(result.diagnostics).toEqual([
      expect.objectContaining({ rule, line: 63, message, fix, directive: 'exercise one' }),
    ]);
    expect(result.summary.selfTests?.codeSkipped).toBe(1);
  });

  it("reports what the reader's own self-test finds, at the option it concerns", async () => {
    const chapter = SOUND_BOOK['chapters/01-speed.md'].replace(
      ':expect: 10 m/s\n:units: m/s',
      ':expect: 10 m/s\n:units: s',
    );
    const result = await checkFolder({ 'chapters/01-speed.md': chapter });
    const found = result.diagnostics.filter((d) => d.rule.startsWith('selftest-'));
    expect(found).toEqual([
      expect.objectContaining({
        rule: 'selftest-author-error',
        severity: 'error',
        directive: 'exercise cyclist',
        line: 51,
        message: 'answer "v", expect: is a speed (m/s), but units asks for a time (s)',
        fix: 'make expect and units agree',
      }),
    ]);
  });

  it.each([
    ['def grade(sub, seed):', 'grade', true],
    ['async def grade(sub, seed):', 'grade', true],
    ['grade = make_grader()', 'grade', true],
    ['grade: Grader = make_grader()', 'grade', true],
    ['grade == 1', 'grade', false],
    ['    def grade(sub, seed):', 'grade', false],
    ['from helpers import grade', 'grade', true],
    ['import helpers as grade', 'grade', true],
    ['def grader(sub, seed):', 'grade', false],
  ])('definesName %s', (source, name, expected) => {
    expect(definesName(source, name)).toBe(expected);
  });
});
