import { cpSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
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

  it('refuses an unknown option and a folder it cannot read', async () => {
    expect((await run([SAMPLE, '--fast'])).code).toBe(2);
    const missing = await run([join(tmpdir(), 'no-such-book-folder-here')]);
    expect(missing.code).toBe(1);
    expect(missing.out).toContain('book-file-missing');
  });
});
