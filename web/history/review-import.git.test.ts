// Importing a reviewer's file, written by the reviewer's own writer, into a book in a real
// repository over the program's Git; the version it makes read back with the git program.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { type ReviewerFile, writeReviewerFile } from '../editorial/reviewer-file';
import { nodeBookFs } from '../source/node-book-fs';
import type { EditorialContext } from './editorial-context';
import { EditorialRefusal } from './editorial-errors';
import { addComment } from './editorial-ops';
import { importReview, jsonLines, lineOfPath } from './review-import';
import { type NativeGit, gitProgram, nativeGit, tempFolder } from './native-git-testing';

const BOOK = 'id: org.example.tide\ntitle: Tide\nversion: 1.0.0\nlanguage: en\nauthors: [Ann]\napprovers: [Ann]\n';
const CHAPTER_A =
  '# The tide\n\nThe sea rises twice a day.\n\n(s-one)=\n## Why it rises\n\nThe moon pulls the water.\n';

let dir: string;
let native: NativeGit;
let context: EditorialContext;
const git = (...args: string[]) => gitProgram(dir, ...args);

beforeEach(() => {
  dir = tempFolder('import');
  mkdirSync(join(dir, 'chapters'));
  mkdirSync(join(dir, 'editorial'));
  writeFileSync(join(dir, 'book.yml'), BOOK);
  writeFileSync(join(dir, 'chapters', '01-a.md'), CHAPTER_A);
  writeFileSync(join(dir, 'editorial', '.gitattributes'), '*.yml merge=fenn-editorial\n');
  git('init', '-q', '-b', 'main');
  git('config', 'user.name', 'Ann');
  git('config', 'user.email', 'ann@example.org');
  git('add', '.');
  git('commit', '-q', '-m', 'Start');
  native = nativeGit(dir);
  context = { dir, git: native.git, fs: nodeBookFs(dir) };
});
afterEach(() => native.close());

const review = (parts: Partial<ReviewerFile>): string =>
  writeReviewerFile({
    format: 'fennreview',
    formatVersion: 1,
    book: { id: 'org.example.tide.review', version: '1.0.0', title: 'Tide' },
    reviewer: 'Rita',
    saved: '2026-10-17T10:05',
    comments: [],
    replies: [],
    ...parts,
  });

describe('importReview', () => {
  it('imports new comments and replies once, lists what it cannot place with its line, and saves one version', async () => {
    const ann = await addComment(context, { chapter: '01-a', body: 'Which moon?' });
    const taken = await addComment({ ...context, as: 'Rita' }, { chapter: '01-a', body: 'Earlier note.' });
    const text = review({
      comments: [
        {
          id: 'c-r1',
          chapter: '01-a.md',
          anchor: { section: 's-one', quote: 'The moon pulls' },
          at: '2026-10-17T09:00',
          body: 'Say which moon.',
        },
        { id: taken.id, chapter: '_book', at: '2026-10-17T09:01', body: 'Lovely book.' },
        { id: 'c-r3', chapter: '09-gone', at: '2026-10-17T09:02', body: 'Lost.' },
        { id: 'c-r4', chapter: '_book', anchor: { quote: 'x' }, at: '2026-10-17T09:03', body: 'Pinned.' },
      ],
      replies: [
        { to: taken.id, at: '2026-10-17T09:04', body: 'And the cover too.' },
        { to: 'c-r1', at: '2026-10-17T09:05', status: 'resolved' },
        { to: ann.id, at: '2026-10-17T09:06', status: 'resolved' },
        { to: 'c-none', at: '2026-10-17T09:07', body: 'Hm.' },
        { to: ann.id, at: '2026-10-17T09:08', body: 'The full moon.' },
      ],
    });
    const first = await importReview(context, 'tide.fennreview', text);
    const moved = first.threads.find((t) => t.was === taken.id)!;
    expect(first.threads).toEqual([
      { id: 'c-r1', chapter: '01-a', where: '01-a, section s-one', place: 'found' },
      { id: moved.id, was: taken.id, chapter: '_book', where: 'the whole book', place: 'chapter' },
    ]);
    expect(moved.id).not.toBe(taken.id);
    // The reply to the taken id joins the thread that id was imported as.
    expect(first.replies).toEqual([{ to: moved.id }, { to: 'c-r1', status: 'resolved' }, { to: ann.id }]);
    const line = (path: string) => lineOfPath(jsonLines(text), path);
    expect(first.notPlaced).toEqual([
      {
        what: 'comment c-r3',
        line: line('comments[2]'),
        why: 'the book has no chapter 09-gone',
        fix: expect.any(String),
      },
      {
        what: 'comment c-r4',
        line: line('comments[3]'),
        why: 'a comment on the whole book has no anchor',
        fix: expect.any(String),
      },
      {
        what: `reply 3 (to ${ann.id})`,
        line: line('replies[2]'),
        why: `only Ann, who raised comment ${ann.id}, resolves it, and the review is by Rita`,
        fix: `ask Ann to resolve it (fenn comments resolve ${ann.id})`,
      },
      {
        what: 'reply 4 (to c-none)',
        line: line('replies[3]'),
        why: 'the book has no comment c-none',
        fix: expect.any(String),
      },
    ]);
    expect(first.already).toBe(0);
    expect(git('log', '-1', '--format=%an%n%s')).toBe(
      'Ann\nImport the review by Rita of 2026-10-17: 2 comments, 3 replies',
    );
    expect(git('show', '--name-only', '--format=', 'HEAD').split('\n')).toEqual([
      'editorial/comments/01-a.yml',
      'editorial/comments/_book.yml',
    ]);
    expect(git('status', '--porcelain')).toBe('');

    const head = git('rev-parse', 'HEAD');
    const again = await importReview(context, 'tide.fennreview', text);
    expect(again).toMatchObject({ threads: [], replies: [], already: 5 });
    expect(again.version).toBeUndefined();
    expect(git('rev-parse', 'HEAD')).toBe(head);
  });

  it.each([
    ['a file that is not JSON', '{ "format": ', /^x\.fennreview is not a \.fennreview file: it is not JSON \(/],
    [
      'a review of another book',
      review({ book: { id: 'org.example.other', version: '1' } }),
      /^x\.fennreview is a review of org\.example\.other \(org\.example\.other\), and the book in .* is org\.example\.tide$/,
    ],
    [
      'a file with five problems',
      review({
        comments: [1, 2, 3, 4, 5].map((n) => ({ id: `c-${n}`, chapter: '01-a', at: 'later', body: 'x' })),
      }),
      /^x\.fennreview cannot be imported: x\.fennreview:\d+ comments\[0\]\.at: .*; x\.fennreview:\d+ comments\[1\]\.at: .*; x\.fennreview:\d+ comments\[2\]\.at: .*; and 2 more$/,
    ],
  ])('refuses %s before writing anything', async (_what, text, message) => {
    const head = git('rev-parse', 'HEAD');
    const got = await importReview(context, 'x.fennreview', text).catch((e: unknown) => e);
    expect(got).toBeInstanceOf(EditorialRefusal);
    expect((got as EditorialRefusal).message).toMatch(message);
    expect(git('rev-parse', 'HEAD')).toBe(head);
    expect(git('status', '--porcelain')).toBe('');
  });

  it('warns about a reviewer the book does not know', async () => {
    const done = await importReview(context, 'x.fennreview', review({ reviewer: 'Zed' }));
    expect(done.warnings.map((w) => w.message)).toEqual([
      "x.fennreview: the reviewer Zed is not one of the book's approvers and wrote no comment or reply in it before (it knows Ann)",
    ]);
  });
});
