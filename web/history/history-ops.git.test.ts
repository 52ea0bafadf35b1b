// The history operations over the program's own Git (the native request tool), each result
// read back with the git program on the same repository.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { nodeBookFs } from '../source/node-book-fs';
import type { EditorialContext } from './editorial-context';
import { EditorialRefusal } from './editorial-errors';
import { bringBack, compare, history, save, startHistory, startHistoryText } from './history-ops';
import { type NativeGit, gitProgram, nativeGit, tempFolder } from './native-git-testing';

const BOOK = 'id: org.example.tide\ntitle: Tide\nversion: 1.0.0\nlanguage: en\nauthors: [Ann]\napprovers: [Ann]\n';
const chapter = (title: string, body: string) => `# ${title}\n\n${body}\n`;

interface Repo {
  root: string;
  dir: string;
  native: NativeGit;
  context: EditorialContext;
  git: (...args: string[]) => string;
}

/** A work tree whose book sits in book/, beside a file of another project. */
function makeRepo(identity = true): Repo {
  const root = tempFolder('history');
  const dir = join(root, 'book');
  mkdirSync(join(dir, 'chapters'), { recursive: true });
  writeFileSync(join(root, 'other.txt'), 'not the book\n');
  writeFileSync(join(dir, 'book.yml'), BOOK);
  writeFileSync(join(dir, 'chapters', '01-a.md'), chapter('A', 'First words.'));
  writeFileSync(join(dir, 'chapters', '02-b.md'), chapter('B', 'Other words.'));
  mkdirSync(join(dir, 'editorial'));
  writeFileSync(join(dir, 'editorial', '.gitattributes'), '*.yml merge=fenn-editorial\n');
  const git = (...args: string[]) => gitProgram(root, ...args);
  git('init', '-q', '-b', 'main');
  if (identity) {
    git('config', 'user.name', 'Ann');
    git('config', 'user.email', 'ann@example.org');
  }
  git('add', '.');
  git('-c', 'user.name=Seed', '-c', 'user.email=seed@example.org', 'commit', '-q', '-m', 'Start');
  const native = nativeGit(dir);
  return { root, dir, native, context: { dir, git: native.git, fs: nodeBookFs(dir) }, git };
}

const refusal = async (work: Promise<unknown>) => {
  try {
    await work;
  } catch (e) {
    if (e instanceof EditorialRefusal) return { message: e.message, fix: e.fix, kind: e.kind };
    throw e;
  }
  throw new Error('no refusal');
};

let repo: Repo;
beforeEach(() => {
  repo = makeRepo();
});
afterEach(() => repo.native.close());

describe('save', () => {
  it('saves every changed file of the book, and nothing outside it, under its message', async () => {
    writeFileSync(join(repo.dir, 'chapters', '01-a.md'), chapter('A', 'Better words.'));
    writeFileSync(join(repo.dir, 'chapters', '03-c.md'), chapter('C', 'New.'));
    writeFileSync(join(repo.root, 'other.txt'), 'changed outside\n');
    const saved = await save(repo.context, '  Chapter A reads better  ');
    expect(saved).toMatchObject({ message: 'Chapter A reads better', files: 2 });
    expect(repo.git('rev-parse', 'HEAD')).toBe(saved.commit);
    expect(saved.commit.startsWith(saved.short)).toBe(true);
    expect(repo.git('log', '-1', '--format=%an <%ae>%n%B')).toBe('Ann <ann@example.org>\nChapter A reads better');
    expect(repo.git('show', '--name-only', '--format=', 'HEAD').split('\n').sort()).toEqual([
      'book/chapters/01-a.md',
      'book/chapters/03-c.md',
    ]);
    expect(repo.git('status', '--porcelain')).toBe(' M other.txt');
  });

  it('makes a named version even when nothing changed, with its trailers', async () => {
    const saved = await save(repo.context, 'Draft one is done', ' draft 1 ');
    expect(repo.git('log', '-1', '--format=%B')).toBe(
      'Draft one is done\n\nFenn-Version: draft 1\nFenn-Book: org.example.tide',
    );
    expect(repo.git('rev-parse', `${saved.commit}^{tree}`)).toBe(repo.git('rev-parse', `${saved.commit}~1^{tree}`));
  });

  it.each([
    ['an empty message', '  ', undefined, 'a version needs a message: what changed', 'request'],
    [
      'nothing changed and no name',
      'Again',
      undefined,
      'there is nothing to save: no file of the book changed since the last version',
      'state',
    ],
  ])('refuses %s and commits nothing', async (_what, message, name, expected, kind) => {
    const head = repo.git('rev-parse', 'HEAD');
    expect(await refusal(save(repo.context, message, name))).toMatchObject({ message: expected, kind });
    expect(repo.git('rev-parse', 'HEAD')).toBe(head);
  });

  it('refuses without a name for you, and outside a repository', async () => {
    const nameless = makeRepo(false);
    writeFileSync(join(nameless.dir, 'chapters', '01-a.md'), 'changed\n');
    expect(await refusal(save(nameless.context, 'x'))).toMatchObject({
      message: 'git has no name for you, so the version could not say who saved it',
      kind: 'permission',
    });
    nameless.native.close();
    const plain = tempFolder('plain');
    const native = nativeGit(plain);
    expect(await refusal(save({ dir: plain, git: native.git, fs: nodeBookFs(plain) }, 'x'))).toMatchObject({
      message: 'Saving a version needs git, and the book is not in a git repository',
      fix: 'run fenn init in the book folder, then fenn save "First version"',
    });
    native.close();
  });
});

describe('history', () => {
  it('lists the versions that changed the chapter, as git log --follow does, with their markers', async () => {
    for (const words of ['One.', 'Two.', 'Three.']) {
      writeFileSync(join(repo.dir, 'chapters', '01-a.md'), chapter('A', words));
      writeFileSync(join(repo.dir, 'chapters', '02-b.md'), chapter('B', `${words} too`));
      await save(repo.context, `Words: ${words}`);
    }
    await save(repo.context, 'Only B', 'review copy');
    const approvedAt = repo.git('rev-parse', 'HEAD');
    writeFileSync(
      join(repo.dir, 'editorial', 'status.yml'),
      `chapters:\n  01-a:\n    state: approved\n    approved: { by: Ann, at: 2026-10-17, commit: ${approvedAt.slice(0, 9)} }\n`,
    );
    repo.git('add', '.');
    repo.git('commit', '-q', '-m', `Approve 01-a\n\nFenn-Approved: 01-a\nFenn-Approved-Version: ${approvedAt}`);

    const listed = await history(repo.context, 'chapters/01-a.md');
    const expected = repo.git('log', '--follow', '--format=%H', '--', 'book/chapters/01-a.md').split('\n');
    expect(listed.versions.map((v) => v.hash)).toEqual(expected);
    expect(listed.chapter).toBe('01-a');
    expect(listed.unsaved).toBe(false);
    const newest = listed.versions[0];
    expect(newest.subject).toBe('Words: Three.');
    // The approval is marked once, on the newest version of the file at the approved commit,
    // though both the status file and the commit's trailers name it; so is the name.
    expect(newest.markers).toEqual([
      { kind: 'approved', by: 'Ann', at: repo.git('log', '-1', '--format=%ad', '--date=short') },
      { kind: 'named', name: 'review copy' },
    ]);
    expect(listed.versions.slice(1).every((v) => v.markers.length === 0)).toBe(true);

    // Trailers alone mark nothing: git log of the status file would not list a commit that left
    // it as it was.
    const oldest = expected[expected.length - 1];
    repo.git('commit', '-q', '--allow-empty', '-m', `Said so\n\nFenn-Approved: 01-a\nFenn-Approved-Version: ${oldest}`);
    expect(repo.git('log', '--format=%H', '--grep=Fenn-Approved: 01-a', '--', 'book/editorial/status.yml')).toBe(
      repo.git('rev-parse', 'HEAD~1'),
    );
    const again = await history(repo.context, '01-a');
    expect(again.versions.map((v) => v.markers)).toEqual(listed.versions.map((v) => v.markers));

    writeFileSync(join(repo.dir, 'chapters', '01-a.md'), 'unsaved\n');
    expect((await history(repo.context, '01-a')).unsaved).toBe(true);
  });

  it('leaves out a name given in another book of the same repository, unless it names this book', async () => {
    mkdirSync(join(repo.root, 'other-book'));
    writeFileSync(join(repo.root, 'other-book', 'x.md'), 'x\n');
    repo.git('add', '.');
    repo.git('commit', '-q', '-m', 'Other\n\nFenn-Version: theirs');
    repo.git('commit', '-q', '--allow-empty', '-m', 'Ours by id\n\nFenn-Version: ours\nFenn-Book: org.example.tide');
    const markers = (await history(repo.context, '01-a')).versions.flatMap((v) => v.markers);
    expect(markers).toEqual([{ kind: 'named', name: 'ours' }]);
  });

  it.each([['an unknown chapter', 'nope', 'the book has no chapter nope', 'request']])(
    'refuses %s',
    async (_what, name, message, kind) => {
      expect(await refusal(history(repo.context, name))).toMatchObject({ message, kind });
    },
  );
});

describe('compare and bring back', () => {
  let first: string;
  beforeEach(async () => {
    first = repo.git('rev-parse', 'HEAD');
    writeFileSync(join(repo.dir, 'chapters', '01-a.md'), chapter('A', 'Second words.'));
    await save(repo.context, 'Second');
  });

  it('gives the patch git gives, to a version and to the file now', async () => {
    const between = await compare(repo.context, '01-a', first, 'HEAD');
    const changes = (patch: string) => patch.split('\n').filter((l) => /^[-+][^-+]/.test(l));
    expect(changes(between.diff)).toEqual(changes(repo.git('diff', first, 'HEAD', '--', 'book/chapters/01-a.md')));
    expect(between).toMatchObject({
      chapter: '01-a',
      file: 'chapters/01-a.md',
      to: repo.git('rev-parse', '--short', 'HEAD'),
    });
    writeFileSync(join(repo.dir, 'chapters', '01-a.md'), chapter('A', 'Unsaved words.'));
    const toNow = await compare(repo.context, '01-a', 'HEAD');
    expect(toNow.to).toBe('now');
    expect(changes(toNow.diff)).toEqual(['-Second words.', '+Unsaved words.']);
    expect(await refusal(compare(repo.context, '01-a', 'no-such'))).toMatchObject({
      message: 'there is no version no-such',
      kind: 'request',
    });
  });

  it('writes the old text and saves it with the version it came from', async () => {
    const back = await bringBack(repo.context, '01-a', first);
    const short = repo.git('rev-parse', '--short', first);
    const day = repo.git('log', '-1', '--format=%ad', '--date=short', first);
    expect(back.message).toBe(`Bring back 01-a as of ${short} (${day})`);
    expect(repo.git('log', '-1', '--format=%B')).toBe(`${back.message}\n\nFenn-Restored-From: ${first}`);
    expect(readFileSync(join(repo.dir, 'chapters', '01-a.md'), 'utf8')).toBe(
      repo.git('show', `${first}:book/chapters/01-a.md`) + '\n',
    );
    expect(repo.git('show', '--name-only', '--format=', 'HEAD')).toBe('book/chapters/01-a.md');
    expect(repo.git('status', '--porcelain')).toBe('');
  });

  it.each([
    ['an unknown version', 'nope', undefined, 'there is no version nope', 'request'],
    ['the version the file is at', 'HEAD', undefined, 'chapters/01-a.md is already as it was in version HEAD', 'state'],
    ['over unsaved changes', 'HEAD~1', 'mine\n', 'chapters/01-a.md has changes not saved as a version', 'state'],
  ])('refuses %s and writes nothing', async (_what, version, unsaved, message, kind) => {
    if (unsaved) writeFileSync(join(repo.dir, 'chapters', '01-a.md'), unsaved);
    const before = readFileSync(join(repo.dir, 'chapters', '01-a.md'), 'utf8');
    const head = repo.git('rev-parse', 'HEAD');
    expect(await refusal(bringBack(repo.context, '01-a', version))).toMatchObject({ message, kind });
    expect(readFileSync(join(repo.dir, 'chapters', '01-a.md'), 'utf8')).toBe(before);
    expect(repo.git('rev-parse', 'HEAD')).toBe(head);
  });
});

describe('startHistory', () => {
  it('starts a repository in the book folder with a first version and the build output ignored', async () => {
    const dir = tempFolder('fresh');
    mkdirSync(join(dir, 'chapters'));
    writeFileSync(join(dir, 'book.yml'), BOOK);
    writeFileSync(join(dir, '.gitignore'), '/dist');
    const home = tempFolder('home');
    writeFileSync(join(home, '.gitconfig'), '[user]\n\tname = Ann\n\temail = ann@example.org\n');
    const native = nativeGit(dir, home);
    const context = { dir, git: native.git, fs: nodeBookFs(dir) };
    expect(startHistoryText(await startHistory(context))).toBe(
      "The book's history starts here: its first version is saved.",
    );
    expect(readFileSync(join(dir, '.gitignore'), 'utf8')).toBe('/dist\n.fenn-cache/\n');
    expect(gitProgram(dir, 'log', '--format=%s')).toBe('First version');
    expect(gitProgram(dir, 'ls-files').split('\n')).toEqual(['.gitignore', 'book.yml']);
    expect(startHistoryText(await startHistory(context))).toBe('The book is in a repository already.');
    native.close();
  });
});
