import { describe, expect, it } from 'vitest';
import type { ContentNode } from '../reader/package/content';
import { bookFromDev } from '../reader/package/open';
import type { Manifest, Graph, Chapter } from '../reader/package/book';
import { compileChapter } from './chapter';
import { readPreviewFiles } from './preview-files';
import { previewRead } from './preview-read';
import { pruneGraph, pruneToConcepts } from './prune';
import { memoryBookFs } from './testing';

const gate = (certifies: string[], kind: string, exercises: string[], k?: number): ContentNode => ({
  type: 'fenn:gate',
  id: 'g',
  certifies,
  requires: { kind, exercises, ...(k !== undefined ? { k } : {}) },
});
const ex = (id: string, concepts: string[]): ContentNode => ({ type: 'fenn:exercise', id, concepts, children: [] });
const graph = { concepts: { a: { title: 'A' }, b: { title: 'B', requires: ['a'] } } };

describe('pruneToConcepts', () => {
  it.each([
    ['a gate certifying only an unknown concept is removed', [gate(['zz'], 'all', ['e'])], [] as ContentNode[]],
    [
      'a k-of-3 gate with one exercise missing becomes k-of 2',
      [gate(['a'], 'k-of', ['e', 'f', 'nope'], 3)],
      [gate(['a'], 'k-of', ['e', 'f'], 2)],
    ],
    [
      'an all gate keeps all over the kept exercises, without repeats',
      [gate(['a', 'zz'], 'all', ['e', 'e', 'nope'])],
      [gate(['a'], 'all', ['e'])],
    ],
  ])('%s', (_name, extra, expected) => {
    const chapter = { file: 'chapters/a.md', children: [ex('e', ['a']), ex('f', ['a']), ...extra] };
    expect(pruneToConcepts([chapter], graph)[0].children.slice(2)).toEqual(expected);
  });

  it('drops repeated exercises and unknown concepts, passing everything else on as the same objects', () => {
    const untouched = { file: 'chapters/a.md', children: [ex('e', ['a'])] };
    const nested: ContentNode = { type: 'admonition', children: [ex('e', ['a']), ex('f', ['a', 'zz'])] };
    const other = { type: 'paragraph', children: [] };
    const second = { file: 'chapters/b.md', children: [other, nested] };
    const [a, b] = pruneToConcepts([untouched, second], graph);
    expect(a).toBe(untouched);
    expect(b.children[0]).toBe(other);
    expect(b.children[1].children).toEqual([ex('f', ['a'])]);
  });
});

describe('pruneGraph', () => {
  it('passes a sound graph on as itself and drops requirements on unknown concepts', () => {
    expect(pruneGraph(graph)).toBe(graph);
    const dangling = { concepts: { a: { title: 'A', requires: ['gone', 'b'] }, b: { title: 'B' } } };
    expect(pruneGraph(dangling).concepts).toEqual({ a: { title: 'A', requires: ['b'] }, b: { title: 'B' } });
    expect(dangling.concepts.a.requires).toEqual(['gone', 'b']);
  });
});

const BOOK = 'id: org.example.book\ntitle: A Book\nversion: 1.0.0\nlanguage: en\nspec: "0.7"\nauthors: [Ann]\n';
const CHAPTER = [
  '(speed)=',
  '# Speed',
  '',
  '::::{exercise} e-1',
  ':concepts: speed, ghost',
  '',
  ':::{answer} number',
  ':id: a',
  ':expect: 1',
  ':::',
  ':::{solution}',
  'S.',
  ':::',
  '::::',
].join('\n');

function folder(extra: Record<string, string | Uint8Array> = {}) {
  return memoryBookFs({
    'book.yml': BOOK,
    'graph.yml': 'concepts:\n  speed: { title: Speed, section: speed }\n',
    'chapters/01-speed.md': CHAPTER,
    'assets/cover.png': new Uint8Array([137, 80, 78, 71]),
    'assets/__pycache__/y': 'no',
    'data/.cache/x': 'no',
    'data/tables/t.csv': 'a,b\n',
    'graders/g.py': 'def grade(): pass\n',
    'graders/.hidden.py': 'no',
    'graders/notes.txt': 'no',
    ...extra,
  });
}

describe('previewRead', () => {
  it('prunes the compiled book, carries assets, data and graders, and opens in the reader', async () => {
    const result = await previewRead('/book', undefined, { check: false, fs: folder() });
    expect(result.stale).toEqual([]);
    expect(result.checked).toBe(false);
    const book = result.book!;
    expect(Object.keys(book.assets)).toEqual(['assets/cover.png']);
    expect(book.assets['assets/cover.png']).toBe('iVBORw==');
    expect(book.data).toEqual({ 'tables/t.csv': btoa('a,b\n') });
    expect(book.graders).toEqual({ 'graders/g.py': 'def grade(): pass\n' });
    const exercise = book.chapters[0].children.find((n) => n.type === 'fenn:exercise')!;
    expect(exercise.concepts).toEqual(['speed']);
    // The preview book opens as a compiled source book in the reader.
    const opened = bookFromDev({
      manifest: book.manifest as unknown as Manifest,
      graph: book.graph as unknown as Graph,
      chapters: book.chapters as unknown as Chapter[],
      graders: { ...book.graders },
      assets: { ...book.assets },
      data: { ...book.data },
    });
    expect(opened.origin.kind).toBe('dev');
    expect(opened.data instanceof Map ? [...opened.data.keys()] : Object.keys(opened.data)).toEqual(['tables/t.csv']);
  });

  it('keeps the last good book.yml while the current one does not read, and shows nothing on a broken first read', async () => {
    const first = await previewRead('/book', undefined, { check: false, fs: folder() });
    const broken = folder({ 'book.yml': 'id: [' });
    const again = await previewRead('/book', first.book, { check: false, fs: broken });
    expect(again.stale).toEqual(['book.yml']);
    expect(again.book?.manifest).toBe(first.book!.manifest);
    expect(again.diagnostics[0]).toMatchObject({ rule: 'yaml-syntax', severity: 'error' });
    const none = await previewRead('/book', undefined, { check: false, fs: broken });
    expect(none.book).toBeUndefined();
    expect(none.stale).toEqual([]);
  });

  it('puts errors first and turns a failed read into one diagnostic', async () => {
    const warned = await previewRead('/book', undefined, {
      check: false,
      fs: folder({ 'book.yml': `${BOOK}labels: {}\n`, 'chapters/02-b.md': ':::{exerise}\n:::' }),
    });
    expect(warned.diagnostics.map((d) => [d.file, d.severity])).toEqual([
      ['chapters/02-b.md', 'error'],
      ['book.yml', 'note'],
    ]);
    const fs = folder();
    fs.list = async () => {
      throw new Error('permission denied');
    };
    expect(await previewRead('/book', undefined, { check: false, fs })).toEqual({
      diagnostics: [
        {
          severity: 'error',
          rule: 'preview-read',
          file: '.',
          message: 'the book folder could not be read: permission denied',
          fix: 'check that the folder exists and that its files can be read, then save a file to try again',
        },
      ],
      stale: [],
      checked: false,
    });
  });
});

describe('previewRead over files read before', () => {
  /** A folder whose every read fails: what was read before must be all the read uses. */
  function unreadable() {
    const fs = folder();
    const refuse = async () => {
      throw new Error('read again');
    };
    return { ...fs, readText: refuse, readBytes: refuse, list: refuse, kind: refuse };
  }

  it('compiles the files read before, with chapters compiled elsewhere taken over, as a read of its own would', async () => {
    const fs = folder();
    const files = readPreviewFiles('/book', fs);
    const path = 'chapters/01-speed.md';
    const known = Promise.resolve([{ path, content: CHAPTER, compiled: compileChapter(CHAPTER, path) }]);
    const early = await previewRead('/book', undefined, { check: false, fs: unreadable(), files, known });
    expect(early).toEqual(await previewRead('/book', undefined, { check: false, fs }));
    expect(early.book?.assets['assets/cover.png']).toBe('iVBORw==');
  });

  it('compiles every chapter itself when the chapters compiled elsewhere did not come', async () => {
    const files = readPreviewFiles('/book', folder());
    const known = Promise.reject(new Error('the workers stopped'));
    const read = await previewRead('/book', undefined, { check: false, fs: unreadable(), files, known });
    expect(read.book?.chapters[0].children.find((n) => n.type === 'fenn:exercise')?.concepts).toEqual(['speed']);
  });

  it('turns a failed early read into the one diagnostic', async () => {
    const files = Promise.reject(new Error('permission denied'));
    const read = await previewRead('/book', undefined, { check: false, fs: unreadable(), files });
    expect(read.diagnostics[0].message).toBe('the book folder could not be read: permission denied');
  });
});
