// @vitest-environment happy-dom
// A code cell's predictions over the real reader session and a memory store: the cell stays
// locked until every prediction is committed, answers are revealed together, and the cell runs once.
import { act, cleanup, configure, fireEvent, render, waitFor } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';
import { MemoryStore } from '../../records/store';
import type { PageRuntime } from '../../runtime/page-runtime';
import { CodeCell } from '../code/code-cell';
import { RuntimesContext } from '../code/runtime-context';
import type { ContentNode } from '../package/content';
import { DEFAULT_RENDER_ENV, RenderContext, withEnv } from '../render/context';
import { ReaderSession } from '../session';
import { BOOK_ID, bookArgs, TestClock } from '../session/testing/book';
import { promptName } from './cell-predictions';
import { DEFAULT_WORDS } from '../../i18n/catalogues';

configure({ asyncUtilTimeout: 5000 });
afterEach(cleanup);

const para = (text: string): ContentNode => ({ type: 'paragraph', children: [{ type: 'text', value: text }] });

const CELL: ContentNode = {
  type: 'fenn:cell',
  runtime: 'python',
  run: 'manual',
  code: 'print(len("abc"))',
  predicts: [
    {
      type: 'fenn:predict',
      id: 'n',
      answerType: 'number',
      expect: '3',
      children: [para('What does it print? Count.')],
    },
    {
      type: 'fenn:predict',
      id: 'kind',
      answerType: 'choice',
      expect: 'int',
      choices: [
        { id: 'int', label: 'a whole number', children: [para('a whole number')] },
        { id: 'str', label: 'a text', children: [para('a text')] },
      ],
      children: [para('Which kind of value is printed?')],
    },
  ],
};

function readyRuntime() {
  const sources: string[] = [];
  const runtime = {
    language: 'python',
    interruptible: true,
    state: () => ({ kind: 'ready', bootMs: 1, version: 'Python 3' }),
    subscribe: () => () => {},
    boot: async () => ({ kind: 'ready' }),
    runCell: async (source: string) => {
      sources.push(source);
      return { status: 'ok', stdout: '3\n', stderr: '', durationMs: 1 };
    },
    stop: async () => ({ path: 'idle' }),
  } as unknown as PageRuntime;
  return { runtime, sources };
}

async function draw(cell: ContentNode, withSession = true) {
  const store = new MemoryStore();
  const clock = new TestClock();
  const args = bookArgs(store, clock, {});
  const session = withSession
    ? await ReaderSession.open({ ...args, chapters: [{ file: 'one', children: [cell] }] })
    : null;
  const env = withEnv(DEFAULT_RENDER_ENV, {
    session: { session, backend: withSession ? 'memory' : 'pending', now: clock.read, inApp: true },
    book: { ...DEFAULT_RENDER_ENV.book, id: BOOK_ID },
  });
  const { runtime, sources } = readyRuntime();
  const view = render(
    <RuntimesContext.Provider value={{ runtimes: { python: runtime } }}>
      <RenderContext.Provider value={env}>
        <CodeCell node={cell} session={env.session} />
      </RenderContext.Provider>
    </RuntimesContext.Provider>,
  );
  return { view, sources, store };
}

const q = (v: { container: Element }, s: string) => v.container.querySelector<HTMLElement>(s);

describe("a code cell's predictions", () => {
  it('locks the cell, shows the first answer as pending, then reveals both and runs the cell once', async () => {
    const { view, sources, store } = await draw(CELL);
    const cell = () => q(view, '.fenn-cell')!;
    expect(cell().getAttribute('data-locked')).toBe('true');
    expect(q(view, '[data-action="run"]')!.getAttribute('aria-disabled')).toBe('true');
    expect(q(view, '.fenn-run-status')!.textContent).toBe('Commit your predictions to run the code.');
    const first = () => q(view, '[data-cell-predict="n"]')!;
    const second = () => q(view, '[data-cell-predict="kind"]')!;
    expect(first().id).toMatch(/^fenn-cell-x\d+-predict-n$/);
    expect(first().querySelector('form')!.getAttribute('aria-label')).toBe('Your prediction: What does it print?');

    // A blank number is refused with the session's message and nothing is stored.
    await act(async () => void fireEvent.submit(first().querySelector('form')!));
    await waitFor(() => expect(first().querySelector('.fenn-predict-problem')).not.toBeNull());
    expect(await store.listPredictions(BOOK_ID)).toEqual([]);

    const input = first().querySelector<HTMLInputElement>('input[id$="-number"]')!;
    await act(async () => void fireEvent.input(input, { target: { value: '4' } }));
    await act(async () => void fireEvent.click(first().querySelector('.fenn-predict-commit')!));
    await waitFor(() => expect(first().getAttribute('data-committed')).toBe('true'));
    expect(first().querySelector('.fenn-predict-pending')!.textContent).toContain(
      'Recorded. The answers appear when every prediction is committed.',
    );
    expect(first().textContent).not.toContain('3');
    expect(cell().getAttribute('data-locked')).toBe('true');
    expect(q(view, '.fenn-run-status')!.textContent).toBe('Commit your prediction to run the code.');
    await waitFor(() => expect(document.activeElement?.closest('[data-cell-predict]')).toBe(second()));
    expect(sources).toEqual([]);

    await act(async () => void fireEvent.click(second().querySelector('input[value="int"]')!));
    await act(async () => void fireEvent.click(second().querySelector('.fenn-predict-commit')!));
    await waitFor(() => expect(cell().getAttribute('data-runs')).toBe('1'));
    expect(sources).toEqual(['print(len("abc"))']);
    expect(cell().getAttribute('data-locked')).toBeNull();
    expect(first().querySelector('.fenn-predict-compare')!.textContent).toBe(
      'You predicted 4; the answer is 3. Look at what the code does to see why.',
    );
    expect(first().querySelector('.fenn-predict-compare')!.getAttribute('data-correct')).toBe('false');
    expect(second().querySelector('.fenn-predict-compare')!.textContent).toBe(
      'You predicted “a whole number”, and that is right. Compare it with what the code does.',
    );
    expect(document.activeElement?.getAttribute('data-action')).toBe('run');
    const stored = await store.listPredictions(BOOK_ID);
    expect(stored.map((p) => [p.exploreId, p.answer, p.correct])).toEqual([
      ['n', '4', false],
      ['kind', { choices: ['int'] }, true],
    ]);
    // Committing is final: the forms are gone.
    expect(view.container.querySelector('.fenn-predict-commit')).toBeNull();
  });

  it('waits for the session: the commit button is disabled with the loading note', async () => {
    const { view } = await draw(CELL, false);
    const button = q(view, '[data-cell-predict="n"] .fenn-predict-commit') as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    expect(q(view, '[data-cell-predict="n"] .fenn-predict-wait')!.textContent).toBe('Loading your progress…');
    expect(q(view, '.fenn-cell')!.getAttribute('data-locked')).toBe('true');
  });

  it('a cell without predictions runs as before', async () => {
    const { view } = await draw({ ...CELL, predicts: [] });
    expect(q(view, '.fenn-cell')!.getAttribute('data-locked')).toBeNull();
    expect(view.container.querySelector('.fenn-predict')).toBeNull();
  });

  it.each([
    ['What does it print? Count the letters.', 'What does it print?'],
    ['Guess the total', 'Guess the total'],
    ['', 'Answer'],
  ])('names the form after the first sentence of "%s"', (prompt, name) => {
    const node: ContentNode = { type: 'fenn:predict', children: prompt ? [para(prompt)] : [] };
    expect(promptName(node, DEFAULT_WORDS)).toBe(name);
  });
});
