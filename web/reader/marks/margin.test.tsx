// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, waitFor, configure } from '@testing-library/preact';
import type { ContentNode } from '../package/content';
import { ChapterView } from '../pages/chapter-view';
import { buildOutlines } from '../pages/outlines';
import { HOVER_LINGER_MS, MarksMargin } from './margin';
import type { MarksState } from './marks-state';
import { passages } from './passages';
import { memoryMarks } from './testing/memory-marks';

afterEach(cleanup);
// A loaded machine answers slowly; waiting longer costs nothing when it answers at once.
configure({ asyncUtilTimeout: 5000 });

const t = (value: string): ContentNode => ({ type: 'text', value });
const chapterOutlines = (...chapters: { file: string; children: ContentNode[] }[]) =>
  buildOutlines(chapters, ['review', 'progress'], undefined, undefined, 1);

describe('revealing a mark named in the address', () => {
  const outlines = chapterOutlines(
    {
      file: 'chapters/one.md',
      children: [
        { type: 'heading', depth: 1, children: [t('Motion')] },
        { type: 'paragraph', children: [t('Speed is distance over time.')] },
      ],
    },
    {
      file: 'chapters/two.md',
      children: [
        { type: 'heading', depth: 1, children: [t('Forces')] },
        { type: 'paragraph', children: [t('A push or a pull.')] },
      ],
    },
  );
  const setup = () => memoryMarks(outlines);
  const show = (marks: MarksState, revealId: number, done: unknown[]) =>
    render(
      <MarksMargin
        marks={marks}
        outline={outlines[0]}
        revealId={revealId}
        onOpen={() => undefined}
        onRevealDone={(e) => done.push(e?.mark.id ?? 'here')}
      >
        <ChapterView outline={outlines[0]} />
      </MarksMargin>,
    );

  it('focuses the passage of a mark in this chapter', async () => {
    const marks = await setup();
    await marks.bookmarkHere(outlines[0], passages(outlines[0])[1]);
    const id = marks.entries.value[0].mark.id!;
    const done: unknown[] = [];
    const view = show(marks, id, done);
    await waitFor(() => expect(done).toEqual(['here']));
    expect(document.activeElement).toBe(view.container.querySelector('.fenn-chapter > p'));
  });

  it('hands a mark of another chapter back, and says when a mark is gone', async () => {
    const marks = await setup();
    await marks.bookmarkHere(outlines[1], passages(outlines[1])[1]);
    const id = marks.entries.value[0].mark.id!;
    const done: unknown[] = [];
    show(marks, id, done);
    await waitFor(() => expect(done).toEqual([id]));
    cleanup();
    show(marks, 999, done);
    await waitFor(() => expect(marks.message.value?.text).toBe('That mark is no longer in your marks.'));
  });
});

describe('the margin', () => {
  it('hides the markers of passages on another page of a paged chapter', async () => {
    const outlines = chapterOutlines({
      file: 'chapters/one.md',
      children: [
        { type: 'heading', depth: 1, children: [t('Motion')] },
        { type: 'paragraph', children: [t('On this page.')] },
        { type: 'paragraph', children: [t('On the next page.')] },
      ],
    });
    const marks = await memoryMarks(outlines);
    const list = passages(outlines[0]);
    await marks.addQuestion(outlines[0], list[1], '');
    await marks.addQuestion(outlines[0], list[2], '');
    // The page shows the first two blocks; the third is not laid out.
    const rects = vi.spyOn(Element.prototype, 'getClientRects').mockImplementation(function (this: Element) {
      return (this.textContent === 'On the next page.' ? [] : [new DOMRect(0, 0, 10, 10)]) as unknown as DOMRectList;
    });
    try {
      const view = render(
        <div data-fenn-pages="1">
          <MarksMargin marks={marks} outline={outlines[0]} onOpen={() => undefined}>
            <ChapterView outline={outlines[0]} />
          </MarksMargin>
        </div>,
      );
      const items = [...view.container.querySelectorAll('ul.fenn-marks-margin > li')];
      expect(items.map((li) => li.hasAttribute('hidden'))).toEqual([false, true]);
    } finally {
      rects.mockRestore();
    }
  });

  it('puts a labelled marker by each open question of the chapter, which opens it', async () => {
    const outlines = chapterOutlines({
      file: 'chapters/one.md',
      children: [
        { type: 'heading', depth: 1, children: [t('Motion')] },
        { type: 'paragraph', children: [t('Speed is distance over time.')] },
      ],
    });
    const marks = await memoryMarks(outlines);
    const list = passages(outlines[0]);
    const id = (await marks.addQuestion(outlines[0], list[1], 'which time?'))!;
    await marks.addQuestion(outlines[0], list[1], '');
    await marks.setResolved((await marks.addQuestion(outlines[0], list[0], ''))!, true);
    const opened: number[] = [];
    const view = render(
      <MarksMargin marks={marks} outline={outlines[0]} onOpen={(m) => opened.push(m)}>
        <ChapterView outline={outlines[0]} />
      </MarksMargin>,
    );
    const margin = view.container.querySelector('ul.fenn-marks-margin')!;
    expect(margin.getAttribute('aria-label')).toBe('Your questions in this chapter');
    const markers = [...margin.querySelectorAll('button')];
    expect(markers.map((m) => m.getAttribute('aria-label'))).toEqual([
      "I don't get this: “Speed is distance over time.”. Your note: which time?",
      "I don't get this: “Speed is distance over time.”",
    ]);
    fireEvent.click(markers[0]);
    expect(opened).toEqual([id]);
    await waitFor(() => expect(document.getElementById('fenn-marks-styles')).not.toBeNull());
  });
});

describe('the hover "?"', () => {
  const outlines = chapterOutlines({
    file: 'chapters/one.md',
    children: [
      { type: 'heading', depth: 1, children: [t('Motion')] },
      { type: 'paragraph', children: [t('Speed is distance over time.')] },
      {
        type: 'paragraph',
        children: [t('See '), { type: 'link', url: '#x', children: [t('the table')] }, t('.')],
      },
    ],
  });
  const setup = async () => {
    const marks = await memoryMarks(outlines);
    const asked: number[] = [];
    const view = render(
      <MarksMargin marks={marks} outline={outlines[0]} onOpen={() => undefined} onAsk={(p) => asked.push(p)}>
        <ChapterView outline={outlines[0]} />
      </MarksMargin>,
    );
    const paragraphs = [...view.container.querySelectorAll('.fenn-chapter > p')];
    const hover = () => view.container.querySelector<HTMLButtonElement>('.fenn-marks-hover');
    return { view, paragraphs, hover, asked };
  };
  afterEach(() => vi.useRealTimers());

  it('shows for a mouse on a passage, opens a question on it, and goes 700 ms after the pointer leaves', async () => {
    const { paragraphs, hover, asked } = await setup();
    vi.useFakeTimers();
    fireEvent.pointerOver(paragraphs[0], { pointerType: 'mouse' });
    const button = hover()!;
    expect(button.getAttribute('aria-hidden')).toBe('true');
    expect(button.tabIndex).toBe(-1);
    expect(button.title).toBe("I don't get this");
    expect(button.getAttribute('data-passage')).toBe('1');
    fireEvent.click(button);
    expect(asked).toEqual([1]);

    // Moving on to the next passage moves the "?" with it.
    fireEvent.pointerOver(paragraphs[1], { pointerType: 'mouse' });
    expect(hover()!.getAttribute('data-passage')).toBe('2');

    fireEvent.pointerOut(paragraphs[1], { pointerType: 'mouse', relatedTarget: document.body });
    act(() => {
      vi.advanceTimersByTime(HOVER_LINGER_MS - 1);
    });
    expect(hover()).not.toBeNull();
    // Reaching the "?" itself keeps it.
    fireEvent.pointerEnter(hover()!, { pointerType: 'mouse' });
    act(() => {
      vi.advanceTimersByTime(HOVER_LINGER_MS * 2);
    });
    expect(hover()).not.toBeNull();
    fireEvent.pointerLeave(hover()!, { pointerType: 'mouse' });
    act(() => {
      vi.advanceTimersByTime(HOVER_LINGER_MS);
    });
    expect(hover()).toBeNull();
  });

  it('shows for a touch on a passage, but not for a touch on a link', async () => {
    const { paragraphs, hover } = await setup();
    fireEvent.pointerUp(paragraphs[1].querySelector('a')!, { pointerType: 'touch' });
    expect(hover()).toBeNull();
    fireEvent.pointerOver(paragraphs[1], { pointerType: 'touch' });
    expect(hover()).toBeNull();
    fireEvent.pointerUp(paragraphs[1], { pointerType: 'touch' });
    expect(hover()!.getAttribute('data-passage')).toBe('2');
  });

  it('offers nothing when no question can be asked', async () => {
    const marks = await memoryMarks(outlines, { load: false });
    const view = render(
      <MarksMargin marks={marks} outline={outlines[0]} onOpen={() => undefined}>
        <ChapterView outline={outlines[0]} />
      </MarksMargin>,
    );
    fireEvent.pointerOver(view.container.querySelector('.fenn-chapter > p')!, { pointerType: 'mouse' });
    expect(view.container.querySelector('.fenn-marks-hover')).toBeNull();
  });
});
