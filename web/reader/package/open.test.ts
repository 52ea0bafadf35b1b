import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { ManifestError, PackageError } from './errors';
import {
  bookFromDev,
  layoutReason,
  loadRefusal,
  readBookPackage,
  refusalFor,
  type OpenedBook,
  type OpenResult,
} from './open';
import { openPackage } from './opener';
import { capabilitySupported } from './book';
import {
  infoZip,
  minisignKey,
  minisignedFiles,
  packageFiles,
  rawZip,
  sampleFiles,
  stored,
  tempDir,
  utf8,
  zipFiles,
  type MinisignKey,
} from './fixtures/build';
import { packFolder } from '../../../tools/pack-fenn.mjs';
import { SAMPLE } from './fixtures/build';

const decode = (b: Uint8Array) => new TextDecoder().decode(b);
type Files = Map<string, Uint8Array>;

const PDF = utf8('%PDF-1.4\n% a tiny stand-in for the print edition\n%%EOF\n');
const PAGES = {
  version: 1,
  total: 40,
  chapters: { '01-distance-and-time': { start: 3, at: { 'reading-a-stopwatch': 5 } } },
};

/** The sample book with one of everything a package may hold. */
function richFiles(): Files {
  const files = sampleFiles();
  files.set(
    'graders/speed.py',
    utf8('from fenn.grade import Verdict\n\ndef grade(sub, seed):\n    return Verdict.ok()\n'),
  );
  files.set('graders/README.txt', utf8('not a grader'));
  files.set('scenes/track.json', utf8('{}'));
  files.set('print/book.pdf', PDF);
  files.set('print/pages.json', utf8(JSON.stringify(PAGES)));
  files.set('review/record.json', utf8('{"format":"fenn-review-record"}'));
  return files;
}

function editJson(files: Files, path: string, edit: (doc: any) => void): Files {
  const doc = JSON.parse(decode(files.get(path)!));
  edit(doc);
  files.set(path, utf8(JSON.stringify(doc)));
  return files;
}

/** Opens files packed the way the packing tool packs them (checksums, no signature). */
async function open(files: Files, name = 'book.fenn'): Promise<OpenResult> {
  return readBookPackage(zipFiles(packageFiles(files)), name);
}

async function opened(files: Files): Promise<OpenedBook> {
  const r = await open(files);
  if (!r.ok) throw new Error(`refused: ${r.refusal.detail}`);
  return r.opened;
}

async function refusal(files: Files | Uint8Array) {
  const r = files instanceof Uint8Array ? await readBookPackage(files, 'bad.fenn') : await open(files, 'bad.fenn');
  if (r.ok) throw new Error('expected a refusal');
  return r.refusal;
}

let tmp: ReturnType<typeof tempDir>;
let key: MinisignKey;
beforeAll(() => {
  tmp = tempDir();
  key = minisignKey(tmp.dir);
});
afterAll(() => tmp.remove());

describe('the opened book', () => {
  test('the bundled sample, packed by the tool, opens', async () => {
    const bytes = packFolder(SAMPLE);
    const r = await readBookPackage(bytes, 'first-steps.fenn');
    expect(r.ok).toBe(true);
    if (!r.ok) return;
    const { book, origin, missing } = r.opened;
    expect(book.manifest.id).toBe('first-steps');
    expect(book.chapters.map((c) => c.file)).toEqual([
      'chapters/01-distance-and-time.md',
      'chapters/02-average-speed.md',
    ]);
    expect(missing).toEqual([]);
    expect(origin).toEqual({
      kind: 'package',
      name: 'first-steps.fenn',
      size: bytes.length,
      verification: { status: 'unsigned', trusted: false, problems: [] },
    });
  });

  test('a full package opens with manifest, graph, chapters, graders, assets, data, print pages and review', async () => {
    const o = await opened(richFiles());
    expect(Object.keys(o)).toEqual(['book', 'data', 'missing', 'origin', 'printEdition', 'review']);
    expect(Object.keys(o.book)).toEqual(['manifest', 'graph', 'chapters', 'graders', 'assets', 'printPages']);
    expect(o.book.manifest).toMatchObject({
      id: 'first-steps',
      title: 'First Steps',
      subtitle: 'Measuring speed',
      version: '1.0.0',
      spec: '1.0',
      language: 'en',
      authors: ['The Fennwold team'],
      capabilities: { required: ['math@1'], optional: [] },
      cover: 'assets/cover.svg',
      packaged: { numbers: { '01-distance-and-time': 1, '02-average-speed': 2 }, coming: [], showComing: true },
    });
    expect(o.book.graph.concepts['average-speed']).toEqual({
      title: 'Average speed',
      requires: ['distance-time'],
      section: '02-average-speed',
    });
    expect(o.book.chapters[1].children[2]).toMatchObject({ type: 'math', label: 'eq-speed' });
    expect(Object.keys(o.book.graders)).toEqual(['graders/speed.py']);
    expect(o.book.graders['graders/speed.py']).toContain('def grade');
    expect(Object.keys(o.book.assets)).toEqual(['assets/cover.svg']);
    expect(decode(o.data['runs.csv'])).toContain('Ada,100,20');
    expect(o.book.printPages).toEqual(PAGES);
    expect(o.review).toBe('{"format":"fenn-review-record"}');
    expect(await o.printEdition!.read()).toEqual({ ok: true, bytes: PDF });
  });

  test('a package signed by minisign and zipped by Info-ZIP opens as signed', async () => {
    const r = await readBookPackage(infoZip(minisignedFiles(richFiles(), key)), 'signed.fenn');
    expect(r.ok && r.opened.origin.kind === 'package' && r.opened.origin.verification.status).toBe('signed');
  });

  test('opening the same bytes twice gives equal opened books', async () => {
    const bytes = zipFiles(packageFiles(richFiles()));
    const a = await readBookPackage(bytes, 'x.fenn');
    const b = await readBookPackage(bytes, 'x.fenn');
    expect(a).toEqual(b);
    expect(a.ok && b.ok && a.opened.book.chapters[0]).not.toBe(b.ok && b.opened.book.chapters[0]);
  });

  test('a changed file opens but is reported as modified', async () => {
    const files = packageFiles(richFiles());
    files.set('graders/speed.py', utf8('def grade(sub, seed):\n    return None\n'));
    const r = await readBookPackage(zipFiles(files), 'x.fenn');
    expect(r.ok).toBe(true);
    if (r.ok && r.opened.origin.kind === 'package') {
      expect(r.opened.origin.verification.status).toBe('modified');
      expect(r.opened.book.graders['graders/speed.py']).toContain('return None');
    }
  });

  test('an unlisted entry whose CRC fails refuses the package', async () => {
    const files = packageFiles(richFiles());
    const bytes = rawZip(
      [...files].map(([name, data]) =>
        name === 'graph.json' ? stored(name, decode(data), { crc: 1 }) : { name, data },
      ),
    );
    // The list confirms graph.json by its hash, so its CRC is not consulted ...
    expect((await readBookPackage(bytes, 'x.fenn')).ok).toBe(true);
    // ... but once the list is gone nothing confirms it.
    const unlisted = rawZip(
      [...files]
        .filter(([n]) => n !== 'META/checksums.json')
        .map(([name, data]) => (name === 'graph.json' ? stored(name, decode(data), { crc: 1 }) : { name, data })),
    );
    expect(await refusal(unlisted)).toEqual({
      name: 'bad.fenn',
      code: 'zip-corrupt',
      say: { key: 'refusal.corrupt' },
      detail: 'The package is damaged: "graph.json" fails its CRC check.',
    });
  });
});

describe('refusals', () => {
  test('a manifest of a newer format', async () => {
    const files = editJson(sampleFiles(), 'manifest.json', (m) => (m.formatVersion = 2));
    expect(await refusal(files)).toEqual({
      name: 'bad.fenn',
      code: 'book',
      say: { key: 'refusal.noShowableBook' },
      detail:
        'the book was built for a newer Fennwold (manifest format 2; this reader reads format 1). Update Fennwold to open it.',
    });
  });

  test.each([
    ['manifest.json', 'The package has no manifest.json.'],
    ['graph.json', 'The package has no graph.json.'],
  ])('a package without %s', async (path, detail) => {
    const files = sampleFiles();
    files.delete(path);
    expect(await refusal(files)).toEqual({ name: 'bad.fenn', code: 'layout', say: { key: 'refusal.notBook' }, detail });
  });

  test('a JSON file that does not parse, or is not an object', async () => {
    const files = sampleFiles();
    files.set('graph.json', utf8('{"concepts": '));
    const r = await refusal(files);
    expect(r.code).toBe('json');
    expect(r.say.key).toBe('refusal.notBook');
    expect(r.detail).toMatch(/^graph\.json is not valid UTF-8 JSON: .+/);
    files.set('graph.json', utf8('[]'));
    expect((await refusal(files)).detail).toBe('graph.json must hold a JSON object.');
    files.set('graph.json', new Uint8Array([0x7b, 0xff, 0x7d]));
    expect((await refusal(files)).detail).toMatch(/^graph\.json is not valid UTF-8 JSON: /);
  });

  test('a content file no chapter lists is still parsed', async () => {
    const files = sampleFiles();
    files.set('content/draft.json', utf8('not json'));
    expect((await refusal(files)).code).toBe('json');
  });

  const manifestCases: [string, (m: any) => void, string][] = [
    [
      'format',
      (m) => (m.format = 'other'),
      'manifest.json is not a Fennwold manifest (its "format" is "other", not "fenn-manifest")',
    ],
    [
      'no format',
      (m) => delete m.format,
      'manifest.json is not a Fennwold manifest (its "format" is undefined, not "fenn-manifest")',
    ],
    ['formatVersion', (m) => (m.formatVersion = '1'), 'manifest.json has no valid "formatVersion"'],
    ['capabilities', (m) => delete m.capabilities, 'manifest.json has no "capabilities"'],
    ['expr.log', (m) => (m.expr = { log: 2 }), 'manifest.json "expr.log" must be "e" or 10'],
    ['blank id', (m) => (m.id = '  '), 'manifest.json "id" must be a non-empty string'],
    ['title', (m) => (m.title = ''), 'manifest.json "title" must be a non-empty string'],
    ['version', (m) => (m.version = 1), 'manifest.json "version" must be a non-empty string'],
    ['authors', (m) => (m.authors = 'Ada'), 'manifest.json "authors" must be a list of strings'],
    ['required', (m) => (m.capabilities.required = 'math@1'), 'capabilities.required must be a list of strings'],
    ['optional', (m) => (m.capabilities.optional = [1]), 'capabilities.optional must be a list of strings'],
    ['parts', (m) => (m.parts = {}), 'manifest.json "parts" must be a list'],
    ['part', (m) => (m.parts = [{ title: 'A', chapters: [] }, 3]), 'manifest.json part 2 is not an object'],
    ['part title', (m) => (m.parts = [{ chapters: [] }]), 'manifest.json part 1 "title" must be a non-empty string'],
    ['part chapters', (m) => (m.parts = [{ title: 'A' }]), 'manifest.json part 1 "chapters" must be a list of strings'],
    ['front', (m) => (m.front = 'preface'), 'manifest.json "front" must be a list of strings'],
    ['back', (m) => (m.back = [null]), 'manifest.json "back" must be a list of strings'],
    ['no chapters', (m) => (m.chapters = []), 'manifest.json lists no chapters'],
    ['chapter', (m) => (m.chapters[1] = 'x'), 'manifest.json chapter 2 is not an object'],
    [
      'chapter content',
      (m) => (m.chapters[0].content = ''),
      'manifest.json chapter 1 "content" must be a non-empty string',
    ],
    [
      'chapter capabilities',
      (m) => (m.chapters[0].capabilities = 'x'),
      'manifest.json chapter 1 "capabilities" must be a list of strings',
    ],
    ['coming', (m) => (m.coming = 1), 'manifest.json "coming" must be a list'],
    ['coming number', (m) => (m.coming = [{ title: 'Later' }]), 'manifest.json coming chapter 1 needs a number'],
    [
      'coming title',
      (m) => (m.coming = [{ number: 3 }]),
      'manifest.json coming chapter 1 "title" must be a non-empty string',
    ],
    [
      'chapter path',
      (m) => (m.chapters[0].content = 'content/01-distance-and-time'),
      'manifest.json names "content/01-distance-and-time" as a chapter; chapters are content/<chapter>.json',
    ],
    [
      'chapter in a subfolder',
      (m) => (m.chapters[0].content = 'content/a/b.json'),
      'manifest.json names "content/a/b.json" as a chapter; chapters are content/<chapter>.json',
    ],
    [
      'missing chapter',
      (m) => (m.chapters[0].content = 'content/gone.json'),
      'the chapter "Distance and time" (content/gone.json) is missing from the package',
    ],
  ];
  test.each(manifestCases)('manifest: %s', async (_, edit, detail) => {
    expect(await refusal(editJson(sampleFiles(), 'manifest.json', edit))).toEqual({
      name: 'bad.fenn',
      code: 'book',
      say: { key: 'refusal.noShowableBook' },
      detail: `${detail}.`,
    });
  });

  test.each([
    [{ concepts: [] }, 'graph.json has no "concepts" object'],
    [{ concepts: { a: 1 } }, 'graph.json concept "a" is not an object'],
    [{ concepts: { a: { title: 'A', requires: 'b' } } }, 'graph.json concept "a" "requires" must be a list of strings'],
    [{ concepts: { a: { title: 'A', section: 3 } } }, 'graph.json concept "a" "section" must be a string'],
    [{ concepts: { a: { title: '' } } }, 'graph.json concept "a" "title" must be a non-empty string'],
  ])('a bad graph %j', async (graph, detail) => {
    const files = sampleFiles();
    files.set('graph.json', utf8(JSON.stringify(graph)));
    expect(await refusal(files)).toMatchObject({
      code: 'book',
      say: { key: 'refusal.noShowableBook' },
      detail: `${detail}.`,
    });
  });

  test('a chapter that is not a content tree', async () => {
    const files = sampleFiles();
    files.set('content/02-average-speed.json', utf8('{"children": {}}'));
    expect(await refusal(files)).toMatchObject({
      code: 'book',
      detail: 'content/02-average-speed.json is not a chapter (it has no "children" list).',
    });
  });

  test('a grader that is not UTF-8', async () => {
    const files = sampleFiles();
    files.set('graders/bad.py', new Uint8Array([0x80]));
    expect((await refusal(files)).detail).toBe('graders/bad.py is not UTF-8 text.');
  });

  test.each([
    ['zip-unsafe-path', 'refusal.unsafePath'],
    ['zip-symlink', 'refusal.symlink'],
    ['zip-duplicate', 'refusal.duplicate'],
    ['zip-too-large', 'refusal.tooLarge'],
    ['zip-ratio', 'refusal.tooLarge'],
    ['zip-too-many-entries', 'refusal.tooLarge'],
    ['zip-unsupported', 'refusal.unsupported'],
    ['zip-corrupt', 'refusal.corrupt'],
    ['json', 'refusal.notBook'],
    ['layout', 'refusal.notBook'],
    ['key-format', 'refusal.notBook'],
  ])('%s is shown as %s', (code, key) => {
    expect(refusalFor('f.fenn', new PackageError(code, 'Why.'))).toEqual({
      name: 'f.fenn',
      code,
      say: { key },
      detail: 'Why.',
    });
  });

  test('details name the entry unless the message already does', () => {
    expect(refusalFor('f', new PackageError('zip-too-large', 'Too big.', { path: 'assets/x' })).detail).toBe(
      'Too big. (assets/x)',
    );
    expect(refusalFor('f', new PackageError('zip-symlink', '"a" is a link.', { path: 'a' })).detail).toBe(
      '"a" is a link.',
    );
    expect(refusalFor('f', new ManifestError('bad'))).toEqual({
      name: 'f',
      code: 'book',
      say: { key: 'refusal.noShowableBook' },
      detail: 'bad.',
    });
    expect(refusalFor('f', new TypeError('x is undefined'))).toEqual({
      name: 'f',
      code: 'book',
      say: { key: 'refusal.unreadableBook' },
      detail: 'TypeError: x is undefined',
    });
    expect(refusalFor('f', 'thrown text').detail).toBe('thrown text');
    expect(loadRefusal('f', 'refusal.readerMissing', 'gone')).toEqual({
      name: 'f',
      code: 'load',
      say: { key: 'refusal.readerMissing' },
      detail: 'gone',
    });
  });

  test('archive refusals reach the learner through their key', async () => {
    const r = await refusal(rawZip([stored('../evil', 'x')]));
    expect(r).toEqual({
      name: 'bad.fenn',
      code: 'zip-unsafe-path',
      say: { key: 'refusal.unsafePath' },
      detail: 'The package contains an unsafe path "../evil": the path has a ".." segment.',
    });
    expect((await refusal(new Uint8Array(5))).say.key).toBe('refusal.corrupt');
  });
});

describe('capabilities', () => {
  test.each([
    ['math@1', true],
    ['math@1.4', true],
    [' views@1.0 ', true],
    ['canvas@1', true],
    ['math@2', false],
    ['python@2026.1', true],
    ['python@2025.1', false],
    ['python@2026.1.0', false],
    ['python-sci@1', false],
    ['python-native@2026.1', false],
    ['Math@1', false],
    ['math', false],
    ['math@1.', false],
    ['turtle@1', false],
  ])('%s supported: %s', (text, supported) => expect(capabilitySupported(text)).toBe(supported));

  test('unsupported capabilities are listed as missing with the chapters that name them', async () => {
    const files = editJson(sampleFiles(), 'manifest.json', (m) => {
      m.capabilities = { required: ['math@1.4', 'python@2025.1'], optional: ['Math@1', 'python@2026.1'] };
      m.chapters[1].capabilities = ['python@2025.1'];
    });
    expect((await opened(files)).missing).toEqual([
      { capability: 'python@2025.1', required: true, chapters: ['Average speed'] },
      { capability: 'Math@1', required: false, chapters: [] },
    ]);
  });

  test('an empty capabilities object opens with nothing missing', async () => {
    const files = editJson(sampleFiles(), 'manifest.json', (m) => (m.capabilities = {}));
    const o = await opened(files);
    expect(o.missing).toEqual([]);
    expect(o.book.manifest.capabilities).toEqual({ required: [], optional: [] });
  });
});

describe('optional members', () => {
  test('a manifest with only the required members opens with their defaults', async () => {
    const files = sampleFiles();
    files.set(
      'manifest.json',
      utf8(
        JSON.stringify({
          format: 'fenn-manifest',
          formatVersion: 1,
          id: 'bare',
          title: 'Bare',
          version: '1',
          capabilities: {},
          chapters: [{ content: 'content/01-distance-and-time.json' }],
        }),
      ),
    );
    expect((await opened(files)).book.manifest).toEqual({
      id: 'bare',
      title: 'Bare',
      version: '1',
      spec: '',
      language: 'en',
      authors: [],
      capabilities: { required: [], optional: [] },
      chapters: [
        { content: 'content/01-distance-and-time.json', title: 'content/01-distance-and-time.json', capabilities: [] },
      ],
    });
  });

  test('invalid optional members are dropped quietly; valid ones are kept in form', async () => {
    const files = editJson(sampleFiles(), 'manifest.json', (m) => {
      m.cover = 'covers/front.png';
      m.backCover = 'assets/../secret.png';
      m.subtitle = '   ';
      m.description = '  Trimmed.  ';
      m.edition = 2;
      m.series = { id: ' s ', title: ' Physics ', number: 2, firstChapter: 5 };
      m.audience = 'teen';
      m.whatsNew = [
        { version: '1.0.0', note: ' First. ' },
        { version: 'one', note: 'x' },
        { version: '1.1.0', note: ' ' },
      ];
      m.front = [];
      m.back = ['02-average-speed'];
      m.status = 'in-progress';
      m.showComing = 0;
      m.coming = [{ number: 3, title: 'Acceleration', id: '03-acceleration' }];
      m.expr = { log: 10 };
    });
    const m = (await opened(files)).book.manifest;
    expect(m.cover).toBeUndefined();
    expect(m.backCover).toBeUndefined();
    expect(m.subtitle).toBeUndefined();
    expect(m.description).toBe('Trimmed.');
    expect(m.edition).toBe(2);
    expect(m.series).toEqual({ id: ' s ', title: 'Physics', number: 2, firstChapter: 5 });
    expect(m.audience).toBe('teen');
    expect(m.whatsNew).toEqual([{ version: '1.0.0', note: 'First.' }]);
    expect(m.front).toBeUndefined();
    expect(m.back).toEqual(['02-average-speed']);
    expect(m.expr).toEqual({ log: 10 });
    expect(m.packaged).toEqual({
      numbers: { '01-distance-and-time': 1, '02-average-speed': 2 },
      status: 'in-progress',
      coming: [{ number: 3, title: 'Acceleration', id: '03-acceleration' }],
      showComing: true,
    });
  });

  test('a series with a bad member is dropped; firstChapter 1 is left out', async () => {
    const open1 = async (series: unknown) =>
      (await opened(editJson(sampleFiles(), 'manifest.json', (m) => (m.series = series)))).book.manifest.series;
    expect(await open1({ id: 's', title: 'T', number: 0 })).toBeUndefined();
    expect(await open1({ id: 's', title: 'T', number: 1, after: ' ' })).toBeUndefined();
    expect(await open1({ id: 's', title: 'T', number: 1, firstChapter: 1, after: 'p' })).toEqual({
      id: 's',
      title: 'T',
      number: 1,
      after: 'p',
    });
  });

  test('a print page map with a page number of 0 is dropped', async () => {
    const files = richFiles();
    files.set('print/pages.json', utf8(JSON.stringify({ ...PAGES, chapters: { a: { start: 0, at: {} } } })));
    const o = await opened(files);
    expect(o.book.printPages).toBeUndefined();
    expect(o.printEdition).toBeDefined();
  });

  test.each([
    { ...PAGES, version: 2 },
    { ...PAGES, total: 100001 },
    { ...PAGES, chapters: { a: { start: 41, at: {} } } },
    { ...PAGES, chapters: { a: { start: 1, at: { '': 2 } } } },
    { ...PAGES, chapters: { ['x'.repeat(1025)]: { start: 1, at: {} } } },
  ])('a page map breaking a rule is dropped (%#)', async (pages) => {
    const files = richFiles();
    files.set('print/pages.json', utf8(JSON.stringify(pages)));
    expect((await opened(files)).book.printPages).toBeUndefined();
  });

  test('without a checksum list the print edition is withheld and the page map dropped', async () => {
    const r = await readBookPackage(zipFiles(richFiles()), 'x.fenn');
    if (!r.ok) throw new Error(r.refusal.detail);
    expect(r.opened.book.printPages).toBeUndefined();
    expect(await r.opened.printEdition!.read()).toEqual({
      ok: false,
      reason: 'META/checksums.json is missing, so no file can be checked.',
    });
  });

  test('a print edition not in the list, or changed, is withheld', async () => {
    const files = packageFiles(sampleFiles());
    files.set('print/book.pdf', PDF);
    files.set('print/pages.json', utf8(JSON.stringify(PAGES)));
    const r = await readBookPackage(zipFiles(files), 'x.fenn');
    if (!r.ok) throw new Error(r.refusal.detail);
    expect(r.opened.book.printPages).toBeUndefined();
    expect(await r.opened.printEdition!.read()).toEqual({
      ok: false,
      reason: 'print/book.pdf is not listed in the checksums; it was added after the package was built.',
    });
    const changed = packageFiles(richFiles());
    changed.set('print/book.pdf', utf8('%PDF changed'));
    const c = await readBookPackage(zipFiles(changed), 'x.fenn');
    if (!c.ok) throw new Error(c.refusal.detail);
    expect(await c.opened.printEdition!.read()).toEqual({
      ok: false,
      reason: 'print/book.pdf does not match its checksum; it was changed after the package was built.',
    });
  });

  test('a review record that is not UTF-8 reads as empty text', async () => {
    const files = sampleFiles();
    files.set('review/record.json', new Uint8Array([0xff]));
    expect((await opened(files)).review).toBe('');
    expect((await opened(sampleFiles())).review).toBeUndefined();
  });
});

describe('members the book names', () => {
  // JSON.parse makes "__proto__" an ordinary member; a book may use it as a name
  // like any other, and it must not vanish or leak into every lookup.
  test('"__proto__" as a concept id, a data file, a chapter id and page map keys is kept as written', async () => {
    const files = richFiles();
    const graph = decode(files.get('graph.json')!).replace(
      /"concepts":\s*\{/,
      '"concepts":{"__proto__":{"title":"Odd name"},',
    );
    files.set('graph.json', utf8(graph));
    files.set('data/__proto__', utf8('x\n1\n'));
    files.set(
      'print/pages.json',
      utf8('{"version":1,"total":9,"chapters":{"__proto__":{"start":2,"at":{"__proto__":3}}}}'),
    );
    const manifest = decode(files.get('manifest.json')!).replace('"id": "01-distance-and-time"', '"id": "__proto__"');
    files.set('manifest.json', utf8(manifest));
    const o = await opened(files);
    const { concepts } = o.book.graph;
    expect(Object.keys(concepts)[0]).toBe('__proto__');
    expect(Object.getOwnPropertyDescriptor(concepts, '__proto__')?.value).toEqual({ title: 'Odd name' });
    expect(Object.getPrototypeOf(concepts)).toBe(Object.prototype);
    expect('title' in concepts).toBe(false);
    expect(Object.keys(o.data)).toContain('__proto__');
    expect(Object.getPrototypeOf(o.data)).toBe(Object.prototype);
    expect(JSON.parse(JSON.stringify(o.book.printPages))).toEqual(
      JSON.parse('{"version":1,"total":9,"chapters":{"__proto__":{"start":2,"at":{"__proto__":3}}}}'),
    );
    expect(Object.entries(o.book.manifest.packaged!.numbers)).toEqual([
      ['__proto__', 1],
      ['02-average-speed', 2],
    ]);
  });
});

describe('the opener and other entries', () => {
  test('a reader that cannot be loaded gives the load refusal, and the marks are set', async () => {
    performance.clearMarks();
    const r = await openPackage(new Uint8Array(), 'x.fenn', () => Promise.reject(new Error('chunk failed')));
    expect(r).toEqual({
      ok: false,
      refusal: { name: 'x.fenn', code: 'load', say: { key: 'refusal.readerMissing' }, detail: 'chunk failed' },
    });
    expect(performance.getEntriesByType('mark').map((m) => m.name)).toEqual([
      'fennwold:open-package',
      'fennwold:package-opened',
    ]);
    const ok = await openPackage(zipFiles(packageFiles(sampleFiles())), 'y.fenn');
    expect(ok.ok).toBe(true);
  });

  test('a book in development form opens with its assets and data decoded', () => {
    const o = bookFromDev({
      manifest: {
        id: 'd',
        title: 'D',
        version: '0.1.0',
        spec: '',
        language: 'en',
        authors: [],
        capabilities: { required: [], optional: [] },
        chapters: [],
      },
      graph: { concepts: {} },
      chapters: [{ file: 'chapters/a.md', children: [] }],
      graders: { 'graders/g.py': 'pass' },
      assets: { 'assets/a.txt': btoa('hi') },
      data: { 'd.csv': btoa('a,b') },
    });
    expect(o.origin).toEqual({ kind: 'dev' });
    expect(o.missing).toEqual([]);
    expect(decode(o.book.assets['assets/a.txt'])).toBe('hi');
    expect(decode(o.data['d.csv'])).toBe('a,b');
  });

  test.each([
    ['manifest.json', undefined],
    ['content/01-intro.json', undefined],
    ['graders/deep/x.py', undefined],
    ['review/record.json', undefined],
    ['META/checksums.json', 'META/ is written by the packager and cannot be supplied'],
    ['content/a/b.json', 'content/ holds one JSON file per chapter, content/<chapter>.json, with no subfolders'],
    ['content/.json', 'content/ holds one JSON file per chapter, content/<chapter>.json, with no subfolders'],
    ['content/a.md', 'content/ holds one JSON file per chapter, content/<chapter>.json, with no subfolders'],
    ['print/cover.png', 'print/ holds only book.pdf and pages.json'],
    ['review/notes.txt', "review/ holds only record.json, a review copy's review record"],
    [
      'README.md',
      'it is outside the package layout (manifest.json, graph.json, content/, graders/, scenes/, data/, assets/, print/book.pdf, print/pages.json, review/record.json)',
    ],
  ])('layout of %s', (path, reason) => expect(layoutReason(path)).toBe(reason));
});
