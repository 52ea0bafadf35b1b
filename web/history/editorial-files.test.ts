import { execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { compileChapter } from '../source/chapter';
import { memoryBookFs } from '../source/testing';
import { readCommentFile } from './editorial-comments';
import { readEditorialRecord, versioningOf } from './editorial-record';
import { approvalChange, editorialState } from './editorial-state';
import { readStatusFile } from './editorial-status';
import { appendComment, appendReply, parseForEdit, setChapterStatus, setSectionStatus } from './editorial-writers';
import { nodeGitOps } from './node-git-ops';

const STATUS = 'editorial/status.yml';
const APPROVAL = 'approved: { by: Ada, at: 2026-10-17, commit: E3D410C }';
const status = (body: string) => readStatusFile({ path: STATUS, content: `chapters:\n${body}` });
const one = (body: string) => {
  const read = status(body);
  expect(read.diagnostics).toHaveLength(1);
  return read.diagnostics[0];
};

describe('readStatusFile', () => {
  it('reads short and long entries, lower-cases states and commits, collapses the thesis', () => {
    const read = status(
      `  01-a: Drafted\n  02-b:\n    state: approved\n    title: "  Bee  "\n    thesis: |\n      Why\n        it   matters\n    ${APPROVAL}\n` +
        `    sections:\n      s-one: approved\n      s-two: { state: planned }\n`,
    );
    expect(read.diagnostics).toEqual([]);
    expect(read.status).toEqual([
      { id: '01-a', state: 'drafted', sections: {}, line: 2 },
      {
        id: '02-b',
        state: 'approved',
        title: 'Bee',
        thesis: 'Why it matters',
        approved: { by: 'Ada', at: '2026-10-17', commit: 'e3d410c' },
        sections: { 's-one': { state: 'approved', line: 11 }, 's-two': { state: 'planned', line: 12 } },
        line: 3,
      },
    ]);
  });

  it.each([
    [
      '  01-a: draftd\n',
      2,
      '01-a has the state "draftd", which is not a state',
      'did you mean "drafted"? the states are absent, planned, drafted and approved',
    ],
    [
      '  01-a: approved\n',
      2,
      '01-a is approved, but has no approval record',
      'approve it with fenn status 01-a approved, which records who approved, when and at which commit; or set it back to drafted',
    ],
    [
      '  01-a: [x]\n',
      2,
      '01-a must be a state, or a map with its state',
      'write 01-a: drafted, or 01-a: { state: planned, thesis: What the chapter is for. }',
    ],
    [
      '  01-a: { state: drafted, owner: me }\n',
      2,
      '01-a has "owner", which a chapter\'s entry does not take',
      'a chapter takes state, title, thesis, approved and sections',
    ],
    ['  01-a: { title: X }\n', 2, '01-a has no state', 'add state: drafted (or absent, planned, approved)'],
    [
      '  01-a: { state: drafted, title: [a] }\n',
      2,
      'the title of 01-a must be one line of text',
      "write title: The chapter's title",
    ],
    [
      '  01-a: { state: drafted, thesis: { a: b } }\n',
      2,
      'the thesis of 01-a must be text',
      'write thesis: What the chapter is for, in one sentence.',
    ],
    [
      `  01-a: { state: drafted, ${APPROVAL} }\n`,
      2,
      '01-a has an approval but its state is drafted',
      'remove approved:, or approve it again with fenn status',
    ],
    [
      '  01-a: { state: approved, approved: yes }\n',
      2,
      'the approval of 01-a must be a map with by, at and commit',
      'write approved: { by: Your Name, at: 2026-10-17, commit: e3d410c }; fenn status writes it when an approver approves',
    ],
    [
      '  01-a: { state: approved, approved: { by: A, at: 2026-10-17, commit: abcdef1, why: x } }\n',
      2,
      'the approval of 01-a has "why", which it does not take',
      'an approval takes by, at and commit',
    ],
    [
      '  01-a: { state: approved, approved: { at: 2026-10-17, commit: abcdef1 } }\n',
      2,
      'the approval of 01-a does not say who approved (by:)',
      'write approved: { by: Your Name, at: 2026-10-17, commit: e3d410c }; fenn status writes it when an approver approves',
    ],
    [
      '  01-a: { state: approved, approved: { by: A, at: 17.10.2026, commit: abcdef1 } }\n',
      2,
      'the approval of 01-a needs its date as YYYY-MM-DD in at:, found "17.10.2026"',
      'write approved: { by: Your Name, at: 2026-10-17, commit: e3d410c }; fenn status writes it when an approver approves',
    ],
    [
      '  01-a: { state: approved, approved: { by: A, at: 2026-10-17 } }\n',
      2,
      'the approval of 01-a needs the commit that holds the approved text (7 to 40 hexadecimal digits) in commit:',
      'write approved: { by: Your Name, at: 2026-10-17, commit: e3d410c }; fenn status writes it when an approver approves',
    ],
    [
      '  01-a: { state: drafted, sections: [x] }\n',
      2,
      'the sections of 01-a must be a map from section labels to states',
      'write sections:\n      my-section: drafted',
    ],
    [
      '  01-a: { state: drafted, sections: { s: [x] } }\n',
      2,
      'section s of 01-a must be a state, or a map with state and approved',
      'write s: drafted',
    ],
    [
      '  01-a: { state: drafted, sections: { s: { state: drafted, by: x } } }\n',
      2,
      'section s of 01-a has "by", which a section does not take',
      'a section takes state and approved',
    ],
    [
      '  01-a: { state: drafted, sections: { s: { by: x } } }\n',
      2,
      'section s of 01-a has "by", which a section does not take',
      'a section takes state and approved',
    ],
    [
      '  01-a: { state: drafted, sections: { s: { approved: { by: A, at: 2026-10-17, commit: abcdef1 } } } }\n',
      2,
      'section s of 01-a has no state',
      'add state: drafted (or absent, planned, approved)',
    ],
    [
      '  01-a: { state: drafted, sections: { s: { state: drafted, approved: { by: A, at: 2026-10-17, commit: abcdef1 } } } }\n',
      2,
      'section s of 01-a has an approval but its state is drafted',
      'remove approved:, or set its state to approved',
    ],
    [
      '  01-a: { state: drafted, sections: { s: approved } }\n',
      2,
      'section s of 01-a is approved, but neither it nor its chapter has an approval record',
      'approve it with fenn status 01-a s approved, which records who approved, when and at which commit',
    ],
    ['  01-a: drafted\n  01-a: planned\n', 3, '01-a is listed twice', 'keep one entry per chapter'],
    ['  "": drafted\n', 2, "a chapter's entry has no chapter id", 'name the chapter by its file name without .md'],
  ])('%j gives one finding at its line', (body, line, message, fix) => {
    expect(one(body)).toEqual({ severity: 'error', rule: 'status-file', file: STATUS, message, line, fix });
  });

  it('drops an entry with a problem and reads the rest; a .md key is read with its finding', () => {
    const read = status('  01-intro.md: drafted\n  02-b: approved\n  03-c: planned\n');
    expect(read.status?.map((c) => c.id)).toEqual(['01-intro', '03-c']);
    expect(read.diagnostics.map((d) => d.message)).toEqual([
      '01-intro.md names a chapter with .md',
      '02-b is approved, but has no approval record',
    ]);
    expect(read.diagnostics[0].fix).toBe('name it 01-intro, the file name without .md');
  });

  it('lets an approved section lean on its chapter approval', () => {
    const read = status(`  01-a: { state: approved, ${APPROVAL}, sections: { s: approved } }\n`);
    expect(read.diagnostics).toEqual([]);
    expect(read.status?.[0].sections.s).toEqual({ state: 'approved', line: 2 });
  });

  it.each([
    ['', []],
    ['# nothing yet\n', []],
    ['chapters:\n', []],
  ])('reads an empty file %j as no chapters', (content, chapters) => {
    expect(readStatusFile({ path: STATUS, content })).toEqual({ status: chapters, diagnostics: [] });
  });

  it.each([
    ['- a\n', undefined, `${STATUS} must be a map with chapters:`, 1],
    ['chapters: [a]\n', [], `chapters in ${STATUS} must be a map from chapter ids to their states`, 1],
    ['chapter:\n  01-a: drafted\n', [], `${STATUS} has "chapter", which it does not take`, 1],
    ['chapters:\n  01-a: [drafted\n', undefined, `${STATUS} cannot be read as YAML: `, 3],
  ])('reports the file shape of %j', (content, chapters, message, line) => {
    const read = readStatusFile({ path: STATUS, content });
    expect(read.status).toEqual(chapters);
    expect(read.diagnostics[0].message.startsWith(message)).toBe(true);
    expect(read.diagnostics[0].line).toBe(line);
  });

  it('names the YAML fault without the position tail and points the fix at its line', () => {
    const d = readStatusFile({ path: STATUS, content: 'chapters:\n  a: b: c\n' }).diagnostics[0];
    expect(d.message).not.toMatch(/at line \d/);
    expect(d.fix).toBe(`check the indentation, quotes and brackets at line ${d.line}`);
  });
});

const COMMENTS = 'editorial/comments/01-a.yml';
const comment = (extra: string, id = 'c-1') =>
  `- id: ${id}\n  by: Ada\n  at: 2026-10-16T21:50\n  status: open\n  body: Words.\n${extra}`;
const commentFinding = (content: string) => {
  const read = readCommentFile({ path: COMMENTS, content });
  expect(read.diagnostics).toHaveLength(1);
  return read.diagnostics[0];
};

describe('readCommentFile', () => {
  it('reads threads with anchors and replies', () => {
    const read = readCommentFile({
      path: COMMENTS,
      content:
        comment('  anchor: { block: ex-one, quote: "the words", before: "in " }\n') +
        '  replies:\n    - { by: Bo, at: 2026-10-17 09:00, status: resolved, commit: ABCDEF1 }\n',
    });
    expect(read.diagnostics).toEqual([]);
    expect(read.threads).toEqual([
      {
        id: 'c-1',
        anchor: { block: 'ex-one', quote: 'the words', before: 'in ' },
        by: 'Ada',
        at: '2026-10-16T21:50',
        status: 'open',
        body: 'Words.',
        replies: [{ by: 'Bo', at: '2026-10-17 09:00', status: 'resolved', commit: 'abcdef1' }],
        line: 1,
      },
    ]);
  });

  it.each([
    ['- just words\n', 'comment 1 must be a map with id, by, at, status and body'],
    [comment('  colour: red\n'), 'comment c-1 has "colour", which a comment does not take'],
    [comment('', 'C-1'), 'comment C-1 needs an id such as c-7f3a, not "C-1"'],
    ['- by: Ada\n  at: 2026-10-16T21:50\n  status: open\n  body: W.\n', 'comment 1 needs an id such as c-7f3a'],
    [comment('  anchor: ex-one\n'), 'the anchor of comment c-1 must be a map'],
    [comment('  anchor: { block: a, page: 2 }\n'), 'the anchor of comment c-1 has "page", which it does not take'],
    [comment('  anchor: { block: "" }\n'), "the block of comment c-1's anchor is empty"],
    [comment('  anchor: { block: a, section: s }\n'), 'the anchor of comment c-1 names both a block and a section'],
    [comment('  anchor: { block: a, after: x }\n'), 'the anchor of comment c-1 has context around no quote'],
    ['- id: c-1\n  at: 2026-10-16T21:50\n  status: open\n  body: W.\n', 'comment c-1 does not say who raised it (by:)'],
    [
      '- id: c-1\n  by: A\n  at: yesterday\n  status: open\n  body: W.\n',
      'comment c-1 needs its time as YYYY-MM-DDTHH:MM in at:, found "yesterday"',
    ],
    ['- id: c-1\n  by: A\n  at: 2026-10-16\n  status: open\n', 'comment c-1 says nothing (body:)'],
    ['- id: c-1\n  by: A\n  at: 2026-10-16\n  body: W.\n', 'comment c-1 has no status'],
    [
      '- id: c-1\n  by: A\n  at: 2026-10-16\n  status: opne\n  body: W.\n',
      'comment c-1 has the status "opne", which is not one',
    ],
    [comment('  replies: yes\n'), 'the replies of comment c-1 must be a list'],
    [comment('  replies: [ok]\n'), 'reply 1 of comment c-1 must be a map with by, at and body'],
    [
      comment('  replies: [{ by: B, at: 2026-10-16, body: x, mood: ok }]\n'),
      'reply 1 of comment c-1 has "mood", which a reply does not take',
    ],
    [comment('  replies: [{ at: 2026-10-16, body: x }]\n'), 'reply 1 of comment c-1 does not say who wrote it (by:)'],
    [comment('  replies: [{ by: B, body: x }]\n'), 'reply 1 of comment c-1 needs its time as YYYY-MM-DDTHH:MM in at:'],
    [
      comment('  replies: [{ by: B, at: 2026-10-16, status: addressed }]\n'),
      'reply 1 of comment c-1 says nothing (body:)',
    ],
    [
      comment('  replies: [{ by: B, at: 2026-10-16, body: x, commit: main }]\n'),
      'reply 1 of comment c-1 names the commit "main", which is not a commit',
    ],
    ['a: b\n', `${COMMENTS} must be a list of comments`],
  ])('%j gives its one finding', (content, message) => {
    const d = commentFinding(content);
    expect([d.rule, d.message]).toEqual(['comment-file', message]);
    expect(d.fix).toBeTruthy();
  });

  it('accepts a resolving reply without a body, suggests the near status, and keeps the first of two ids', () => {
    const resolving = readCommentFile({
      path: COMMENTS,
      content: comment('  replies: [{ by: B, at: 2026-10-16, status: resolved }]\n'),
    });
    expect(resolving.diagnostics).toEqual([]);
    expect(commentFinding(comment('', 'c-1').replace('open', 'opne')).fix).toBe(
      'did you mean "open"? a comment is open, addressed, resolved or reopened',
    );
    const twice = readCommentFile({ path: COMMENTS, content: comment('') + comment('') });
    expect(twice.threads).toHaveLength(1);
    expect(twice.diagnostics).toEqual([
      {
        severity: 'error',
        rule: 'comment-id-duplicate',
        file: COMMENTS,
        message: `two comments in ${COMMENTS} have the id c-1`,
        line: 6,
        fix: 'give one of them another id; the other is at line 1',
      },
    ]);
  });
});

describe('readEditorialRecord', () => {
  it('reads the status, the comment files in name order and the outlines, skipping hidden and other files', async () => {
    const fs = memoryBookFs({
      [STATUS]: 'chapters:\n  01-a: drafted\n',
      'editorial/comments/02-b.yml': comment(''),
      'editorial/comments/01-a.yml': comment('', 'c-1') + comment('', 'c-2'),
      'editorial/comments/.draft.yml': comment('', 'c-9'),
      'editorial/comments/notes.txt': 'x',
      'editorial/outlines/03-c.md': '# Outline',
      'editorial/outlines/.x.md': '',
    });
    const record = await readEditorialRecord('/book', fs);
    expect(record.hasStatusFile).toBe(true);
    expect(record.status?.map((c) => c.id)).toEqual(['01-a']);
    expect([...record.comments.keys()]).toEqual(['01-a', '02-b']);
    expect(record.comments.get('02-b')?.threads).toEqual([]);
    expect([...record.outlines]).toEqual(['03-c']);
    expect(record.diagnostics).toEqual([
      {
        severity: 'error',
        rule: 'comment-id-duplicate',
        file: 'editorial/comments/02-b.yml',
        message: 'comment c-1 has the id of a comment in editorial/comments/01-a.yml',
        line: 1,
        fix: 'give one of them another id: ids are unique in the book',
      },
    ]);
  });

  it('reads a folder without editorial files as empty', async () => {
    const record = await readEditorialRecord('/book', memoryBookFs({ 'book.yml': 'id: x\n' }));
    expect(record).toMatchObject({ hasStatusFile: false, diagnostics: [] });
    expect(record.status).toBeUndefined();
  });
});

describe('the writers', () => {
  const file = '# Kept comment\nchapters:\n  01-a: drafted # mine\n  03-c: planned\n';

  it('keeps the short form for a state, turns it into a map for a thesis and back when the thesis goes', () => {
    const planned = setChapterStatus(file, '01-a', { state: 'planned' });
    expect(planned).toBe('# Kept comment\nchapters:\n  01-a: planned\n  03-c: planned\n');
    const withThesis = setChapterStatus(file, '01-a', { thesis: 'Why.' });
    expect(withThesis).toContain('  01-a:\n    state: drafted\n    thesis: Why.\n');
    expect(setChapterStatus(withThesis, '01-a', { thesis: null })).toContain('  01-a: drafted\n');
  });

  it('inserts a new chapter in id order and writes an approval in flow style after the state', () => {
    const text = setChapterStatus(file, '02-b', {
      state: 'approved',
      approved: { by: 'Ada', at: '2026-10-17', commit: 'e3d410c' },
    });
    expect(text).toBe(
      '# Kept comment\nchapters:\n  01-a: drafted # mine\n  02-b:\n    state: approved\n' +
        '    approved: { by: Ada, at: 2026-10-17, commit: e3d410c }\n  03-c: planned\n',
    );
    expect(readStatusFile({ path: STATUS, content: text }).diagnostics).toEqual([]);
  });

  it('starts a new status file with its comment and sets a section', () => {
    const text = setSectionStatus('', '01-a', 'slope', { state: 'drafted' });
    expect(text).toBe(
      '# The state of each chapter and labelled section of this book (SPEC "Editorial"):\n' +
        '# absent, planned, drafted or approved. fenn status and fenn edit write it;\n' +
        '# only an approver of book.yml approves.\n\nchapters:\n  01-a:\n    state: drafted\n    sections:\n      slope: drafted\n',
    );
  });

  it('appends a comment and a reply that sets the status, and refuses files it cannot edit', () => {
    const name = 'editorial/comments/01-a.yml';
    let text = appendComment('', name, {
      id: 'c-7f3a',
      anchor: { block: 'ex-one', quote: 'the words' },
      by: 'Ada',
      at: '2026-10-16T21:50',
      status: 'open',
      body: 'Unclear: which unit?',
      replies: [],
    });
    text = appendReply(text, name, 'c-7f3a', { by: 'Bo', at: '2026-10-17T08:00', status: 'addressed', body: 'Done.' });
    const read = readCommentFile({ path: name, content: text });
    expect(read.diagnostics).toEqual([]);
    expect(read.threads?.[0]).toMatchObject({
      status: 'addressed',
      anchor: { block: 'ex-one', quote: 'the words' },
      body: 'Unclear: which unit?',
      replies: [{ by: 'Bo', status: 'addressed', body: 'Done.' }],
    });
    expect(() => appendReply(text, name, 'c-nope', { by: 'B', at: '2026-10-17' })).toThrow(
      `${name} has no comment c-nope`,
    );
    expect(() => appendComment('a: b\n', name, read.threads![0])).toThrow(
      `${name} is not a list of comments; fix it first (fenn check names the line)`,
    );
    expect(() => parseForEdit('a: [b\n', name)).toThrow(/cannot be read as YAML \(.*\); fix it first/);
    expect(() => setChapterStatus('chapters: [a]\n', '01-a', { state: 'drafted' })).toThrow(
      'chapters in editorial/status.yml is not a map; fix it first (fenn check names the line)',
    );
  });
});

const sh = (dir: string, ...args: string[]) => execFileSync('git', ['-C', dir, ...args], { encoding: 'utf8' }).trim();

describe('approval changes and the listing over a real repository', () => {
  it('tells a changed chapter and section from line-ending changes, a renamed file and an unknown commit', async () => {
    const dir = mkdtempSync(join(tmpdir(), 'fenn-editorial-'));
    mkdirSync(join(dir, 'chapters'));
    const chapter =
      '# One\r\n\r\n(slope)=\r\n## Slope\r\n\r\nRise over run.\r\n\r\n(other)=\r\n## Other\r\n\r\nMore.\r\n';
    writeFileSync(join(dir, 'chapters/01-a.md'), chapter);
    sh(dir, 'init', '--quiet');
    sh(dir, 'config', 'user.name', 'T');
    sh(dir, 'config', 'user.email', 't@example.org');
    sh(dir, 'add', '.');
    sh(dir, 'commit', '--quiet', '-m', 'First');
    const commit = sh(dir, 'rev-parse', 'HEAD');
    const git = nodeGitOps();
    const approval = { by: 'A', at: '2026-10-17', commit };
    const file = 'chapters/01-a.md';
    const lf = chapter.replace(/\r\n/g, '\n');
    expect(await approvalChange(dir, git, approval, file, lf)).toBeUndefined();
    const edited = lf.replace('More.', 'More words.');
    expect(await approvalChange(dir, git, approval, file, edited)).toBe(
      `${file} changed since it was approved at ${commit.slice(0, 7)}`,
    );
    expect(await approvalChange(dir, git, approval, file, edited, 'slope')).toBeUndefined();
    expect(await approvalChange(dir, git, approval, file, edited, 'other')).toBe(
      `section other changed since it was approved at ${commit.slice(0, 7)}`,
    );
    expect(await approvalChange(dir, git, approval, file, edited, 'new')).toBe(
      `section new is not in commit ${commit.slice(0, 7)}`,
    );
    expect(await approvalChange(dir, git, approval, 'chapters/01-b.md', edited)).toBe(
      `chapters/01-b.md is not in commit ${commit} under this name`,
    );
    expect(await approvalChange(dir, git, { ...approval, commit: 'abcdef1' }, file, edited)).toBe(
      'its approval names commit abcdef1, which this repository does not have',
    );

    writeFileSync(join(dir, file), edited);
    const fs = memoryBookFs({
      [STATUS]: `chapters:\n  01-a: { state: approved, approved: { by: A, at: 2026-10-17, commit: ${commit} }, sections: { Slope: drafted } }\n  02-b: { state: planned, title: Later }\n`,
      'editorial/comments/01-a.yml':
        comment('  anchor: { section: other }\n') + comment('', 'c-2').replace('open', 'resolved'),
      'editorial/outlines/02-b.md': '',
    });
    const record = await readEditorialRecord(dir, fs);
    expect(record.diagnostics).toEqual([]);
    const versioning = await versioningOf(dir, git);
    expect(versioning).toEqual({ kind: 'versioned', root: sh(dir, 'rev-parse', '--show-toplevel'), head: commit });
    const listing = await editorialState({
      folder: dir,
      record,
      git,
      chapters: [compileChapter(edited, file).chapter],
      sources: new Map([[file, edited]]),
    });
    const [a, b] = listing.chapters;
    expect(a).toMatchObject({ id: '01-a', title: 'One', number: 1, state: 'approved', listed: true, unsaved: true });
    expect(a.changed).toBe(`${file} changed since it was approved at ${commit.slice(0, 7)}`);
    expect(a.comments).toEqual({ open: 1, addressed: 0, resolved: 1, reopened: 0 });
    expect(a.sections.map((s) => [s.label, s.state, s.listed, s.changed, s.comments.open])).toEqual([
      ['slope', 'drafted', true, undefined, 0],
      ['other', 'approved', false, `section other changed since it was approved at ${commit.slice(0, 7)}`, 1],
    ]);
    expect(b).toMatchObject({
      id: '02-b',
      title: 'Later',
      state: 'planned',
      outline: 'editorial/outlines/02-b.md',
      unsaved: false,
    });
    expect(b.file).toBeUndefined();
  });

  it('tells a folder outside any repository from one without Git and from Git switched off', async () => {
    const dir = mkdtempSync(join(tmpdir(), 'fenn-plain-'));
    expect(await versioningOf(dir, nodeGitOps())).toEqual({ kind: 'not-versioned' });
    expect(await versioningOf(dir, nodeGitOps(false))).toEqual({ kind: 'no-git' });
    expect(await versioningOf(dir, false)).toEqual({ kind: 'off' });
  });
});
