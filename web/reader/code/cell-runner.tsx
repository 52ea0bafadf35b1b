// The cell runner: code in an editor field with Run, Stop and Reset, a status line, the output
// of the last run and a polite announcer. Code cells and scratch copies of graders use it.
import type { ComponentChildren, Ref } from 'preact';
import { useEffect, useImperativeHandle, useRef, useState } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import type { Words } from '../../i18n/words';
import type { PageRuntime, PageRuntimeState } from '../../runtime/page-runtime';
import type { StopResult } from '../../runtime/outcomes';
import { useBlockAnnouncer } from '../answering/exercise-card';
import { CodeField, modifierWord, type CodeFieldHandle } from './code-field';
import { OutputView } from './output-view';
import { LANGUAGE_NAME, runSummary, stopNote, type ShownRun } from './run-texts';
import { useRuntimeState } from './use-runtime-state';

/** What a runner's owner can do. */
export interface CellRunnerHandle {
  run(): void;
  focusRun(): void;
}

/** What the cell runner takes. */
export interface CellRunnerProps {
  runtime: PageRuntime | undefined;
  code: string;
  domId: string;
  editorLabel: string;
  timeoutMs?: number;
  autoRun?: boolean;
  autoFocus?: boolean;
  actions?: ComponentChildren;
  locked?: boolean;
  lockedNote?: string;
  before?: ComponentChildren;
  handle?: Ref<CellRunnerHandle>;
}

type RunState = 'idle' | 'running' | 'stopping';

interface LastRun {
  result: ShownRun;
  note?: string;
  source: string;
}

/** The status line's text while nothing else is said. */
export function statusText(
  words: Words,
  options: { run: RunState; runtime: PageRuntimeState | undefined; interruptible: boolean; locked?: string },
): string {
  const language = LANGUAGE_NAME;
  if (options.run === 'stopping') return words.t(options.interruptible ? 'code.stopping' : 'code.stoppingRestart');
  if (options.run === 'running')
    return options.runtime?.kind === 'ready' ? words.t('code.running') : words.t('code.startingSoon', { language });
  if (!options.runtime) return words.t('code.cannotRun', { language });
  if (options.locked !== undefined) return options.locked;
  if (options.runtime.kind === 'booting') return words.t('code.starting', { language });
  if (options.runtime.kind === 'failed') return words.t('code.couldNotStart', { language });
  return '';
}

/** A run that threw, as a result the output view can show. */
export function engineFailure(error: unknown, words: Words): ShownRun {
  const why = error instanceof Error ? error.message : String(error);
  const message = words.t('code.engineFailure', { language: LANGUAGE_NAME, why });
  return {
    status: 'error',
    stdout: '',
    stderr: '',
    durationMs: 0,
    error: { type: 'RuntimeError', message, traceback: message },
  };
}

/** The runner. */
export function CellRunner(props: CellRunnerProps) {
  const words = useWords();
  const { runtime, domId } = props;
  const runtimeState = useRuntimeState(runtime);
  const [state, setState] = useState<RunState>('idle');
  const busy = useRef(false);
  const stopping = useRef<Promise<StopResult> | null>(null);
  const [last, setLast] = useState<LastRun | undefined>(undefined);
  const [runs, setRuns] = useState(0);
  const [edited, setEdited] = useState(false);
  const field = useRef<CodeFieldHandle>(null);
  const root = useRef<HTMLDivElement>(null);
  const runButton = useRef<HTMLButtonElement>(null);
  const { say, region } = useBlockAnnouncer();
  const autoRan = useRef(false);
  const heldSummary = useRef<{ text: string; timer: ReturnType<typeof setTimeout> } | null>(null);
  const sayHeld = (after?: string) => {
    const held = heldSummary.current;
    heldSummary.current = null;
    if (held) clearTimeout(held.timer);
    const text = [held?.text, after].filter(Boolean).join(' ');
    if (text) say(text);
  };
  const drawingSaid = (text: string) => sayHeld(text);
  useEffect(() => () => void (heldSummary.current && clearTimeout(heldSummary.current.timer)), []);
  const key = modifierWord(words);

  const run = async () => {
    if (!runtime || busy.current || props.locked) return;
    busy.current = true;
    autoRan.current = true;
    stopping.current = null;
    setState('running');
    const wasReady = runtime.state().kind === 'ready';
    const slow = setTimeout(() => {
      if (stopping.current) return;
      say(
        wasReady
          ? words.t('code.runningStop', { key: `${key}+.` })
          : words.t('code.startingRuns', { language: LANGUAGE_NAME }),
      );
    }, 500);
    const source = field.current?.getValue() ?? props.code;
    let result: ShownRun;
    try {
      result = await runtime.runCell(source, props.timeoutMs !== undefined ? { timeoutMs: props.timeoutMs } : {});
    } catch (error) {
      result = engineFailure(error, words);
    }
    clearTimeout(slow);
    let note: string | undefined;
    if (stopping.current) {
      try {
        note = stopNote(await stopping.current, words);
      } catch {
        note = words.t('code.stoppedRestartFailed');
      }
    }
    stopping.current = null;
    busy.current = false;
    setRuns((n) => n + 1);
    setLast({ result, ...(note !== undefined ? { note } : {}), source });
    setState('idle');
    const summary = runSummary(result, words, {
      ...(note !== undefined ? { stopNote: note } : {}),
      ...(result.trace !== undefined ? { drawing: false } : {}),
    });
    if (result.trace !== undefined) {
      // The player says what the turtle drew as it starts or ends; both are heard as one message.
      if (heldSummary.current) clearTimeout(heldSummary.current.timer);
      heldSummary.current = { text: summary, timer: setTimeout(() => sayHeld(), 300) };
    } else say(summary);
    const doc = root.current?.ownerDocument;
    if (doc && (doc.activeElement === doc.body || doc.activeElement === null))
      setTimeout(() => runButton.current?.focus(), 0);
  };

  const stop = (fromEditor: boolean) => {
    if (!runtime || state !== 'running' || stopping.current) return;
    setState('stopping');
    say(words.t('code.stopping'));
    stopping.current = runtime.stop();
    if (!fromEditor) runButton.current?.focus();
  };

  const reset = () => {
    if (!edited || props.locked) return;
    field.current?.setValue(props.code, { undoable: true });
    setEdited(false);
    say(words.t('code.originalBack', { key: `${key}+Z` }));
  };

  useEffect(() => {
    if (props.autoFocus) field.current?.focus();
  }, []);

  useImperativeHandle(props.handle ?? null, () => ({
    run: () => void run(),
    focusRun: () => runButton.current?.focus(),
  }));

  // A cell that runs by itself does so once, the first time it is in view while its runtime is ready.
  useEffect(() => {
    if (!props.autoRun || autoRan.current || props.locked || runtimeState.kind !== 'ready' || !root.current) return;
    if (typeof IntersectionObserver === 'undefined') {
      void run();
      return;
    }
    const observer = new IntersectionObserver((entries) => {
      if (entries.some((e) => e.isIntersecting) && !autoRan.current) {
        observer.disconnect();
        void run();
      }
    });
    observer.observe(root.current);
    return () => observer.disconnect();
  }, [props.autoRun, props.locked, runtimeState.kind]);

  const status = statusText(words, {
    run: state,
    runtime: runtime ? runtimeState : undefined,
    interruptible: runtime?.interruptible ?? false,
    ...(props.locked ? { locked: props.lockedNote ?? words.t('code.lockedNote') } : {}),
  });
  const spinning = state !== 'idle' || runtimeState.kind === 'booting';
  const runDisabled = !runtime || state !== 'idle' || props.locked === true;
  return (
    <div
      ref={root}
      class="fenn-codeblock fenn-cell"
      data-run-status={state === 'idle' ? (last?.result.status ?? 'idle') : state}
      data-python-state={runtimeState.kind}
      data-runs={runs}
      data-locked={props.locked ? 'true' : undefined}
    >
      <CodeField
        initial={props.code}
        label={props.editorLabel}
        id={`${domId}-editor`}
        readOnly={props.locked === true}
        onChange={(text) => setEdited(text !== props.code)}
        onRun={() => void run()}
        onStop={() => stop(true)}
        handle={field}
      />
      {props.before}
      <div class="fenn-code-actions">
        <button
          ref={runButton}
          type="button"
          class="fenn-btn fenn-btn--primary"
          data-action="run"
          aria-disabled={runDisabled ? 'true' : undefined}
          aria-describedby={`${domId}-status`}
          onClick={() => void run()}
        >
          {words.t('code.run')}
        </button>
        {state !== 'idle' ? (
          <button
            type="button"
            class="fenn-btn"
            data-action="stop"
            aria-disabled={state === 'stopping' ? 'true' : undefined}
            onClick={() => stop(false)}
          >
            {words.t('code.stop')}
          </button>
        ) : null}
        <span class="fenn-ex-spacer" style={{ flex: 1 }} />
        <button
          type="button"
          class="fenn-btn fenn-btn--quiet"
          data-action="reset"
          aria-disabled={!edited || props.locked ? 'true' : undefined}
          onClick={reset}
        >
          {words.t('code.reset')}
        </button>
        {props.actions}
      </div>
      <p
        class="fenn-run-status"
        id={`${domId}-status`}
        data-tone={runtimeState.kind === 'failed' && state === 'idle' ? 'error' : undefined}
        data-busy={spinning ? 'true' : undefined}
        hidden={status === ''}
      >
        {spinning ? <span class="fenn-busy" aria-hidden="true" /> : null}
        {status}
      </p>
      {last ? (
        <OutputView
          run={last.result}
          title={words.t('code.output')}
          id={`${domId}-output`}
          drawingLabel={words.t('code.cellDrawing')}
          announce={drawingSaid}
          source={last.source}
          languageName={LANGUAGE_NAME}
          {...(last.note !== undefined ? { stopNote: last.note } : {})}
        />
      ) : null}
      {region}
    </div>
  );
}
