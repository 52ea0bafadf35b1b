// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import { act, cleanup, fireEvent, render } from '@testing-library/preact';
import type { GridFigure, LineFigure, MapFigure } from '../views/figure-model';
import { answerOf, type Draft } from './draft';
import { fieldKey } from './answer-field';
import { figureCoordinateText, toggleValues, withValues } from './figure-fields';
import { ANSWER_FIELDS } from './field-table';
import { FieldHarness } from './testing/field-harness';
import type { PartView } from './session-view';

afterEach(cleanup);

type HarnessProps = Omit<Parameters<typeof FieldHarness>[0], 'fields' | 'label' | 'domId'>;
const Harness = (props: HarnessProps) => <FieldHarness {...props} fields={ANSWER_FIELDS} label="Answer" domId="f" />;
const $ = <T extends Element = HTMLInputElement>(c: Element, sel: string) => c.querySelector(sel) as T;
const key = (target: Element, k: string) =>
  act(() => void target.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true })));
const last = (drafts: Draft[]) => drafts[drafts.length - 1];

const QUARTERS: LineFigure = { kind: 'line', axes: [{ lo: 0, hi: 3 }], fractions: 4, items: [] };
const SIGNED: LineFigure = { kind: 'line', axes: [{ lo: -5, hi: 5 }], items: [] };
const GRID: GridFigure = { kind: 'grid', rows: 2, cols: 3, shades: [0, 0, 0, 0, 0, 0] };
const MAP: MapFigure = {
  kind: 'map',
  cells: ['AB', 'CB'],
  regions: ['A', 'B', 'C'],
  colours: 2,
  values: [0, 0, 0],
  clashes: [],
};

const onFigure = (answerType: string, figure: unknown): PartView => ({
  id: 'p',
  answerType,
  previewable: false,
  layout: { kind: 'figure', figure } as PartView['layout'],
});

describe('the position on a figure', () => {
  it('is picked for position answers on lines and grids, and toggles for vectors on grids and maps', () => {
    expect(fieldKey(onFigure('position', QUARTERS))).toBe('figure-position');
    expect(fieldKey(onFigure('vector', GRID))).toBe('figure-toggle');
    expect(fieldKey(onFigure('vector', MAP))).toBe('figure-toggle');
  });

  it.each([
    [0.75, 4, '3/4'],
    [1.5, 4, '3/2'],
    [2, 4, '2'],
    [-0.25, 4, '-1/4'],
    [0.3, 4, '0.3'],
    [1 / 3, undefined, '0.333333'],
  ])('writes %s on a line in 1/%s as %s', (n, d, text) => {
    expect(figureCoordinateText(n, d, false)).toBe(text);
  });

  it('moves the marker by keys into the draft, writes fractions in the input, and offers no decimal keyboard', () => {
    const drafts: Draft[] = [];
    const part = onFigure('position', QUARTERS);
    const { container } = render(<Harness part={part} drafts={drafts} />);
    const input = $(container, '#f-x');
    expect(input.getAttribute('aria-label')).toBe('Answer, position');
    expect(input.getAttribute('inputmode')).toBe('text');
    expect(container.querySelector('.fenn-sign-toggle, .fenn-sign-wrap')).toBeNull();
    const slider = $(container, '[data-drag="position"]');
    expect(slider.getAttribute('aria-label')).toBe('Answer marker');
    expect(container.querySelector('svg')!.getAttribute('aria-label')).toBe('Answer: place the marker');
    key(slider, 'ArrowRight');
    key($(container, '[data-drag="position"]'), 'ArrowRight');
    key($(container, '[data-drag="position"]'), 'ArrowRight');
    expect(last(drafts).position).toEqual({ x: 0.75, y: 0 });
    expect(answerOf(part, last(drafts))).toEqual({ x: 0.75, y: 0 });
    expect($(container, '#f-x').value).toBe('3/4');
    key($(container, '[data-drag="position"]'), 'End');
    expect($(container, '#f-x').value).toBe('3');
  });

  it('counts every key pressed before the page has painted the moves before it', async () => {
    const drafts: Draft[] = [];
    const { container } = render(<Harness part={onFigure('position', QUARTERS)} drafts={drafts} />);
    // Held down, an arrow key repeats faster than frames come: each press re-renders the field (a
    // microtask) but no deferred effect has run in between.
    for (let i = 0; i < 5; i++) {
      $(container, '[data-drag="position"]').dispatchEvent(
        new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true, cancelable: true }),
      );
      await Promise.resolve();
    }
    await act(async () => {});
    expect(last(drafts).position).toEqual({ x: 1.25, y: 0 });
    expect($(container, '[data-drag="position"]').getAttribute('aria-valuenow')).toBe('1.25');
  });

  it('places the marker at a typed number, and sends text it cannot read as typed', () => {
    const drafts: Draft[] = [];
    const part = onFigure('position', SIGNED);
    const { container } = render(<Harness part={part} drafts={drafts} />);
    expect(container.querySelector('.fenn-sign-wrap')).not.toBeNull();
    fireEvent.input($(container, '#f-x'), { target: { value: '-2.5' } });
    expect(last(drafts).position).toEqual({ x: -2.5, y: 0 });
    expect($(container, '[data-drag="position"]').getAttribute('aria-valuenow')).toBe('-2.5');
    fireEvent.input($(container, '#f-x'), { target: { value: '2 +' } });
    expect(answerOf(part, last(drafts))).toBe('2 +');
    expect($(container, '#f-x').value).toBe('2 +');
  });

  it('on a grid gives a row and a column, from row 1, column 1 at the first arrow', () => {
    const drafts: Draft[] = [];
    const part = onFigure('position', GRID);
    const { container } = render(<Harness part={part} drafts={drafts} />);
    expect($(container, '#f-row').getAttribute('aria-label')).toBe('Answer, row');
    expect($(container, '#f-col').getAttribute('aria-label')).toBe('Answer, column');
    key($(container, '[data-drag="position"]'), 'ArrowRight');
    expect(last(drafts).position).toEqual({ x: 1, y: 1 });
    key($(container, '[data-drag="position"]'), 'ArrowRight');
    expect(last(drafts).position).toEqual({ x: 1, y: 2 });
    expect([$(container, '#f-row').value, $(container, '#f-col').value]).toEqual(['1', '2']);
    fireEvent.input($(container, '#f-row'), { target: { value: '2' } });
    expect(last(drafts).position).toEqual({ x: 2, y: 2 });
    fireEvent.input($(container, '#f-col'), { target: { value: 'three' } });
    expect(last(drafts).position).toEqual({ x: 2, y: 2 });
  });

  it('takes nothing while disabled', () => {
    const drafts: Draft[] = [];
    const { container } = render(<Harness part={onFigure('position', QUARTERS)} drafts={drafts} disabled />);
    key($(container, '[data-drag="position"]'), 'ArrowRight');
    expect(drafts).toHaveLength(0);
    expect($(container, '#f-x').disabled).toBe(true);
  });
});

describe('shading and colouring on a figure', () => {
  it('starts from the figure, then draws the draft once it holds components', () => {
    const shaded: GridFigure = { ...GRID, shades: [0.7, 0.2, 0, 0, 1, 0] };
    const blank = { mode: 'text', components: ['', ''] } as unknown as Draft;
    expect(toggleValues(shaded, blank)).toEqual([1, 0, 0, 0, 1, 0]);
    const typed = { mode: 'components', components: ['0', '1', 'x', '', '', '1'] } as unknown as Draft;
    expect(toggleValues(shaded, typed)).toEqual([0, 1, 0, 0, 0, 1]);
    expect(withValues(MAP, [1, 2, 0])).toMatchObject({ values: [1, 2, 0], clashes: [] });
    expect(withValues(MAP, [1, 1, 2])).toMatchObject({ clashes: [['A', 'B']] });
  });

  it('shades cells by Space and writes every cell into the draft', () => {
    const drafts: Draft[] = [];
    const part = onFigure('vector', GRID);
    const { container } = render(<Harness part={part} drafts={drafts} />);
    expect(container.querySelector('svg')!.getAttribute('aria-label')).toBe('Answer: shade the cells');
    expect(container.textContent).toContain('Arrow keys move between cells.');
    key($(container, '[data-cell="4"]'), ' ');
    expect(answerOf(part, last(drafts))).toEqual({ components: ['0', '0', '0', '0', '1', '0'] });
    expect($(container, '[data-cell="4"]').getAttribute('aria-checked')).toBe('true');
    key($(container, '[data-cell="4"]'), 'Enter');
    expect(last(drafts).components).toEqual(['0', '0', '0', '0', '0', '0']);
  });

  it('colours a region by digit and names the clash', () => {
    const drafts: Draft[] = [];
    const part = onFigure('vector', MAP);
    const { container } = render(<Harness part={part} drafts={drafts} />);
    expect(container.textContent).toContain('up to 2');
    key($(container, '[data-region="A"]'), '1');
    key($(container, '[data-region="B"]'), '1');
    expect(last(drafts).components).toEqual(['1', '1', '0']);
    const desc = container.querySelector('.fenn-lines-desc')!.textContent;
    expect(desc).toContain('A and B share a colour.');
  });
});
