import { mkdtempSync, mkdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { nodeBookFs } from '../source/node-book-fs';
import { memoryBookFs } from '../source/testing';
import { fillVars, pythonLiteral } from './code-vars';
import { dataFiles, graderReference, packageFiles, packagedFate } from './package-walk';

const temps: string[] = [];
afterEach(() => {
  for (const t of temps.splice(0)) rmSync(t, { recursive: true, force: true });
});
function tempBook(): string {
  const dir = mkdtempSync(join(tmpdir(), 'fenn-walk-'));
  temps.push(dir);
  return dir;
}

describe('packageFiles', () => {
  it('packs the four folders in order, leaves hidden names out and refuses links', async () => {
    const book = tempBook();
    mkdirSync(join(book, 'graders', '.cache'), { recursive: true });
    mkdirSync(join(book, 'graders', '__pycache__'));
    mkdirSync(join(book, 'assets', 'pics'), { recursive: true });
    mkdirSync(join(book, 'elsewhere'));
    writeFileSync(join(book, 'graders', 'b.py'), 'b');
    writeFileSync(join(book, 'graders', 'a.py'), 'a');
    writeFileSync(join(book, 'graders', '.cache', 'x.py'), 'x');
    writeFileSync(join(book, 'graders', '__pycache__', 'a.pyc'), 'c');
    writeFileSync(join(book, 'assets', 'pics', 'one.png'), 'png');
    writeFileSync(join(book, 'assets', 'odd:name.png'), 'png');
    writeFileSync(join(book, 'elsewhere', 'runs.csv'), 'n\n1\n');
    symlinkSync(join(book, 'elsewhere'), join(book, 'data'));
    symlinkSync(join(book, 'graders', 'a.py'), join(book, 'assets', 'link.py'));

    const walk = await packageFiles(nodeBookFs(book));
    expect([...walk.files.keys()]).toEqual(['graders/a.py', 'graders/b.py', 'assets/pics/one.png']);
    expect(walk.diagnostics.map((d) => [d.rule, d.file, d.message, d.fix])).toEqual([
      [
        'build-file',
        'data',
        'data is not a folder (it is a symbolic link)',
        'make data/ a plain folder inside the book',
      ],
      [
        'build-file',
        'assets/link.py',
        'assets/link.py is a symbolic link; a package holds only files inside the book folder',
        'replace the link with a copy of the file',
      ],
      [
        'build-file',
        'assets/odd:name.png',
        'assets/odd:name.png cannot be packaged: the path contains a colon (drive letter or stream name)',
        "rename the file using letters, digits, '-', '_' and '.'",
      ],
    ]);
  });

  it('gives the data files by their names inside data/', async () => {
    const walk = await packageFiles(
      memoryBookFs({ 'data/runs.csv': 'n\n', 'data/more/x.csv': 'x\n', 'assets/a.png': 'p' }),
    );
    expect([...dataFiles(walk.files).keys()]).toEqual(['more/x.csv', 'runs.csv']);
  });
});

describe('packagedFate', () => {
  it.each([
    ['assets/cover.png', {}, { fate: 'missing' }],
    ['assets/pics', { 'assets/pics/a.png': 'p' }, { fate: 'excluded', reason: 'assets/pics is a folder' }],
    [
      'covers/x.png',
      { 'covers/x.png': 'p' },
      { fate: 'excluded', reason: 'it is not inside graders/, scenes/, data/, assets/' },
    ],
    [
      'graders/.cache/x.py',
      { 'graders/.cache/x.py': 'x' },
      { fate: 'excluded', reason: '".cache" is hidden or a cache folder, and the package leaves those out' },
    ],
    ['graders/a//b.py', {}, { fate: 'excluded', reason: 'the path has an empty segment' }],
    ['graders/a.py/x.py', { 'graders/a.py': 'x' }, { fate: 'missing' }],
    ['graders/a.py', { 'graders/a.py': 'x' }, { fate: 'included' }],
  ] as const)('%s', async (path, files, fate) => {
    expect(await packagedFate(memoryBookFs(files), path)).toEqual(fate);
  });

  it('excludes a file reached through a link', async () => {
    const book = tempBook();
    mkdirSync(join(book, 'real'));
    writeFileSync(join(book, 'real', 'g.py'), 'g');
    symlinkSync(join(book, 'real'), join(book, 'graders'));
    expect(await packagedFate(nodeBookFs(book), 'graders/g.py')).toEqual({
      fate: 'excluded',
      reason: 'graders is a symbolic link; a package holds only files inside the book folder',
    });
  });
});

describe('graderReference', () => {
  it.each([
    ['graders/speed.py::grade', { file: 'graders/speed.py', function: 'grade' }],
    [' graders/sub/speed.py :: _check2 ', { file: 'graders/sub/speed.py', function: '_check2' }],
    ['graders/a.py::b::grade', undefined],
    ['::grade', undefined],
    ['graders/speed.txt::grade', undefined],
    ['speed.py::grade', undefined],
    ['graders/.hidden.py::grade', undefined],
    ['graders//speed.py::grade', undefined],
    ['graders/speed.py::2grade', undefined],
    ['graders/speed.py', undefined],
  ])('%s', (text, expected) => {
    expect(graderReference(text)).toEqual(expected);
  });
});

describe('fillVars and pythonLiteral', () => {
  it.each([
    ['n = {{ n }}', { n: 3 }, 'n = 3'],
    ['n = \\{{ n }}', { n: 3 }, 'n = {{ n }}'],
    ['c = {{colour}}', { colour: 'red' }, 'c = "red"'],
    ['x = {{x}}; y = {{ y }}', { x: -0.5 }, 'x = -0.5; y = {{ y }}'],
    [
      'v = {{v}}',
      { v: [1, 'a', true, [Infinity, -Infinity, NaN]] },
      'v = [1, "a", True, [float("inf"), float("-inf"), float("nan")]]',
    ],
    ['keep {{ n }}', undefined, 'keep {{ n }}'],
    ['keep \\{{ n }}', undefined, 'keep {{ n }}'],
  ] as const)('%s', (source, vars, expected) => {
    expect(fillVars(source, vars)).toBe(expected);
  });

  it('writes anything else as None', () => {
    expect(pythonLiteral({ kind: 'matrix' })).toBe('None');
    expect(pythonLiteral(undefined)).toBe('None');
  });
});
