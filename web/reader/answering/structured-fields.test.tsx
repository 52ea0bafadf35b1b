// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render } from '@testing-library/preact';
import { SETTLE_MS } from './answer-field';
import { answerOf, emptyDraft, initialDraft, type Draft } from './draft';
import { ANSWER_FIELDS } from './field-table';
import { FieldHarness } from './testing/field-harness';
import { namedEntry } from './matrix-field';
import { dragPlace, indentBy, leaveOut, moveTo, putBack } from './order-moves';
import type { LearnerVerdict, PartView } from './session-view';

afterEach(cleanup);

type HarnessProps = Omit<Parameters<typeof FieldHarness>[0], 'fields' | 'label' | 'domId'>;
const Harness = (props: HarnessProps) => <FieldHarness {...props} fields={ANSWER_FIELDS} label="Answer" domId="f" />;

const $ = <T extends Element = HTMLInputElement>(c: Element, sel: string) => c.querySelector(sel) as T;
const invalidIds = (c: Element) => [...c.querySelectorAll('[aria-invalid="true"]')].map((e) => e.id);
const said = (c: Element) => c.querySelector('[role="status"]')!.textContent;
const flush = () => act(() => void vi.advanceTimersByTime(0));

describe('matrix field', () => {
  const matrix: PartView = {
    id: 'm',
    answerType: 'matrix',
    previewable: true,
    layout: { kind: 'matrix', rows: 3, cols: 3 },
  };
  const fail = (message: string): LearnerVerdict => ({ status: 'fail', message });

  it.each([
    ['Row 2, column 3: this entry is not right.', { row: 2, col: 3 }],
    ['row 10 col 1: x', { row: 10, col: 1 }],
    ['2, 3: starts with digits', undefined],
    ['Not right yet: row 2, column 3', undefined],
    ['Check the signs.', undefined],
    [undefined, undefined],
  ])('reads the entry named by %j', (message, entry) => {
    expect(namedEntry(message)).toEqual(entry);
  });

  it('labels the group and its entries, and moves down and up a column with the arrow keys', () => {
    const { container } = render(<Harness part={matrix} />);
    expect($(container, '.fenn-ans-label').textContent).toBe('Answer (a 3 × 3 matrix, one entry per field)');
    expect(container.querySelectorAll('input')).toHaveLength(9);
    expect($(container, '#f-m1-2').getAttribute('aria-label')).toBe('Answer, row 2, column 3');
    $(container, '#f-m1-2').focus();
    fireEvent.keyDown($(container, '#f-m1-2'), { key: 'ArrowDown' });
    expect(document.activeElement?.id).toBe('f-m2-2');
    fireEvent.keyDown($(container, '#f-m2-2'), { key: 'ArrowDown' });
    expect(document.activeElement?.id).toBe('f-m2-2');
    fireEvent.keyDown($(container, '#f-m2-2'), { key: 'ArrowUp' });
    expect(document.activeElement?.id).toBe('f-m1-2');
  });

  it.each([
    ['the named entry only', fail('Row 2, column 3: not right.'), false, ['f-m1-2']],
    [
      'every entry without a place',
      fail('Some entries are wrong.'),
      false,
      Array.from({ length: 9 }, (_, i) => `f-m${Math.floor(i / 3)}-${i % 3}`),
    ],
    ['nothing when stale', fail('Row 2, column 3: not right.'), true, []],
  ])('marks %s', (_name, verdict, stale, ids) => {
    const { container } = render(<Harness part={matrix} verdict={verdict} stale={stale} />);
    expect(invalidIds(container)).toEqual(ids);
  });

  it('sends rows, and previews only once every entry is filled and none holds a comma', () => {
    vi.useFakeTimers();
    try {
      const part: PartView = { ...matrix, layout: { kind: 'matrix', rows: 1, cols: 2 } };
      const seen: string[] = [];
      const drafts: Draft[] = [];
      const preview = (text: string) => (seen.push(text), { tex: text });
      const { container } = render(<Harness part={part} preview={preview} drafts={drafts} />);
      fireEvent.input($(container, '#f-m0-0'), { target: { value: '1,5' } });
      fireEvent.input($(container, '#f-m0-1'), { target: { value: '2' } });
      act(() => void vi.advanceTimersByTime(SETTLE_MS));
      expect(seen).toEqual([]);
      fireEvent.input($(container, '#f-m0-0'), { target: { value: '1.5' } });
      expect(seen).toEqual(['[[1.5, 2]]']);
      expect(answerOf(part, drafts.at(-1)!)).toEqual({ rows: [['1.5', '2']] });
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('order moves', () => {
  const base: Draft = {
    ...emptyDraft({ id: 'o', answerType: 'order' }),
    order: ['a', 'b', 'c'],
    indents: { a: 0, b: 8, c: 0 },
  };

  it.each([
    ['moves an item down', moveTo(base, 'a', 2), ['a', 'b', 'c'], ['b', 'c', 'a'], []],
    ['refuses a place outside the list', moveTo(base, 'a', 3), [], ['a', 'b', 'c'], []],
    ['leaves an item out', leaveOut(base, 'b'), [], ['a', 'c'], ['b']],
    ['puts an item back at the end', putBack(leaveOut(base, 'a'), 'a'), [], ['b', 'c', 'a'], []],
  ])('%s', (_name, got, _unused, order, left) => {
    expect(got.order).toEqual(order);
    expect(got.left).toEqual(left);
  });

  it('keeps indents within 0 to 8 and changes nothing at the ends', () => {
    expect(indentBy(base, 'b', 1)).toBe(base);
    expect(indentBy(base, 'a', -1)).toBe(base);
    expect(indentBy(base, 'a', 1).indents.a).toBe(1);
    expect(indentBy(base, 'a', 1).touched).toBe(true);
  });

  it('places a dragged item after the middles above the pointer', () => {
    expect(dragPlace([10, 30, 50], 0, 40)).toBe(1);
    expect(dragPlace([10, 30, 50], 2, 5)).toBe(0);
    expect(dragPlace([10, 30, 50], 1, 60)).toBe(2);
  });
});

describe('order field', () => {
  const order = (extra: object = {}): PartView => ({
    id: 'o',
    answerType: 'order',
    layout: {
      kind: 'order',
      items: [
        { id: 'a', label: 'def f():', code: true },
        { id: 'b', label: 'return 1', code: true },
        { id: 'c', label: 'print(f())', code: true },
      ],
      indent: false,
      distractors: false,
      ...extra,
    },
  });

  it('writes the help line the part needs', () => {
    const plain = render(<Harness part={order()} />);
    expect($(plain.container, '#f-help').textContent).toBe(
      'Drag an item by its handle, or focus the handle and press the up or down arrow key to move it (Home and End move it to the ends). Or use the buttons beside it.',
    );
    cleanup();
    const all = render(<Harness part={order({ indent: true, distractors: true })} />);
    expect($(all.container, '#f-help').textContent).toContain(
      'ends); the right and left arrow keys indent it; Delete leaves it out. Or use the buttons beside it. Some items do not belong: leave them out.',
    );
  });

  it('keeps the focus on a moved grip for the next key, pressed before the page has painted', async () => {
    const drafts: Draft[] = [];
    const part = order();
    const { container } = render(<Harness part={part} drafts={drafts} />);
    $(container, '#f-grip-a').focus();
    // Each key goes to whatever has the focus; between them the field re-renders (a microtask)
    // and reorders the list, but no deferred effect runs.
    for (const key of ['End', 'Home', 'ArrowDown']) {
      document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
      await Promise.resolve();
      await Promise.resolve();
    }
    expect(document.activeElement?.id).toBe('f-grip-a');
    expect(answerOf(part, drafts.at(-1)!)).toEqual({ order: ['b', 'a', 'c'] });
  });

  it('is put in order by keys on the grip alone, announcing each move and keeping the focus', () => {
    vi.useFakeTimers();
    try {
      const drafts: Draft[] = [];
      const part = order({ indent: true });
      const { container } = render(<Harness part={part} drafts={drafts} />);
      expect(answerOf(part, initialDraft(part))).toBeUndefined();
      const grip = (id: string) => $(container, `#f-grip-${id}`);
      grip('c').focus();
      fireEvent.keyDown(grip('c'), { key: 'End' });
      fireEvent.keyDown(grip('c'), { key: 'Home' });
      flush();
      expect(said(container)).toBe('print(f()): moved to place 1 of 3.');
      expect(document.activeElement?.id).toBe('f-grip-c');
      fireEvent.keyDown(grip('a'), { key: 'ArrowUp' });
      fireEvent.keyDown(grip('b'), { key: 'ArrowRight' });
      flush();
      expect(said(container)).toBe('return 1: indented 1 step.');
      expect(grip('b').getAttribute('aria-label')).toBe('return 1, place 3 of 3, indented 1');
      expect(answerOf(part, drafts.at(-1)!)).toEqual({ order: ['a', 'c', 'b'], indents: [0, 0, 1] });
    } finally {
      vi.useRealTimers();
    }
  });

  it('moves the focus after leaving out the last item, and to Put back when the list is empty', () => {
    vi.useFakeTimers();
    try {
      const part = order({ distractors: true });
      const { container } = render(<Harness part={part} />);
      fireEvent.keyDown($(container, '#f-grip-c'), { key: 'Delete' });
      flush();
      expect(said(container)).toBe('print(f()): left out.');
      expect(document.activeElement?.id).toBe('f-grip-b');
      fireEvent.keyDown($(container, '#f-grip-b'), { key: 'Delete' });
      flush();
      fireEvent.keyDown($(container, '#f-grip-a'), { key: 'Backspace' });
      flush();
      expect(document.activeElement?.id).toBe('f-back-a');
      fireEvent.click($(container, '#f-back-b'));
      flush();
      expect(said(container)).toBe('return 1: put back, at place 1 of 1.');
      expect(document.activeElement?.id).toBe('f-grip-b');
    } finally {
      vi.useRealTimers();
    }
  });

  it('moves with the buttons, handing the focus to the other arrow at an end', () => {
    vi.useFakeTimers();
    try {
      const { container } = render(<Harness part={order()} />);
      fireEvent.click($(container, '#f-tool-up-b'));
      flush();
      expect([...container.querySelectorAll('ol > li')].map((li) => li.getAttribute('data-item'))).toEqual([
        'b',
        'a',
        'c',
      ]);
      expect(document.activeElement?.id).toBe('f-tool-down-b');
      expect($(container, '#f-tool-up-b').disabled).toBe(true);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('table field', () => {
  const given = (text: string) => ({
    kind: 'given',
    header: false,
    children: text ? [{ type: 'text', value: text }] : [],
  });
  const asked = (id: string, label: string, units?: string) => ({
    kind: 'asked',
    id,
    label,
    answerType: 'number',
    ...(units ? { units } : {}),
  });
  const table: PartView = {
    id: 't',
    answerType: 'table',
    previewable: true,
    layout: {
      kind: 'table',
      rows: [
        [given(''), given('time'), given('distance')],
        [given('walk'), asked('t1', 'walk time', 's'), asked('d1', 'walk distance')],
      ],
      align: ['left', 'right', 'right'],
      values: {},
    },
  };

  it('keeps an empty first header cell plain, makes row headers, and labels asked cells with units', () => {
    const { container } = render(<Harness part={table} />);
    const first = container.querySelectorAll('tr')[0];
    expect([...first.children].map((c) => c.tagName)).toEqual(['TD', 'TH', 'TH']);
    expect(container.querySelectorAll('tr')[1].children[0].tagName).toBe('TH');
    expect($(container, '#f-cell-t1').getAttribute('aria-label')).toBe('walk time (in s)');
    expect($(container, '#f-cell-d1').getAttribute('aria-label')).toBe('walk distance');
    expect($(container, '[data-cell="t1"]').getAttribute('data-align')).toBe('right');
  });

  it('marks each cell by its own verdict and notes the failing ones', () => {
    const verdict: LearnerVerdict = {
      status: 'fail',
      message: 'Some cells are not right.',
      detail: { cells: { t1: { status: 'pass' }, d1: { status: 'fail' } } },
    };
    const { container } = render(<Harness part={table} verdict={verdict} />);
    expect(invalidIds(container)).toEqual(['f-cell-d1']);
    expect($(container, '#f-note-d1').textContent).toBe('walk distance: not right yet.');
    expect($(container, '#f-cell-d1').getAttribute('aria-describedby')).toBe('f-note-d1');
    expect($(container, '[data-cell="t1"] .fenn-ans-table-mark').textContent).toBe(' ✓');
  });

  it('marks every cell when the verdict has no per-cell detail, and none when it is stale', () => {
    const verdict: LearnerVerdict = { status: 'fail', message: 'Not right.' };
    const { container } = render(<Harness part={table} verdict={verdict} />);
    expect(invalidIds(container)).toEqual(['f-cell-t1', 'f-cell-d1']);
    cleanup();
    const stale = render(<Harness part={table} verdict={verdict} stale />);
    expect(invalidIds(stale.container)).toEqual([]);
  });

  it('previews only the focused cell, sending its id before its text', () => {
    const seen: string[] = [];
    const drafts: Draft[] = [];
    const { container } = render(
      <Harness part={table} preview={(t) => (seen.push(t), { tex: 't' })} drafts={drafts} />,
    );
    fireEvent.focus($(container, '#f-cell-t1'));
    fireEvent.input($(container, '#f-cell-t1'), { target: { value: '12' } });
    expect(seen).toEqual(['t1\u001f12']);
    expect($(container, '#f-cell-t1').getAttribute('aria-describedby')).toBe('f-preview');
    expect($(container, '#f-cell-d1').getAttribute('aria-describedby')).toBeNull();
    expect(answerOf(table, drafts.at(-1)!)).toEqual({ cells: { t1: '12', d1: '' } });
  });
});

describe('plane position field on the reader plane', () => {
  const view = { kind: 'plane', x: { lo: { value: -5 }, hi: { value: 5 } }, y: { lo: { value: 0 }, hi: { value: 4 } } };
  const part: PartView = { id: 'p', answerType: 'position', view };

  it('starts the marker at the centre, moves it by keys into the draft and the inputs', () => {
    const drafts: Draft[] = [];
    const { container } = render(<Harness part={part} drafts={drafts} />);
    const marker = $(container, '[data-handle="answer"]') as unknown as SVGGElement;
    expect(marker.getAttribute('aria-label')).toBe('Answer marker, (0, 2)');
    expect($(container, 'svg.fenn-plane-svg').getAttribute('aria-label')).toBe(
      'Answer: a plane to place the marker on',
    );
    fireEvent.keyDown(marker, { key: 'ArrowRight' });
    fireEvent.keyDown(marker, { key: 'ArrowDown' });
    expect(answerOf(part, drafts.at(-1)!)).toEqual({ x: 0.1, y: 1.9 });
    expect($(container, '#f-x').value).toBe('0.1');
    expect($(container, '#f-y').value).toBe('1.9');
    // No sign key on y: the plane starts at 0 there.
    expect(container.querySelectorAll('[data-sign-toggle]')).toHaveLength(1);
  });

  it('keeps its plane, the focused handle and its place when the session hands over an equal view', () => {
    const { container, rerender } = render(<Harness part={part} />);
    const marker = $(container, '[data-handle="answer"]') as unknown as SVGGElement;
    marker.focus();
    fireEvent.keyDown(marker, { key: 'ArrowRight' });
    rerender(<Harness part={{ ...part, view: structuredClone(view) }} />);
    expect($(container, '[data-handle="answer"]')).toBe(marker);
    expect(document.activeElement).toBe(marker);
    // A view that differs draws a new plane.
    rerender(<Harness part={{ ...part, view: { ...view, y: { lo: { value: -1 }, hi: { value: 4 } } } }} />);
    expect($(container, '[data-handle="answer"]')).not.toBe(marker);
  });

  it('moves the marker when a coordinate is typed', () => {
    const { container } = render(<Harness part={part} />);
    fireEvent.input($(container, '#f-x'), { target: { value: '-2.5' } });
    expect($(container, '[data-handle="answer"]').getAttribute('aria-label')).toBe('Answer marker, (\u22122.5, 2)');
  });
});
