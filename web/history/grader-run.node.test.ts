// The grader run over real graders in the real Python runtime (Node workers with Pyodide).
import { afterAll, describe, expect, it } from 'vitest';
import type { ContentNode } from '../reader/package/content';
import { createPythonRuntime, type PythonRuntime } from '../runtime/python-runtime';
import { nodeWorkerHost, REAL_PYTHON_TEST_MS } from '../runtime/testing/node-workers';
import { nodeSnapshotPreload } from '../runtime/testing/node-snapshot';
import { runGrader } from './grader-run';

const CORRECT = 'def double(x):\n    return 2 * x';
const at = (line: number) => ({ start: { line, column: 1 }, end: { line: line + 2, column: 1 } });

/** A code exercise with its solution, a wrong block for "plus" and, when given, a starter. */
function exercise(
  id: string,
  parts: { solution?: string; wrong?: string; starter?: string; variants?: number },
): ContentNode {
  const children: ContentNode[] = [];
  if (parts.starter !== undefined)
    children.push({ type: 'fenn:starter', language: 'python', code: parts.starter, position: at(4) });
  if (parts.wrong !== undefined)
    children.push({ type: 'fenn:wrong', mistake: 'plus', code: parts.wrong, position: at(8) });
  children.push({ type: 'fenn:solution', language: 'python', code: parts.solution ?? CORRECT, position: at(12) });
  return {
    type: 'fenn:exercise',
    id,
    runtime: 'python',
    grader: 'graders/double.py::grade',
    variants: parts.variants ?? 1,
    children,
    position: at(1),
  };
}

const GRADER = [
  'from fenn.grade import Verdict',
  'def grade(sub, seed):',
  '    f = sub.function("double")',
  '    if f(3) == 6:',
  '        return Verdict.ok()',
  '    if f(3) == 5:',
  '        return Verdict.fail("plus", "adds two")',
  '    return Verdict.fail("not-double", "not double")',
].join('\n');
const LENIENT = 'from fenn.grade import Verdict\ndef grade(sub, seed):\n    return Verdict.ok()\n';
const THROWING = 'def grade(sub, seed):\n    raise RuntimeError("no grading today")\n';

let python: PythonRuntime | undefined;
afterAll(() => python?.dispose());

describe('runGrader on real graders', () => {
  it(
    'passes a sound exercise in every variant and names each fault of the others',
    async () => {
      // A grade that outruns its limit costs a fresh interpreter; on a busy machine a short limit
      // made sound grades run out too, and the reboots took the case past its bound. Only the
      // hanging block should reach this one.
      // Every submission gets a fresh worker, each started from Python's start-up image as the
      // command-line check starts them.
      python = createPythonRuntime(await nodeWorkerHost({ preload: nodeSnapshotPreload() }), {
        limits: { submissionTimeoutMs: 15_000, bootTimeoutMs: REAL_PYTHON_TEST_MS },
      });
      const options = { file: 'chapters/01-code.md', seedFor: (v: number) => 100 + v };
      const sound = exercise('sound', {
        wrong: 'def double(x):\n    return x + 2',
        starter: 'def double(x):\n    ...',
        variants: 2,
      });
      expect(await runGrader(sound, GRADER, python, options)).toEqual([]);

      const failing = await runGrader(
        exercise('failing', { solution: 'def double(x):\n    return x * 3' }),
        GRADER,
        python,
        options,
      );
      expect(failing.map((f) => [f.kind, f.message])).toEqual([
        [
          'solution-fails',
          'chapters/01-code.md:12: {solution} of exercise "failing": the solution does not pass: fail (not-double): not double. Fix the solution, or the grader graders/double.py::grade',
        ],
      ]);

      const lenient = await runGrader(
        exercise('lenient', { wrong: 'def double(x):\n    return x + 2' }),
        LENIENT,
        python,
        options,
      );
      expect(lenient.map((f) => f.kind)).toEqual(['mistake-not-caught', 'blank-passes']);
      expect(lenient[1].message).toBe(
        'chapters/01-code.md:1: {exercise} of exercise "lenient": an empty submission passes, so the exercise is solved without any work. Fix the grader graders/double.py::grade so it checks what the exercise asks for',
      );

      const hanging = await runGrader(
        exercise('hanging', { wrong: 'def double(x):\n    while True:\n        pass' }),
        GRADER,
        python,
        options,
      );
      expect(hanging.map((f) => [f.kind, f.message.replace(/\(timeout: [^)]*\)/, '(timeout)')])).toEqual([
        [
          'mistake-not-caught',
          'chapters/01-code.md:8: {wrong} plus of exercise "hanging": the wrong block "plus" runs out of time, so the grader never judged it (timeout). Fix: make graders/double.py::grade return Verdict.fail("plus", ...) for this mistake, or correct the block',
        ],
      ]);

      const throwing = await runGrader(exercise('throwing', { variants: 2 }), THROWING, python, options);
      expect(throwing.map((f) => [f.kind, f.variant])).toEqual([
        ['author-error', 0],
        ['author-error', 1],
      ]);
      expect(throwing[0].message).toMatch(
        /^chapters\/01-code\.md:1: \{exercise\} of exercise "throwing": the grader graders\/double\.py::grade crashed on every submission in variant 0 \(seed 100\)\. Fix the grader: .*no grading today/s,
      );
    },
    REAL_PYTHON_TEST_MS,
  );

  it('reports a missing grader file and a solution in another language without running anything', async () => {
    const unused = { grade: () => Promise.reject(new Error('not called')) };
    const missing = await runGrader(exercise('m', {}), undefined, unused);
    expect(missing.map((f) => f.message)).toEqual([
      'line 1: {exercise} of exercise "m": the grader file graders/double.py does not exist. Fix: add it to the book, or correct :grader:',
    ]);
    const js = exercise('js', {});
    (js.children as ContentNode[])[0].language = 'javascript';
    expect((await runGrader(js, GRADER, unused)).map((f) => f.message)).toEqual([
      'line 12: {solution} javascript of exercise "js": the solution must be Python, the exercise\'s runtime. Fix: write :::{solution} python',
    ]);
  });
});
