// @vitest-environment happy-dom
// The exercise card and the quick check over the real reader session on the memory store.
import { afterEach, describe, expect, it } from 'vitest';
import { act, cleanup, configure, fireEvent, render, waitFor } from '@testing-library/preact';
import { MemoryStore } from '../../records/store';
import type { ContentNode } from '../package/content';
import { DEFAULT_RENDER_ENV, RenderContext, withEnv } from '../render/context';
import { ReaderSession } from '../session';
import { BOOK_ID, bookArgs, CHAPTER_ONE, TestClock } from '../session/testing/book';
import { ExerciseCard } from './exercise-card';
import { QuickCheck } from './quick-check';
import type { AnsweringSession } from './session-view';

afterEach(cleanup);
configure({ asyncUtilTimeout: 5000 });

const nodeOf = (id: string) => CHAPTER_ONE.children.find((n) => (n as ContentNode).id === id) as ContentNode;

async function open() {
  const store = new MemoryStore();
  const clock = new TestClock();
  const session = await ReaderSession.open(bookArgs(store, clock, {}));
  // The session is what the card acts through: it must satisfy the card's view of it.
  const acting: AnsweringSession = session;
  return { store, clock, session: acting };
}

function draw(session: AnsweringSession, clock: TestClock, node: ContentNode) {
  const env = withEnv(DEFAULT_RENDER_ENV, { session: { session, backend: 'memory', now: clock.read, inApp: true } });
  const Component = node.type === 'fenn:check' ? QuickCheck : ExerciseCard;
  return render(
    <RenderContext.Provider value={env}>
      <Component node={node} session={env.session} />
    </RenderContext.Provider>,
  );
}

describe('the card over the reader session', () => {
  it('records a wrong then a right answer, with the verdict lines and the pass', async () => {
    const { store, clock, session } = await open();
    const view = draw(session, clock, nodeOf('e1'));
    const input = () => view.container.querySelector('#exercise-e1-p-input') as HTMLInputElement;
    const submit = async (text: string) => {
      fireEvent.input(input(), { target: { value: text } });
      await act(async () => void fireEvent.submit(view.container.querySelector('form')!));
    };
    await submit('4');
    await waitFor(() =>
      expect(view.container.querySelector('#exercise-e1-p-verdict')?.getAttribute('data-status')).toBe('fail'),
    );
    clock.advance(5000);
    await submit('5');
    await waitFor(() => expect(view.container.querySelector('.fenn-ex')!.getAttribute('data-state')).toBe('passed'));
    const attempts = await store.listAttempts(BOOK_ID, 'e1');
    expect(attempts.map((a) => [a.status, a.submission])).toEqual([
      ['fail', { p: '4' }],
      ['pass', { p: '5' }],
    ]);
  });

  it('answers a blank part without recording it', async () => {
    const { store, clock, session } = await open();
    const view = draw(session, clock, nodeOf('e1'));
    await act(async () => void fireEvent.submit(view.container.querySelector('form')!));
    await waitFor(() =>
      expect(view.container.querySelector('#exercise-e1-p-verdict')?.textContent).toMatch(/Enter an answer/),
    );
    expect(await store.listAttempts(BOOK_ID, 'e1')).toEqual([]);
  });

  it('requests a hint, recorded, and reveals after the confirmation', async () => {
    const { store, clock, session } = await open();
    const view = draw(session, clock, nodeOf('e1'));
    await act(async () => void fireEvent.click(view.getByText('Hint')));
    await waitFor(() => expect(view.container.querySelector('#exercise-e1-hint-0')).not.toBeNull());
    expect((await store.listHints(BOOK_ID, 'e1')).map((h) => h.hint)).toEqual([0]);
    fireEvent.click(view.getByText('Show solution'));
    await act(async () => void fireEvent.click(view.getByText('Show the solution')));
    await waitFor(() => expect(view.container.querySelector('.fenn-ex')!.getAttribute('data-state')).toBe('revealed'));
    expect((await store.listAttempts(BOOK_ID, 'e1')).map((a) => a.revealed)).toEqual([true]);
  });

  it('checks a quick check in memory only', async () => {
    const { store, clock, session } = await open();
    const view = draw(session, clock, nodeOf('k1'));
    const input = view.container.querySelector('#check-k1-answer-input') as HTMLInputElement;
    fireEvent.input(input, { target: { value: '3' } });
    fireEvent.submit(view.container.querySelector('form')!);
    await waitFor(() =>
      expect(view.container.querySelector('#check-k1-answer-shown')?.textContent).toMatch(/^Right: /),
    );
    expect(await store.listAttempts(BOOK_ID)).toEqual([]);
  });
});
