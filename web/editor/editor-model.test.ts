import { execFileSync } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, unlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { EditorialRefusal, SourceConflict } from '../history/editorial-errors';
import { nodeBookFs } from '../source/node-book-fs';
import {
  chapterAtVersion,
  chapterIdOf,
  chapterImagePaths,
  chapterNameProblem,
  checkChapterText,
  compareRendered,
  findChapter,
  loadEditorModel,
  newChapterEntry,
  type OperationContext,
  render,
  source,
  suggestChapterId,
  textStamp,
  writeSource,
} from './editor-model';
import { cliGitOps } from './testing-git';

const SAMPLE = join(__dirname, '..', '..', 'samples', 'first-steps');
const CHAPTER = '02-average-speed';
const FILE = `chapters/${CHAPTER}.md`;

let dir: string;
let context: OperationContext;

beforeEach(() => {
  dir = mkdtempSync(join(tmpdir(), 'fenn-editor-'));
  cpSync(SAMPLE, dir, { recursive: true });
  context = { dir, git: cliGitOps(), fs: nodeBookFs(dir), siblings: async () => [] };
});
afterEach(() => rmSync(dir, { recursive: true, force: true }));

const onDisk = () => readFileSync(join(dir, FILE), 'utf8');

describe('reading and saving a chapter', () => {
  it('reads the text with the stamp of its bytes, and saves with that stamp', async () => {
    const opened = await source(context, CHAPTER);
    expect(opened).toMatchObject({ chapter: CHAPTER, file: FILE, text: onDisk() });
    expect(opened.stamp).toMatch(/^[0-9a-f]{64}$/);
    expect(opened.stamp).toBe(await textStamp(onDisk()));
    const edited = `${opened.text}\nA sentence added by the author.\n`;
    const saved = await writeSource(context, `${CHAPTER}.md`, edited, opened.stamp);
    expect(saved.written).toBe(true);
    expect(onDisk()).toBe(edited);
    expect(saved.stamp).toBe(await textStamp(edited));
    // The same text again is not written, and still reports the chapter's checks.
    const again = await writeSource(context, CHAPTER, edited, saved.stamp);
    expect(again.written).toBe(false);
    expect(Array.isArray(again.diagnostics)).toBe(true);
  });

  it('refuses to save over a file another program changed, handing back what is on disk; force saves', async () => {
    const opened = await source(context, CHAPTER);
    writeFileSync(join(dir, FILE), 'Changed in another editor.\n');
    const error = await writeSource(context, CHAPTER, 'Mine.\n', opened.stamp).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(SourceConflict);
    const conflict = error as SourceConflict;
    expect(conflict.message).toBe(`${FILE} changed on disk since you opened it (in another editor, or by Claude)`);
    expect(conflict.fix).toBe('reload it to take the text on disk, or keep yours to save over it');
    expect(conflict.current).toEqual({
      text: 'Changed in another editor.\n',
      stamp: await textStamp('Changed in another editor.\n'),
    });
    expect(onDisk()).toBe('Changed in another editor.\n');
    const forced = await writeSource(context, CHAPTER, 'Mine.\n', opened.stamp, true);
    expect(forced.written).toBe(true);
    expect(onDisk()).toBe('Mine.\n');
  });

  it('says a chapter removed on disk was removed, with nothing to offer; a forced save writes it again', async () => {
    const opened = await source(context, CHAPTER);
    unlinkSync(join(dir, FILE));
    const error = await writeSource(context, CHAPTER, 'Mine.\n', opened.stamp).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(SourceConflict);
    expect((error as SourceConflict).message).toBe(`${FILE} was removed on disk since you opened it`);
    expect((error as SourceConflict).current).toBeUndefined();
    await writeSource(context, CHAPTER, 'Mine.\n', opened.stamp, true);
    expect(onDisk()).toBe('Mine.\n');
  });

  it('refuses an unknown chapter, naming the first six that exist', async () => {
    const error = await source(context, 'nope').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(EditorialRefusal);
    expect((error as EditorialRefusal).kind).toBe('request');
    const { model } = await loadEditorModel(dir, false, context.fs);
    const many = { model: { ...model, chapters: 'abcdefg'.split('').map((id) => ({ ...model.chapters[0], id })) } };
    const refusal = (name: string) => {
      try {
        findChapter(many, name);
      } catch (e) {
        return [(e as EditorialRefusal).message, (e as EditorialRefusal).fix];
      }
      return undefined;
    };
    expect(refusal('zz')).toEqual([
      'the book has no chapter zz',
      'name a chapter by its file name without .md: a, b, c, d, e, f, ...',
    ]);
    expect(findChapter(many, 'chapters/c.md').id).toBe('c');
    const none = { model: { ...model, chapters: [] } };
    expect(() => findChapter(none, 'a')).toThrow(EditorialRefusal);
    try {
      findChapter(none, 'a');
    } catch (e) {
      expect((e as EditorialRefusal).fix).toBe("add the chapter's file, or list it in editorial/status.yml");
    }
  });
});

describe('the editor model', () => {
  it('lists every chapter with its file, and a chapter the status file plans without one', async () => {
    mkdirSync(join(dir, 'editorial', 'outlines'), { recursive: true });
    writeFileSync(join(dir, 'editorial', 'status.yml'), 'chapters:\n  05-acceleration:\n    state: planned\n');
    writeFileSync(join(dir, 'editorial', 'outlines', '05-acceleration.md'), '# Acceleration\n');
    const loaded = await loadEditorModel(dir, context.git, context.fs);
    expect(loaded.diagnostics).toBeUndefined();
    expect(loaded.model.versioning.kind).toBe('not-versioned');
    const rows = Object.fromEntries(loaded.model.chapters.map((c) => [c.id, c]));
    expect(rows[CHAPTER]).toMatchObject({ file: FILE, state: 'drafted', front: false, listed: false });
    expect(rows['05-acceleration']).toMatchObject({
      state: 'planned',
      listed: true,
      outline: 'editorial/outlines/05-acceleration.md',
    });
    expect(rows['05-acceleration'].file).toBeUndefined();
    expect(loaded.record.outlines.has('05-acceleration')).toBe(true);
  });

  it('loaded through the checks, carries their findings, narrowed to the chapters asked for', async () => {
    writeFileSync(join(dir, FILE), `${onDisk()}\n\`\`\`{exercize} oops\n\`\`\`\n`);
    const all = await loadEditorModel(dir, false, context.fs, { checked: true });
    const unchecked = await loadEditorModel(dir, false, context.fs);
    expect(all.model.chapters.map((c) => c.id)).toEqual(unchecked.model.chapters.map((c) => c.id));
    expect(all.diagnostics!.some((d) => d.file === FILE && d.severity === 'error')).toBe(true);
    // Python is off: the code chapter's self-tests say they were passed over.
    const python = 'chapters/03-speeds-in-python.md';
    expect(all.diagnostics!.some((d) => d.file === python && d.rule === 'selftest-python-skipped')).toBe(true);
    // Narrowed, the other chapters are only compiled: the error of form stays, their self-tests go.
    const narrowed = await loadEditorModel(dir, false, context.fs, {
      checked: true,
      only: ['chapters/01-distance-and-time.md'],
    });
    expect(narrowed.diagnostics!.some((d) => d.file === FILE && d.severity === 'error')).toBe(true);
    expect(narrowed.diagnostics!.some((d) => d.file === python)).toBe(false);
  });

  it.each([
    ['a/b', '"a/b" cannot name a chapter: it holds a slash, and a chapter is a file directly in chapters/', 'a-b'],
    ['Intro.', '"Intro." cannot name a chapter: it starts or ends with a space, or ends with a dot', 'intro'],
  ])('refuses a new chapter named %j, suggesting an id', async (name, message, suggestion) => {
    const loaded = await loadEditorModel(dir, false, context.fs);
    const error = (() => {
      try {
        newChapterEntry(loaded, name);
      } catch (e) {
        return e as EditorialRefusal;
      }
    })();
    expect(error).toBeInstanceOf(EditorialRefusal);
    expect([error!.message, error!.fix, error!.kind]).toEqual([
      message,
      `a chapter id is its file name without .md (chapters/<id>.md), such as ${suggestion}`,
      'request',
    ]);
  });

  it('gives a new chapter an entry without a file, with its outline when the record has one', async () => {
    mkdirSync(join(dir, 'editorial', 'outlines'), { recursive: true });
    writeFileSync(join(dir, 'editorial', 'outlines', '06-forces.md'), '# Forces\n');
    const loaded = await loadEditorModel(dir, false, context.fs);
    expect(newChapterEntry(loaded, '06-forces')).toEqual({
      id: '06-forces',
      title: '06-forces',
      front: false,
      state: 'absent',
      listed: false,
      outline: 'editorial/outlines/06-forces.md',
      unsaved: false,
      sections: [],
      unlabelled: [],
      comments: { open: 0, addressed: 0, resolved: 0, reopened: 0 },
    });
    expect(newChapterEntry(loaded, '07-energy').outline).toBeUndefined();
  });
});

describe('the live page and the chapter checks', () => {
  it('renders an unsaved draft without touching the disk, with its errors', async () => {
    const before = onDisk();
    const draft = await render(context, CHAPTER, '# Speed\n\nA new first paragraph.\n\n```{unknownthing}\n```\n');
    expect(draft.file).toBe(FILE);
    expect(draft.content.children[0]).toMatchObject({ type: 'heading', depth: 1 });
    expect(draft.diagnostics.some((d) => d.severity === 'error')).toBe(true);
    expect(draft.diagnostics.every((d) => d.file === FILE)).toBe(true);
    expect(onDisk()).toBe(before);
  });

  it("numbers a draft from the chapter's place in the book, as at a version", async () => {
    const enumerators = (children: readonly unknown[]) => JSON.stringify(children).match(/"enumerator":"[^"]*"/g) ?? [];
    const draft = await render(context, CHAPTER, onDisk());
    expect(enumerators(draft.content.children)[0]).toBe('"enumerator":"2.1"');
    const now = await chapterAtVersion(context, CHAPTER, 'now');
    expect(enumerators(now.content.children)[0]).toBe('"enumerator":"2.1"');
    // The first chapter's draft stays chapter 1; a chapter added at the end takes the next number.
    const first = await render(context, '01-distance-and-time', '# One\n\n```{math}\n:label: eq-one\nx = 1\n```\n');
    expect(enumerators(first.content.children)).toEqual(['"enumerator":"1.1"']);
    const last = await render(context, '99-new', '# New\n\n```{math}\n:label: eq-new\nx = 1\n```\n');
    expect(enumerators(last.content.children)).toEqual(['"enumerator":"5.1"']);
  });

  it('leaves out references into other chapters, which a chapter alone cannot resolve', async () => {
    const text = '# Refs\n\nSee {ref}`somewhere-else` for more.\n';
    const found = await checkChapterText(context, FILE, text);
    expect(found.map((d) => d.rule)).not.toContain('ref-unknown');
  });
});

describe('a chapter at a version', () => {
  it('compiles the chapter as it was in a commit, and as it is now', async () => {
    const git = (args: string[]) => execFileSync('git', args, { cwd: dir });
    git(['init', '-q']);
    git(['-c', 'user.name=A', '-c', 'user.email=a@example.org', 'add', '.']);
    git(['-c', 'user.name=A', '-c', 'user.email=a@example.org', 'commit', '-q', '-m', 'First version']);
    writeFileSync(join(dir, FILE), '# Average speed, rewritten\n\nShorter now.\n');
    const [first] = await context.git.log(dir, FILE);
    const then = await chapterAtVersion(context, CHAPTER, first.short);
    const now = await chapterAtVersion(context, CHAPTER, 'now');
    expect(then).toMatchObject({ version: first.short, subject: 'First version', borrowed: [] });
    expect(now.version).toBe('now');
    expect(then.content.children.length).toBeGreaterThan(now.content.children.length);
    // Compiled alone, the chapter keeps its number in the book: its formula is 2.1, not 1.1.
    const formula = then.content.children.find((n) => n.type === 'math' && n.label === 'eq-speed');
    expect(formula?.enumerator).toBe('2.1');
    const missing = await chapterAtVersion(context, CHAPTER, 'no-such-rev').catch((e: unknown) => e);
    expect((missing as Error).message).toBe('there is no version no-such-rev');
  });

  it('needs a history for any version but now', async () => {
    const error = await chapterAtVersion(context, CHAPTER, 'HEAD').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(EditorialRefusal);
    expect((error as Error).message).toMatch(/^Comparing versions /);
    expect((await chapterAtVersion(context, CHAPTER, 'now')).version).toBe('now');
  });

  it('compares the page of two versions unit by unit, with the counts of what changed', async () => {
    const git = (args: string[]) => execFileSync('git', args, { cwd: dir });
    const commit = (message: string) => {
      git(['-c', 'user.name=A', '-c', 'user.email=a@example.org', 'add', '.']);
      git(['-c', 'user.name=A', '-c', 'user.email=a@example.org', 'commit', '-q', '-m', message]);
    };
    git(['init', '-q']);
    writeFileSync(join(dir, FILE), '# Speed\n\nFirst paragraph.\n\nSecond paragraph, to go.\n\nThird one stays.\n');
    commit('First version');
    writeFileSync(
      join(dir, FILE),
      '# Speed\n\nFirst paragraph, now a little longer.\n\nThird one stays.\n\n$$v = d / t$$\n',
    );
    const [first] = await context.git.log(dir, FILE);
    const compared = await compareRendered(context, CHAPTER, first.short, 'now');
    expect([compared.before.version, compared.after.version]).toEqual([first.short, 'now']);
    expect(compared.units.counts).toEqual({ changed: 1, added: 1, removed: 1 });
    expect(compared.units.after.map((u) => [u.kind, u.change])).toEqual([
      ['heading', 'same'],
      ['paragraph', 'changed'],
      ['paragraph', 'same'],
      ['formula', 'added'],
    ]);
  });
});

describe('chapter names', () => {
  it.each([
    ['', 'it is empty'],
    ['a/b', 'it holds a slash, and a chapter is a file directly in chapters/'],
    ['.intro', 'it starts with a dot, and fenn skips hidden files'],
    ['what?', 'it holds a character a file name cannot have on every system (< > : " | ? * or a control character)'],
    ['intro.', 'it starts or ends with a space, or ends with a dot'],
    [' intro', 'it starts or ends with a space, or ends with a dot'],
    ['01-intro', undefined],
  ])('%j: %s', (name, problem) => {
    expect(chapterNameProblem(name)).toBe(problem);
  });

  it.each([
    ['Café Science', 'cafe-science'],
    ['  ', '13-new-chapter'],
    ['chapters/05-speed.md', 'chapters-05-speed-md'],
  ])('suggests an id for %j', (text, id) => {
    expect(suggestChapterId(text)).toBe(id);
  });

  it('reads an id from a path or an id', () => {
    expect(chapterIdOf('chapters/02-average-speed.md')).toBe('02-average-speed');
    expect(chapterIdOf('Cafe\u0301')).toBe('Café');
  });
});

describe("a chapter's images", () => {
  it('lists each image of the book as paths from chapters/ and from the root', () => {
    const chapter = {
      file: FILE,
      children: [
        { type: 'image', url: '../assets/a%20b.png?x=1' },
        { type: 'paragraph', children: [{ type: 'image', url: '/assets/c.svg#frag' }] },
        { type: 'image', url: 'https://example.org/x.png' },
        { type: 'image', url: '//cdn/x.png' },
        { type: 'image', url: '../../escape.png' },
      ],
    };
    expect(chapterImagePaths(chapter as never)).toEqual(['assets/a b.png', 'assets/c.svg']);
  });
});
