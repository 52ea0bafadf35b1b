// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render, waitFor } from '@testing-library/preact';
import { MemoryStore } from '../../records/store';
import { PAGE_SAVES } from '../../shell/pending-saves';
import { WorkingPanel } from './working-panel';
import { StoreContext } from './work-store';
import type { WorkingMode } from './steps';

afterEach(cleanup);

let book = 0;
function panel(
  mode: WorkingMode = 'calculator',
  store = new MemoryStore(),
  bookId = `plot-book-${++book}`,
  fresh = false,
) {
  const said: string[] = [];
  const view = render(
    <StoreContext.Provider value={{ store, bookId }}>
      <WorkingPanel
        exerciseId="e1"
        variant={0}
        mode={mode}
        domId="ex"
        now={() => 1_700_000_000_000}
        kept
        fresh={fresh}
        say={(t) => said.push(t)}
      />
    </StoreContext.Provider>,
  );
  const c = view.container;
  const open = () => {
    const toggle = c.querySelector('#ex-work-toggle') as HTMLButtonElement;
    if (toggle.getAttribute('aria-expanded') === 'false') fireEvent.click(toggle);
  };
  const inputs = () => [...c.querySelectorAll<HTMLInputElement>('.fenn-work-input')];
  const rows = (...texts: string[]) => {
    texts.forEach((text, i) => {
      if (i >= inputs().length) fireEvent.click(view.getByText('Add a line'));
      fireEvent.input(inputs()[i], { target: { value: text } });
    });
  };
  const plotButtons = () => [...c.querySelectorAll<HTMLButtonElement>('button[data-action="plot"]')];
  const press = (line: number) =>
    fireEvent.click(c.querySelector(`button[data-action="plot"][aria-label="Plot line ${line}"]`)!);
  const curves = () => [...c.querySelectorAll('.fenn-work-curve')].map((li) => li.getAttribute('data-curve'));
  const valueOf = (line: number) => c.querySelector(`.fenn-work-curve[data-curve="${line}"] .fenn-work-curve-value`)!;
  return { view, c, said, open, inputs, rows, plotButtons, press, curves, valueOf, store, bookId };
}

describe('plot of scratch rows', () => {
  it('offers Plot on rows that are functions or equations, plots three of them and reads them at the marker', async () => {
    const p = panel();
    await waitFor(() => expect(p.c.querySelector('[data-loaded="true"]')).not.toBeNull());
    p.open();
    p.rows('x^2', '2 + 3', 'a*x + 1', 'x^2 + y^2 = 4');
    expect(p.plotButtons().map((b) => b.getAttribute('aria-label'))).toEqual([
      'Plot line 1',
      'Plot line 3',
      'Plot line 4',
    ]);
    expect(p.c.querySelector('[data-working-plot]')).toBeNull();
    for (const line of [1, 3, 4]) p.press(line);
    expect(p.said.slice(-3)).toEqual(['Line 1 is on the plot.', 'Line 3 is on the plot.', 'Line 4 is on the plot.']);
    expect(p.plotButtons().every((b) => b.getAttribute('aria-pressed') === 'true')).toBe(true);
    const plot = p.c.querySelector('#ex-work-plot')!;
    expect(plot.getAttribute('data-working-plot')).toBe('true');
    expect(p.curves()).toEqual(['1', '3', '4']);
    expect(plot.querySelectorAll('.fenn-plot-curve[data-curve]')).toHaveLength(3);
    // The marker starts at 0: the parabola is 0 there, the line 1 and the circle meets it twice.
    expect(p.valueOf(1).textContent).toBe('= 0');
    expect(p.valueOf(3).textContent).toBe('= 1');
    expect(p.valueOf(4).textContent).toBe('y = −2 or 2');
    // One slider for a, with its number field.
    expect(plot.querySelector('[data-slider="a"] input.fenn-slider')).not.toBeNull();
    const marker = plot.querySelector('.fenn-plot-marker')!;
    expect(marker.getAttribute('aria-valuetext')).toBe('x = 0: Line 1: 0; Line 3: 1; Line 4: y = −2 or 2');
  });

  it('moves the marker by keys, the at-field and a slider, and keeps the vertical range while a slider moves', async () => {
    const p = panel('calculator-functions');
    p.open();
    p.rows('a*x + 1');
    p.press(1);
    const plot = () => p.c.querySelector('#ex-work-plot')!;
    const ticks = () => [...plot().querySelectorAll('.fenn-ticks text')].map((t) => t.textContent).join(' ');
    const before = ticks();
    fireEvent.keyDown(plot().querySelector('.fenn-plot-marker')!, { key: 'End' });
    await waitFor(() => expect(p.valueOf(1).textContent).toBe('= 11'));
    const at = p.c.querySelector<HTMLInputElement>('#ex-work-plot-at')!;
    fireEvent.input(at, { target: { value: '2' } });
    await waitFor(() => expect(p.valueOf(1).textContent).toBe('= 3'));
    const slider = plot().querySelector<HTMLInputElement>('[data-slider="a"] input.fenn-slider')!;
    fireEvent.input(slider, { target: { value: '-2.04' } });
    await waitFor(() => expect(p.valueOf(1).textContent).toBe('= −3'));
    expect(ticks()).toBe(before);
    expect(slider.getAttribute('aria-valuetext')).toBe('a = −2');
  });

  it('refuses a range whose end is not above its start, and keeps a range the learner set', async () => {
    const p = panel();
    p.open();
    p.rows('x^2');
    p.press(1);
    const from = p.c.querySelector<HTMLInputElement>('#ex-work-plot-from')!;
    const to = p.c.querySelector<HTMLInputElement>('#ex-work-plot-to')!;
    fireEvent.input(from, { target: { value: '10' } });
    fireEvent.blur(from);
    await waitFor(() => expect(from.value).toBe('-10'));
    fireEvent.input(to, { target: { value: '4' } });
    await waitFor(() => {
      const marker = p.c.querySelector('.fenn-plot-marker')!;
      expect(marker.getAttribute('aria-valuemax')).toBe('4');
    });
  });

  it('holds at most six curves, and a row that can no longer be read leaves the plot once left', async () => {
    const p = panel();
    p.open();
    p.rows('x + 1', '2x', '3x', '4x', '5x', '6x', '7x');
    for (let line = 1; line <= 7; line++) p.press(line);
    expect(p.said.at(-1)).toBe('The plot holds at most 6 curves.');
    expect(p.curves()).toHaveLength(6);
    p.press(2);
    expect(p.said.at(-1)).toBe('Line 2 is off the plot.');
    const third = p.inputs()[2];
    third.focus();
    fireEvent.focus(third);
    fireEvent.input(third, { target: { value: '3x +' } });
    expect(p.curves()).toContain('3');
    fireEvent.blur(third);
    await waitFor(() => expect(p.curves()).not.toContain('3'));
    expect(p.said).toContain('A curve has left the plot: its row cannot be read.');
  });

  it('sends the focus from the plot back to the row whose curve left it', async () => {
    const p = panel();
    p.open();
    p.rows('x + 1', '2x');
    p.press(1);
    p.press(2);
    const second = p.inputs()[1];
    fireEvent.focus(second);
    fireEvent.input(second, { target: { value: '2x +' } });
    const at = p.c.querySelector<HTMLInputElement>('#ex-work-plot-at')!;
    at.focus();
    fireEvent.blur(second);
    await waitFor(() => expect(p.curves()).toEqual(['1']));
    await waitFor(() => expect(document.activeElement).toBe(p.inputs()[1]));
  });

  it('keeps the plot list, the range and the marker when the scratch paper is folded and opened again', async () => {
    const p = panel();
    p.open();
    p.rows('x^2', 'x + 1');
    p.press(2);
    fireEvent.input(p.c.querySelector<HTMLInputElement>('#ex-work-plot-at')!, { target: { value: '3' } });
    await waitFor(() => expect(p.valueOf(2).textContent).toBe('= 4'));
    fireEvent.click(p.c.querySelector('#ex-work-toggle')!);
    expect(p.c.querySelector('#ex-work-plot')).toBeNull();
    fireEvent.click(p.c.querySelector('#ex-work-toggle')!);
    expect(p.curves()).toEqual(['2']);
    expect(p.valueOf(2).textContent).toBe('= 4');
  });

  it('saves the plot list, range, marker and sliders with the rows, and the next page draws them again', async () => {
    const p = panel('calculator-functions');
    await waitFor(() => expect(p.c.querySelector('[data-loaded="true"]')).not.toBeNull());
    p.open();
    p.rows('a*x^2', '2 + 2', 'x + a');
    p.press(3);
    p.press(1);
    fireEvent.input(p.c.querySelector<HTMLInputElement>('#ex-work-plot-from')!, { target: { value: '-2' } });
    fireEvent.input(p.c.querySelector<HTMLInputElement>('#ex-work-plot-at')!, { target: { value: '1.5' } });
    fireEvent.input(p.c.querySelector<HTMLInputElement>('[data-slider="a"] input.fenn-slider')!, {
      target: { value: '2' },
    });
    await waitFor(() => expect(p.valueOf(1).textContent).toBe('= 4.5'));
    await PAGE_SAVES.flush();
    const saved = await p.store.loadWorking(p.bookId, 'e1', 0);
    expect(saved?.plot).toEqual({
      rows: [
        { line: 0, series: 1 },
        { line: 2, series: 0 },
      ],
      lo: -2,
      hi: 10,
      x: 1.5,
      ranged: true,
      sliders: { a: 2 },
    });

    // A new page has a store of its own: only what was saved can bring the plot back.
    const next = new MemoryStore();
    await next.saveWorking(saved!);
    const q = panel('calculator-functions', next, p.bookId);
    await waitFor(() => expect(q.curves()).toEqual(['1', '3']));
    expect(q.valueOf(1).textContent).toBe('= 4.5');
    expect(q.valueOf(3).textContent).toBe('= 3.5');
    expect(q.c.querySelector<HTMLInputElement>('#ex-work-plot-from')!.value).toBe('-2');
    expect(q.c.querySelector<HTMLInputElement>('[data-slider="a"] input.fenn-slider')!.value).toBe('2');
    expect(q.plotButtons().map((b) => b.getAttribute('aria-pressed'))).toEqual(['true', 'true']);
  });

  it('puts a saved plot away while answering from memory, and a paper written then saves no plot', async () => {
    const store = new MemoryStore();
    const bookId = `plot-book-${++book}`;
    const plot = { rows: [{ line: 0, series: 0 }], lo: -10, hi: 10, x: 2, ranged: false, sliders: {} };
    await store.saveWorking({ bookId, exerciseId: 'e1', variant: 0, lines: ['x^2'], updatedAt: 1, plot });
    const p = panel('calculator', store, bookId, true);
    await waitFor(() => expect(p.c.querySelector('[data-loaded="true"]')).not.toBeNull());
    p.open();
    expect(p.c.querySelector('#ex-work-plot')).toBeNull();
    p.rows('3x');
    await PAGE_SAVES.flush();
    expect(await store.loadWorking(bookId, 'e1', 0)).toEqual({
      bookId,
      exerciseId: 'e1',
      variant: 0,
      lines: ['3x'],
      updatedAt: 1_700_000_000_000,
    });
  });
});
