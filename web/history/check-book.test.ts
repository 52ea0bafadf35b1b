import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { main } from './check-book';

const SAMPLE = join(__dirname, '..', '..', 'samples', 'first-steps');
const temps: string[] = [];
afterEach(() => {
  for (const t of temps.splice(0)) rmSync(t, { recursive: true, force: true });
});

async function run(argv: string[]): Promise<{ code: number; out: string; err: string }> {
  let out = '';
  let err = '';
  const code = await main(argv, { out: (t) => (out += t), err: (t) => (err += t) });
  return { code, out, err };
}

describe('the check tool', () => {
  it("passes the sample's source", async () => {
    const { code, out } = await run([SAMPLE, '--no-python']);
    expect(out).toMatch(
      /\norg\.fennwold\.first-steps: 0 errors, \d+ warnings?, 0 notes; \d+ chapters, \d+ exercises, 2 concepts; lock absent\n$/,
    );
    expect(code).toBe(0);
  });

  it('lists each fault of a broken copy once, with its line and fix, and exits 1', async () => {
    const copy = join(mkdtempSync(join(tmpdir(), 'fenn-check-')), 'book');
    temps.push(join(copy, '..'));
    cpSync(SAMPLE, copy, { recursive: true });
    mkdirSync(join(copy, 'chapters', 'old'));
    writeFileSync(join(copy, 'chapters', 'old', '01-draft.md'), '# Draft\n');
    writeFileSync(
      join(copy, 'fenn.lock'),
      JSON.stringify(
        { format: 'fenn.lock', version: 1, book: 'org.fennwold.first-steps', ids: { 'gone-exercise': 'exercise' } },
        null,
        2,
      ),
    );
    const { code, out } = await run([copy, '--no-python']);
    const lines = out
      .trim()
      .split('\n')
      .filter((l) => !/ warning (concept-few-exercises|gate-single-variant|selftest-python-skipped):/.test(l));
    expect(lines.slice(0, -1)).toEqual([
      '.: warning source-not-versioned: the book is not in a git repository, so it has no history: no versions to compare or bring back, and no approvals (fix: run fenn init in the book folder (or git init), then fenn save "First version")',
      'chapters/old: warning chapter-ignored: chapters/old/ is a folder; fenn reads only the .md files directly in chapters/, so nothing inside it is part of the book (fix: move its chapters up into chapters/, numbered to keep the reading order (such as chapters/03-name.md))',
      expect.stringMatching(
        /^fenn\.lock:6: error lock-id-removed: breaking change: exercise "gone-exercise" is in fenn\.lock/,
      ),
    ]);
    expect(lines.at(-1)).toMatch(/: 1 error, \d+ warnings, 0 notes; .*; lock breaking$/);
    expect(code).toBe(1);
  });

  it('lists one finding per group on a copy with one fault in each, sorted by place, and exits 1', async () => {
    const copy = join(mkdtempSync(join(tmpdir(), 'fenn-check-')), 'book');
    temps.push(join(copy, '..'));
    cpSync(SAMPLE, copy, { recursive: true });
    const edit = (path: string, change: (text: string) => string) =>
      writeFileSync(join(copy, path), change(readFileSync(join(copy, path), 'utf8')));
    mkdirSync(join(copy, 'chapters', 'old'));
    // A capability no reader knows, added to whatever the sample requires.
    edit('book.yml', (t) => t.replace(/required: \[([^\]]*)\]/, 'required: [$1, graphics@1]'));
    edit('graph.yml', (t) => t.replace('requires: [distance-time]', 'requires: [distance-time, accel]'));
    edit('chapters/01-distance-and-time.md', (t) => `${t}\nThe speed is ${'$'}{\\color{red} v}${'$'} here.\n`);
    mkdirSync(join(copy, 'editorial', 'comments'), { recursive: true });
    writeFileSync(join(copy, 'editorial', 'status.yml'), 'chapters:\n  01-distance-and-time: draftd\n');
    writeFileSync(
      join(copy, 'editorial', 'comments', '09-nothing.yml'),
      '- id: c-1\n  by: Ada\n  at: 2026-10-16T21:50\n  status: open\n  body: Words.\n',
    );
    writeFileSync(
      join(copy, 'fenn.lock'),
      JSON.stringify(
        {
          format: 'fenn.lock',
          version: 1,
          book: 'org.fennwold.first-steps',
          ids: { 'gone-exercise': 'exercise' },
          released: { '09-gone': 'Gone' },
        },
        null,
        2,
      ),
    );
    const { code, out } = await run([copy, '--no-python']);
    const lines = out.trim().split('\n');
    const rulesOf = (line: string) => / (?:error|warning|note) ([a-z-]+):/.exec(line)?.[1];
    const expected = {
      runner: 'chapter-ignored',
      capabilities: 'capability-unknown',
      content: 'graph-unknown-prerequisite',
      print: 'print-math',
      'editorial files': 'status-file',
      editorial: 'comment-unknown-chapter',
      lock: 'lock-id-removed',
      release: 'release-withdrawn',
      'self-tests': 'selftest-python-skipped',
    };
    // Without Python, both the code exercise and the prediction of the explore whose model is
    // Python are left untested, each said at its own block.
    const times: Record<string, number> = { 'self-tests': 2 };
    for (const [group, rule] of Object.entries(expected)) {
      expect(lines.filter((l) => rulesOf(l) === rule).length, `${group}: ${rule}`).toBe(times[group] ?? 1);
    }
    const files = lines.slice(0, -1).map((l) => l.split(':')[0]);
    const placeOf = (file: string) =>
      file === 'book.yml'
        ? 0
        : file === 'graph.yml'
          ? 1
          : file === 'fenn.lock'
            ? 9
            : file.startsWith('chapters/0')
              ? 2
              : 5;
    const places = files.map(placeOf);
    expect(places).toEqual([...places].sort((a, b) => a - b));
    expect(lines.at(-1)).toMatch(
      /: [6-9] errors, \d+ warnings, 0 notes; 4 chapters, 8 exercises, 2 concepts; lock breaking$/,
    );
    expect(code).toBe(1);
  });

  it('refuses an unknown option and a folder it cannot read', async () => {
    expect((await run([SAMPLE, '--fast'])).code).toBe(2);
    const missing = await run([join(tmpdir(), 'no-such-book-folder-here')]);
    expect(missing.code).toBe(1);
    expect(missing.out).toContain('book-file-missing');
  });
});
