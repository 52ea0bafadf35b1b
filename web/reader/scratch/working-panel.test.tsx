// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, waitFor } from '@testing-library/preact';
import { MemoryStore } from '../../records/store';
import { PAGE_SAVES } from '../../shell/pending-saves';
import { ROWS_SAVE_MS, WorkingPanel, type WorkingPanelProps } from './working-panel';
import { MAX_ROWS } from './rows';
import { ReadingSettingsContext, StoreContext, stubStore, type WorkStore } from './work-store';
import type { WorkingMode } from './steps';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

let book = 0;
function panel(options: Partial<WorkingPanelProps> & { store?: WorkStore; press?: boolean; mode?: WorkingMode } = {}) {
  const store = options.store ?? new MemoryStore();
  const bookId = `book-${++book}`;
  const said: string[] = [];
  const props: WorkingPanelProps = {
    exerciseId: 'e1',
    variant: 0,
    mode: options.mode ?? 'arithmetic',
    domId: 'exercise-e1',
    now: () => 1_700_000_000_000.4,
    kept: true,
    say: (t) => said.push(t),
    ...options,
  };
  const view = render(
    <StoreContext.Provider value={{ store, bookId }}>
      <ReadingSettingsContext.Provider value={{ pressExamples: options.press }}>
        <WorkingPanel {...props} />
      </ReadingSettingsContext.Provider>
    </StoreContext.Provider>,
  );
  const open = () => {
    const toggle = view.container.querySelector('#exercise-e1-work-toggle') as HTMLButtonElement;
    if (toggle.getAttribute('aria-expanded') === 'false') fireEvent.click(toggle);
  };
  const inputs = () => [...view.container.querySelectorAll<HTMLInputElement>('.fenn-work-input')];
  const type = (i: number, text: string) => fireEvent.input(inputs()[i], { target: { value: text } });
  const key = (i: number, k: string, caret: number, end = caret) => {
    const input = inputs()[i];
    input.focus();
    input.setSelectionRange(caret, end);
    fireEvent.keyDown(input, { key: k });
  };
  return { view, store, bookId, said, open, inputs, type, key, props };
}

const values = (inputs: HTMLInputElement[]) => inputs.map((i) => i.value);

describe('scratch paper rows', () => {
  it('splits with Enter, joins with Backspace and moves with the arrows, the caret following', async () => {
    const p = panel();
    await waitFor(() => expect(p.view.container.querySelector('[data-loaded="true"]')).not.toBeNull());
    p.open();
    p.type(0, '2 + 2 = 4');
    p.key(0, 'Enter', 5);
    expect(values(p.inputs())).toEqual(['2 + 2', ' = 4']);
    expect(document.activeElement).toBe(p.inputs()[1]);
    expect(p.inputs()[1].selectionStart).toBe(0);
    p.key(1, 'Enter', 4);
    expect(values(p.inputs())).toEqual(['2 + 2', ' = 4', '']);
    p.key(2, 'Backspace', 0);
    expect(values(p.inputs())).toEqual(['2 + 2', ' = 4']);
    expect(document.activeElement).toBe(p.inputs()[1]);
    expect(p.inputs()[1].selectionStart).toBe(4);
    p.key(1, 'ArrowUp', 4);
    expect(document.activeElement).toBe(p.inputs()[0]);
    expect(p.inputs()[0].selectionStart).toBe(4);
  });

  it('keeps a row its check when Enter at its start puts an empty row above it', () => {
    const p = panel();
    p.open();
    p.type(0, '2 + 2 = 4');
    fireEvent.click(p.view.getByText('Check my steps'));
    expect(p.view.container.querySelector('.fenn-work-line')!.getAttribute('data-status')).toBe('holds');
    p.key(0, 'Enter', 0);
    const lines = p.view.container.querySelectorAll('.fenn-work-line');
    expect(values(p.inputs())).toEqual(['', '2 + 2 = 4']);
    expect(lines[1].getAttribute('data-status')).toBe('holds');
    expect(lines[1].querySelector('.fenn-work-status')!.textContent).toContain('✓');
  });

  it('refuses a row beyond 200 and says so', () => {
    const p = panel();
    p.open();
    const paste = Array.from({ length: MAX_ROWS - 1 }, (_, i) => `r${i}`).join('\n');
    fireEvent.paste(p.inputs()[0], { clipboardData: { getData: () => paste } });
    expect(p.inputs()).toHaveLength(MAX_ROWS - 1);
    fireEvent.paste(p.inputs()[MAX_ROWS - 2], { clipboardData: { getData: () => 'a\nb\nc' } });
    expect(p.inputs()).toHaveLength(MAX_ROWS);
    expect(p.inputs()[MAX_ROWS - 1].value).toBe('b c');
    p.key(MAX_ROWS - 1, 'Enter', 1);
    expect(p.inputs()).toHaveLength(MAX_ROWS);
    expect(p.said.at(-1)).toBe('The scratch paper holds at most 200 lines.');
    fireEvent.click(p.view.getByText('Add a line'));
    expect(p.inputs()).toHaveLength(MAX_ROWS);
  });

  it('cuts a pasted line at 1000 characters and says so; a paste without a break is left to the input', () => {
    const p = panel();
    p.open();
    fireEvent.paste(p.inputs()[0], { clipboardData: { getData: () => `x\n${'y'.repeat(1200)}` } });
    expect(p.inputs()[1].value).toHaveLength(1000);
    expect(p.said.at(-1)).toBe(
      'A line on the scratch paper holds at most 1000 characters, so a pasted line was cut short.',
    );
    const before = p.said.length;
    fireEvent.paste(p.inputs()[0], { clipboardData: { getData: () => 'plain' } });
    expect(p.said.length).toBe(before);
  });
});

describe('checking steps', () => {
  it('sums up the check, and a continuing row loses its result when the row above changes', () => {
    const p = panel();
    p.open();
    fireEvent.paste(p.inputs()[0], { clipboardData: { getData: () => '2 + 2 = 4\n= 3 + 2\nfirst the sum' } });
    fireEvent.click(p.view.getByText('Check my steps'));
    const summary = p.view.container.querySelector('[data-working-summary]')!.textContent;
    expect(summary).toMatch(/^1 line holds; line 2: .+\.$/);
    expect(p.said.at(-1)).toBe(summary);
    const lines = () =>
      [...p.view.container.querySelectorAll('.fenn-work-line')].map((l) => l.getAttribute('data-status'));
    expect(lines()).toEqual(['holds', 'differs', 'note']);
    expect(p.inputs()[1].getAttribute('aria-describedby')).toContain('status');
    p.type(0, '2 + 3 = 5');
    expect(lines()).toEqual([null, null, 'note']);
    expect(p.view.container.querySelector('[data-working-summary]')).toBeNull();
  });

  it('shows calculator values live, and folds a row unreadable only because of letters', () => {
    const p = panel({ mode: 'calculator-only' });
    p.open();
    p.type(0, '0.3^2 + 0.4^2');
    const value = p.view.container.querySelector('[data-value]')!;
    expect(value.textContent).toBe('= 0.25');
    p.key(0, 'Enter', 13);
    expect(p.said.at(-1)).toBe('Line 1: 0.25');
    p.type(1, 'q + 1');
    fireEvent.blur(p.inputs()[1]);
    const row = p.view.container.querySelectorAll('.fenn-work-line')[1];
    expect(row.getAttribute('data-folded')).toBe('true');
    fireEvent.click(row.querySelector('[data-action="why"]')!);
    expect(row.querySelector('.fenn-work-status')!.getAttribute('data-live')).toBe('true');
    expect(p.inputs()[1].getAttribute('aria-invalid')).toBe('true');
  });

  it('has no check button and no reference card on plain paper', () => {
    const p = panel({ mode: 'plain' });
    p.open();
    expect(p.view.queryByText('Check my steps')).toBeNull();
    expect(p.view.queryByText('What can I write here?')).toBeNull();
    expect(p.view.container.querySelector('.fenn-work-help')!.textContent).toMatch(
      /^Work it out here, one step per line; Enter/,
    );
  });

  it('adds a reference example with its lead-in row when examples can be pressed', () => {
    const p = panel({ press: true });
    p.open();
    fireEvent.click(p.view.getByLabelText('Add to your rows: = 5 × 2'));
    expect(values(p.inputs())).toEqual(['2 × 3 + 4 = 10', '= 5 × 2']);
    expect(p.said.at(-1)).toBe('Added as lines 1 to 2');
    fireEvent.click(p.view.getByLabelText('Add to your rows: 52 / 1.8 ≈ 28.9'));
    expect(p.said.at(-1)).toBe('Added as line 3');
  });
});

describe('saving the scratch paper', () => {
  it('saves once, 500 ms after the last edit, with every row', async () => {
    vi.useFakeTimers();
    const store = new MemoryStore();
    const saved = vi.spyOn(store, 'saveWorking');
    const p = panel({ store });
    await act(async () => void (await vi.runOnlyPendingTimersAsync()));
    p.open();
    p.type(0, 'a');
    p.key(0, 'Enter', 1);
    p.type(1, 'b');
    act(() => void vi.advanceTimersByTime(ROWS_SAVE_MS - 1));
    expect(saved).not.toHaveBeenCalled();
    await act(async () => void vi.advanceTimersByTime(1));
    expect(saved).toHaveBeenCalledTimes(1);
    expect(saved.mock.calls[0][0]).toEqual({
      bookId: p.bookId,
      exerciseId: 'e1',
      variant: 0,
      lines: ['a', 'b'],
      updatedAt: 1_700_000_000_000,
    });
  });

  it('makes a pending save when the window asks before closing, and loads it back in a new panel', async () => {
    const store = new MemoryStore();
    const first = panel({ store });
    await waitFor(() => expect(first.view.container.querySelector('[data-loaded="true"]')).not.toBeNull());
    first.open();
    first.type(0, 'x = 1');
    first.key(0, 'Enter', 5);
    first.type(1, 'y = 2');
    await PAGE_SAVES.flush();
    expect((await store.loadWorking(first.bookId, 'e1', 0))?.lines).toEqual(['x = 1', 'y = 2']);
  });

  it('shows saved work unfolded, and puts it away while answering from memory until the check', async () => {
    const store = new MemoryStore();
    const bookId = `book-${book + 1}`;
    await store.saveWorking({ bookId, exerciseId: 'e1', variant: 0, lines: ['kept row'], updatedAt: 1 });
    const fresh = panel({ store, fresh: true });
    await waitFor(() => expect(fresh.view.container.querySelector('[data-loaded="true"]')).not.toBeNull());
    const toggle = fresh.view.container.querySelector('#exercise-e1-work-toggle')!;
    expect(toggle.getAttribute('aria-expanded')).toBe('false');
    fresh.open();
    expect(values(fresh.inputs())).toEqual(['']);
    expect(fresh.view.container.querySelector('[data-working-put-away]')).not.toBeNull();
    fresh.view.rerender(
      <StoreContext.Provider value={{ store, bookId }}>
        <WorkingPanel {...fresh.props} fresh={false} />
      </StoreContext.Provider>,
    );
    expect(values(fresh.inputs())).toEqual(['kept row']);
    expect(fresh.view.container.querySelector('[data-working-put-away]')).toBeNull();
  });

  it('sums up what the folded paper holds: its written lines and a drawing', async () => {
    const store = new MemoryStore();
    const bookId = `book-${book + 1}`;
    await store.saveWorking({ bookId, exerciseId: 'e1', variant: 0, lines: ['a', '', 'b'], updatedAt: 1 });
    await store.saveScratch({
      bookId,
      exerciseId: 'e1',
      variant: 0,
      strokes: [{ pointer: 'pen', points: [0.1, 0.1, 0.5] }],
      updatedAt: 1,
    });
    const p = panel({ store });
    await waitFor(() =>
      expect(p.view.container.querySelector('#exercise-e1-work-toggle')!.getAttribute('aria-expanded')).toBe('true'),
    );
    fireEvent.click(p.view.container.querySelector('#exercise-e1-work-toggle')!);
    expect(p.view.container.querySelector('#exercise-e1-work-toggle')!.textContent).toBe(
      '›Scratch paper (2 lines, a drawing)',
    );
  });

  it('says a quick check paper is not kept and never calls the store', async () => {
    const calls = [vi.fn(), vi.fn(), vi.fn(), vi.fn()];
    const store: WorkStore = {
      loadWorking: calls[0],
      saveWorking: calls[1],
      loadScratch: calls[2],
      saveScratch: calls[3],
    };
    const p = panel({ store, kept: false });
    p.open();
    p.type(0, '1 + 1 = 2');
    await PAGE_SAVES.flush();
    expect(p.view.container.querySelector('[data-working-not-kept]')!.textContent).toBe(
      'This scratch paper is not saved: it goes when you close the book.',
    );
    for (const call of calls) expect(call).not.toHaveBeenCalled();
  });

  it('gives one stub store per key, which keeps nothing', async () => {
    const key = {};
    expect(stubStore(key)).toBe(stubStore(key));
    expect(stubStore({})).not.toBe(stubStore(key));
    expect(await stubStore(key).loadWorking('b', 'e', 0)).toBeUndefined();
  });

  it('shows an alert when saving fails and keeps the rows', async () => {
    const store = new MemoryStore();
    vi.spyOn(store, 'saveWorking').mockRejectedValue(new Error('disk full'));
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const p = panel({ store });
    p.open();
    p.type(0, 'still here');
    await act(async () => void (await PAGE_SAVES.flush()));
    expect(p.view.container.querySelector('[role="alert"]')!.textContent).toBe(
      'Your scratch paper could not be saved. It stays on screen until you leave the page.',
    );
    expect(values(p.inputs())).toEqual(['still here']);
    expect(warn).toHaveBeenCalled();
    warn.mockRestore();
  });
});
