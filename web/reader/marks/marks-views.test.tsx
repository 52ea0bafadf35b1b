// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render, waitFor, configure } from '@testing-library/preact';
import { DEFAULT_WORDS } from '../../i18n/catalogues';
import type { ContentNode } from '../package/content';
import { buildOutlines } from '../pages/outlines';
import { MarksState } from './marks-state';
import { MarksButtons, MarksList } from './marks-views';
import { passages } from './passages';
import { memoryMarks } from './testing/memory-marks';

afterEach(cleanup);
// A loaded machine answers slowly; waiting longer costs nothing when it answers at once.
configure({ asyncUtilTimeout: 5000 });
const t = (value: string): ContentNode => ({ type: 'text', value });
const outlines = buildOutlines(
  [
    {
      file: 'chapters/one.md',
      children: [
        { type: 'heading', depth: 1, children: [t('Motion')] },
        { type: 'heading', depth: 2, children: [t('Speed')] },
        { type: 'paragraph', children: [t('Speed is distance over time.')] },
      ],
    },
  ],
  ['review', 'progress'],
  undefined,
  undefined,
  1,
);
const list = passages(outlines[0]);
const chapterHref = (o: { slug: string }, section?: string) => `#/${o.slug}${section ? `/${section}` : ''}`;

const withMarks = () => memoryMarks(outlines);

describe('marks list', () => {
  it('groups open questions, bookmarks and resolved questions, and acts on them', async () => {
    const marks = await withMarks();
    await marks.bookmarkHere(outlines[0], list[1]);
    const q = (await marks.addQuestion(outlines[0], list[2], 'why?'))!;
    const view = render(<MarksList marks={marks} chapterHref={chapterHref} />);
    expect([...view.container.querySelectorAll('h3')].map((h) => h.textContent)).toEqual(['Questions', 'Bookmarks']);
    const link = view.container.querySelector(`[data-mark-link="${q}"]`)!;
    expect(link.getAttribute('href')).toBe(`#/one/@mark-${q}`);
    expect(link.textContent).toBe('?Question: Ch 1 · Speed“Speed is distance over time.”why?');
    fireEvent.click(view.getByText('I get it now'));
    await waitFor(() =>
      expect([...view.container.querySelectorAll('h3')].map((h) => h.textContent)).toEqual(['Bookmarks', 'Resolved']),
    );
    await waitFor(() => expect(document.activeElement?.getAttribute('data-mark-link')).toBeTruthy());
    expect(view.container.textContent).toContain('Remove bookmark: Ch 1 · Speed');
  });

  it('shows nothing without marks, and disabled buttons while marks are unavailable', async () => {
    const marks = await withMarks();
    expect(render(<MarksList marks={marks} chapterHref={chapterHref} />).container.innerHTML).toBe('');
    cleanup();
    const closed = new MarksState({ store: null, bookId: 'b', outlines, now: () => 1, words: DEFAULT_WORDS });
    const view = render(<MarksButtons marks={closed} onBookmark={() => undefined} onAsk={() => undefined} />);
    const buttons = view.container.querySelectorAll('button');
    expect([...buttons].map((b) => [b.disabled, b.getAttribute('title')])).toEqual([
      [true, 'Bookmark this place'],
      [true, "I don't get this: mark the passage at the top of the page"],
    ]);
    expect(document.querySelectorAll('#fenn-marks-styles')).toHaveLength(1);
  });
});
