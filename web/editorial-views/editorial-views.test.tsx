// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';
import type { PlacedThread } from '../history/editorial-ops';
import type { ImportResult } from '../history/review-import';
import type { UnitDiff } from '../history/unit-diff';
import { identityLine } from './book-outline';
import { changeStops, compareSummary } from './change-stops';
import { commentTone, layoutMarks, type LocatedThread } from './comment-marks';
import { CompareDialog } from './compare-dialog';
import { groupedChapter } from './compare-pane';
import type { EditorBackend, EditorState } from '../editor/backend';
import { EditorRoot } from '../editor/editor-root';
import type { EditorialBackend } from './editorial-backend';
import { importSummary } from './import-review-button';
import { LabelDialog } from './label-dialog';
import type { ChapterRow } from '../history/editorial-state';
import { SourceDiffView } from './source-diff-view';

afterEach(cleanup);

const VIEW: EditorState = {
  title: 'First Steps',
  bookId: 'b',
  you: undefined,
  approvers: [],
  versioning: 'versioned',
  git: 'built-in',
  chapters: [],
  bookComments: 0,
  statusFile: false,
  threads: [],
};

describe('who you are, in one sentence', () => {
  it.each([
    [{ you: { name: 'Ada', email: 'a@x', approver: true } }, 'You are Ada, an approver.'],
    [{ you: { name: 'Bo', email: 'b@x', approver: false }, approvers: ['Ada', 'Cy'] }, 'You are Bo. Ada, Cy approves.'],
    [{ you: { name: 'Bo', email: 'b@x', approver: false } }, 'You are Bo. The book names no approvers.'],
    [{}, 'Versions, comments and approvals say who made them: give your name and email.'],
    [
      { versioning: 'not-versioned' as const },
      "No name for you yet: it is kept in the book's repository, once its history starts.",
    ],
  ])('%o', (over, text) => {
    expect(identityLine({ ...VIEW, ...over })).toBe(text);
  });
});

const unit = (key: number, change: 'same' | 'changed' | 'added' | 'removed', from = key) => ({
  from,
  to: from + 1,
  key,
  change,
  kind: 'paragraph',
});

describe('the changes a comparison steps through', () => {
  it('takes one stop per key, the newer side when both have it, in key order', () => {
    const units: UnitDiff = {
      before: [unit(0, 'same'), unit(1, 'changed'), unit(2, 'removed')],
      after: [unit(0, 'same'), unit(1, 'changed'), unit(3, 'added', 2)],
      counts: { changed: 1, added: 1, removed: 1 },
    };
    expect(changeStops(units)).toEqual([
      { side: 'after', key: 1 },
      { side: 'before', key: 2 },
      { side: 'after', key: 3 },
    ]);
  });

  it.each([
    [{ changed: 0, added: 0, removed: 0 }, 'The two versions read the same.'],
    [{ changed: 2, added: 0, removed: 1 }, '2 changed, 1 removed.'],
    [{ changed: 0, added: 3, removed: 0 }, '3 added.'],
  ])('summarises %o', (counts, text) => expect(compareSummary(counts)).toBe(text));
});

describe('the units of a version on its page', () => {
  it('groups the top-level nodes of each unit and keeps the rest as they were', () => {
    const p = (value: string) => ({ type: 'paragraph', children: [{ type: 'text', value }] });
    const chapter = { file: 'chapters/a.md', children: [p('a'), p('b'), p('c'), p('d')] };
    const grouped = groupedChapter(chapter, [
      { from: 1, to: 3, key: 4, change: 'changed', kind: 'paragraph' },
      { from: 3, to: 4, key: 5, change: 'same', kind: 'paragraph' },
    ]);
    expect(grouped.children.map((n) => n.type)).toEqual(['paragraph', 'fenn:ed-diff', 'fenn:ed-diff']);
    expect(grouped.children[1]).toMatchObject({ change: 'changed', key: 4, children: [p('b'), p('c')] });
  });
});

const located = (id: string, tone: 'open' | 'addressed', top: number): LocatedThread => {
  const element = document.createElement('p');
  element.getBoundingClientRect = () =>
    ({ top, bottom: top + 20, left: 100, right: 500, width: 400, height: 20 }) as DOMRect;
  return { id, tone, element, words: 'on this block' };
};

describe('marks beside the page', () => {
  it('gives resolved threads no tone and addressed ones their own', () => {
    expect(
      ['open', 'addressed', 'resolved', 'reopened'].map((status) => commentTone({ status } as PlacedThread)),
    ).toEqual(['open', 'addressed', undefined, 'open']);
  });

  it('lets two comments on one line share a mark, open when either is open', () => {
    const place = { articleLeft: 80, marginLeft: 900, width: 1300, scrollY: 0 };
    const marks = layoutMarks(
      [located('c-1', 'addressed', 200), located('c-2', 'open', 202), located('c-3', 'addressed', 400)],
      place,
    );
    expect(marks).toHaveLength(2);
    expect(marks[0]).toMatchObject({
      ids: ['c-1', 'c-2'],
      tone: 'open',
      label: '2 comments here',
      left: 854,
      top: 200,
    });
    expect(marks[1]).toMatchObject({ ids: ['c-3'], tone: 'addressed', label: 'Comment on this block' });
    // Without a docked margin the mark keeps to the window's right edge, never left of the article.
    expect(layoutMarks([located('c-1', 'open', 10)], { ...place, marginLeft: undefined, width: 90 })[0].left).toBe(104);
  });
});

const IMPORT: ImportResult = {
  file: 'review.fennreview',
  reviewer: 'Rita',
  saved: '2026-12-01T10:00',
  book: { id: 'b', version: '1.0.0', title: 'First Steps' },
  threads: [],
  replies: [],
  already: 0,
  notPlaced: [],
  warnings: [],
};

describe('the report of an import', () => {
  it.each([
    [{}, "Nothing new in Rita's review."],
    [{ already: 3 }, "Nothing new in Rita's review."],
    [
      { threads: [{ id: 'c-1', chapter: 'a', where: 'a', place: 'found' }], replies: [{ to: 'c-0' }, { to: 'c-9' }] },
      "Imported 1 comment and 2 replies from Rita's review.",
    ],
    [
      { replies: [{ to: 'c-0' }], notPlaced: [{ what: 'comment 2', why: 'no chapter x', fix: 'skip it' }] },
      "Imported 1 reply from Rita's review. 1 could not be placed.",
    ],
  ])('%o', (over, text) => expect(importSummary({ ...IMPORT, ...over } as ImportResult)).toBe(text));
});

describe('source changes', () => {
  it('shows the patch without its file headers, the added and removed lines said as such', () => {
    const diff = 'diff --git a/x b/x\nindex 1..2 100644\n--- a/x\n+++ b/x\n@@ -1,2 +1,2 @@\n same\n-old\n+new\n';
    render(<SourceDiffView diff={diff} file="chapters/a.md" from="abc1234" to="now" />);
    const region = screen.getByRole('region', {
      name: 'What changed in chapters/a.md from abc1234 to the file as it is now',
    });
    expect([...region.children].map((l) => l.textContent)).toEqual([
      '@@ -1,2 +1,2 @@',
      ' same',
      'removed: -old',
      'added: +new',
    ]);
  });

  it('says when the chapter is the same', () => {
    render(<SourceDiffView diff="" file="chapters/a.md" from="abc1234" to="def5678" />);
    expect(screen.getByText('The chapter is the same in abc1234 and def5678.')).toBeTruthy();
  });
});

describe('the compare dialog', () => {
  const side = (version: string) => ({
    chapter: 'a',
    file: 'chapters/a.md',
    version,
    date: '2026-12-01T10:00:00+00:00',
    manifest: { id: 'b', title: 'B' },
    graph: { concepts: {} },
    content: { file: 'chapters/a.md', children: [{ type: 'paragraph', children: [{ type: 'text', value: 'Same.' }] }] },
    assets: {},
    borrowed: [],
    diagnostics: [],
  });

  function open(units: UnitDiff) {
    let closed = 0;
    const backend = {
      compareRendered: async () => ({ before: side('abc1234'), after: side('now'), units }),
      compare: async () => ({ chapter: 'a', file: 'chapters/a.md', from: 'abc1234', to: 'now', diff: '' }),
    } as unknown as EditorialBackend;
    render(
      <CompareDialog
        backend={backend}
        request={{ chapter: 'a', file: 'chapters/a.md', from: 'abc1234', to: 'now' }}
        onClose={() => closed++}
      />,
    );
    return { closed: () => closed };
  }

  it('reads two identical versions as the same, with both steps disabled, and closes on Escape', async () => {
    const dialog = open({
      before: [unit(0, 'same')],
      after: [unit(0, 'same')],
      counts: { changed: 0, added: 0, removed: 0 },
    });
    await screen.findByText('The two versions read the same.');
    expect(screen.getByText(/abc1234 · 2026-12-01 → Now, as the file is/)).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Previous change' }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole('button', { name: 'Next change' }) as HTMLButtonElement).disabled).toBe(true);
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Close' }));
    fireEvent.keyDown(screen.getByRole('button', { name: 'Close' }), { key: 'Escape' });
    expect(dialog.closed()).toBe(1);
  });

  it('steps through the changes counting from 1, round again after the last', async () => {
    open({
      before: [unit(0, 'same'), unit(1, 'changed')],
      after: [unit(0, 'same'), unit(1, 'changed'), unit(2, 'added', 2)],
      counts: { changed: 1, added: 1, removed: 0 },
    });
    await screen.findByText('1 changed, 1 added.');
    const next = screen.getByRole('button', { name: 'Next change' });
    fireEvent.click(next);
    await screen.findByText('1 changed, 1 added. Change 1 of 2.');
    fireEvent.click(next);
    fireEvent.click(next);
    await screen.findByText('1 changed, 1 added. Change 1 of 2.');
    fireEvent.click(screen.getByRole('button', { name: 'Source changes' }));
    await screen.findByText('The chapter is the same in abc1234 and the file as it is now.');
  });
});

describe('the label dialog', () => {
  it('writes only a checked label without a problem, and drops the answer to an older check', async () => {
    const checks: { label: string; answer: (c: { problem?: string }) => void }[] = [];
    const added: string[] = [];
    const backend = {
      planLabel: async () => ({
        chapter: 'a',
        file: 'chapters/a.md',
        line: 9,
        title: 'When it rises',
        editions: [],
        proposal: 'tide-when-rises',
        from: 'heading',
        prefix: 'tide',
      }),
      checkLabel: (_c: string, _l: number, label: string) => new Promise((answer) => checks.push({ label, answer })),
      addLabel: async (_c: string, _l: number, label: string) => {
        added.push(label);
        return { message: `Section "When it rises" of a is labelled ${label}.` };
      },
    } as unknown as EditorialBackend;
    let closed = false;
    const act = async (work: () => Promise<string | void>) => void (await work());
    render(
      <LabelDialog
        backend={backend}
        chapter={{ id: 'a', title: 'A', file: 'chapters/a.md' } as ChapterRow}
        section={{ title: 'When it rises', line: 9 }}
        act={act}
        onClose={() => (closed = true)}
      />,
    );
    const field = (await screen.findByLabelText('Label')) as HTMLInputElement;
    expect(field.value).toBe('tide-when-rises');
    screen.getByText(
      "Proposed from the heading, with the book's prefix tide-. Checked against this book; no edition of it is beside it.",
    );
    const write = screen.getByRole('button', { name: 'Write the label' }) as HTMLButtonElement;
    // While the proposal is being checked, nothing can be written.
    expect(write.disabled).toBe(true);
    screen.getByText('Checking…');
    fireEvent.input(field, { target: { value: 'tide-times' } });
    await waitFor(() => expect(checks.map((c) => c.label)).toEqual(['tide-when-rises', 'tide-times']));
    checks[1].answer({ problem: 'tide-times is already a label in b' });
    await screen.findByText('It cannot be used: tide-times is already a label in b.');
    // The proposal's answer comes late and is not taken.
    checks[0].answer({});
    await new Promise((r) => setTimeout(r, 50));
    expect(write.disabled).toBe(true);
    fireEvent.input(field, { target: { value: 'tide-when' } });
    await waitFor(() => expect(checks).toHaveLength(3));
    checks[2].answer({});
    await screen.findByText('Free to use.');
    expect(write.disabled).toBe(false);
    fireEvent.click(write);
    await waitFor(() => expect(closed).toBe(true));
    expect(added).toEqual(['tide-when']);
  });
});

describe('the outline and the margin in the editor root', () => {
  const backend = {
    context: { dir: '/book', git: undefined, fs: undefined },
    state: async () => VIEW,
    onChange: () => () => undefined,
    reloadBook: () => undefined,
  } as unknown as EditorBackend;
  const width = (px: number) => {
    (window as unknown as { happyDOM: { setViewport(v: { width: number }): void } }).happyDOM.setViewport({
      width: px,
    });
    window.dispatchEvent(new Event('resize'));
  };
  const modes = () => {
    const data = document.documentElement.dataset;
    const outline = document.getElementById('fenn-ed-outline')!;
    const margin = document.getElementById('fenn-ed-margin')!;
    return {
      outline: data.editorOutline,
      margin: data.editorMargin,
      outlineShown: !outline.hidden,
      marginShown: !margin.hidden,
    };
  };
  afterEach(() => width(1024));

  it('keeps one layout: the attributes say what is shown, one panel over the page at a time', async () => {
    width(1000);
    render(<EditorRoot book={undefined} backend={backend} />);
    const dock = screen.getByRole('toolbar', { name: 'Editor' });
    await waitFor(() => expect(document.querySelector('[data-editor-ready]')).not.toBeNull());
    expect(modes()).toEqual({ outline: 'closed', margin: 'closed', outlineShown: false, marginShown: false });

    // The margin's toggle stands in the dock, beside the outline's, not in a corner of its own.
    fireEvent.click(within(dock).getByRole('button', { name: 'Comments and history' }));
    expect(modes()).toEqual({ outline: 'closed', margin: 'open', outlineShown: false, marginShown: true });
    fireEvent.click(within(dock).getByRole('button', { name: 'Outline' }));
    expect(modes()).toEqual({ outline: 'open', margin: 'closed', outlineShown: true, marginShown: false });
    fireEvent.click(within(dock).getByRole('button', { name: 'Comments and history' }));
    expect(modes()).toEqual({ outline: 'closed', margin: 'open', outlineShown: false, marginShown: true });
    fireEvent.click(screen.getByRole('button', { name: 'Close comments and history' }));
    expect(modes()).toEqual({ outline: 'closed', margin: 'closed', outlineShown: false, marginShown: false });

    // Wide enough, the margin docks and its toggle goes; the outline still opens over the page.
    width(1300);
    await waitFor(() => expect(modes().margin).toBe('docked'));
    expect(modes().marginShown).toBe(true);
    expect(within(dock).queryByRole('button', { name: 'Comments and history' })).toBeNull();
    fireEvent.click(within(dock).getByRole('button', { name: 'Outline' }));
    expect(modes()).toEqual({ outline: 'open', margin: 'docked', outlineShown: true, marginShown: true });
  });
});
