// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render } from '@testing-library/preact';
import { DueReviews, DUE_REFRESH_MS } from './due-reviews';
import { ReviewEntry } from './review-entry';
import { useDueReviews } from './ticking';
import type { DueSource } from './due-reviews';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('due reviews', () => {
  it('refreshes every 30 seconds, on focus and when shown, keeping the same value while nothing changed', () => {
    vi.useFakeTimers();
    let due = { count: 0 };
    const now = 0;
    const watcher = new DueReviews({
      now: () => now,
      setInterval: (r, ms) => setInterval(r, ms),
      clearInterval: (h) => clearInterval(h as number),
      doc: document,
      win: window,
    });
    watcher.watch({ due: () => due });
    const first = watcher.value.value;
    expect(first).toEqual({ count: 0, next: undefined });
    due = { count: 0 };
    vi.advanceTimersByTime(DUE_REFRESH_MS);
    expect(watcher.value.value).toBe(first);
    due = { count: 2, next: 5 } as { count: number };
    vi.advanceTimersByTime(DUE_REFRESH_MS - 1);
    expect(watcher.value.value.count).toBe(0);
    vi.advanceTimersByTime(1);
    expect(watcher.value.value).toEqual({ count: 2, next: 5 });
    due = { count: 3 };
    window.dispatchEvent(new Event('focus'));
    expect(watcher.value.value.count).toBe(3);
    due = { count: 1 };
    document.dispatchEvent(new Event('visibilitychange'));
    expect(watcher.value.value.count).toBe(1);
    watcher.stop();
    due = { count: 9 };
    vi.advanceTimersByTime(DUE_REFRESH_MS * 2);
    window.dispatchEvent(new Event('focus'));
    expect(watcher.value.value.count).toBe(1);
  });

  it('counts nothing without a session', () => {
    const watcher = new DueReviews({ now: () => 0, setInterval: () => 1, clearInterval: () => undefined });
    watcher.watch(null);
    expect(watcher.value.value.count).toBe(0);
  });
});

describe('review entry', () => {
  it('shows the count while questions are due, except on the review page', () => {
    const shown = render(<ReviewEntry href="#/review" current={false} count={2} />);
    const link = shown.container.querySelector('a.fenn-review-entry')!;
    expect(link.getAttribute('data-review-due')).toBe('2');
    expect(link.getAttribute('aria-label')).toBe('Review: 2 questions due');
    expect(link.textContent).toBe('Review (2)');
    cleanup();
    expect(render(<ReviewEntry href="#/review" current count={2} />).container.innerHTML).toBe('');
    cleanup();
    expect(render(<ReviewEntry href="#/review" current={false} count={0} />).container.innerHTML).toBe('');
    cleanup();
    expect(
      render(<ReviewEntry href="#/review" current={false} count={1} />)
        .container.querySelector('a')!
        .getAttribute('title'),
    ).toBe('Review: 1 question due');
    expect(document.querySelectorAll('#fenn-review-styles')).toHaveLength(1);
  });
});

describe('review entry over a watched session', () => {
  /** The app bar's part: the entry fed by the session's due reviews. */
  function Bar({ source, current }: { source: DueSource | null; current: boolean }) {
    const due = useDueReviews(source, () => 0);
    return <ReviewEntry href="#/review" current={current} count={due.count} />;
  }

  it('appears on the 30-second tick once questions fall due, and stays away on the review page', () => {
    vi.useFakeTimers();
    let count = 0;
    const source: DueSource = { due: () => ({ count }) };
    const bar = render(<Bar source={source} current={false} />);
    const entry = () => bar.container.querySelector('a.fenn-review-entry');
    expect(entry()).toBeNull();
    count = 2;
    act(() => {
      vi.advanceTimersByTime(DUE_REFRESH_MS - 1);
    });
    expect(entry()).toBeNull();
    act(() => {
      vi.advanceTimersByTime(1);
    });
    expect(entry()!.textContent).toBe('Review (2)');
    bar.rerender(<Bar source={source} current />);
    expect(entry()).toBeNull();
    bar.rerender(<Bar source={null} current={false} />);
    expect(entry()).toBeNull();
    // Once the bar is gone, the watcher stops.
    bar.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
