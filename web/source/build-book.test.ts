import { execFileSync, spawnSync } from 'node:child_process';
import {
  cpSync,
  mkdtempSync,
  mkdirSync,
  readFileSync,
  readdirSync,
  rmSync,
  symlinkSync,
  writeFileSync,
  existsSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { readBookPackage } from '../reader/package/open';
import { compileBook, compileInputOf } from './book';
import { readBookFolder } from './book-folder';
import { nodeBookFs } from './node-book-fs';
import { main } from './build-book';

const repo = resolve(__dirname, '..', '..');
const fixture = join(repo, 'samples', 'first-steps');

const temps: string[] = [];
afterEach(() => {
  for (const t of temps.splice(0)) rmSync(t, { recursive: true, force: true });
});
function temp(): string {
  const dir = mkdtempSync(join(tmpdir(), 'fenn-build-'));
  temps.push(dir);
  return dir;
}

/** A copy of the fixture book, changed by `edit`. */
function book(edit: (dir: string) => void = () => {}): string {
  const dir = join(temp(), 'book');
  cpSync(fixture, dir, { recursive: true });
  edit(dir);
  return dir;
}

async function run(source: string, out: string) {
  let stdout = '';
  let stderr = '';
  const code = await main([source, out, '--no-python'], { out: (t) => (stdout += t), err: (t) => (stderr += t) });
  return { code, stdout, stderr };
}

/** Every file under a folder with its bytes, to tell whether anything changed. */
function snapshot(dir: string): Record<string, string> {
  if (!existsSync(dir)) return {};
  const out: Record<string, string> = {};
  for (const entry of readdirSync(dir, { recursive: true, withFileTypes: true })) {
    if (entry.isFile()) {
      const path = join(entry.parentPath, entry.name);
      out[path.slice(dir.length)] = readFileSync(path, 'base64');
    }
  }
  return out;
}

describe('the build tool', () => {
  it('compiles, packs and opens: chapters equal the compiled ones, and two builds are byte-identical', async () => {
    const root = temp();
    const tool = join(repo, 'tools', 'compile-book.mjs');
    const pack = join(repo, 'tools', 'pack-fenn.mjs');
    const built = [1, 2].map((n) => {
      const out = join(root, `out-${n}`);
      // The models' values worked out ahead are shown by the build's own Python test.
      execFileSync('node', [tool, fixture, out, '--no-python'], { stdio: 'pipe' });
      execFileSync('node', [pack, out, join(root, `book-${n}.fenn`)], { stdio: 'pipe' });
      return readFileSync(join(root, `book-${n}.fenn`));
    });
    expect(Buffer.compare(built[0], built[1])).toBe(0);

    const result = await readBookPackage(new Uint8Array(built[0]), 'book-1.fenn');
    if (!result.ok) throw new Error(result.refusal.detail);
    const opened = result.opened.book;
    const compiled = compileBook(compileInputOf(await readBookFolder(fixture, nodeBookFs(fixture))));
    expect(compiled.diagnostics).toEqual([]);
    expect(opened.manifest.id).toBe('org.fennwold.first-steps');
    expect(opened.manifest.chapters.map((c) => [c.id, c.number, c.title])).toEqual([
      ['01-distance-and-time', 1, 'Distance and time'],
      ['02-average-speed', 2, 'Average speed'],
      ['03-speeds-in-python', 3, 'Speeds in Python'],
      ['04-speed-at-a-glance', 4, 'Speed at a glance'],
    ]);
    expect(JSON.parse(JSON.stringify(opened.chapters))).toEqual(JSON.parse(JSON.stringify(compiled.chapters)));
    const second = opened.chapters[1].children;
    expect(second.find((n) => n.type === 'math')?.enumerator).toBe('2.1');
    expect(second.find((n) => n.type === 'fenn:exercise')?.enumerator).toBe('2.1');
    expect(Object.keys(result.opened.book.assets)).toContain('assets/cover.svg');
  });

  it('replaces an earlier build and keeps hidden files and caches out', async () => {
    const source = book((dir) => {
      mkdirSync(join(dir, 'graders', '__pycache__'), { recursive: true });
      writeFileSync(join(dir, 'graders', '__pycache__', 'g.pyc'), 'x');
      writeFileSync(join(dir, 'graders', 'g.py'), 'def grade(): pass\n');
      writeFileSync(join(dir, 'data', '.DS_Store'), 'x');
    });
    const out = join(temp(), 'out');
    expect((await run(source, out)).code).toBe(0);
    writeFileSync(join(out, 'content', 'stale.json'), '{}');
    expect((await run(source, out)).code).toBe(0);
    expect(Object.keys(snapshot(out)).sort()).toEqual([
      '/assets/cover.svg',
      '/content/01-distance-and-time.json',
      '/content/02-average-speed.json',
      '/content/03-speeds-in-python.json',
      '/content/04-speed-at-a-glance.json',
      '/data/runs.csv',
      '/graders/g.py',
      '/graders/models.py',
      '/graders/speed.py',
      '/graph.json',
      '/manifest.json',
    ]);
  });

  it.each([
    [
      'a misspelt directive',
      (dir: string) => writeFileSync(join(dir, 'chapters', '03-x.md'), '# X\n\n:::{exerise}\n:::\n'),
      /chapters\/03-x\.md:3: error myst:directive-known: unknown directive: exerise \(fix: did you mean \{exercise\}\?\)/,
    ],
    [
      'an unquoted spec',
      (dir: string) =>
        writeFileSync(join(dir, 'book.yml'), readFileSync(join(dir, 'book.yml'), 'utf8').replace('"1.0"', '0.7')),
      /book\.yml:5: error manifest-spec: "spec" must be a quoted string, found 0\.7/,
    ],
    [
      'no book.yml',
      (dir: string) => rmSync(join(dir, 'book.yml')),
      /book\.yml: error book-file-missing: book\.yml is missing/,
    ],
    [
      'a chapter id the package paths cannot hold',
      (dir: string) => writeFileSync(join(dir, 'chapters', '03-a:b.md'), '# A\n'),
      /the chapter id "03-a:b" cannot name a package file: the path contains a colon/,
    ],
    [
      'a linked asset',
      (dir: string) => symlinkSync('/etc/hostname', join(dir, 'assets', 'host.txt')),
      /assets\/host\.txt is a symbolic link/,
    ],
  ])('refuses %s, writes nothing and exits 1', async (_name, edit, message) => {
    const source = book(edit);
    const out = join(temp(), 'out');
    const { code, stderr } = await run(source, out);
    expect(code).toBe(1);
    expect(stderr).toMatch(message);
    expect(stderr).toMatch(/nothing was written\n$/);
    expect(existsSync(out)).toBe(false);
  });

  it('leaves an output folder holding other files alone', async () => {
    const out = join(temp(), 'mine');
    mkdirSync(out);
    writeFileSync(join(out, 'thesis.tex'), 'years of work');
    const before = snapshot(out);
    const { code, stderr } = await run(book(), out);
    expect(code).toBe(1);
    expect(stderr).toContain('holds other files (thesis.tex), so it is not replaced');
    expect(snapshot(out)).toEqual(before);
  });

  it('packages only the released chapters and announces the rest as coming', async () => {
    const source = book((dir) =>
      writeFileSync(
        join(dir, 'book.yml'),
        `${readFileSync(join(dir, 'book.yml'), 'utf8')}release:\n  chapters: [01-distance-and-time]\ncoming: [Acceleration]\n`,
      ),
    );
    const out = join(temp(), 'out');
    expect((await run(source, out)).code).toBe(0);
    const manifest = JSON.parse(readFileSync(join(out, 'manifest.json'), 'utf8'));
    expect(manifest.chapters.map((c: { id: string }) => c.id)).toEqual(['01-distance-and-time']);
    expect(manifest.coming).toEqual([
      { number: 2, title: 'Average speed', id: '02-average-speed' },
      { number: 3, title: 'Speeds in Python', id: '03-speeds-in-python' },
      { number: 4, title: 'Speed at a glance', id: '04-speed-at-a-glance' },
      { number: 5, title: 'Acceleration' },
    ]);
    expect([manifest.status, manifest.showComing]).toEqual(['in-progress', true]);
    expect(existsSync(join(out, 'content', '02-average-speed.json'))).toBe(false);
  });

  it('prints warnings and still builds', async () => {
    const source = book((dir) => writeFileSync(join(dir, 'chapters', 'notes.markdown'), '# N\n'));
    const out = join(temp(), 'out');
    const { code, stderr } = await run(source, out);
    expect(code).toBe(0);
    expect(stderr).toBe(
      'chapters/notes.markdown: warning chapter-skipped: chapters/notes.markdown is not read as a chapter: a chapter file ends in .md\n',
    );
  });

  it('runs from the command line and explains its usage', () => {
    const usage = spawnSync('node', [join(repo, 'tools', 'compile-book.mjs')], { encoding: 'utf8' });
    expect(usage.status).toBe(2);
    expect(usage.stderr).toContain('usage: node tools/compile-book.mjs');
  });
});
