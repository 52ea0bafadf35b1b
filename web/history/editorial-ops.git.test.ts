// The editorial acts over the program's own Git (the native request tool): who may do what is
// refused in the act itself, before anything is written; what is done is one version, read back
// with the git program.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { nodeBookFs } from '../source/node-book-fs';
import type { EditorialContext } from './editorial-context';
import { EditorialRefusal } from './editorial-errors';
import { addComment, answer, setIdentity, setStatus } from './editorial-ops';
import { save } from './history-ops';
import { type NativeGit, gitProgram, nativeGit, tempFolder } from './native-git-testing';

const BOOK =
  'id: org.example.tide\ntitle: Tide\nversion: 1.0.0\nspec: "1.0"\nlanguage: en\nauthors: [Ann]\napprovers: [Ann]\n' +
  'capabilities:\n  required: []\n  optional: []\n';
const CHAPTER_A =
  '# The tide\n\nThe sea rises twice a day.\n\n(s-one)=\n## Why it rises\n\nThe moon pulls the water toward it.\n\n' +
  '(s-two)=\n## When it rises\n\nTables give the times for each harbour.\n';

let dir: string;
let native: NativeGit;
let context: EditorialContext;
const git = (...args: string[]) => gitProgram(dir, ...args);
/** The same folder acted on under another name. */
const as = (name: string): EditorialContext => ({ ...context, as: name });
const iAm = (name: string) => {
  git('config', 'user.name', name);
  git('config', 'user.email', `${name.toLowerCase()}@example.org`);
};

beforeEach(() => {
  dir = tempFolder('editorial');
  mkdirSync(join(dir, 'chapters'));
  mkdirSync(join(dir, 'editorial'));
  writeFileSync(join(dir, 'book.yml'), BOOK);
  writeFileSync(join(dir, 'graph.yml'), 'concepts:\n  tides: { title: Tides, section: s-one }\n');
  writeFileSync(join(dir, 'chapters', '01-a.md'), CHAPTER_A);
  writeFileSync(join(dir, 'chapters', '02-b.md'), '# Charts\n\nA chart shows the depth of the water.\n');
  writeFileSync(join(dir, 'editorial', '.gitattributes'), '*.yml merge=fenn-editorial\n');
  git('init', '-q', '-b', 'main');
  iAm('Ann');
  git('add', '.');
  git('commit', '-q', '-m', 'Start');
  native = nativeGit(dir);
  context = { dir, git: native.git, fs: nodeBookFs(dir) };
});
afterEach(() => native.close());

const refusal = async (work: Promise<unknown>) => {
  try {
    await work;
  } catch (e) {
    if (e instanceof EditorialRefusal) return { message: e.message, fix: e.fix, kind: e.kind };
    throw e;
  }
  throw new Error('no refusal');
};
/** The newest version as git shows it: author, message, files. */
const lastVersion = () => ({
  author: git('log', '-1', '--format=%an <%ae>'),
  message: git('log', '-1', '--format=%B'),
  files: git('show', '--name-only', '--format=', 'HEAD').split('\n'),
});

describe('setStatus', () => {
  it('approves a chapter as one version with its trailers, and sets it back as an approver', async () => {
    const head = git('rev-parse', 'HEAD');
    await setStatus(context, '02-b', undefined, 'drafted');
    const short = git('rev-parse', '--short', head);
    const done = await setStatus(context, 'chapters/01-a.md', undefined, 'approved');
    expect(done.message).toBe(`Approved 01-a at ${short}, recorded in commit ${done.version!.short}.`);
    expect(lastVersion()).toEqual({
      author: 'Ann <ann@example.org>',
      message: `Approve 01-a\n\nFenn-Approved: 01-a\nFenn-Approved-Version: ${git('rev-parse', 'HEAD~1')}`,
      files: ['editorial/status.yml'],
    });
    expect(git('status', '--porcelain')).toBe('');
    expect(readFileSync(join(dir, 'editorial/status.yml'), 'utf8')).toContain(`approved: { by: Ann, at: `);
    expect(await refusal(setStatus(context, '01-a', undefined, 'approved'))).toEqual({
      message: `01-a was approved already at ${short}, so there was nothing to record`,
      fix: 'nothing to do',
      kind: 'state',
    });
    iAm('Bob');
    expect(await refusal(setStatus(context, '01-a', undefined, 'drafted'))).toMatchObject({
      message: "01-a is approved, and only an approver changes an approved chapter's state",
      kind: 'permission',
    });
    iAm('Ann');
    expect((await setStatus(context, '01-a', undefined, 'drafted')).message).toBe('01-a is drafted (was approved).');
    expect(readFileSync(join(dir, 'editorial/status.yml'), 'utf8')).not.toContain('approved:');
    expect(lastVersion().message).toBe('01-a is drafted');
  });

  it('plans a chapter that has no file yet, and refuses to draft it', async () => {
    const done = await setStatus(context, '03-c', undefined, 'planned', {
      title: 'Currents',
      thesis: 'Why water moves.',
    });
    expect(done.message).toBe('03-c is on the plan, planned, with no file yet (chapters/03-c.md).');
    expect(lastVersion().message).toBe('Plan 03-c, planned');
    expect(readFileSync(join(dir, 'editorial/status.yml'), 'utf8')).toContain(
      '03-c:\n    state: planned\n    title: Currents\n    thesis: Why water moves.',
    );
    expect(await refusal(setStatus(context, '03-c', undefined, 'drafted'))).toMatchObject({
      message: '03-c has no file yet (chapters/03-c.md), so it cannot be drafted',
      kind: 'state',
    });
  });

  it.each<[string, () => Promise<unknown>, string, string]>([
    [
      'an unknown chapter',
      () => setStatus(context, 'zz', undefined, 'drafted'),
      'the book has no chapter zz',
      'request',
    ],
    [
      'an unknown section',
      () => setStatus(context, '01-a', 's-three', 'drafted'),
      '01-a has no labelled section s-three',
      'request',
    ],
    [
      'absent with a file',
      () => setStatus(context, '01-a', undefined, 'absent'),
      '01-a has text (chapters/01-a.md), so it is not absent',
      'state',
    ],
    [
      'planned without thesis or outline',
      () => setStatus(context, '01-a', undefined, 'planned'),
      '01-a needs a thesis or an outline to be planned',
      'state',
    ],
    [
      'a new chapter without a title',
      () => setStatus(context, '03-c', undefined, 'planned', { thesis: 'x' }),
      '03-c has no file yet, so it needs a title',
      'state',
    ],
    [
      'a name that cannot be a file',
      () => setStatus(context, 'a:b', undefined, 'planned'),
      '"a:b" cannot name a chapter: it holds a character a file name cannot have on every system (< > : " | ? * or a control character)',
      'request',
    ],
    [
      'approving as someone who is not an approver',
      async () => {
        iAm('Bob');
        return setStatus(context, '01-a', undefined, 'approved');
      },
      'only an approver approves, and Bob is not one: book.yml names Ann',
      'permission',
    ],
    [
      'approving unsaved text',
      async () => {
        writeFileSync(join(dir, 'chapters', '01-a.md'), `${CHAPTER_A}\nMore.\n`);
        return setStatus(context, '01-a', undefined, 'approved');
      },
      'chapters/01-a.md has changes that are not saved as a version, and an approval is of a saved version',
      'state',
    ],
    [
      'approving with a comment not resolved',
      async () => {
        const thread = await addComment(context, { chapter: '01-a', body: 'Which moon?' });
        return setStatus(context, '01-a', undefined, 'approved').catch((e) => {
          expect(e.message).toBe(`01-a has 1 comment not resolved: ${thread.id} (open)`);
          throw e;
        });
      },
      '',
      'state',
    ],
    [
      'drafting a chapter the style check fails',
      async () => {
        writeFileSync(join(dir, 'chapters', '02-b.md'), `# Charts\n\n${'word '.repeat(45)}end.\n`);
        git('commit', '-qam', 'long');
        return setStatus(context, '02-b', undefined, 'drafted');
      },
      '',
      'state',
    ],
  ])('refuses %s and writes nothing', async (_what, act, message, kind) => {
    const got = await refusal(act());
    if (message !== '') expect(got.message).toBe(message);
    expect(got.kind).toBe(kind);
    expect(git('log', '-1', '--format=%s')).not.toMatch(/^(Approve|Plan|01-a|02-b)/);
  });

  it('approves a section with a comment on another section, and not one with its own unless left open', async () => {
    await addComment(context, { chapter: '01-a', anchor: { section: 'S-TWO' }, body: 'Which harbour?' });
    const first = await setStatus(context, '01-a', 's-one', 'approved');
    expect(first.message).toMatch(
      /^Approved section s-one of 01-a at [0-9a-f]{7,}, recorded in commit [0-9a-f]{7,}\.$/,
    );
    expect(git('log', '-1', '--format=%b')).toMatch(/^Fenn-Approved: 01-a#s-one\nFenn-Approved-Version: [0-9a-f]{40}$/);
    expect(await refusal(setStatus(context, '01-a', 's-two', 'approved'))).toMatchObject({ kind: 'state' });
    const left = await setStatus(context, '01-a', 's-two', 'approved', { leaveOpen: true });
    expect(left.leftOpen).toBe(1);
  });
});

describe('comments', () => {
  it('raises, replies, addresses and resolves, each a version of its own', async () => {
    const thread = await addComment(context, {
      chapter: '01-a',
      anchor: { section: 's-one', quote: 'The moon pulls' },
      body: '  Which   moon pulls?  ',
    });
    expect(thread).toMatchObject({
      chapter: '01-a',
      place: 'found',
      status: 'open',
      by: 'Ann',
      body: 'Which   moon pulls?',
    });
    expect(lastVersion()).toEqual({
      author: 'Ann <ann@example.org>',
      message: `Comment ${thread.id} on 01-a (s-one): Which moon pulls?`,
      files: ['editorial/comments/01-a.yml'],
    });
    // The same comment again within the minute is the same thread, and no new version.
    const versions = git('rev-list', '--count', 'HEAD');
    expect(
      (
        await addComment(context, {
          chapter: '01-a',
          anchor: { section: 's-one', quote: 'The moon pulls' },
          body: 'Which   moon pulls?',
        })
      ).id,
    ).toBe(thread.id);
    expect(git('rev-list', '--count', 'HEAD')).toBe(versions);

    await answer(as('Bob'), thread.id, { action: 'reply', body: 'Ours.' });
    expect(lastVersion().message).toBe(`Reply to ${thread.id}: Ours.`);
    expect(lastVersion().author).toBe('Ann <ann@example.org>');
    writeFileSync(join(dir, 'chapters', '01-a.md'), CHAPTER_A.replace('The moon', 'Our moon'));
    await save(context, 'Name the moon');
    const change = git('rev-parse', '--short', 'HEAD');
    const addressed = await answer(as('Bob'), thread.id, { action: 'address', body: 'Named it.' });
    expect(addressed.status).toBe('addressed');
    expect(addressed.replies.at(-1)).toMatchObject({ by: 'Bob', status: 'addressed', commit: change });
    expect(lastVersion().message).toBe(`Address ${thread.id} at ${change}: Named it.`);
    expect(await refusal(answer(as('Bob'), thread.id, { action: 'resolve' }))).toEqual({
      message: `only Ann, who raised comment ${thread.id}, resolves it`,
      fix: 'address it with what changed, and they resolve it',
      kind: 'permission',
    });
    const resolved = await answer(context, thread.id, { action: 'resolve' });
    expect(resolved.status).toBe('resolved');
    expect(lastVersion().message).toBe(`Resolve ${thread.id}`);
    expect(await refusal(answer(context, thread.id, { action: 'resolve' }))).toMatchObject({
      message: `comment ${thread.id} is resolved, so it cannot be resolved`,
      fix: 'it is resolved already',
    });
    expect(git('status', '--porcelain')).toBe('');
  });

  it.each<[string, () => Promise<unknown>, string, string]>([
    [
      'an empty comment',
      () => addComment(context, { chapter: '01-a', body: ' ' }),
      'the comment says nothing',
      'request',
    ],
    [
      'an anchor on the whole book',
      () => addComment(context, { chapter: '_book', anchor: { quote: 'x' }, body: 'b' }),
      'a comment on the whole book has no anchor',
      'request',
    ],
    [
      'a block and a section',
      () => addComment(context, { chapter: '01-a', anchor: { block: 'x', section: 's-one' }, body: 'b' }),
      'a comment is pinned to a block or to a section, not both',
      'request',
    ],
    [
      'context around no quote',
      () => addComment(context, { chapter: '01-a', anchor: { before: 'x' }, body: 'b' }),
      'context around no quote',
      'request',
    ],
    [
      'an unknown block',
      () => addComment(context, { chapter: '01-a', anchor: { block: 'ex-none' }, body: 'b' }),
      '01-a has no block ex-none',
      'request',
    ],
    [
      'an unknown section',
      () => addComment(context, { chapter: '01-a', anchor: { section: 'nope' }, body: 'b' }),
      '01-a has no labelled section nope',
      'request',
    ],
    [
      'an unknown chapter',
      () => addComment(context, { chapter: '09-z', body: 'b' }),
      'the book has no chapter 09-z',
      'request',
    ],
    [
      'a reply to a comment that does not exist',
      () => answer(context, 'c-none', { action: 'reply', body: 'b' }),
      'the book has no comment c-none',
      'request',
    ],
  ])('refuses %s and writes nothing', async (_what, act, message, kind) => {
    const head = git('rev-parse', 'HEAD');
    expect(await refusal(act())).toMatchObject({ message, kind });
    expect(git('rev-parse', 'HEAD')).toBe(head);
    expect(git('status', '--porcelain')).toBe('');
  });

  it.each<[string, 'reply' | 'address' | 'reopen', string | undefined, string, string]>([
    ['a reply without words', 'reply', undefined, 'a reply needs words: what the reply says', 'request'],
    ['reopening an open comment', 'reopen', 'why', 'is open, so it cannot be reopened', 'state'],
    ['an address naming no commit', 'address', 'done', 'there is no commit nope', 'request'],
  ])('refuses %s on a thread', async (_what, action, body, message, kind) => {
    const thread = await addComment(context, { chapter: '02-b', body: 'Deeper?' });
    const head = git('rev-parse', 'HEAD');
    const got = await refusal(
      answer(context, thread.id, {
        action,
        ...(body ? { body } : {}),
        ...(action === 'address' ? { commit: 'nope' } : {}),
      }),
    );
    expect(got.message).toContain(message);
    expect(got.kind).toBe(kind);
    expect(git('rev-parse', 'HEAD')).toBe(head);
  });
});

describe('setIdentity', () => {
  it.each([
    ['  Ann Lee  ', 'ann@example.org', undefined],
    ['A <b>', 'ann@example.org', 'a name is needed, without < > or a line break'],
    ['Ann', 'a@b@example.org', '"a@b@example.org" is not an email'],
    ['Ann', 'ann @example.org', '"ann @example.org" is not an email'],
  ])('%s <%s>', async (name, email, refused) => {
    if (refused) {
      expect(await refusal(setIdentity(context, name, email))).toMatchObject({ message: refused, kind: 'request' });
      expect(git('config', 'user.name')).toBe('Ann');
    } else {
      expect((await setIdentity(context, name, email)).message).toBe(
        "You are Ann Lee <ann@example.org> in this book's repository (its .git/config): your other repositories keep their own.",
      );
      expect(git('config', '--local', 'user.name')).toBe('Ann Lee');
    }
  });
});
