// @vitest-environment happy-dom
// The editor field before and after its module loads, the cell runner over a runtime the test
// drives, and the code exercise card over the real reader session.
import { act, cleanup, configure, fireEvent, render, waitFor } from '@testing-library/preact';
import { EditorView } from '@codemirror/view';
import { createRef } from 'preact';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../../i18n/catalogues';
import { MemoryStore } from '../../records/store';
import type { StopResult } from '../../runtime/outcomes';
import type { PageRuntime, PageRuntimeState } from '../../runtime/page-runtime';
import type { ContentNode } from '../package/content';
import { ReviewRunContext } from '../answering/exercise-card';
import type { ReviewRunView } from '../answering/session-view';
import { ExerciseBlock } from '../pages/exercise-block';
import { DEFAULT_RENDER_ENV, RenderContext, withEnv } from '../render/context';
import { ReaderSession } from '../session';
import { BOOK_ID, bookArgs, CHAPTER_TWO, DeferredGrader, TestClock } from '../session/testing/book';
import { CellRunner } from './cell-runner';
import { CodeField, keyHint, type CodeFieldHandle } from './code-field';
import { CodeDraftsContext, memoryCodeDrafts } from './code-drafts';
import type { CodeSession } from './code-session';
import { forgetCodeEditor, loadCodeEditor } from './editor-load';
import type { CodeEditorModule } from './editor-types';
import { RuntimesContext } from './runtime-context';

configure({ asyncUtilTimeout: 5000 });
beforeEach(() => forgetCodeEditor());
afterEach(() => {
  cleanup();
  forgetCodeEditor();
});

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((a, b) => ((resolve = a), (reject = b)));
  return { promise, resolve, reject };
}

describe('the editor field', () => {
  it('shows plain code until the editor loads; code set and focus asked for meanwhile reach the editor', async () => {
    const load = deferred<CodeEditorModule>();
    void loadCodeEditor(() => load.promise);
    const handle = createRef<CodeFieldHandle>();
    const view = render(
      <CodeField initial="x = 1" label="Python code, cell 1" id="c1-editor" handle={handle} onRun={() => {}} />,
    );
    const field = view.container.querySelector('.fenn-cm')!;
    expect(field.getAttribute('data-editor')).toBe('loading');
    expect(view.container.querySelector('.fenn-cm-loading')!.textContent).toBe('x = 1');
    act(() => handle.current!.setValue('x = 2', { undoable: false }));
    act(() => handle.current!.focus());
    expect(view.container.querySelector('.fenn-cm-loading')!.textContent).toBe('x = 2');
    expect(handle.current!.getValue()).toBe('x = 2');
    await act(async () => load.resolve(await import('./editor')));
    await waitFor(() => expect(field.getAttribute('data-editor')).toBe('ready'));
    const content = view.container.querySelector<HTMLElement>('.cm-content')!;
    expect(content.textContent).toBe('x = 2');
    expect(content.getAttribute('aria-label')).toBe('Python code, cell 1');
    expect(content.getAttribute('aria-describedby')).toBe('c1-editor-keys');
    expect(content.id).toBe('c1-editor');
    expect(document.activeElement).toBe(content);
    expect(view.container.querySelector('.fenn-cm-loading')).toBeNull();
  });

  it('keeps the plain code for good when the module cannot load, and the next field tries again', async () => {
    const failed = deferred<CodeEditorModule>();
    void loadCodeEditor(() => failed.promise).catch(() => {});
    const view = render(<CodeField initial="print(1)" label="L" />);
    await act(async () => failed.reject(new Error('offline')));
    expect(view.container.querySelector('.fenn-cm')!.getAttribute('data-editor')).toBe('loading');
    expect(view.container.querySelector('.fenn-cm-loading')!.textContent).toBe('print(1)');
    let tried = false;
    await loadCodeEditor(async () => ((tried = true), await import('./editor')));
    expect(tried).toBe(true);
  });

  it.each([
    ['a read-only field', { readOnly: true, stop: false, mod: 'Ctrl' }, 'Read-only.'],
    [
      'a runnable field on Linux',
      { readOnly: false, run: 'runs the code', stop: true, mod: 'Ctrl' },
      'Tab indents the code. To leave the editor, press Escape, then Tab. Ctrl+Enter runs the code. Ctrl+. stops it while it runs.',
    ],
    [
      'a checked field on a Mac',
      { readOnly: false, run: 'checks your code', stop: false, mod: 'Command' },
      'Tab indents the code. To leave the editor, press Escape, then Tab. Command+Enter checks your code.',
    ],
  ])('the key hint of %s', (_name, options, hint) => {
    expect(keyHint(DEFAULT_WORDS, options)).toBe(hint);
  });

  it('a read-only field has no key legend', () => {
    const view = render(<CodeField initial="x" label="L" readOnly />);
    expect(view.container.querySelector('.fenn-cm-keys')).toBeNull();
    expect(view.container.querySelector('.fenn-cm')!.getAttribute('data-readonly')).toBe('true');
  });
});

/** A page runtime whose runs and stops the test settles. */
function drivenRuntime(initial: PageRuntimeState = { kind: 'ready', bootMs: 1, version: 'Python 3' }) {
  let state = initial;
  const listeners = new Set<(s: PageRuntimeState) => void>();
  const runs: { source: string; done: (r: unknown) => void; fail: (e: unknown) => void }[] = [];
  const stops: ((r: StopResult) => void)[] = [];
  const runtime = {
    language: 'python',
    interruptible: false,
    state: () => state,
    subscribe: (l: (s: PageRuntimeState) => void) => (listeners.add(l), () => listeners.delete(l)),
    boot: async () => state,
    runCell: (source: string) => new Promise((done, fail) => runs.push({ source, done, fail })),
    stop: () => new Promise<StopResult>((r) => stops.push(r)),
  } as unknown as PageRuntime;
  return {
    runtime,
    runs,
    stops,
    set(next: PageRuntimeState) {
      state = next;
      for (const l of listeners) l(next);
    },
  };
}

describe('the cell runner', () => {
  const runner = (runtime: PageRuntime | undefined) =>
    render(
      <CellRunner runtime={runtime} code={'print("hello")'} domId="fenn-cell-1" editorLabel="Python code, cell 1" />,
    );
  const cell = (v: ReturnType<typeof runner>) => v.container.querySelector('.fenn-cell')!;
  const status = (v: ReturnType<typeof runner>) => v.container.querySelector('.fenn-run-status')!.textContent;
  const click = (v: ReturnType<typeof runner>, action: string) =>
    act(() => (v.container.querySelector(`[data-action="${action}"]`) as HTMLElement).click());
  const said = (v: ReturnType<typeof runner>) => v.container.querySelector('[aria-live]')?.textContent;

  it('runs the code, shows what it printed and says so', async () => {
    const driven = drivenRuntime();
    const view = runner(driven.runtime);
    expect(cell(view).getAttribute('data-run-status')).toBe('idle');
    click(view, 'run');
    expect(cell(view).getAttribute('data-run-status')).toBe('running');
    expect(status(view)).toBe('Running…');
    expect(driven.runs.map((r) => r.source)).toEqual(['print("hello")']);
    // A second Run while one is under way does nothing.
    click(view, 'run');
    expect(driven.runs).toHaveLength(1);
    await act(async () => driven.runs[0].done({ status: 'ok', stdout: 'hello\n', stderr: '', durationMs: 3 }));
    expect(cell(view).getAttribute('data-run-status')).toBe('ok');
    expect(cell(view).getAttribute('data-runs')).toBe('1');
    expect(view.container.querySelector('[data-stream="stdout"]')!.textContent).toBe('hello\n');
    await waitFor(() => expect(said(view)).toBe('Ran without errors. It printed: hello'));
  });

  it('a stop that restarts Python says so while stopping and then names the replayed runs', async () => {
    const driven = drivenRuntime();
    const view = runner(driven.runtime);
    click(view, 'run');
    click(view, 'stop');
    expect(cell(view).getAttribute('data-run-status')).toBe('stopping');
    expect(status(view)).toBe('Stopping: restarting Python and re-running the earlier cells…');
    await act(async () => {
      driven.stops[0]({ path: 'terminate', restoredCells: 2 });
      driven.runs[0].done({ status: 'stopped', stdout: '', stderr: '', durationMs: 0 });
    });
    await act(async () => {});
    expect(cell(view).getAttribute('data-run-status')).toBe('stopped');
    const note = 'Stopped — earlier cells were re-run (2 runs), so their variables are back.';
    expect(view.container.querySelector('[data-tone="stop"]')!.textContent).toBe(note);
    await waitFor(() => expect(said(view)).toBe(note));
  });

  it('a runtime that throws ends the run as an engine failure, and the cell stays usable', async () => {
    const driven = drivenRuntime();
    const view = runner(driven.runtime);
    click(view, 'run');
    await act(async () => driven.runs[0].fail(new Error('worker gone')));
    expect(cell(view).getAttribute('data-run-status')).toBe('error');
    expect(view.container.querySelector('[data-error-type="RuntimeError"]')!.textContent).toContain(
      'Python stopped unexpectedly, so the code did not finish (worker gone). Run it again.',
    );
    click(view, 'run');
    expect(driven.runs).toHaveLength(2);
  });

  it.each<[string, PageRuntimeState | undefined, string, string | null]>([
    ['booting', { kind: 'booting' }, 'Starting Python…', null],
    [
      'that failed to start',
      { kind: 'failed', error: 'no wasm' },
      'Python could not start in this browser. Run tries again.',
      null,
    ],
    ['missing', undefined, 'This reader cannot run Python code. You can still read and edit it.', 'true'],
  ])('the status line of a runtime %s', (_name, state, text, disabled) => {
    const view = runner(state ? drivenRuntime(state).runtime : undefined);
    expect(status(view)).toBe(text);
    expect(view.container.querySelector('[data-action="run"]')!.getAttribute('aria-disabled')).toBe(disabled);
  });
});

describe('the code exercise card over the reader session', () => {
  const nodeOf = (id: string) => CHAPTER_TWO.children.find((n) => (n as ContentNode).id === id) as ContentNode;

  async function draw(run?: ReviewRunView) {
    const grader = new DeferredGrader();
    const store = new MemoryStore();
    const clock = new TestClock();
    const session = await ReaderSession.open(bookArgs(store, clock, { python: grader }));
    const acting: CodeSession = session;
    const env = withEnv(DEFAULT_RENDER_ENV, {
      session: { session: acting, backend: 'memory', now: clock.read, inApp: true },
      book: { ...DEFAULT_RENDER_ENV.book, id: BOOK_ID },
    });
    const driven = drivenRuntime();
    const view = render(
      <CodeDraftsContext.Provider value={memoryCodeDrafts()}>
        <RuntimesContext.Provider value={{ runtimes: { python: driven.runtime } }}>
          <RenderContext.Provider value={env}>
            <ReviewRunContext.Provider value={run ?? null}>
              <ExerciseBlock node={nodeOf('c1')} session={env.session} />
            </ReviewRunContext.Provider>
          </RenderContext.Provider>
        </RuntimesContext.Provider>
      </CodeDraftsContext.Provider>,
    );
    return { grader, store, view, session: acting };
  }

  it('a check that fails shows the grader verdict and output; one that passes shows the success panel and the worked solution', async () => {
    const { grader, store, view } = await draw();
    const card = () => view.container.querySelector('[data-kind="code"]')!;
    expect(card().getAttribute('data-state')).toBe('open');
    expect(view.container.querySelector('.fenn-cm-loading, .cm-content')!.textContent).toContain('def count(xs):');
    await act(async () => void fireEvent.click(view.container.querySelector('[data-action="check"]')!));
    expect(card().getAttribute('data-grading')).toBe('true');
    expect(view.container.querySelector('[data-checking]')!.textContent).toBe('Checking your code…');
    expect(grader.requests[0].source).toBe('def count(xs):\n    pass\n');
    await act(async () => grader.finish('fail', 'count([1, 2]) gave None.'));
    await waitFor(() => expect(card().getAttribute('data-checks')).toBe('1'));
    expect(card().getAttribute('data-grading')).toBeNull();
    const verdict = view.container.querySelector('.fenn-verdict')!;
    expect(verdict.getAttribute('data-status')).toBe('fail');
    expect(verdict.textContent).toContain('count([1, 2]) gave None.');
    expect(view.container.querySelector('#exercise-c1-submission [data-stream="stdout"]')!.textContent).toBe('out\n');
    await act(async () => void fireEvent.click(view.container.querySelector('[data-action="check"]')!));
    await act(async () => grader.finish('pass'));
    await waitFor(() => expect(card().getAttribute('data-state')).toBe('passed'));
    await waitFor(() => expect(card().getAttribute('data-checks')).toBe('2'));
    expect(view.container.querySelector('.fenn-ex-success')!.textContent).toContain(
      'Compare your code with the worked solution below.',
    );
    expect(view.container.querySelector('#exercise-c1-solution .fenn-cm')!.getAttribute('data-readonly')).toBe('true');
    expect((await store.listAttempts(BOOK_ID, 'c1')).map((a) => a.status)).toEqual(['fail', 'pass']);
  });

  it('a blank submission is not recorded and shows the session verdict as the card own', async () => {
    const { grader, store, view } = await draw();
    await waitFor(() => expect(view.container.querySelector('[data-kind="code"] .cm-editor')).not.toBeNull());
    const editor = EditorView.findFromDOM(
      view.container.querySelector('[data-kind="code"] .cm-editor') as HTMLElement,
    )!;
    act(() => editor.dispatch({ changes: { from: 0, to: editor.state.doc.length, insert: '   \n' } }));
    await act(async () => void fireEvent.click(view.container.querySelector('[data-action="check"]')!));
    await waitFor(() =>
      expect(view.container.querySelector('[data-kind="code"]')!.getAttribute('data-checks')).toBe('1'),
    );
    const verdict = view.container.querySelector('.fenn-verdict')!;
    expect(verdict.getAttribute('data-status')).toBe('fail');
    expect(verdict.textContent).toContain(DEFAULT_WORDS.t('verdict.blankCode'));
    expect(grader.requests).toEqual([]);
    expect(await store.listAttempts(BOOK_ID, 'c1')).toEqual([]);
  });

  it('an unchecked run shows what the code did and is not recorded', async () => {
    const { grader, store, view } = await draw();
    await act(async () => void fireEvent.click(view.container.querySelector('[data-action="try-run"]')!));
    expect(view.container.querySelector('[data-trying]')!.textContent).toBe('Running your code (not checked)…');
    await act(async () => grader.finish('pass'));
    await waitFor(() => expect(view.container.querySelector('#exercise-c1-submission')).not.toBeNull());
    expect(view.container.querySelector('#exercise-c1-submission .fenn-output-title')!.textContent).toBe(
      'What your code did (a run, not checked)',
    );
    expect(grader.requests[0].grader.file).toBe('fenn/run-only.py');
    expect(await store.listAttempts(BOOK_ID, 'c1')).toEqual([]);
  });

  it('inside a review run the check goes through the run, not straight to the session', async () => {
    const sent: [string, string][] = [];
    let session: CodeSession | undefined;
    const run: ReviewRunView = {
      item: { hints: [], passed: false, fresh: false, firstAnswer: false },
      submit: async () => {
        throw new Error('not a code answer');
      },
      reveal: async () => undefined,
      submitCode: async (id, source) => {
        sent.push([id, source]);
        return {
          recorded: true,
          status: 'fail',
          variant: 0,
          verdict: { part: 'code', status: 'fail', message: 'Not yet.' },
          snapshot: session!.snapshot(),
        };
      },
    };
    const drawn = await draw(run);
    session = drawn.session;
    const { grader, view } = drawn;
    await act(async () => void fireEvent.click(view.container.querySelector('[data-action="check"]')!));
    await waitFor(() =>
      expect(view.container.querySelector('[data-kind="code"]')!.getAttribute('data-checks')).toBe('1'),
    );
    expect(sent).toEqual([['c1', 'def count(xs):\n    pass\n']]);
    expect(grader.requests).toEqual([]);
  });
});

describe('code typed and not checked, when the card is drawn again', () => {
  const node = CHAPTER_TWO.children.find((n) => (n as ContentNode).id === 'c1') as ContentNode;
  const typed = 'def count(xs):\n    return len(xs)\n';

  /** The card under a key, so that changing the key mounts it afresh, as a screen mounted again does. */
  async function cardOver() {
    const grader = new DeferredGrader();
    const clock = new TestClock();
    const session = await ReaderSession.open(bookArgs(new MemoryStore(), clock, { python: grader }));
    const drafts = memoryCodeDrafts();
    const tree = (key: number, ready: boolean) => {
      const env = withEnv(DEFAULT_RENDER_ENV, {
        session: {
          session: ready ? session : null,
          backend: ready ? 'memory' : 'pending',
          now: clock.read,
          inApp: true,
        },
        book: { ...DEFAULT_RENDER_ENV.book, id: BOOK_ID },
      });
      return (
        <CodeDraftsContext.Provider value={drafts}>
          <RuntimesContext.Provider value={{ runtimes: { python: drivenRuntime().runtime } }}>
            <RenderContext.Provider value={env}>
              <ExerciseBlock key={key} node={node} session={env.session} />
            </RenderContext.Provider>
          </RuntimesContext.Provider>
        </CodeDraftsContext.Provider>
      );
    };
    const view = render(tree(0, true));
    const editorText = () => view.container.querySelector('[data-kind="code"] .cm-content')?.textContent;
    const type = async (text: string) => {
      await waitFor(() => expect(view.container.querySelector('[data-kind="code"] .cm-editor')).not.toBeNull());
      const editor = EditorView.findFromDOM(
        view.container.querySelector('[data-kind="code"] .cm-editor') as HTMLElement,
      )!;
      act(() => editor.dispatch({ changes: { from: 0, to: editor.state.doc.length, insert: text } }));
    };
    const check = async () => {
      await act(async () => void fireEvent.click(view.container.querySelector('[data-action="check"]')!));
      await waitFor(() => expect(grader.requests.length).toBeGreaterThan(0));
      return grader.requests.at(-1)!.source;
    };
    return { view, tree, type, check, editorText, grader };
  }

  // Mounted again with the session at hand (the card alone), or before the session is back (the
  // whole screen mounted again), the editor shows what was typed and Check sends it.
  it.each([
    ['with the session at hand', true],
    ['before the session is back', false],
  ])('%s, it keeps the typed code, and Check sends it', async (_name, ready) => {
    const { view, tree, type, check, editorText } = await cardOver();
    await type(typed);
    view.rerender(tree(1, ready));
    if (!ready) view.rerender(tree(1, true));
    await waitFor(() => expect(editorText()).toBe('def count(xs):    return len(xs)'));
    expect(await check()).toBe(typed);
  });

  it('after a check the code checked comes back, and code typed after it wins over it', async () => {
    const { view, tree, type, check, editorText, grader } = await cardOver();
    await type(typed);
    expect(await check()).toBe(typed);
    await act(async () => grader.finish('fail', 'Not yet.'));
    await waitFor(() =>
      expect(view.container.querySelector('[data-kind="code"]')!.getAttribute('data-checks')).toBe('1'),
    );
    view.rerender(tree(1, true));
    await waitFor(() => expect(editorText()).toBe('def count(xs):    return len(xs)'));
    await type('def count(xs):\n    return 2\n');
    view.rerender(tree(2, true));
    await waitFor(() => expect(editorText()).toBe('def count(xs):    return 2'));
  });
});
