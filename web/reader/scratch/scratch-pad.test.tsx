// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render } from '@testing-library/preact';
import { MemoryStore } from '../../records/store';
import type { Stroke } from '../../records/types';
import { PAD_SAVE_MS, ScratchPad, type ScratchPadProps } from './scratch-pad';
import { MAX_STROKES, PAGE_PEN } from './strokes';
import { workRecord } from './work-store';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  PAGE_PEN.penSeen = false;
});

let book = 0;
function pad(options: Partial<ScratchPadProps> = {}) {
  const said: string[] = [];
  const errors: (string | undefined)[] = [];
  const props: ScratchPadProps = {
    store: new MemoryStore(),
    bookId: `pad-book-${++book}`,
    exerciseId: 'e1',
    variant: 2,
    domId: 'exercise-e1',
    now: () => 1234.6,
    say: (t) => said.push(t),
    onSaveError: (m) => errors.push(m),
    ...options,
  };
  const view = render(<ScratchPad {...props} />);
  const canvas = view.container.querySelector('canvas') as HTMLCanvasElement;
  let id = 0;
  const stroke = (
    pointerType = 'mouse',
    points: [number, number][] = [
      [0.1, 0.1],
      [0.3, 0.2],
      [0.5, 0.4],
    ],
  ) => {
    const pointerId = ++id;
    const [first, ...rest] = points;
    fireEvent.pointerDown(canvas, {
      pointerId,
      pointerType,
      button: 0,
      clientX: first[0],
      clientY: first[1],
      pressure: 0,
    });
    for (const [x, y] of rest) fireEvent.pointerMove(canvas, { pointerId, pointerType, clientX: x, clientY: y });
    fireEvent.pointerUp(canvas, { pointerId, pointerType });
  };
  return { view, canvas, said, errors, props, stroke };
}

describe('drawing pad', () => {
  it('commits a mouse stroke and names the drawing by its strokes', () => {
    const p = pad();
    expect(p.canvas.getAttribute('aria-label')).toBe('Scratch drawing: empty');
    p.stroke();
    expect(p.canvas.getAttribute('data-strokes')).toBe('1');
    expect(p.canvas.getAttribute('aria-label')).toBe('Scratch drawing: 1 stroke');
    const kept = workRecord(p.props.store, p.props.bookId, 'e1', 2).strokes!;
    expect(kept[0].pointer).toBe('mouse');
    expect(kept[0].points.length / 3).toBe(3);
    expect(kept[0].points.filter((_, i) => i % 3 === 2)).toEqual([0.5, 0.5, 0.5]);
  });

  it('ignores the secondary mouse button and a palm after a pen', () => {
    const p = pad();
    fireEvent.pointerDown(p.canvas, { pointerId: 9, pointerType: 'mouse', button: 2, clientX: 0.1, clientY: 0.1 });
    fireEvent.pointerUp(p.canvas, { pointerId: 9, pointerType: 'mouse' });
    expect(p.canvas.getAttribute('data-strokes')).toBe('0');
    p.stroke('pen');
    p.stroke('touch');
    expect(p.canvas.getAttribute('data-strokes')).toBe('1');
  });

  it('drops a cancelled touch stroke but keeps a cancelled mouse stroke', () => {
    const p = pad();
    fireEvent.pointerDown(p.canvas, { pointerId: 1, pointerType: 'touch', button: 0, clientX: 0.1, clientY: 0.1 });
    fireEvent.pointerCancel(p.canvas, { pointerId: 1, pointerType: 'touch' });
    expect(p.canvas.getAttribute('data-strokes')).toBe('0');
    fireEvent.pointerDown(p.canvas, { pointerId: 2, pointerType: 'mouse', button: 0, clientX: 0.1, clientY: 0.1 });
    fireEvent.pointerCancel(p.canvas, { pointerId: 2, pointerType: 'mouse' });
    expect(p.canvas.getAttribute('data-strokes')).toBe('1');
  });

  it('brings a cleared drawing back with Undo, then undoes its last stroke', () => {
    const p = pad();
    const undo = p.view.getByLabelText('Undo last stroke');
    const clear = p.view.getByLabelText('Clear scratch area');
    expect(undo.getAttribute('aria-disabled')).toBe('true');
    fireEvent.click(clear);
    expect(p.said.at(-1)).toBe('The scratch area is already empty.');
    p.stroke();
    p.stroke();
    fireEvent.click(clear);
    expect(p.said.at(-1)).toBe('Scratch area cleared. Undo brings it back.');
    expect(p.canvas.getAttribute('data-strokes')).toBe('0');
    expect(undo.getAttribute('aria-disabled')).toBeNull();
    fireEvent.click(undo);
    expect(p.said.at(-1)).toBe('The cleared drawing is back.');
    expect(p.canvas.getAttribute('data-strokes')).toBe('2');
    fireEvent.click(undo);
    expect(p.said.at(-1)).toBe('Last stroke undone; 1 stroke left.');
    fireEvent.click(undo);
    expect(p.said.at(-1)).toBe('Last stroke undone. The scratch area is empty.');
    fireEvent.click(undo);
    expect(p.said.at(-1)).toBe('Nothing to undo.');
  });

  it('refuses to draw when full and says so', () => {
    const store = new MemoryStore();
    const bookId = 'full-book';
    const one: Stroke = { pointer: 'mouse', points: [0.1, 0.1, 0.5] };
    workRecord(store, bookId, 'e1', 2).strokes = Array.from({ length: MAX_STROKES - 1 }, () => one);
    const p = pad({ store, bookId });
    expect(p.view.container.querySelector('.fenn-ex-note--warn')!.textContent).toBe(
      'The scratch area is full. Undo or clear some strokes to draw more.',
    );
    p.stroke();
    expect(p.canvas.getAttribute('data-strokes')).toBe(String(MAX_STROKES - 1));
    expect(p.said.at(-1)).toBe('The scratch area is full. Undo or clear some strokes to draw more.');
  });

  it('says when the stroke just drawn filled it', () => {
    const store = new MemoryStore();
    const one: Stroke = { pointer: 'mouse', points: [0.1, 0.1, 0.5] };
    workRecord(store, 'nearly-full', 'e1', 2).strokes = Array.from({ length: MAX_STROKES - 2 }, () => one);
    const p = pad({ store, bookId: 'nearly-full' });
    p.stroke();
    expect(p.said.at(-1)).toBe('The scratch area is full now. Undo or clear some strokes to draw more.');
  });

  it('starts blank when asked, even with strokes in the cache', () => {
    const store = new MemoryStore();
    workRecord(store, 'blank-book', 'e1', 2).strokes = [{ pointer: 'pen', points: [0.1, 0.1, 0.7] }];
    expect(pad({ store, bookId: 'blank-book', blank: true }).canvas.getAttribute('data-strokes')).toBe('0');
  });
});

describe('saving the drawing', () => {
  it('saves once, 700 ms after the last change, with every stroke', async () => {
    vi.useFakeTimers();
    const store = new MemoryStore();
    const saved = vi.spyOn(store, 'saveScratch');
    const p = pad({ store });
    p.stroke();
    act(() => void vi.advanceTimersByTime(PAD_SAVE_MS - 100));
    p.stroke();
    act(() => void vi.advanceTimersByTime(PAD_SAVE_MS - 1));
    expect(saved).not.toHaveBeenCalled();
    await act(async () => void vi.advanceTimersByTime(1));
    expect(saved).toHaveBeenCalledTimes(1);
    const record = saved.mock.calls[0][0];
    expect(record).toMatchObject({ bookId: p.props.bookId, exerciseId: 'e1', variant: 2, updatedAt: 1235 });
    expect(record.strokes).toHaveLength(2);
  });

  it('saves a pending change when the pad goes away, and reports a failed save', async () => {
    const store = new MemoryStore();
    const p = pad({ store });
    p.stroke();
    p.view.unmount();
    await vi.waitFor(async () => expect((await store.loadScratch(p.props.bookId, 'e1', 2))?.strokes).toHaveLength(1));

    const broken = new MemoryStore();
    vi.spyOn(broken, 'saveScratch').mockRejectedValue(new Error('disk full'));
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const q = pad({ store: broken });
    q.stroke();
    q.view.unmount();
    await vi.waitFor(() =>
      expect(q.errors.at(-1)).toBe('Your scratch could not be saved. It stays on screen until you leave the page.'),
    );
    warn.mockRestore();
  });
});
