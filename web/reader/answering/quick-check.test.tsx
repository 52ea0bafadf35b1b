// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, configure, fireEvent, render, waitFor } from '@testing-library/preact';
import { MemoryStore } from '../../records/store';
import type { ContentNode } from '../package/content';
import { DEFAULT_RENDER_ENV, RenderContext, withEnv } from '../render/context';
import { StoreContext } from '../scratch/work-store';
import { QuickCheck } from './quick-check';
import type { AnsweringSession, CheckResult, CheckView, PartView, SnapshotView } from './session-view';

afterEach(cleanup);
configure({ asyncUtilTimeout: 5000 });

const para = (value: string): ContentNode => ({ type: 'paragraph', children: [{ type: 'text', value }] });

/** A session over one quick check, held in memory as the real one holds it. */
class CheckSession implements Partial<AnsweringSession> {
  check: CheckView;
  listeners = new Set<(s: SnapshotView) => void>();
  constructor(
    part: PartView,
    private readonly right: unknown,
    private readonly expected: CheckView['expected'],
  ) {
    this.check = { id: 'c1', part, passed: false, revealed: false, hints: [], hintsAvailable: 1 };
  }
  snapshot(): SnapshotView {
    return { exercises: {}, checks: { c1: this.check } };
  }
  subscribe(l: (s: SnapshotView) => void) {
    this.listeners.add(l);
    return () => void this.listeners.delete(l);
  }
  private change(changes: Partial<CheckView>) {
    this.check = { ...this.check, ...changes };
    for (const l of this.listeners) l(this.snapshot());
  }
  checkInline(_id: string, answer: unknown): CheckResult {
    const passed = JSON.stringify(answer) === JSON.stringify(this.right);
    const verdict = passed
      ? { part: 'a', status: 'pass', message: 'Correct.' }
      : { part: 'a', status: 'fail', code: 'sign', message: 'Check the sign.' };
    const hints = passed ? this.check.hints : [{ index: 1, reason: 'mistake', mistake: 'sign' }];
    this.change({
      passed: this.check.passed || passed,
      hints,
      part: { ...this.check.part, verdict, lastInput: answer as string },
      expected: passed ? this.expected : undefined,
    });
    return { verdict, passed, snapshot: this.snapshot() } as CheckResult;
  }
  previewCheck(_id: string, text: string) {
    return { tex: text };
  }
  revealCheck() {
    this.change({ revealed: true, expected: this.expected });
    return undefined;
  }
  async requestHint() {
    this.change({ hints: [...this.check.hints, { index: 0, reason: 'request' }], hintsAvailable: 0 });
    return this.snapshot();
  }
}

const checkNode = (extra: Partial<ContentNode> = {}): ContentNode => ({
  type: 'fenn:check',
  id: 'c1',
  children: [
    para('What is 2 − 5?'),
    { type: 'fenn:hint', children: [para('Count down from 2.')] },
    { type: 'fenn:hint', mistake: 'sign', children: [para('The answer is below zero.')] },
    { type: 'fenn:solution', children: [para('Two minus five is minus three.')] },
  ],
  ...extra,
});

function quick(session: CheckSession | null, node = checkNode()) {
  const env = withEnv(DEFAULT_RENDER_ENV, { session: { session, backend: 'sql', now: () => 1, inApp: true } });
  const store = new MemoryStore();
  const spies = [vi.spyOn(store, 'saveWorking'), vi.spyOn(store, 'loadWorking'), vi.spyOn(store, 'saveScratch')];
  const view = render(
    <StoreContext.Provider value={{ store, bookId: 'b' }}>
      <RenderContext.Provider value={env}>
        <QuickCheck node={node} session={env.session} />
      </RenderContext.Provider>
    </StoreContext.Provider>,
  );
  const said = () => view.container.querySelector('.fenn-ex > [role="status"]')!.textContent!.replace(/\u00a0$/, '');
  const input = () => view.container.querySelector('#check-c1-answer-input') as HTMLInputElement;
  return { view, said, input, spies };
}

describe('quick check', () => {
  it('says a wrong answer and the hint it earned, then takes the right one and shows the answer box', async () => {
    const session = new CheckSession({ id: 'a', answerType: 'number' }, '-3', '-3');
    const q = quick(session);
    expect(q.view.container.querySelector('.fenn-block-label')!.textContent).toBe('Quick check: What is 2 − 5?');
    fireEvent.input(q.input(), { target: { value: '3' } });
    fireEvent.submit(q.view.container.querySelector('form')!);
    await waitFor(() => expect(q.said()).toBe('Check the sign. A hint appeared below.'));
    expect(q.view.container.querySelector('#check-c1-hint-1')!.textContent).toContain('below zero');
    fireEvent.input(q.input(), { target: { value: '-3' } });
    fireEvent.submit(q.view.container.querySelector('form')!);
    const box = q.view.container.querySelector('#check-c1-answer-shown') as HTMLElement;
    expect(box.textContent).toMatch(/^Right: /);
    expect(box.querySelector('[data-solution]')!.textContent).toContain('minus three');
    await waitFor(() => expect(document.activeElement).toBe(box));
    expect(q.view.container.querySelector('.fenn-ex')!.getAttribute('data-passed')).toBe('true');
    expect(q.input().disabled).toBe(true);
    expect(q.view.queryByText('Check')).toBeNull();
  });

  it('gives a hint on request and moves the focus to it', async () => {
    const q = quick(new CheckSession({ id: 'a', answerType: 'number' }, '-3', '-3'));
    await act(async () => void fireEvent.click(q.view.getByText('Hint')));
    const hint = q.view.container.querySelector('#check-c1-hint-0') as HTMLElement;
    await waitFor(() => expect(document.activeElement).toBe(hint));
    await waitFor(() => expect(q.said()).toBe('Hint shown below.'));
  });

  it('shows the answer on request: field disabled, actions gone, "The answer: "', async () => {
    const q = quick(new CheckSession({ id: 'a', answerType: 'number' }, '-3', '-3'));
    fireEvent.click(q.view.getByText('Show answer'));
    const box = q.view.container.querySelector('#check-c1-answer-shown') as HTMLElement;
    expect(box.textContent).toMatch(/^The answer: /);
    expect(q.input().disabled).toBe(true);
    expect(q.view.container.querySelector('.fenn-ex-actions')).toBeNull();
    await waitFor(() => expect(document.activeElement).toBe(box));
  });

  it('shows an order check’s expected answer as a numbered list of the items', () => {
    const choices = [
      { id: 'a', label: 'Boil water', children: [para('Boil water')] },
      { id: 'b', label: 'Add tea' },
      { id: 'c', label: 'Pour' },
    ];
    const session = new CheckSession({ id: 'a', answerType: 'order' }, undefined, 'a, c, b');
    const q = quick(session, checkNode({ choices }));
    fireEvent.click(q.view.getByText('Show answer'));
    const items = [...q.view.container.querySelectorAll('#check-c1-answer-shown ol > li')].map((li) => li.textContent);
    expect(items).toEqual(['Boil water', 'Pour', 'Add tea']);
  });

  it('shows a choice check’s choices as a plain list before the session is ready', () => {
    const q = quick(
      null,
      checkNode({
        choices: [
          { id: 'x', label: 'Yes' },
          { id: 'y', label: 'No' },
        ],
      }),
    );
    expect([...q.view.container.querySelectorAll('ul.fenn-choices > li')].map((li) => li.textContent)).toEqual([
      'Yes',
      'No',
    ]);
    expect(q.view.container.querySelector('form')).toBeNull();
    expect(q.view.container.querySelector('.fenn-ex')!.getAttribute('aria-busy')).toBe('true');
  });

  it('keeps nothing: its scratch paper says so and never touches the learner store', async () => {
    const q = quick(
      new CheckSession({ id: 'a', answerType: 'number' }, '-3', '-3'),
      checkNode({ working: 'arithmetic' }),
    );
    fireEvent.click(q.view.container.querySelector('.fenn-work-toggle')!);
    fireEvent.input(q.view.container.querySelector('.fenn-work-input')!, { target: { value: '2 - 5 = -3' } });
    expect(q.view.container.querySelector('[data-working-not-kept]')).not.toBeNull();
    await new Promise((done) => setTimeout(done, 600));
    for (const spy of q.spies) expect(spy).not.toHaveBeenCalled();
    expect(q.view.container.querySelector('.fenn-check-note')!.textContent).toBe(
      'Just for you: quick checks never count toward your progress.',
    );
  });
});
