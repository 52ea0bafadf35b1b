// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { wordsFor } from '../../i18n/catalogues';
import type { GridFigure, LineFigure, MapFigure, TapeFigure } from '../views/figure-model';
import { describeLinesFigure, linesShortState } from './lines-describe';
import { renderLinesFigure } from './lines-render';
import { escapeMarkup, fractionTex, lineValueText, majorStep, snapTo, textWidth } from './lines-text';
import { lineTicks } from './lines-ticks';
import { createLinesView, type LinesView } from './lines-view';

const words = wordsFor('en', 'adult');
const young = wordsFor('en', 'young');

const line = (over: Partial<LineFigure> = {}): LineFigure => ({
  kind: 'line',
  axes: [{ lo: 0, hi: 3 }],
  items: [],
  ...over,
});
const grid = (rows: number, cols: number, shades?: number[]): GridFigure => ({
  kind: 'grid',
  rows,
  cols,
  shades: shades ?? Array.from({ length: rows * cols }, () => 0),
});
const MAP: MapFigure = {
  kind: 'map',
  cells: ['AAB', 'CCB'],
  regions: ['A', 'B', 'C'],
  colours: 3,
  values: [0, 0, 0],
  clashes: [],
};

let views: LinesView[] = [];
afterEach(() => {
  for (const v of views) v.destroy();
  views = [];
  document.body.replaceChildren();
});

function mount(options: Parameters<typeof createLinesView>[1]): LinesView {
  const host = document.createElement('div');
  document.body.append(host);
  const v = createLinesView(host, options);
  views.push(v);
  return v;
}

const key = (target: Element, k: string, extra: KeyboardEventInit = {}) =>
  target.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true, ...extra }));

describe('number texts on the figures', () => {
  it('writes fractions, mixed numbers, decimals and grouped whole numbers', () => {
    const cases: [number, number | undefined, typeof words, string][] = [
      [1.25, 4, young, '1 1/4'],
      [1.25, 4, words, '5/4'],
      [0.75, 4, words, '3/4'],
      [-0.5, 4, words, '\u22121/2'],
      [2, 4, words, '2'],
      [0.3, 4, words, '0.3'],
      [12345, undefined, words, '12 345'],
      [-2.5, undefined, words, '\u22122.5'],
      [0.1 + 0.2, undefined, words, '0.3'],
      [2.5, undefined, wordsFor('uk', 'adult'), '2,5'],
    ];
    for (const [v, d, w, want] of cases) expect(lineValueText(v, d, w), `${v} in 1/${d}`).toBe(want);
    expect(fractionTex(1.25, 4, true)).toBe('1\\frac{1}{4}');
    expect(fractionTex(-0.75, 4, false)).toBe('-\\frac{3}{4}');
    expect(fractionTex(1, 4, false)).toBeUndefined();
  });

  it('snaps to the steps from the origin, inside the range, at 12 digits', () => {
    const cases: [number, number, number, number, number, number][] = [
      [0.30000000000000004, 0, 0.1, 0, 1, 0.3],
      [7.3, 0, 0.5, 0, 5, 5],
      [1.26, 1, 0.25, 0, 3, 1.25],
      [-0.04, 0, 0.1, -1, 1, 0],
    ];
    for (const [v, origin, step, lo, hi, want] of cases) expect(snapTo(v, origin, step, lo, hi)).toBe(want);
    expect(Object.is(snapTo(-0.04, 0, 0.1, -1, 1), -0)).toBe(false);
  });

  it('takes major steps of 1, 2 or 5 that split the span into at most ten', () => {
    expect([majorStep(0, 10), majorStep(0, 20), majorStep(0, 1), majorStep(0, 3), majorStep(-50, 50)]).toEqual([
      1, 2, 0.1, 1, 10,
    ]);
  });

  it('escapes markup and drops control characters', () => {
    expect(escapeMarkup('<script>"a" & \'b\'\u0001</script>')).toBe(
      '&lt;script&gt;&quot;a&quot; &amp; &#39;b&#39;&lt;/script&gt;',
    );
  });
});

describe('ticks', () => {
  it('labels quarter ticks only when they stand far enough apart', () => {
    const wide = lineTicks({ lo: 0, hi: 2, length: 440, fractions: 4, major: false }, words);
    const narrow = lineTicks({ lo: 0, hi: 8, length: 200, fractions: 4, major: false }, words);
    expect(wide.filter((t) => t.label).map((t) => t.label)).toEqual([
      '0',
      '1/4',
      '1/2',
      '3/4',
      '1',
      '5/4',
      '3/2',
      '7/4',
      '2',
    ]);
    expect(narrow.filter((t) => t.label).every((t) => Number.isInteger(t.value))).toBe(true);
    expect(narrow).toHaveLength(33);
  });

  it('labels every tick of a double line with the value on its own axis', () => {
    const got = renderLinesFigure(
      line({
        axes: [
          { lo: 0, hi: 1 },
          { lo: 0, hi: 100 },
        ],
      }),
      { words },
    );
    const doc = new DOMParser().parseFromString(got.svg, 'image/svg+xml');
    const texts = [...doc.querySelectorAll('text')].map((t) => t.textContent);
    // Each labelled tick is written on the upper line, then on the lower one.
    const pairs = Array.from({ length: texts.length / 2 }, (_, i) => [Number(texts[2 * i]), Number(texts[2 * i + 1])]);
    expect(pairs.length).toBeGreaterThan(2);
    for (const [upper, lower] of pairs) expect(lower).toBeCloseTo(upper * 100, 9);
    expect(pairs).toContainEqual([0.2, 20]);
  });
});

describe('drawing', () => {
  it('writes one standalone svg named by its label, labels escaped', () => {
    const fig = line({ items: [{ kind: 'point', at: 1, axis: 0, label: '<script>alert(1)</script>' }] });
    const got = renderLinesFigure(fig, { words, label: 'Where is 1?' });
    expect(got.svg.startsWith('<svg xmlns="http://www.w3.org/2000/svg"')).toBe(true);
    expect(got.svg).toContain('viewBox="0 0 480 ');
    expect(got.svg).toContain('aria-label="Where is 1?"');
    expect(got.svg).not.toContain('<script');
    expect(got.geometry.kind).toBe('line');
  });

  it('sizes a grid by its width and leaves room for column marks', () => {
    const plain = renderLinesFigure(grid(3, 4), { words });
    const marked = renderLinesFigure({ ...grid(3, 4), colMarks: ['a', 'b', 'c', 'd'] }, { words });
    expect(plain.geometry).toMatchObject({ kind: 'grid', cell: 40, rows: 3, cols: 4 });
    expect(plain.height).toBe(10 + 3 * 40 + 10);
    expect(marked.height).toBe(plain.height + 28);
  });

  it('draws the border between two neighbours of one colour dashed in the clash colour', () => {
    const clashing: MapFigure = { ...MAP, values: [1, 2, 1], clashes: [['A', 'C']] };
    const svg = renderLinesFigure(clashing, { words }).svg;
    expect((svg.match(/stroke:var\(--_clash\)/gu) ?? []).length).toBe(2);
    expect(renderLinesFigure(MAP, { words }).svg).not.toContain('--_clash');
  });

  it("moves a stretch's label below the axis while the position or the expected answer stands under it", () => {
    const fig = line({ items: [{ kind: 'interval', from: 1, to: 2, axis: 0, label: 'one metre' }] });
    const labelY = (overlay: Parameters<typeof renderLinesFigure>[1]['overlay']) => {
      const drawn = renderLinesFigure(fig, { words, overlay });
      const svg = new DOMParser().parseFromString(drawn.svg, 'image/svg+xml');
      const label = [...svg.querySelectorAll('text')].find((t) => t.textContent === 'one metre')!;
      if (drawn.geometry.kind !== 'line') throw new Error('not a line');
      const axisY = drawn.geometry.axes[0].y;
      return { side: Number(label.getAttribute('y')) < axisY ? 'above' : 'below', height: drawn.height };
    };
    const cases: [string, Parameters<typeof renderLinesFigure>[1]['overlay'], string][] = [
      ['no overlay', undefined, 'above'],
      ['the position away from the stretch', { position: { at: 0.25 } }, 'above'],
      ['the position under the label', { position: { at: 1.5 } }, 'below'],
      ['the pennant reaching into the label from its left', { position: { at: 1.25 } }, 'below'],
      ['the expected answer under the label', { expected: { at: 1.5 } }, 'below'],
    ];
    for (const [what, overlay, side] of cases) expect(labelY(overlay).side, what).toBe(side);
    // The figure keeps its height while the learner moves the position across the label.
    expect(labelY({ position: { at: 0.25 } }).height).toBe(labelY({ position: { at: 1.5 } }).height);
  });

  it("keeps the labels above a tape's bar 3 apart, each moved right past the one it would touch", () => {
    const tape: TapeFigure = {
      kind: 'tape',
      lo: 0,
      hi: 10,
      rows: [
        {
          label: '',
          segments: [
            // Too narrow for their labels, whose middles stand less than a label's width and 3 apart.
            { from: 0, to: 0.9, label: 'abcde' },
            { from: 0.9, to: 1.8, label: 'fghij' },
            { from: 1.8, to: 2.2, label: 'klmno' },
            { from: 2.2, to: 10, label: 'the rest' },
          ],
          braces: [],
        },
      ],
    };
    const svg = new DOMParser().parseFromString(renderLinesFigure(tape, { words, width: 480 }).svg, 'image/svg+xml');
    const above = ['abcde', 'fghij', 'klmno'].map((t) => {
      const el = [...svg.querySelectorAll('text')].find((e) => e.textContent === t)!;
      const half = textWidth(t, 13) / 2;
      return { x0: Number(el.getAttribute('x')) - half, x1: Number(el.getAttribute('x')) + half };
    });
    for (let i = 1; i < above.length; i++) expect(above[i].x0 - above[i - 1].x1).toBeGreaterThanOrEqual(3 - 1e-6);
  });

  it('draws a tape with a scale only when a position or expected answer is laid on it', () => {
    const tape: TapeFigure = {
      kind: 'tape',
      lo: 0,
      hi: 10,
      rows: [{ label: 'Mia', segments: [{ from: 0, to: 4, label: '4' }], braces: [] }],
    };
    expect(renderLinesFigure(tape, { words }).svg).not.toContain('data-axis');
    const withScale = renderLinesFigure(tape, { words, overlay: { position: { at: 3 } } });
    expect(withScale.svg).toContain('data-axis="0"');
    expect(withScale.geometry).toMatchObject({ kind: 'tape', lo: 0, hi: 10 });
  });
});

describe('descriptions', () => {
  it('describes lines, tapes, grids and maps', () => {
    expect(describeLinesFigure(line({ fractions: 4, items: [{ kind: 'point', at: 0.75, axis: 0 }] }), words)).toBe(
      'A number line from 0 to 3, marked in quarters. It shows a point at 3/4.',
    );
    const tape: TapeFigure = {
      kind: 'tape',
      lo: 0,
      hi: 10,
      rows: [
        {
          segments: [
            { from: 0, to: 4, label: 'x' },
            { from: 4, to: 10, label: '6' },
          ],
          braces: [{ from: 0, to: 10, label: '10' }],
        },
      ],
    };
    expect(describeLinesFigure(tape, words)).toBe(
      'A tape diagram. Bar 1: parts x (4 long) and 6, with a brace under it from 0 to 10 marked 10.',
    );
    expect(describeLinesFigure(grid(2, 2, [1, 0, 0, 1]), words)).toBe(
      'A grid of 2 rows and 2 columns, 2 of 4 cells shaded. 1 is shaded, 0 blank. Row 1: 1, 0. Row 2: 0, 1.',
    );
    expect(describeLinesFigure(grid(21, 20), words)).not.toContain('Row 1');
    const clashing: MapFigure = { ...MAP, values: [1, 2, 1], clashes: [['A', 'C']] };
    expect(describeLinesFigure(clashing, words)).toBe(
      'A map of 3 regions, A, B and C. A borders B and C. B borders A and C. C borders A and B. Colours: A colour 1, B colour 2, C colour 1. A and C share a colour.',
    );
    expect(describeLinesFigure(MAP, words)).toContain('No region is coloured yet; there are 3 colours.');
    expect(linesShortState(grid(2, 2, [1, 1, 0, 0]), words)).toBe('2 of 4 cells shaded');
  });
});

describe('the interactive view', () => {
  it('keys move the position by its step, End and past the end stop at the top, each announced', () => {
    const announce = vi.fn();
    const onPosition = vi.fn();
    const v = mount({
      figure: line({ fractions: 4 }),
      overlay: { position: { at: 1, label: 'Your answer' } },
      words,
      announce,
      onPosition,
    });
    const slider = () => v.element.querySelector('[data-drag="position"]')!;
    expect(slider().getAttribute('role')).toBe('slider');
    expect(slider().getAttribute('aria-valuetext')).toBe('Your answer: 1');
    key(slider(), 'ArrowRight');
    expect(onPosition).toHaveBeenLastCalledWith(1.25);
    expect(announce).toHaveBeenLastCalledWith('Your answer: 5/4');
    expect(slider().getAttribute('aria-valuetext')).toBe('Your answer: 5/4');
    key(slider(), 'End');
    expect(onPosition).toHaveBeenLastCalledWith(3);
    key(slider(), 'ArrowRight', { shiftKey: true });
    expect(onPosition).toHaveBeenCalledTimes(2);
    key(slider(), 'Home');
    expect(onPosition).toHaveBeenLastCalledWith(0);
  });

  it('a disabled position takes no keys and leaves the tab order', () => {
    const onPosition = vi.fn();
    const v = mount({ figure: line(), overlay: { position: { at: 1 }, disabled: true }, words, onPosition });
    const slider = v.element.querySelector('[data-drag="position"]')!;
    expect(slider.getAttribute('tabindex')).toBeNull();
    key(slider, 'ArrowRight');
    expect(onPosition).not.toHaveBeenCalled();
  });

  it('the first arrow on a grid with no cell chosen goes to row 1, column 1', () => {
    const onPosition = vi.fn();
    const announce = vi.fn();
    const v = mount({ figure: grid(3, 3), overlay: { position: { label: 'Spot' } }, words, onPosition, announce });
    const picker = () => v.element.querySelector('[data-drag="position"]')!;
    expect(picker().getAttribute('aria-label')).toBe('Spot: no cell chosen. Arrow keys move it.');
    key(picker(), 'ArrowDown');
    expect(onPosition).toHaveBeenLastCalledWith([1, 1]);
    key(picker(), 'ArrowDown');
    key(picker(), 'ArrowRight');
    expect(onPosition).toHaveBeenLastCalledWith([2, 2]);
    expect(announce).toHaveBeenLastCalledWith('Spot: row 2, column 2');
    expect(picker().getAttribute('aria-label')).toBe('Spot: row 2, column 2. Arrow keys move it.');
  });

  it('toggles cells for an answer, moves the focus between them and reports every value', () => {
    const onToggle = vi.fn();
    const announce = vi.fn();
    const v = mount({
      figure: grid(2, 3, [0, 1, 0, 0, 0, 0.6]),
      overlay: { answerToggle: true },
      words,
      onToggle,
      announce,
    });
    const cell = (i: number) => v.element.querySelector(`[data-cell="${i}"]`)! as HTMLElement;
    expect(cell(0).getAttribute('tabindex')).toBe('0');
    expect(cell(5).getAttribute('aria-checked')).toBe('true');
    key(cell(0), ' ');
    expect(onToggle).toHaveBeenLastCalledWith(undefined, [1, 1, 0, 0, 0, 1]);
    expect(announce).toHaveBeenLastCalledWith('row 1, column 1: shaded');
    key(cell(0), 'ArrowDown');
    expect(document.activeElement?.getAttribute('data-cell')).toBe('3');
    key(cell(3), 'ArrowDown');
    expect(document.activeElement?.getAttribute('data-cell')).toBe('3');
    v.update({ overlay: { answerToggle: true, disabled: true } });
    expect(v.element.querySelector('[data-cell]')).toBeNull();
  });

  it('cycles a region of three colours 0, 1, 2, 3, 0 and ignores the digit 4', () => {
    let figure = MAP;
    const onToggle = vi.fn((_t: string | undefined, values: number[]) => {
      figure = { ...figure, values };
      v.update({ figure });
    });
    const v = mount({ figure, overlay: { answerToggle: true }, words, onToggle });
    const region = () => v.element.querySelector('[data-region="A"]')!;
    const seen: number[] = [];
    for (let i = 0; i < 4; i++) {
      key(region(), ' ');
      seen.push(figure.values[0]);
    }
    expect(seen).toEqual([1, 2, 3, 0]);
    key(region(), '4');
    expect(onToggle).toHaveBeenCalledTimes(4);
    key(region(), '2');
    expect(figure.values[0]).toBe(2);
    expect(region().getAttribute('aria-label')).toBe('region A, colour 2 of 3');
  });

  it('a pointer drag moves the marker in place, focus kept, a burst of moves in one frame drawn once at the newest', async () => {
    const figure = line({ fractions: 4 });
    let overlay = { position: { at: 0 } };
    const placed: number[] = [];
    // The answer field's loop: a moved marker becomes the draft, the draft the overlay.
    const v: LinesView = mount({
      figure,
      overlay,
      width: 480,
      words,
      onPosition: (at) => {
        placed.push(at as number);
        overlay = { position: { at: at as number } };
        v.update({ overlay });
      },
    });
    const { geometry } = renderLinesFigure(figure, { width: 480, words, overlay });
    if (geometry.kind !== 'line') throw new Error('not a line');
    const svg = v.element.querySelector('svg')!;
    // The drawing sits at the page's corner at its own size.
    const box = { left: 0, top: 0, width: 480, height: Number(svg.getAttribute('height')) || 120 };
    svg.getBoundingClientRect = () => ({ ...box, right: box.width, bottom: box.height, x: 0, y: 0 }) as DOMRect;
    const xAt = (value: number) => geometry.x0 + (value / 3) * (geometry.x1 - geometry.x0);
    const marker = v.element.querySelector('[data-drag="position"]') as SVGGElement;
    const pointer = (type: string, value: number) =>
      new PointerEvent(type, { bubbles: true, button: 0, pointerId: 3, clientX: xAt(value), clientY: 10 });

    marker.dispatchEvent(pointer('pointerdown', 0));
    expect(document.activeElement).toBe(marker);
    marker.dispatchEvent(pointer('pointermove', 1));
    expect(placed).toEqual([1]);
    // The same element, moved: nothing had to be focused again.
    expect(v.element.querySelector('[data-drag="position"]')).toBe(marker);
    expect(document.activeElement).toBe(marker);
    expect(marker.getAttribute('aria-valuenow')).toBe('1');
    expect(marker.classList.contains('is-dragging')).toBe(true);
    // Two more moves before the frame: only the newest is drawn, when the frame starts.
    marker.dispatchEvent(pointer('pointermove', 2));
    marker.dispatchEvent(pointer('pointermove', 2.5));
    expect(placed).toEqual([1]);
    await new Promise((done) => requestAnimationFrame(done));
    expect(placed).toEqual([1, 2.5]);
    expect(marker.getAttribute('aria-valuenow')).toBe('2.5');
    // A move kept for the next frame is not lost when the pointer lets go first.
    marker.dispatchEvent(pointer('pointermove', 3));
    marker.dispatchEvent(pointer('pointerup', 3));
    expect(placed).toEqual([1, 2.5, 3]);
    expect(marker.classList.contains('is-dragging')).toBe(false);
  });

  it('describes its figure in a hidden paragraph the svg points at', () => {
    const v = mount({ figure: line(), words, label: 'A line' });
    const svg = v.element.querySelector('svg')!;
    const desc = document.getElementById(svg.getAttribute('aria-describedby')!)!;
    expect(desc.textContent).toBe('A number line from 0 to 3.');
    expect(desc.id).toMatch(/^fenn-lines-[0-9a-z]{8}$/u);
    expect(document.getElementById('fenn-lines-styles')).not.toBeNull();
  });
});
