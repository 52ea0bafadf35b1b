import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { nodeBookFs } from '../source/node-book-fs';
import { memoryBookFs } from '../source/testing';
import { SOUND_BOOK, checkFolder } from './check-fixtures';
import { runChecks } from './check-runner';
import type { Diagnostic } from './diagnostic';
import { nodeGitOps } from './node-git-ops';
import { RULES } from './rules';

const EDITORIAL = new Set(RULES.filter((r) => r.group === 'editorial').map((r) => r.rule));
const STATUS = 'editorial/status.yml';
const COMMENT = '- id: c-1\n  by: Ada\n  at: 2026-10-16T21:50\n  status: open\n  body: Words.\n';
const APPROVED = '{ state: approved, approved: { by: Ada, at: 2026-10-17, commit: abcdef1 } }';
const LONG =
  'This sentence keeps going on and on with many more words than any reader would like to meet in one ' +
  'breath, so that the style check has every reason to complain about its length here and now today.';
const editorialOf = (list: readonly Diagnostic[]) =>
  list.filter((d) => EDITORIAL.has(d.rule) && !d.file.startsWith('editorial/comments/x'));

const withBook = (extra: string) => SOUND_BOOK['book.yml'] + extra;

describe('the editorial rules', () => {
  it.each([
    [
      'an entry for a chapter without a file suggests the unlisted one',
      { [STATUS]: 'chapters:\n  01-sped: drafted\n' },
      { [STATUS]: 'chapters:\n  01-speed: drafted\n' },
      {
        severity: 'error',
        rule: 'status-unknown-chapter',
        file: STATUS,
        line: 2,
        message: '01-sped is drafted, but the book has no chapter 01-sped (chapters/01-sped.md)',
        fix: "did you mean 01-speed? A renamed chapter's entry takes its new file name",
      },
    ],
    [
      'a chapter without a file needs a title',
      { [STATUS]: 'chapters:\n  05-later: absent\n' },
      { [STATUS]: 'chapters:\n  05-later: { state: absent, title: Later }\n' },
      {
        severity: 'error',
        rule: 'status-file',
        file: STATUS,
        line: 2,
        message: '05-later has no file yet and no title',
        fix: "give it a title, such as title: The chapter's title; it becomes a coming chapter under release: approved",
      },
    ],
    [
      'a planned chapter needs a thesis or an outline',
      { [STATUS]: 'chapters:\n  05-later: { state: planned, title: Later }\n' },
      {
        [STATUS]: 'chapters:\n  05-later: { state: planned, title: Later }\n',
        'editorial/outlines/05-later.md': '- one\n',
      },
      {
        severity: 'error',
        rule: 'status-file',
        file: STATUS,
        line: 2,
        message: '05-later is planned, but has neither a thesis nor an outline',
        fix: 'add thesis: What the chapter is for, in one sentence; or write editorial/outlines/05-later.md',
      },
    ],
    [
      'a section the chapter does not label',
      { [STATUS]: 'chapters:\n  01-speed:\n    state: drafted\n    sections:\n      pace: drafted\n' },
      { [STATUS]: 'chapters:\n  01-speed:\n    state: drafted\n' },
      {
        severity: 'error',
        rule: 'status-unknown-section',
        file: STATUS,
        line: 5,
        message: '01-speed has no labelled section pace',
        fix: "put (pace)= on its own line right before the section's heading in chapters/01-speed.md",
      },
    ],
    [
      'an approval by someone the book does not name',
      { [STATUS]: `chapters:\n  01-speed: ${APPROVED}\n` },
      { [STATUS]: `chapters:\n  01-speed: ${APPROVED}\n`, 'book.yml': withBook('approvers: [Ada]\n') },
      {
        severity: 'error',
        rule: 'status-approver',
        file: STATUS,
        line: 2,
        message: '01-speed was approved by Ada, who is not an approver of this book',
        fix: "name the book's approvers in book.yml (approvers: [Ada]), as git config user.name gives each name; or set it back to drafted",
      },
    ],
    [
      'a drafted chapter over the style caps',
      { 'chapters/01-speed.md': `${SOUND_BOOK['chapters/01-speed.md']}\n${LONG}\n` },
      {
        'chapters/01-speed.md': `${SOUND_BOOK['chapters/01-speed.md']}\n${LONG}\n`,
        [STATUS]: 'chapters:\n  01-speed: { state: planned, thesis: Speed. }\n',
      },
      {
        severity: 'error',
        rule: 'status-style',
        file: 'chapters/01-speed.md',
        line: 60,
        message: expect.stringMatching(
          /^sentence of 38 words \(cap 30\): .* \(style-sentence-length\), in a chapter that is drafted$/,
        ),
        fix: 'split the sentence in two, or cut words (STYLE 3); a drafted chapter passes the style check, or set it back to planned with fenn status 01-speed planned',
      },
    ],
    [
      'comments on a chapter the book does not have',
      { 'editorial/comments/01-sped.yml': COMMENT },
      { 'editorial/comments/01-speed.yml': COMMENT },
      {
        severity: 'error',
        rule: 'comment-unknown-chapter',
        file: 'editorial/comments/01-sped.yml',
        message:
          'editorial/comments/01-sped.yml holds comments on 01-sped, which is not a chapter of the book or of editorial/status.yml',
        fix: "did you mean 01-speed? A renamed chapter's comments file takes its new file name",
      },
    ],
    [
      'an outline of a chapter the book does not have',
      { 'editorial/outlines/zz-other.md': '- one\n' },
      { 'editorial/outlines/01-speed.md': '- one\n' },
      {
        severity: 'warning',
        rule: 'outline-unknown-chapter',
        file: 'editorial/outlines/zz-other.md',
        message:
          'editorial/outlines/zz-other.md outlines zz-other, which is not a chapter of the book or of editorial/status.yml',
        fix: "rename it after the chapter's file name, or list the chapter in editorial/status.yml as planned",
      },
    ],
  ])('%s', async (_name, faulty, clean, expected) => {
    expect(editorialOf((await checkFolder(faulty)).diagnostics)).toEqual([expected]);
    expect(editorialOf((await checkFolder(clean)).diagnostics)).toEqual([]);
  });

  it('holds release: approved to versioning and to at least one approved chapter', async () => {
    const { diagnostics } = await checkFolder({ 'book.yml': withBook('release: approved\n') });
    expect(editorialOf(diagnostics).map((d) => [d.rule, d.file, d.line, d.fix])).toEqual([
      ['release-unversioned', 'book.yml', 10, 'unset FENN_GIT=off'],
      [
        'release-none-approved',
        'book.yml',
        10,
        'an approver approves the finished chapters with fenn status or in fenn edit; until then remove release: approved, or name the chapters with release: chapters: [...]',
      ],
    ]);
    const folder = mkdtempSync(join(tmpdir(), 'fenn-unversioned-'));
    const files = { ...SOUND_BOOK, 'book.yml': withBook('release: approved\n') };
    const run = await runChecks(folder, { fs: memoryBookFs(files, folder), git: nodeGitOps(), python: false });
    expect(editorialOf(run.diagnostics).map((d) => [d.rule, d.fix])).toEqual([
      ['release-unversioned', 'run fenn init in the book folder, then fenn save "First version"'],
      ['release-none-approved', expect.any(String)],
      ['source-not-versioned', 'run fenn init in the book folder (or git init), then fenn save "First version"'],
    ]);
    const noGit = await runChecks(folder, { fs: memoryBookFs(files, folder), git: nodeGitOps(false), python: false });
    expect(editorialOf(noGit.diagnostics).map((d) => [d.rule, d.fix])).toEqual([
      ['release-unversioned', 'install git, then run fenn init in the book folder'],
      ['release-none-approved', expect.any(String)],
      ['source-not-versioned', expect.stringMatching(/^Install Git: .*; then run fenn init in the book folder$/)],
    ]);
  });

  it('warns of text changed since its approval, and refuses it when release: approved ships it', async () => {
    const dir = mkdtempSync(join(tmpdir(), 'fenn-approved-'));
    for (const [path, text] of Object.entries(SOUND_BOOK)) {
      mkdirSync(dirname(join(dir, path)), { recursive: true });
      writeFileSync(join(dir, path), text);
    }
    const git = (...args: string[]) => execFileSync('git', ['-C', dir, ...args], { encoding: 'utf8' }).trim();
    git('init', '--quiet');
    git('config', 'user.name', 'Ada');
    git('config', 'user.email', 'ada@example.org');
    git('add', '.');
    git('commit', '--quiet', '-m', 'First');
    const commit = git('rev-parse', 'HEAD');
    mkdirSync(join(dir, 'editorial'));
    writeFileSync(
      join(dir, STATUS),
      `chapters:\n  01-speed: { state: approved, approved: { by: Ada, at: 2026-10-17, commit: ${commit} } }\n`,
    );
    writeFileSync(join(dir, 'book.yml'), withBook('approvers: [Ada]\n'));
    const check = () => runChecks(dir, { fs: nodeBookFs(dir), git: nodeGitOps(), python: false });
    expect(editorialOf((await check()).diagnostics)).toEqual([]);
    writeFileSync(
      join(dir, 'chapters/01-speed.md'),
      SOUND_BOOK['chapters/01-speed.md'].replace('Divide:', 'Divide again:'),
    );
    const short = commit.slice(0, 7);
    expect(editorialOf((await check()).diagnostics)).toEqual([
      {
        severity: 'warning',
        rule: 'status-changed',
        file: STATUS,
        line: 2,
        message: `01-speed changed since its approval: chapters/01-speed.md changed since it was approved at ${short}`,
        fix: 'an approver reads it again and approves it, or sets it back to drafted (fenn status 01-speed drafted); fenn edit shows what changed',
      },
    ]);
    writeFileSync(join(dir, 'book.yml'), withBook('approvers: [Ada]\nrelease: approved\n'));
    const strict = await check();
    expect(editorialOf(strict.diagnostics)).toEqual([
      {
        severity: 'error',
        rule: 'release-changed',
        file: STATUS,
        line: 2,
        message: `01-speed changed since its approval (chapters/01-speed.md changed since it was approved at ${short}), and release: approved ships only text an approver approved`,
        fix: 'an approver reads it again and approves it with fenn status 01-speed approved (fenn edit shows what changed), or bring back the approved version',
      },
    ]);
    expect(strict.editorial.chapters[0]).toMatchObject({ id: '01-speed', state: 'approved', unsaved: true });
  });
});
