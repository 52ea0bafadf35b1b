import { describe, expect, it } from 'vitest';
import { keepPlotted, plotListOf, plottedOf, togglePlot } from './plotted-rows';

const rows = (n: number) => Array.from({ length: n }, (_, i) => ({ key: 10 + i, text: `x + ${i}` }));

describe('plotted scratch rows', () => {
  it('gives the lowest free series, takes a row off, and refuses a seventh curve', () => {
    let plotted: ReadonlyMap<number, number> = new Map();
    for (const key of [10, 11, 12]) plotted = togglePlot(plotted, key).next;
    expect([...plotted]).toEqual([
      [10, 0],
      [11, 1],
      [12, 2],
    ]);
    const off = togglePlot(plotted, 11);
    expect(off.outcome).toBe('removed');
    const back = togglePlot(off.next, 13);
    expect(back.next.get(13)).toBe(1);
    let full: ReadonlyMap<number, number> = new Map();
    for (let key = 0; key < 6; key++) full = togglePlot(full, key).next;
    const seventh = togglePlot(full, 6);
    expect(seventh.outcome).toBe('full');
    expect(seventh.next).toBe(full);
  });

  it.each([
    // what changed, the rows left on the plot
    ['nothing', rows(3), () => true, undefined, [10, 11]],
    ['a row removed', rows(3).filter((r) => r.key !== 11), () => true, undefined, [10]],
    ['a row unreadable while typed in', rows(3), (k: number) => k !== 11, 11, [10, 11]],
    ['a row unreadable after leaving it', rows(3), (k: number) => k !== 11, undefined, [10]],
  ])('keeps the plotted rows when %s', (_, now, plots, focused, kept) => {
    const plotted = new Map([
      [10, 0],
      [11, 1],
    ]);
    const { next, gone } = keepPlotted(plotted, now, plots, focused);
    expect([...next.keys()]).toEqual(kept);
    expect(gone.length).toBe(2 - kept.length);
  });

  it('writes the plot list by line and reads it back onto new row keys, dropping what does not fit', () => {
    const before = rows(4);
    const list = plotListOf(
      new Map([
        [13, 0],
        [11, 2],
      ]),
      before,
    );
    expect(list).toEqual([
      { line: 1, series: 2 },
      { line: 3, series: 0 },
    ]);
    const after = before.map((r) => ({ ...r, key: r.key + 100 }));
    expect([...plottedOf(list, after)]).toEqual([
      [111, 2],
      [113, 0],
    ]);
    const odd = [
      { line: 0, series: 0 },
      { line: 9, series: 1 },
      { line: 1, series: 0 },
      { line: 2, series: 7 },
    ];
    expect([...plottedOf(odd, after)]).toEqual([[110, 0]]);
  });
});
