// The check tool with the real Python runtime (Node workers with Pyodide) on the sample book,
// whose grader reads the book's data file.
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { REAL_PYTHON_TEST_MS } from '../runtime/testing/node-workers';
import { main } from './check-book';

const SAMPLE = join(__dirname, '..', '..', 'samples', 'first-steps');
const temp = mkdtempSync(join(tmpdir(), 'fenn-check-python-'));
const git = process.env.FENN_GIT;
afterAll(() => {
  rmSync(temp, { recursive: true, force: true });
  if (git === undefined) delete process.env.FENN_GIT;
  else process.env.FENN_GIT = git;
});

async function run(argv: string[]): Promise<{ code: number; out: string }> {
  let out = '';
  const code = await main([...argv, '--json'], { out: (t) => (out += t), err: (t) => (out += t) });
  return { code, out };
}

describe('the check tool with Python', () => {
  it(
    "grades a copy of the sample's code exercise with the copy's own data in place, and reports the grader it breaks",
    async () => {
      // The sample's own repository is the project's, so its history rules are not this case's.
      process.env.FENN_GIT = 'off';
      // A time that is no number in the copy's own table: the grader cannot read it on any
      // submission, which only a runtime handed this copy's data/ can see. (One run: every
      // submission boots a fresh interpreter, which a loaded machine feels.)
      const copy = join(temp, 'book');
      cpSync(SAMPLE, copy, { recursive: true });
      const table = join(copy, 'data', 'runs.csv');
      writeFileSync(table, `${readFileSync(table, 'utf8').trimEnd()}\nZed,100,ten\n`);
      const broken = await run([copy]);
      const report = JSON.parse(broken.out);
      expect(report.summary.selfTests).toMatchObject({ code: 1, codeSkipped: 0, notGraded: [] });
      const found = report.diagnostics.filter((d: { rule: string }) => d.rule.startsWith('selftest-'));
      // The empty submission fails before the grader reads the table; every other one crashes it.
      // Each finding stands on its block's opening line in the chapter.
      const lines = readFileSync(join(copy, 'chapters', '03-speeds-in-python.md'), 'utf8').split('\n');
      const lineOf = (opening: string) => lines.findIndex((l) => l.startsWith(opening)) + 1;
      expect(found.map((d: { line: number; message: string }) => [d.line, d.message])).toEqual([
        [
          lineOf(':::{starter}'),
          '{starter} of exercise "speed-function": the grader graders/speed.py::grade crashed on the starter.',
        ],
        [
          lineOf(':::{wrong} upside-down'),
          '{wrong} upside-down of exercise "speed-function": the grader graders/speed.py::grade crashed on the wrong block "upside-down".',
        ],
        [
          lineOf(':::{solution}'),
          '{solution} of exercise "speed-function": the grader graders/speed.py::grade crashed on the solution.',
        ],
      ]);
      for (const d of found) {
        expect(d).toMatchObject({ rule: 'selftest-author-error', file: 'chapters/03-speeds-in-python.md' });
        expect(d.fix).toMatch(/^the grader: ValueError: invalid literal for int\(\) with base 10: 'ten'\n/);
      }
      expect(broken.code).toBe(1);
    },
    REAL_PYTHON_TEST_MS,
  );
});
