// @vitest-environment happy-dom
// The author's editorial walk through the editor root as the window mounts it, over the program's
// own Git (the native request tool): who you are, a chapter's state, a comment with its reply and
// resolution, an approval, a named version, the source compared and an old version brought back.
// Every act is read back with the git program.
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { editorBackend } from '../editor/backend';
import { EditorRoot } from '../editor/editor-root';
import type { SourceHost } from '../editor/source-host';
import { type NativeGit, gitProgram, nativeGit, tempFolder } from '../history/native-git-testing';
import { nodeBookFs } from '../source/node-book-fs';
import { previewRead } from '../source/preview-read';

const BOOK =
  'id: org.example.tide\ntitle: Tide\nversion: 1.0.0\nspec: "1.0"\nlanguage: en\nauthors: [Ann]\napprovers: [Ann]\n' +
  'capabilities:\n  required: []\n  optional: []\n';
const CHAPTER_A =
  '# The tide\n\nThe sea rises twice a day.\n\n(s-one)=\n## Why it rises\n\nThe moon pulls the water toward it.\n\n' +
  '## When it rises\n\nTables give the times for each harbour.\n';

let dir: string;
let native: NativeGit;
const git = (...args: string[]) => gitProgram(dir, ...args);
const newest = () => git('log', '-1', '--format=%an|%s');

beforeEach(() => {
  dir = tempFolder('walk');
  mkdirSync(join(dir, 'chapters'));
  writeFileSync(join(dir, 'book.yml'), BOOK);
  writeFileSync(join(dir, 'graph.yml'), 'concepts:\n  tides: { title: Tides, section: s-one }\n');
  writeFileSync(join(dir, 'chapters', '01-a.md'), CHAPTER_A);
  writeFileSync(join(dir, 'chapters', '02-b.md'), '# Charts\n\nA chart shows the depth of the water.\n');
  git('init', '-q', '-b', 'main');
  git('add', '.');
  git('-c', 'user.name=Setup', '-c', 'user.email=setup@example.org', 'commit', '-q', '-m', 'Start');
  native = nativeGit(dir);
});
afterEach(() => {
  cleanup();
  native.close();
});

async function mountRoot() {
  const fs = nodeBookFs(dir);
  const host: SourceHost = {
    root: dir,
    name: 'Tide',
    selfTest: false,
    fs,
    git: native.git,
    siblings: async () => [],
    watch: async () => () => undefined,
    report: async () => null,
    progress: async () => null,
  };
  const read = await previewRead(dir, undefined, { fs, check: false });
  // No address: the root shows the first chapter.
  location.hash = '';
  // A window wide enough for the outline and the margin to stand docked beside the page together.
  (window as unknown as { happyDOM: { setViewport(v: { width: number }): void } }).happyDOM.setViewport({
    width: 1600,
  });
  render(<EditorRoot book={read.book} backend={editorBackend(host, () => undefined)} />);
  return screen.findByRole('navigation', { name: 'Book outline' }, { timeout: 30000 });
}

const row = (id: string) => document.querySelector<HTMLElement>(`[data-ed-chapter="${id}"]`)!;

describe('the editorial walk in the editor root', () => {
  it('sets who you are, drafts, comments, replies, resolves, approves, names a version and brings one back', async () => {
    const outline = await mountRoot();
    await within(outline).findByText('Versions, comments and approvals say who made them: give your name and email.');
    // Who you are: kept in the book's repository.
    fireEvent.input(within(outline).getByLabelText('Your name'), { target: { value: 'Ann' } });
    fireEvent.input(within(outline).getByLabelText('Your email'), { target: { value: 'ann@example' } });
    fireEvent.click(within(outline).getByRole('button', { name: 'Keep my name' }));
    await within(outline).findByText('You are Ann, an approver.', {}, { timeout: 30000 });
    expect(git('config', '--local', 'user.name')).toBe('Ann');

    // The open chapter goes back to planned, with the thesis it lacks, then on to drafted: a
    // version for each.
    expect(row('01-a').dataset.state).toBe('drafted');
    const state = within(outline).getByRole('group', { name: 'State of The tide' });
    fireEvent.click(within(state).getByRole('button', { name: 'Planned' }));
    fireEvent.input(within(outline).getByLabelText('Thesis: what the chapter is for, in one sentence'), {
      target: { value: 'Why the sea rises and falls.' },
    });
    fireEvent.click(within(outline).getByRole('button', { name: 'Set to planned' }));
    await waitFor(() => expect(row('01-a').dataset.state).toBe('planned'), { timeout: 60000 });
    expect(newest()).toMatch(/^Ann\|.*01-a.*planned/);
    expect(readFileSync(join(dir, 'editorial', 'status.yml'), 'utf8')).toContain('Why the sea rises and falls.');
    fireEvent.click(within(state).getByRole('button', { name: 'Drafted' }));
    await waitFor(() => expect(row('01-a').dataset.state).toBe('drafted'), { timeout: 60000 });
    expect(newest()).toMatch(/^Ann\|.*01-a.*drafted/);
    expect(git('status', '--porcelain')).toBe('');
    // The section without a label is listed as such; the labelled one has its state choice.
    within(outline).getByText('No label');
    within(outline).getByRole('combobox', { name: 'State of section Why it rises' });

    // A comment on the chapter from the margin, a reply and its resolution.
    const margin = screen.getByRole('complementary', { name: 'Comments and history' });
    fireEvent.click(within(margin).getByRole('button', { name: 'Comment on the chapter' }));
    fireEvent.input(within(margin).getByLabelText('Comment'), { target: { value: 'The second sentence is long.' } });
    fireEvent.click(within(margin).getByRole('button', { name: 'Add comment' }));
    const card = await within(margin).findByRole('article', {}, { timeout: 30000 });
    const id = card.dataset.edThread!;
    expect(newest()).toBe(`Ann|Comment ${id} on 01-a: The second sentence is long.`);
    within(card).getByRole('button', { name: `Show where comment ${id} is: The whole chapter` });
    expect(row('01-a').dataset.open).toBe('1');

    fireEvent.click(within(card).getByRole('button', { name: 'Reply' }));
    fireEvent.input(within(card).getByLabelText('Reply'), { target: { value: 'Split it in two.' } });
    fireEvent.click(within(card).getByRole('button', { name: 'Send reply' }));
    await within(margin).findByText('Split it in two.', {}, { timeout: 30000 });
    expect(newest()).toBe(`Ann|Reply to ${id}: Split it in two.`);

    fireEvent.click(within(margin).getByRole('button', { name: 'Resolve' }));
    await within(margin).findByText('No comments to show with this filter.', {}, { timeout: 30000 });
    expect(newest()).toBe(`Ann|Resolve ${id}`);

    // Nothing left open and nothing unsaved: the approval runs at once and records the version.
    fireEvent.click(within(state).getByRole('button', { name: 'Approve' }));
    await waitFor(() => expect(row('01-a').dataset.state).toBe('approved'), { timeout: 60000 });
    const head = git('rev-parse', 'HEAD~1');
    expect(git('log', '-1', '--format=%(trailers:key=Fenn-Approved,valueonly)')).toBe('01-a');
    expect(git('log', '-1', '--format=%(trailers:key=Fenn-Approved-Version,valueonly)')).toBe(head);
    await within(outline).findByText(/^Approved by Ann on \d{4}-\d\d-\d\d at [0-9a-f]{7,}\.$/);

    // A named version from the history tab marks the chapter's newest version.
    fireEvent.click(within(margin).getByRole('tab', { name: 'History' }));
    await within(margin).findByText('Versions of chapters/01-a.md', {}, { timeout: 30000 });
    fireEvent.input(within(margin).getByLabelText('Message: what changed'), { target: { value: 'Ready for review' } });
    fireEvent.input(within(margin).getByLabelText('Name (optional), such as draft 1'), {
      target: { value: 'draft 1' },
    });
    fireEvent.click(within(margin).getByRole('button', { name: 'Save a version' }));
    await within(margin).findByText('Named: draft 1', {}, { timeout: 30000 });
    expect(git('log', '-1', '--format=%an|%s|%(trailers:key=Fenn-Version,valueonly)')).toBe(
      'Ann|Ready for review|draft 1',
    );
    within(margin).getByText(/^Approved by Ann on /);
    // The only version with no unsaved change has nothing to bring back.
    expect(within(margin).queryByRole('button', { name: /^Bring back version/ })).toBeNull();

    // A new text saved as a version; the first one compared with the file and brought back.
    writeFileSync(join(dir, 'chapters', '01-a.md'), CHAPTER_A.replace('twice a day', 'two times a day'));
    fireEvent.input(within(margin).getByLabelText('Message: what changed'), { target: { value: 'Plainer words' } });
    fireEvent.click(within(margin).getByRole('button', { name: 'Save a version' }));
    await waitFor(() => expect(newest()).toBe('Ann|Plainer words'), { timeout: 30000 });
    const first = git('log', '-1', '--format=%h', 'HEAD~1', '--', 'chapters/01-a.md');
    const back = await within(margin).findByRole('button', { name: `Bring back version ${first}` }, { timeout: 30000 });
    fireEvent.change(within(margin).getByLabelText('From'), { target: { value: first } });
    fireEvent.click(within(margin).getByRole('button', { name: 'Compare the source' }));
    const diff = await within(margin).findByRole('region', {
      name: `What changed in chapters/01-a.md from ${first} to the file as it is now`,
    });
    expect(diff.textContent).toContain('removed: -The sea rises twice a day.');
    expect(diff.textContent).toContain('added: +The sea rises two times a day.');

    fireEvent.click(back);
    // The old text is written first and saved as a version after: wait for both.
    await waitFor(
      () => {
        expect(readFileSync(join(dir, 'chapters', '01-a.md'), 'utf8')).toBe(CHAPTER_A);
        expect(newest()).toMatch(new RegExp(`^Ann\\|Bring back 01-a as of ${first} \\(\\d{4}-\\d\\d-\\d\\d\\)$`));
      },
      { timeout: 30000 },
    );
    expect(git('status', '--porcelain')).toBe('');
  }, 300000);

  it('keeps approving from one who is not an approver, saying why', async () => {
    git('config', 'user.name', 'Bo');
    git('config', 'user.email', 'bo@example.org');
    const outline = await mountRoot();
    await within(outline).findByText('You are Bo. Ann approves.', {}, { timeout: 30000 });
    const approve = within(outline).getByRole('button', { name: 'Approve' }) as HTMLButtonElement;
    expect(approve.disabled).toBe(true);
    within(outline).getByText('Only an approver approves: Ann.');
    const choice = within(outline).getByRole('combobox', { name: 'State of section Why it rises' });
    expect((within(choice).getByRole('option', { name: 'Approve' }) as HTMLOptionElement).disabled).toBe(true);
  }, 120000);
});
