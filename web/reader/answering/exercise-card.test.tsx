// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, configure, fireEvent, render, waitFor } from '@testing-library/preact';
import type { ContentNode } from '../package/content';
import { DEFAULT_RENDER_ENV, RenderContext, withEnv } from '../render/context';
import { ExerciseCard, ReviewRunContext } from './exercise-card';
import type {
  AnsweringSession,
  ExerciseView,
  LearnerVerdict,
  ReviewRunView,
  RevealFacts,
  SnapshotView,
  SubmitResult,
} from './session-view';

afterEach(cleanup);
configure({ asyncUtilTimeout: 5000 });

const NOW = Date.UTC(2026, 5, 1, 9);
const para = (value: string): ContentNode => ({ type: 'paragraph', children: [{ type: 'text', value }] });
const node = (changes: Partial<ContentNode> = {}): ContentNode => ({
  type: 'fenn:exercise',
  id: 'e1',
  enumerator: '2.1',
  working: 'off',
  children: [
    para('What is six times seven?'),
    { type: 'fenn:answer', id: 'a' },
    { type: 'fenn:hint', children: [para('Count in sevens.')] },
    { type: 'fenn:hint', mistake: 'sign', children: [para('Mind the sign.')] },
    { type: 'fenn:solution', children: [para('Six sevens are 42.')] },
  ],
  ...changes,
});

/** A small session over one exercise: 42 passes, a blank is not recorded, -42 is a sign mistake. */
class TestSession implements AnsweringSession {
  ex: ExerciseView;
  listeners = new Set<(s: SnapshotView) => void>();
  calls: string[] = [];
  facts: RevealFacts | undefined = {
    variantChanges: true,
    nextCounts: false,
    needsConfirm: true,
    passedForGate: false,
  };
  moveOnMiss = false;
  failWith: { code: string } | undefined;

  constructor(changes: Partial<ExerciseView> = {}) {
    this.ex = {
      id: 'e1',
      variant: 0,
      presented: true,
      parts: [{ id: 'a', answerType: 'number', previewable: true }],
      hints: [],
      hintsAvailable: 1,
      ...changes,
    };
  }
  snapshot(): SnapshotView {
    return { exercises: { e1: this.ex }, gates: { g1: { explanation: ['You have shown that you can multiply.'] } } };
  }
  subscribe(listener: (s: SnapshotView) => void) {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  }
  change(changes: Partial<ExerciseView>) {
    this.ex = { ...this.ex, ...changes };
    for (const l of this.listeners) l(this.snapshot());
  }
  async present(id: string) {
    this.calls.push(`present ${id}`);
    this.change({ presented: true });
  }
  async submit(id: string, answers: Record<string, unknown>): Promise<SubmitResult> {
    this.calls.push(`submit ${JSON.stringify(answers)}`);
    if (this.failWith) throw Object.assign(new Error('no'), this.failWith);
    const given = answers.a;
    const variant = this.ex.variant;
    if (given === undefined) {
      const v: LearnerVerdict = {
        part: 'a',
        status: 'fail',
        code: 'syntax',
        message: 'Enter an answer before checking.',
      };
      return { recorded: false, status: 'fail', variant, verdicts: [v], snapshot: this.snapshot() };
    }
    const pass = String(given).trim() === '42';
    const v: LearnerVerdict = pass
      ? { part: 'a', status: 'pass', message: 'Correct.' }
      : String(given).trim() === '-42'
        ? { part: 'a', status: 'fail', code: 'sign', message: 'Check the sign.' }
        : { part: 'a', status: 'fail', message: 'Not the right number.' };
    const hints =
      v.code === 'sign' ? [...this.ex.hints, { index: 1, reason: 'mistake', mistake: 'sign' }] : this.ex.hints;
    const parts = [{ ...this.ex.parts[0], verdict: v, lastInput: given as string }];
    if (pass) this.change({ parts, hints, solutionVisible: true, lastStatus: 'pass', lastResponseMs: 9950 });
    else if (this.moveOnMiss) this.change({ variant: variant + 1, parts: [{ ...this.ex.parts[0] }], hints: [] });
    else this.change({ parts, hints, lastStatus: 'fail' });
    return {
      recorded: true,
      status: pass ? 'pass' : 'fail',
      variant,
      verdicts: [v],
      gatesPassed: pass ? ['g1'] : [],
      snapshot: this.snapshot(),
    };
  }
  async requestHint(id: string) {
    this.calls.push(`hint ${id}`);
    this.change({ hints: [...this.ex.hints, { index: 0, reason: 'request' }], hintsAvailable: 0 });
    return this.snapshot();
  }
  revealPreview() {
    return this.facts;
  }
  async reveal(id: string, options: { confirmSpendLast: boolean }) {
    this.calls.push(`reveal ${id} ${options.confirmSpendLast}`);
    this.change({ revealed: { variant: this.ex.variant }, variant: this.ex.variant + 1 });
  }
  async continueAfterReveal(id: string) {
    this.calls.push(`continue ${id}`);
    this.change({ revealed: undefined, parts: [{ id: 'a', answerType: 'number', previewable: true }] });
  }
  async acceptFreshVariant(id: string) {
    this.calls.push(`fresh ${id}`);
    this.change({ variant: this.ex.offer!.variant, offer: undefined, parts: [{ id: 'a', answerType: 'number' }] });
  }
  preview(_id: string, _part: string, text: string) {
    return { tex: text };
  }
  checkInline(): never {
    throw new Error('not a check');
  }
  previewCheck() {
    return undefined;
  }
  revealCheck() {
    return undefined;
  }
}

function card(session: TestSession | null, exercise = node(), backend = 'sql') {
  const env = withEnv(DEFAULT_RENDER_ENV, {
    session: { session, backend, now: () => NOW, inApp: true },
  });
  const view = render(
    <RenderContext.Provider value={env}>
      <ExerciseCard node={exercise} session={env.session} />
    </RenderContext.Provider>,
  );
  const root = () => view.container.querySelector('.fenn-ex') as HTMLElement;
  const said = () => view.container.querySelector('.fenn-ex > [role="status"]')!.textContent!.replace(/\u00a0$/, '');
  const input = () => view.container.querySelector('#exercise-e1-a-input') as HTMLInputElement;
  const answer = async (text: string) => {
    fireEvent.input(input(), { target: { value: text } });
    await act(async () => void fireEvent.submit(view.container.querySelector('form')!));
  };
  return { view, root, said, input, answer };
}

describe('the exercise card', () => {
  it('draws its states before the session is there', () => {
    expect(card(null, node(), 'pending').root().getAttribute('data-state')).toBe('pending');
    cleanup();
    const busy = card(null, node(), 'busy');
    expect(busy.root().getAttribute('data-state')).toBe('elsewhere');
    expect(busy.view.container.querySelector('[data-elsewhere]')!.textContent).toMatch(/another Fennwold window/);
    cleanup();
    const empty = new TestSession();
    empty.snapshot = () => ({ exercises: {} });
    const missing = card(empty);
    expect(missing.root().getAttribute('data-state')).toBe('unavailable');
    expect(missing.view.container.querySelector('.fenn-ex-note--error')!.textContent).toBe(
      "This exercise cannot be answered here: it is not part of the book's progress.",
    );
  });

  it('answers wrong then right: verdict lines, the announcement and the success panel with its time', async () => {
    const session = new TestSession();
    const c = card(session, node({ showTime: true }));
    expect(c.view.container.querySelector('.fenn-block-label')!.textContent).toBe('Exercise 2.1');
    await c.answer('41');
    expect(c.view.container.querySelector('#exercise-e1-a-verdict')!.textContent).toBe('✗Not the right number.');
    await waitFor(() => expect(c.said()).toBe('Not the right number.'));
    expect(c.root().getAttribute('data-state')).toBe('open');
    await c.answer('42');
    expect(c.root().getAttribute('data-state')).toBe('passed');
    const panel = c.view.container.querySelector('#exercise-e1-success') as HTMLElement;
    expect(panel.textContent).toContain('Correct.');
    expect(panel.textContent).toContain('Checkpoint passed: You have shown that you can multiply.');
    expect(panel.querySelector('[data-response-time]')!.textContent).toBe('You answered in 10 s.');
    // The panel says "Correct." once: the field keeps its pass colour but no second line.
    expect(c.view.container.textContent!.split('Correct.')).toHaveLength(2);
    expect(c.view.container.querySelector('#exercise-e1-a-verdict')).toBeNull();
    expect(c.view.container.querySelector('.fenn-ans--pass')).not.toBeNull();
    await waitFor(() => expect(document.activeElement).toBe(panel));
    expect((c.view.container.querySelector('.fenn-solution') as HTMLDetailsElement).open).toBe(true);
    expect(session.calls.filter((x) => x.startsWith('submit'))).toEqual(['submit {"a":"41"}', 'submit {"a":"42"}']);
  });

  it('answers a blank part locally without recording, and typing drops that verdict', async () => {
    const session = new TestSession();
    const c = card(session);
    await act(async () => void fireEvent.submit(c.view.container.querySelector('form')!));
    await waitFor(() =>
      expect(c.view.container.querySelector('#exercise-e1-a-verdict')?.getAttribute('data-code')).toBe('syntax'),
    );
    await waitFor(() => expect(c.said()).toBe('Not checked yet. Enter an answer before checking.'));
    expect(c.root().getAttribute('data-state')).toBe('open');
    fireEvent.input(c.input(), { target: { value: '4' } });
    expect(c.view.container.querySelector('#exercise-e1-a-verdict')).toBeNull();
  });

  it('shows a mistake hint and says a hint appeared; a stale verdict says it was before the edit', async () => {
    const session = new TestSession();
    const c = card(session);
    await c.answer('-42');
    await waitFor(() => expect(c.said()).toBe('Check the sign. A hint appeared below.'));
    expect(c.view.container.querySelector('#exercise-e1-hint-1')!.textContent).toContain('Mind the sign.');
    fireEvent.input(c.input(), { target: { value: '-43' } });
    expect(c.view.container.querySelector('#exercise-e1-a-verdict')!.textContent).toBe(
      '✗Check the sign. (before your edit)',
    );
  });

  it('gives a hint on request, says so and moves the focus to it', async () => {
    const session = new TestSession();
    const c = card(session);
    await act(async () => void fireEvent.click(c.view.getByText('Hint')));
    const hint = c.view.container.querySelector('#exercise-e1-hint-0') as HTMLElement;
    expect(hint.textContent).toContain('Count in sevens.');
    await waitFor(() => expect(document.activeElement).toBe(hint));
    await waitFor(() => expect(c.said()).toBe('Hint shown below.'));
    expect(c.view.queryByText('Another hint')).toBeNull();
  });

  it('confirms a reveal with the warning, Escape going back, then continues to a new version', async () => {
    const session = new TestSession({ gated: true });
    const c = card(session);
    fireEvent.click(c.view.getByText('Show solution'));
    const confirm = c.view.container.querySelector('[data-confirm="reveal"]') as HTMLElement;
    expect(confirm.querySelector('[data-warning="spends-last"]')!.textContent).toBe(
      'This is your last version of this exercise without a shown solution. After this, a pass counts toward the checkpoint only after a pause. A hint, or another try, may be worth it first.',
    );
    await waitFor(() => expect(document.activeElement!.textContent).toBe('Keep trying'));
    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    expect(c.view.container.querySelector('[data-confirm]')).toBeNull();
    await waitFor(() => expect(document.activeElement!.textContent).toBe('Show solution'));
    fireEvent.click(c.view.getByText('Show solution'));
    await act(async () => void fireEvent.click(c.view.getByText('Show the solution')));
    expect(session.calls).toContain('reveal e1 true');
    expect(c.root().getAttribute('data-state')).toBe('revealed');
    expect(c.root().getAttribute('data-variant')).toBe('0');
    expect(c.view.container.querySelector('.fenn-solution summary')!.textContent).toBe(
      'Worked solution (shown on request)',
    );
    await waitFor(() => expect(c.said()).toBe('The worked solution is shown below. This version will not count.'));
    const next = c.view.container.querySelector('#exercise-e1-continue') as HTMLElement;
    await waitFor(() => expect(document.activeElement).toBe(next));
    expect(next.textContent).toBe('Try a new version');
    await act(async () => void fireEvent.click(next));
    expect(c.root().getAttribute('data-state')).toBe('open');
    await waitFor(() => expect(document.activeElement).toBe(c.input()));
    await waitFor(() => expect(c.said()).toBe('New version. The numbers have changed.'));
  });

  it('offers a fresh version and takes it', async () => {
    const session = new TestSession({ offer: { variant: 3, reason: 'repeated-misses' } });
    const c = card(session);
    expect(c.view.container.querySelector('[data-offer="repeated-misses"]')!.textContent).toContain(
      'Stuck on these numbers?',
    );
    await act(async () => void fireEvent.click(c.view.getByText('Try a new version')));
    expect(c.root().getAttribute('data-variant')).toBe('3');
    await waitFor(() => expect(c.said()).toBe('New version. The numbers have changed.'));
    await waitFor(() => expect(document.activeElement).toBe(c.input()));
  });

  it('answers a passed version again from memory with empty fields', async () => {
    const session = new TestSession({
      solutionVisible: true,
      canRetry: true,
      lastStatus: 'pass',
      notCountedReason: 'revealed',
      countsAgainAt: NOW - 1,
      parts: [{ id: 'a', answerType: 'number', verdict: { status: 'pass', message: 'Correct.' }, lastInput: '42' }],
    });
    const c = card(session);
    expect(c.root().getAttribute('data-state')).toBe('passed');
    expect(c.view.container.querySelector('#exercise-e1-success')!.textContent).toContain(
      'This version counts again now: answer it from memory.',
    );
    await act(async () => void fireEvent.click(c.view.getByText('Answer it from memory')));
    expect(c.root().getAttribute('data-state')).toBe('open');
    expect(c.input().value).toBe('');
    expect(c.view.container.querySelector('#exercise-e1-a-verdict')).toBeNull();
    await waitFor(() =>
      expect(c.said()).toBe('Answer it again from memory. The worked solution is folded away below.'),
    );
  });

  it('keeps the previous message when a miss moves the learner to a new version', async () => {
    const session = new TestSession();
    session.moveOnMiss = true;
    const c = card(session, node({ vars: 'a = 1..9' }));
    await c.answer('7');
    const note = c.view.container.querySelector('.fenn-ex-moved') as HTMLElement;
    expect(note.getAttribute('data-moved-from')).toBe('0');
    expect(note.textContent).toBe(
      '✗ On the previous version: Not the right number. This is a new version of the exercise, with new numbers.',
    );
    expect(c.input().value).toBe('');
    await waitFor(() =>
      expect(c.said()).toBe('Not the right number. This is a new version of the exercise, with new numbers.'),
    );
  });

  it('turns a failed operation into an alert and frees the card', async () => {
    const session = new TestSession();
    session.failWith = { code: 'locked' };
    const c = card(session);
    await c.answer('42');
    expect(c.view.container.querySelector('[role="alert"]')!.textContent).toBe(
      'This exercise is locked. Pass the checkpoint named above first.',
    );
    session.failWith = undefined;
    await c.answer('42');
    expect(c.root().getAttribute('data-state')).toBe('passed');
    expect(c.view.container.querySelector('[role="alert"]')).toBeNull();
  });

  it('sends the last keystroke when the submission comes in the same task', async () => {
    const session = new TestSession();
    const c = card(session);
    const input = c.input();
    const form = c.view.container.querySelector('form')!;
    await act(async () => {
      input.value = '42';
      input.dispatchEvent(new Event('input', { bubbles: true }));
      form.dispatchEvent(new Event('submit', { cancelable: true }));
    });
    expect(session.calls).toContain('submit {"a":"42"}');
  });

  it('answers through the review run in review mode, with its own reveal text and no count notes', async () => {
    const session = new TestSession({ spent: true, countsAgainAt: NOW });
    const sent: string[] = [];
    const run: ReviewRunView = {
      item: { hints: [], passed: false, fresh: true, firstAnswer: false },
      submit: async (id, answers) => {
        sent.push(`${id} ${JSON.stringify(answers)}`);
        return session.submit(id, answers);
      },
      reveal: async (id) => void sent.push(`reveal ${id}`),
    };
    const env = withEnv(DEFAULT_RENDER_ENV, { session: { session, backend: 'sql', now: () => NOW, inApp: true } });
    const view = render(
      <RenderContext.Provider value={env}>
        <ReviewRunContext.Provider value={run}>
          <ExerciseCard node={node({ working: 'arithmetic' })} session={env.session} />
        </ReviewRunContext.Provider>
      </RenderContext.Provider>,
    );
    expect(view.container.querySelector('.fenn-ex-note')).toBeNull();
    const toggle = view.container.querySelector('.fenn-work-toggle')!;
    expect(toggle.getAttribute('aria-expanded')).toBe('false');
    fireEvent.click(view.getByText('Show solution'));
    expect(view.container.querySelector('[data-confirm] p[id$="-confirm-text"]')!.textContent).toMatch(
      /^It shows how this one is done/,
    );
    expect(view.container.querySelector('[data-warning]')).toBeNull();
    await act(async () => void fireEvent.click(view.getByText('Show the solution')));
    fireEvent.input(view.container.querySelector('#exercise-e1-a-input')!, { target: { value: '42' } });
    await act(async () => void fireEvent.submit(view.container.querySelector('form')!));
    expect(sent).toEqual(['reveal e1', 'e1 {"a":"42"}']);
    expect(session.calls.some((c) => c.startsWith('reveal'))).toBe(false);
  });

  it('starts a review blank, from memory, and shows the answer given in it once there is one', async () => {
    const session = new TestSession({
      lastStatus: 'pass',
      parts: [{ id: 'a', answerType: 'number', verdict: { status: 'pass', message: 'Correct.' }, lastInput: '42' }],
    });
    const drawn = (firstAnswer: boolean) => {
      const run: ReviewRunView = {
        item: { hints: [], passed: firstAnswer, fresh: !firstAnswer, firstAnswer },
        submit: (id, answers) => session.submit(id, answers),
        reveal: async () => undefined,
      };
      const env = withEnv(DEFAULT_RENDER_ENV, { session: { session, backend: 'sql', now: () => NOW, inApp: true } });
      return (
        <RenderContext.Provider value={env}>
          <ReviewRunContext.Provider value={run}>
            <ExerciseCard node={node()} session={env.session} />
          </ReviewRunContext.Provider>
        </RenderContext.Provider>
      );
    };
    const view = render(drawn(false));
    const input = () => view.container.querySelector<HTMLInputElement>('#exercise-e1-a-input')!;
    expect(input().value).toBe('');
    expect(view.container.querySelector('#exercise-e1-a-verdict')).toBeNull();
    view.rerender(drawn(true));
    expect(view.container.querySelector('#exercise-e1-a-verdict')!.textContent).toContain('Correct.');
  });

  it('shows only the question of a code exercise, which has a card of its own', () => {
    const c = card(new TestSession(), node({ grader: 'graders/g.py::check' }));
    expect(c.root().getAttribute('data-state')).toBe('code');
    expect(c.root().textContent).toBe('What is six times seven?');
    expect(c.view.container.querySelector('form')).toBeNull();
  });

  it('reads a session that has just arrived at once, never drawing itself unavailable meanwhile', () => {
    const seen: string[] = [];
    const session = new TestSession();
    const draw = (s: TestSession | null) => {
      const env = withEnv(DEFAULT_RENDER_ENV, {
        session: { session: s, backend: s ? 'sql' : 'pending', now: () => NOW, inApp: true },
      });
      return (
        <RenderContext.Provider value={env}>
          <ExerciseCard node={node()} session={env.session} />
        </RenderContext.Provider>
      );
    };
    const view = render(draw(null));
    const observer = new MutationObserver(() => undefined);
    observer.observe(view.container, {
      attributes: true,
      subtree: true,
      attributeFilter: ['data-state'],
      attributeOldValue: true,
    });
    view.rerender(draw(session));
    // Every state the card passed through: the old value of each change.
    for (const record of observer.takeRecords()) seen.push(record.oldValue ?? '');
    observer.disconnect();
    expect(view.container.querySelector('.fenn-ex')!.getAttribute('data-state')).toBe('open');
    expect(seen).not.toContain('unavailable');
  });

  it('records the variant as shown once it is on screen', async () => {
    let report: ((entries: { isIntersecting: boolean }[]) => void) | undefined;
    vi.stubGlobal(
      'IntersectionObserver',
      class {
        constructor(callback: (entries: { isIntersecting: boolean }[]) => void) {
          report = callback;
        }
        observe() {}
        disconnect() {}
      },
    );
    try {
      const session = new TestSession({ presented: false });
      card(session);
      expect(session.calls).toEqual([]);
      act(() => report!([{ isIntersecting: true }]));
      await waitFor(() => expect(session.calls).toEqual(['present e1']));
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it('counts as seen at once where nothing can tell', async () => {
    vi.stubGlobal('IntersectionObserver', undefined);
    try {
      const session = new TestSession({ presented: false });
      card(session);
      await waitFor(() => expect(session.calls).toEqual(['present e1']));
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it('shows a lock note for a locked exercise and no actions', () => {
    const session = new TestSession({ locked: true });
    const c = card(session);
    expect(c.root().getAttribute('data-state')).toBe('locked');
    expect(c.view.container.querySelector('[data-lock="true"]')!.textContent).toBe('🔒 Locked for now.');
    expect(c.view.queryByText('Check answer')).toBeNull();
    expect(c.input().disabled).toBe(true);
  });
});

vi.setConfig({ testTimeout: 15000 });
