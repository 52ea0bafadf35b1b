// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, waitFor, configure } from '@testing-library/preact';
import { DEFAULT_WORDS } from '../../i18n/catalogues';
import type { ContentNode } from '../package/content';
import { ChapterView, FIRST_BLOCKS, LATER_BLOCKS, PARTED_ABOVE } from './chapter-view';
import type { GateSnapshot } from '../session/types';
import { GateBlock, gateRuleText, type GateFacts } from './gate-block';
import { buildOutlines } from './outlines';

afterEach(cleanup);
// A loaded machine answers slowly; waiting longer costs nothing when it answers at once.
configure({ asyncUtilTimeout: 5000 });
const t = (value: string): ContentNode => ({ type: 'text', value });

describe('chapter view', () => {
  const [outline] = buildOutlines(
    [
      {
        file: 'chapters/01-speed.md',
        children: [
          { type: 'heading', depth: 1, children: [t('Speed')] },
          {
            type: 'paragraph',
            children: [
              t('Fast'),
              { type: 'footnoteReference', identifier: 'b' },
              t(' and slow'),
              { type: 'footnoteReference', identifier: 'a' },
              t('.'),
              { type: 'footnoteReference', identifier: 'b' },
              { type: 'footnoteReference', identifier: 'none', label: 'x' },
            ],
          },
          { type: 'paragraph', children: [{ type: 'fenn:x', expr: '3 * 4' }] },
          { type: 'footnoteDefinition', identifier: 'a', children: [{ type: 'paragraph', children: [t('Note A.')] }] },
          { type: 'footnoteDefinition', identifier: 'b', children: [{ type: 'paragraph', children: [t('Note B.')] }] },
        ],
      },
    ],
    ['review', 'progress'],
    undefined,
    undefined,
    1,
  );

  it('draws an article with its anchors, values and notes numbered by first use', () => {
    const { container } = render(<ChapterView outline={outline} />);
    const article = container.querySelector('article.fenn-chapter')!;
    expect(article.getAttribute('data-chapter')).toBe('speed');
    expect(article.querySelector('h1')!.id).toBe('speed');
    expect([...article.querySelectorAll('.fenn-footnote-ref')].map((s) => s.textContent)).toEqual(['1', '2', '1', 'x']);
    const notes = article.querySelector('section.fenn-footnotes')!;
    expect(notes.querySelector('h2')!.textContent).toBe('Notes');
    expect([...notes.querySelectorAll('li')].map((li) => [li.id, li.textContent])).toEqual([
      ['fn-b', 'Note B. ↩'],
      ['fn-a', 'Note A. ↩'],
    ]);
    const back = notes.querySelector('a.fenn-footnote-back')!;
    expect(back.getAttribute('href')).toBe('#fnref-b');
    expect(back.getAttribute('aria-label')).toBe('Back to the text of note 1');
    expect(article.querySelector('.fenn-math annotation')!.textContent).toBe('12');
  });
});

describe('formulas of a long chapter', () => {
  it('typesets the first screen at once and the rest soon after, in order', async () => {
    const children: ContentNode[] = [{ type: 'heading', depth: 1, children: [t('Long')] }];
    for (let i = 0; i < 50; i++)
      children.push({ type: 'paragraph', children: [{ type: 'inlineMath', value: `x_{${i}} + ${i}` }] });
    const [outline] = buildOutlines([{ file: 'long.md', children }], ['review', 'progress'], undefined, undefined, 1);
    const { container } = render(<ChapterView outline={outline} />);
    const pending = () => container.querySelectorAll('.fenn-math--pending');
    expect(container.querySelectorAll('.fenn-math')).toHaveLength(50);
    expect(pending()).toHaveLength(10);
    expect(pending()[0].textContent).toBe('x_{40} + 40');
    // Typesetting the rest waits for idle time, which a loaded machine hands out slowly.
    await waitFor(() => expect(pending()).toHaveLength(0), { timeout: 20_000 });
    expect(container.querySelectorAll('.fenn-math .katex')).toHaveLength(50);
  });
});

describe('gate block', () => {
  const node: ContentNode = {
    type: 'fenn:gate',
    id: 'g',
    requires: { kind: 'all', exercises: ['a', 'b', 'c'] },
    children: [],
  };
  const facts = (chapters: Record<string, string>): GateFacts => ({
    exercise: (id) => (id in chapters ? { chapter: chapters[id], number: String(id.charCodeAt(0) - 96) } : undefined),
    nowOpen: ['Acceleration'],
    reread: [{ concept: 'Speed', title: 'Average speed', href: '#/speed/average' }],
    now: 0,
    exerciseHref: (id) => `#exercise-${id}`,
  });

  it.each([
    [
      'all in this chapter',
      node,
      { a: 'one', b: 'one', c: 'one' },
      'It passes when you have solved all 3 exercises in this chapter, between them covering every skill above, without seeing their solutions first.',
    ],
    [
      'all across two chapters',
      node,
      { a: 'one', b: 'two', c: 'one' },
      'It passes when you have solved all 3 exercises, between them covering every skill above, without seeing their solutions first.',
    ],
    [
      'two of three',
      { ...node, requires: { kind: 'k-of', k: 2, exercises: ['a', 'b', 'c'] } },
      { a: 'one', b: 'one', c: 'one' },
      'It passes when you have solved 2 of the 3 exercises in this chapter, between them covering every skill above, without seeing their solutions first.',
    ],
  ])('%s', (_name, gateNode, chapters, sentence) => {
    expect(gateRuleText(gateNode, 'one', facts(chapters), DEFAULT_WORDS)).toBe(sentence);
  });

  const snapshot: GateSnapshot = {
    id: 'g',
    chapter: 'one',
    passed: false,
    certifies: [
      { id: 'speed', title: 'Speed', state: 'open' },
      { id: 'units', title: 'Units', state: 'learned' },
    ],
    required: 3,
    counted: ['a'],
    uncovered: [{ id: 'speed', title: 'Speed' }],
    missed: [{ id: 'speed', title: 'Speed' }],
    covering: ['b', 'c'],
    notCounted: [],
    needsReveal: [],
    explanation: ['Pass 2 more exercises (1 of 3 so far).'],
  };

  it('shows what is left while not passed', () => {
    const { container } = render(
      <GateBlock node={node} snapshot={snapshot} hasSession facts={facts({ a: 'one', b: 'one', c: 'one' })} />,
    );
    const gate = container.querySelector('.fenn-gate')!;
    expect(container.querySelector('section')!.id).toBe('gate-g');
    expect(gate.getAttribute('data-passed')).toBe('false');
    expect(gate.getAttribute('data-counted')).toBe('1');
    expect(container.querySelectorAll('.fenn-gate-bar')).toHaveLength(3);
    expect(container.querySelectorAll('.fenn-gate-bar-on')).toHaveLength(1);
    expect([...container.querySelectorAll('.fenn-gate-concept')].map((li) => li.textContent)).toEqual([
      '○Speed (not shown yet)',
      '✓Units (shown)learned',
    ]);
    expect(gate.textContent).toContain('Exercises that show it: Exercise 2 and Exercise 3.');
    expect(gate.textContent).toContain('Worth reading again before your next try:Speed: Average speed');
    expect(gate.textContent).not.toContain('Now open');
  });

  it('says it passed and what it opened', () => {
    const passed: GateSnapshot = {
      ...snapshot,
      passed: true,
      certifies: [{ id: 'speed', title: 'Speed', state: 'learned' }],
      explanation: ['You have shown that you can work with Speed.'],
    };
    const { container } = render(<GateBlock node={node} snapshot={passed} hasSession facts={facts({})} />);
    expect(container.querySelector('.fenn-gate-passed')!.textContent).toBe(
      '✓ Checkpoint passed. You have shown that you can work with Speed. Short reviews of these skills will come back over the next days to keep them fresh.',
    );
    expect(container.querySelector('.fenn-gate-unlocked')!.textContent).toBe('Now open: Acceleration.');
    expect(container.querySelector('.fenn-gate-rule')).toBeNull();
  });

  it('warns when the device clock is behind the saved progress, and only then', () => {
    const warned = render(
      <GateBlock node={node} snapshot={snapshot} clockBehindMs={2 * 3_600_000} hasSession facts={facts({})} />,
    );
    expect(warned.container.querySelector('.fenn-gate')!.textContent).toContain(
      "Your device's clock is about 2 hours behind your saved progress.",
    );
    cleanup();
    const calm = render(<GateBlock node={node} snapshot={snapshot} hasSession facts={facts({})} />);
    expect(calm.container.querySelector('.fenn-gate')!.textContent).not.toContain('clock');
  });

  it('says the progress is loading without a session', () => {
    const { container } = render(<GateBlock node={node} hasSession={false} facts={facts({})} />);
    expect(container.textContent).toContain('Loading your progress…');
  });
});

describe('a long chapter in parts', () => {
  const blocks = (n: number): ContentNode[] => [
    { type: 'heading', depth: 1, children: [t('Long')] },
    ...Array.from({ length: n - 2 }, (_, i): ContentNode => ({ type: 'paragraph', children: [t(`Paragraph ${i}.`)] })),
    { type: 'paragraph', children: [t('The end'), { type: 'footnoteReference', identifier: 'n' }] },
    { type: 'footnoteDefinition', identifier: 'n', children: [{ type: 'paragraph', children: [t('A note.')] }] },
  ];
  const outlineOf = (n: number) =>
    buildOutlines([{ file: 'long.md', children: blocks(n) }], ['review', 'progress'], undefined, undefined, 1)[0];
  const drawn = (view: ReturnType<typeof render>) => view.container.querySelector('.fenn-chapter')!.children.length;

  it('draws the first screen at once and the rest after, with the notes at the end', async () => {
    const outline = outlineOf(PARTED_ABOVE + 40);
    const view = render(<ChapterView outline={outline} />);
    expect(drawn(view)).toBe(FIRST_BLOCKS);
    expect(view.container.querySelector('.fenn-footnotes')).toBeNull();
    await waitFor(() => expect(view.container.querySelector('.fenn-footnotes')).not.toBeNull());
    // Every block but the note's definition, then the notes.
    expect(drawn(view)).toBe(outline.chapter.children.length);
    expect(view.container.querySelector('.fenn-chapter > p:last-of-type')!.textContent).toBe('The end1');
  });

  it('adds no part in the frame of its first paint, even when its effects ran before that frame', async () => {
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, 'requestAnimationFrame').mockImplementation((f) => frames.push(f));
    vi.spyOn(window, 'cancelAnimationFrame').mockImplementation(() => {});
    try {
      const view = render(<ChapterView outline={outlineOf(PARTED_ABOVE + 100)} />);
      // A busy page runs the effects on preact's timer, before any frame.
      await act(() => new Promise((resolve) => setTimeout(resolve, 150)));
      expect(drawn(view)).toBe(FIRST_BLOCKS);
      expect(frames.length).toBeGreaterThan(0);
      // The frame paints the first part alone; the next comes once it is painted.
      await act(() => {
        for (const f of frames.splice(0)) f(0);
      });
      expect(drawn(view)).toBe(FIRST_BLOCKS);
      await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
      expect(drawn(view)).toBe(FIRST_BLOCKS + LATER_BLOCKS);
    } finally {
      vi.restoreAllMocks();
    }
  });

  it('draws a chapter whole when asked, and a short one always', () => {
    // Each block draws one element, the note's definition none, and the notes one more.
    const long = outlineOf(PARTED_ABOVE + 40);
    expect(drawn(render(<ChapterView outline={long} whole />))).toBe(long.chapter.children.length);
    cleanup();
    const short = outlineOf(PARTED_ABOVE - 1);
    expect(short.chapter.children.length).toBe(PARTED_ABOVE);
    expect(drawn(render(<ChapterView outline={short} />))).toBe(PARTED_ABOVE);
  });
});
