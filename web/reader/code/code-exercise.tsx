// The code exercise card: the learner writes Python in an editor, may run it unchecked, and
// checks it with the book's grader in a fresh worker. States, hints, the reveal, the success
// panel and the notes follow the exercise card; the code, its history and the grading wait are
// this card's own.
import { useContext, useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import { addExerciseStyles } from '../../styles/reader-sheets';
import { hintsOf, proseOf } from '../answers/exercise';
import { VerdictLine } from '../answering/answer-field';
import { cardState, revealTexts, towardText } from '../answering/card-state';
import {
  CountNote,
  ReviewRunContext,
  RevealConfirm,
  SuccessPanel,
  useBlockAnnouncer,
  useSnapshot,
} from '../answering/exercise-card';
import { valuesResolver } from '../answering/values-resolver';
import { LockNote } from '../answering/lock-note';
import {
  cardLabel,
  checkpointText,
  FreshOffer,
  later,
  RevealedOffer,
  ShownSolution,
  StateNotes,
  useCardOperation,
  usePresentWhenSeen,
  useRevealQuestion,
} from '../answering/card-parts';
import type { HintView, LearnerVerdict } from '../answering/session-view';
import { BlockFrame } from '../controls/block-frame';
import { childNodes, type ContentNode } from '../package/content';
import { RenderContext, useRenderEnv, withEnv, type NodeProps } from '../render/context';
import { HintsBlock, type ShownHint } from '../render/hints';
import { NodeList } from '../render/nodes';
import { exerciseErrorText } from '../render/texts';
import { CodeField, modifierWord, type CodeFieldHandle } from './code-field';
import { CodeDraftsContext } from './code-drafts';
import { codeRetries, RetryStorageContext } from './code-retries';
import type { CodeExerciseView, CodeSession } from './code-session';
import { GraderViewer } from './grader-viewer';
import { OutputView } from './output-view';
import { LANGUAGE_NAME, producedAnything, runSummary, type ShownRun } from './run-texts';
import { useRuntime } from './runtime-context';
import { useRuntimeState } from './use-runtime-state';

/** How long a check runs before the card says it is still checking (ms). */
export const LONG_CHECK_MS = 2500;

const text = (v: unknown) => (typeof v === 'string' ? v : undefined);

/** The `fenn:starter` node's code, when the exercise has one. */
function starterNodeCode(node: ContentNode): string {
  const starter = childNodes(node).find((c) => c.type === 'fenn:starter');
  return text(starter?.code) ?? '';
}

/** The whole seconds a check may run, for the long-check sentence. */
export function checkSeconds(timeoutMs: number | undefined): number {
  return Math.round((timeoutMs ?? 10_000) / 1000);
}

/** The code exercise card, drawn for a `fenn:exercise` with a grader or a runtime. */
export function CodeExerciseCard({ node, session: ctx }: NodeProps) {
  const words = useWords();
  useEffect(() => void addExerciseStyles(document), []);
  const env = useRenderEnv();
  const session = (ctx.session as CodeSession | null) ?? null;
  const snapshot = useSnapshot(session);
  // Inside a review run the card answers through the run, from the starting code and from memory.
  const review = useContext(ReviewRunContext);
  const id = text(node.id) ?? '';
  const domId = `exercise-${id}`;
  const ex = snapshot?.exercises[id] as CodeExerciseView | undefined;
  const code = ex?.code;
  const language = text(node.runtime) || 'python';
  const runtime = useRuntime(language);
  const runtimeState = useRuntimeState(runtime);
  const bookId = env.book.id;
  const retryStorage = useContext(RetryStorageContext);
  const retries = useMemo(() => codeRetries(retryStorage), [retryStorage]);
  const drafts = useContext(CodeDraftsContext);
  const key = modifierWord(words);

  const [retry, setRetry] = useState(false);
  const [local, setLocal] = useState<LearnerVerdict | undefined>(undefined);
  const [stale, setStale] = useState(false);
  const [shown, setShown] = useState<{ run: ShownRun; kind: 'run' | 'check'; source: string } | undefined>(undefined);
  const [checks, setChecks] = useState(0);
  const [trying, setTrying] = useState(false);
  const [checking, setChecking] = useState(false);
  const [long, setLong] = useState(false);
  const [success, setSuccess] = useState<{ checkpoint?: string } | undefined>(undefined);
  const edited = useRef(false);
  const checkingRef = useRef(false);
  const tryingRef = useRef(false);
  const field = useRef<CodeFieldHandle>(null);
  const root = useRef<HTMLDivElement>(null);
  const { say, region } = useBlockAnnouncer();
  const { busy, busyRef, error, setError, run: operate } = useCardOperation(say, ctx.inApp);
  const { facts, setFacts, open: openReveal, close: closeReveal } = useRevealQuestion(root, session, ex, id);

  const state = cardState({
    exercise: ex,
    hasSession: !!session,
    backend: ctx.backend,
    retried: retry,
    review: review && ex ? { passed: review.item.passed } : undefined,
  });
  const starter = code?.starter ?? starterNodeCode(node);
  // Code typed and not yet checked outlives the card: a card drawn again starts from it. A review
  // run starts from the starting code every time.
  const draftOf = (variant: number) => (review ? undefined : drafts.get(bookId, id, variant));
  const keepDraft = (text: string) => {
    if (!review && ex) drafts.put(bookId, id, { variant: ex.variant, text });
  };
  const initial = useRef<string | undefined>(undefined);
  if (initial.current === undefined) {
    const draft = ex ? draftOf(ex.variant) : undefined;
    if (draft !== undefined) edited.current = true;
    initial.current = review ? starter : (draft ?? code?.lastSource ?? starter);
  }

  // The code part's first arrival puts the learner's last code (or, in retry mode, the starting code) in the editor.
  const arrived = useRef(false);
  const knownStarter = useRef<string | undefined>(undefined);
  useEffect(() => {
    if (!code || !ex || review) return;
    if (!arrived.current) {
      arrived.current = true;
      knownStarter.current = code.starter;
      const draft = draftOf(ex.variant);
      if (draft !== undefined && !edited.current) {
        edited.current = true;
        field.current?.setValue(draft, { undoable: false });
      }
      if (edited.current) setStale(true);
      if (ex.lastStatus === 'pass' && retries.marked(bookId, id, ex.variant)) {
        setRetry(true);
        if (!edited.current) field.current?.setValue(code.starter, { undoable: false });
      } else if (!edited.current && code.lastSource !== undefined) {
        field.current?.setValue(code.lastSource, { undoable: false });
      }
      return;
    }
    if (knownStarter.current !== undefined && code.starter !== knownStarter.current) {
      knownStarter.current = code.starter;
      drafts.drop(bookId, id);
      field.current?.setValue(code.starter, { undoable: true });
      const back =
        code.earlierSource === undefined
          ? words.t('code.undoHint', { key: `${key}+Z` })
          : words.t('code.bringBackHint');
      say(words.t('code.newStarter', { back }));
    }
  }, [code?.starter, code !== undefined]);

  // Shown once: when first seen on screen, the variant is recorded as shown.
  usePresentWhenSeen(root, session, ex, id);

  const ready = runtimeState.kind === 'ready';
  const tryRun = async () => {
    if (!session || state !== 'open' || !runtime || tryingRef.current || checkingRef.current) return;
    tryingRef.current = true;
    setTrying(true);
    say(ready ? words.t('code.runningYours') : words.t('code.startingToRun', { language: LANGUAGE_NAME }));
    const source = field.current?.getValue() ?? '';
    try {
      const result = await session.runCode(id, source);
      if (result.ran) {
        setShown({ run: result.run, kind: 'run', source });
        say(`${runSummary(result.run, words)} ${words.t('code.notChecked')}`);
      } else {
        if (result.engineError) console.warn(`Fennwold: exercise "${id}" could not run: ${result.engineError}`);
        say(result.message ?? words.t('code.didNotRun'));
      }
    } catch (e) {
      console.warn(`Fennwold: exercise "${id}" could not run`, e);
      say(words.t('code.didNotRun'));
    } finally {
      tryingRef.current = false;
      setTrying(false);
    }
  };

  const check = async () => {
    if (!session || !snapshot || !ex || !code?.gradable) return;
    if (checkingRef.current || busyRef.current || tryingRef.current) return;
    checkingRef.current = true;
    setChecking(true);
    setLong(false);
    setError(undefined);
    say(ready ? words.t('code.checking') : words.t('code.startingToCheck', { language: LANGUAGE_NAME }));
    const timer = setTimeout(() => {
      if (!checkingRef.current) return;
      setLong(true);
      say(words.t('code.stillChecking', { n: checkSeconds(code.timeoutMs) }));
    }, LONG_CHECK_MS);
    const hintsBefore = ex.hints.length;
    const source = field.current?.getValue() ?? '';
    let result;
    try {
      result = (await (review?.submitCode ? review.submitCode(id, source) : session.submitCode(id, source))) as Awaited<
        ReturnType<CodeSession['submitCode']>
      >;
    } catch (e) {
      const message = exerciseErrorText(e as { code?: unknown }, words, ctx.inApp);
      setError(message);
      say(message);
    } finally {
      clearTimeout(timer);
      checkingRef.current = false;
      setChecking(false);
      setLong(false);
      setChecks((n) => n + 1);
    }
    if (!result) return;
    if (result.engineError) console.warn(`Fennwold: exercise "${id}" could not be checked: ${result.engineError}`);
    setLocal(result.recorded ? undefined : result.verdict);
    setStale(false);
    edited.current = false;
    if (result.recorded && !review) {
      retries.clear(bookId, id);
      drafts.drop(bookId, id, source);
    }
    if (result.output) setShown({ run: result.output as ShownRun, kind: 'check', source });
    if (result.notRecorded === 'superseded') {
      say(result.verdict.message ?? '');
      return;
    }
    if (result.recorded && result.status === 'pass') {
      setRetry(false);
      setSuccess({ checkpoint: checkpointText(result.gatesPassed, result.snapshot, words) });
      later(() => root.current?.ownerDocument.getElementById(`${domId}-success`)?.focus());
      return;
    }
    const message = result.verdict.message ?? '';
    const after = result.snapshot.exercises[id];
    const hintAppeared = result.recorded && (after?.hints.length ?? 0) > hintsBefore && !/\bhint\b/i.test(message);
    say(hintAppeared ? `${message} ${words.t('exercise.hintAppeared')}` : message);
  };

  const requestHint = async () => {
    if (!session || !ex || busyRef.current || checkingRef.current) return;
    const before = ex.hints;
    const next = await operate(() => session.requestHint(id));
    const hints = next?.exercises[id]?.hints ?? [];
    const fresh = hints.find((h) => h.reason === 'request' && !before.some((b) => b.index === h.index));
    if (!fresh) return;
    say(words.t('exercise.hintShown'));
    later(() => root.current?.ownerDocument.getElementById(`${domId}-hint-${fresh.index}`)?.focus());
  };

  const put = (source: string, said: string) => {
    field.current?.setValue(source, { undoable: true });
    keepDraft(source);
    edited.current = true;
    setStale(true);
    say(said);
  };
  const resetCode = () => put(starter, words.t('code.starterBack', { key: `${key}+Z` }));
  const bringBack = () => {
    if (code?.earlierSource !== undefined) put(code.earlierSource, words.t('code.lastBack', { key: `${key}+Z` }));
  };

  const confirmReveal = async () => {
    if (!session) return;
    const done = await operate(
      async () => (await (review ? review.reveal(id) : session.reveal(id, { confirmSpendLast: true })), true),
    );
    setFacts(undefined);
    if (done) {
      say(words.t(review ? 'exercise.revealedSaidReview' : 'exercise.revealedSaid'));
      later(() => root.current?.ownerDocument.getElementById(`${domId}-continue`)?.focus());
    }
  };
  const continueAfterReveal = async () => {
    if (!session || !ex?.revealed) return;
    const revealedVariant = ex.revealed.variant;
    const done = await operate(async () => (await session.continueAfterReveal(id), true));
    if (!done) return;
    const now = session.snapshot().exercises[id];
    say(words.t(now?.variant === revealedVariant ? 'exercise.backToExercise' : 'code.newVersion'));
    later(() => field.current?.focus());
  };
  const acceptFresh = async () => {
    if (!session) return;
    const done = await operate(async () => (await session.acceptFreshVariant(id), true));
    if (!done) return;
    setSuccess(undefined);
    setRetry(false);
    say(words.t('code.newVersion'));
    later(() => field.current?.focus());
  };
  const writeAgain = () => {
    if (!ex) return;
    retries.mark(bookId, id, ex.variant);
    setRetry(true);
    setSuccess(undefined);
    setShown(undefined);
    setLocal(undefined);
    field.current?.setValue(starter, { undoable: true });
    keepDraft(starter);
    say(words.t('code.writeAgain'));
    later(() => field.current?.focus());
  };

  // What is drawn.
  const resolver = useMemo(() => (ex ? valuesResolver(ex.revealed?.values ?? ex.values) : env.resolver), [ex]);
  const hintNodes = hintsOf(node);
  const hints: ShownHint[] = (review ? review.item.hints : (ex?.hints ?? []))
    .map((h: HintView) => ({ node: hintNodes[h.index], reason: h.reason, mistake: h.mistake, index: h.index }))
    .filter((h) => h.node);
  const requestedShown = (review ? review.item.hints : (ex?.hints ?? [])).some((h) => h.reason === 'request');
  // A review item starts blank: nothing of the answers given before shows until the learner answers in it.
  const unanswered = retry || (review !== null && !review.item.firstAnswer);
  const verdict = local ?? (unanswered ? undefined : code?.verdict);
  const verdictStale = !local && stale;
  const { label, name } = cardLabel(node, resolver, words);
  const editorName = node.enumerator ? String(node.enumerator) : (name ?? '');
  const solutionLabel = words.t('solution.label');
  const hasSolution = code?.solution !== undefined;
  const toward = ex ? towardText(ex, words) : '';
  const status = checking
    ? ready
      ? long
        ? words.t('code.stillChecking', { n: checkSeconds(code?.timeoutMs) })
        : words.t('code.checking')
      : words.t('code.startingToCheck', { language: LANGUAGE_NAME })
    : undefined;
  const tryStatus = trying
    ? ready
      ? words.t('code.runningNotChecked')
      : words.t('code.startingToRun', { language: LANGUAGE_NAME })
    : undefined;

  const solutionField = (source: string) => (
    <CodeField
      initial={source}
      label={words.t('code.solutionEditor', { label: solutionLabel, language: LANGUAGE_NAME })}
      id={`${domId}-solution-code`}
      readOnly
    />
  );

  return (
    <BlockFrame kind="exercise" id={domId} label={label} name={name}>
      <RenderContext.Provider value={withEnv(env, { resolver })}>
        <div
          ref={root}
          class="fenn-ex fenn-ex--code"
          data-exercise-id={id}
          data-kind="code"
          data-variant={ex?.revealed?.variant ?? ex?.variant}
          data-state={state}
          data-grading={checking ? 'true' : undefined}
          data-checks={checks}
          aria-busy={state === 'pending' ? 'true' : undefined}
        >
          {state === 'locked' && ex && snapshot ? <LockNote ex={ex} snapshot={snapshot} /> : null}
          <NodeList nodes={proseOf(node)} />
          <div class="fenn-codeblock">
            <CodeField
              initial={initial.current}
              label={words.t('code.editorLabel', { language: LANGUAGE_NAME, name: editorName })}
              id={`${domId}-editor`}
              readOnly={state !== 'open'}
              onRun={() => void check()}
              runLabel={words.t('code.checksYourCode')}
              onChange={(text) => {
                edited.current = true;
                keepDraft(text);
                setStale(true);
              }}
              handle={field}
            />
          </div>
          {verdict && !(state === 'passed' && verdict.status === 'pass') ? (
            <VerdictLine id={`${domId}-verdict`} verdict={verdict} stale={verdictStale} />
          ) : null}
          {state === 'open' && code && !code.gradable ? (
            <p class="fenn-ex-note" data-not-gradable="">
              {runtime ? words.t('code.noChecker') : words.t('code.needsRuntime', { language: LANGUAGE_NAME })}
            </p>
          ) : null}
          <StateNotes state={state} backend={ctx.backend} inApp={ctx.inApp} />
          {state === 'open' && ex ? (
            <div class="fenn-ex-actions fenn-code-actions">
              {code?.gradable ? (
                <button
                  type="button"
                  class="fenn-btn fenn-btn--primary"
                  data-action="check"
                  aria-disabled={checking || busy || trying ? 'true' : undefined}
                  aria-describedby={checking ? `${domId}-checking` : undefined}
                  onClick={() => void check()}
                >
                  {words.t('code.check')}
                </button>
              ) : null}
              {runtime ? (
                <button
                  type="button"
                  class="fenn-btn"
                  data-action="try-run"
                  aria-disabled={checking || trying ? 'true' : undefined}
                  aria-describedby={`${domId}-try-note`}
                  onClick={() => void tryRun()}
                >
                  {words.t('code.run')}
                </button>
              ) : null}
              {ex.hintsAvailable > 0 ? (
                <button type="button" class="fenn-btn" data-action="hint" onClick={requestHint}>
                  {words.t(requestedShown ? 'exercise.anotherHint' : 'exercise.hint')}
                </button>
              ) : null}
              <span class="fenn-ex-spacer" style={{ flex: 1 }} />
              {code?.earlierSource !== undefined ? (
                <button type="button" class="fenn-btn fenn-btn--quiet" data-action="bring-back" onClick={bringBack}>
                  {words.t('code.bringBack')}
                </button>
              ) : null}
              <button type="button" class="fenn-btn fenn-btn--quiet" data-action="reset" onClick={resetCode}>
                {words.t('code.reset')}
              </button>
              {!facts && (review || !ex.solutionVisible) ? (
                <button type="button" class="fenn-btn fenn-btn--quiet" data-action="show-solution" onClick={openReveal}>
                  {words.t('exercise.showSolution')}
                </button>
              ) : null}
              <span id={`${domId}-try-note`} class="fenn-visually-hidden">
                {words.t('code.tryNote')}
              </span>
            </div>
          ) : null}
          {status !== undefined ? (
            <p class="fenn-run-status" id={`${domId}-checking`} data-checking="" data-busy="true">
              <span class="fenn-busy" aria-hidden="true" />
              {status}
            </p>
          ) : null}
          {tryStatus !== undefined ? (
            <p class="fenn-run-status" data-trying="" data-busy="true">
              <span class="fenn-busy" aria-hidden="true" />
              {tryStatus}
            </p>
          ) : null}
          {state === 'open' && facts && ex ? (
            <RevealConfirm
              domId={domId}
              texts={revealTexts({
                ex,
                facts,
                review: review ? { firstAnswer: review.item.firstAnswer } : undefined,
                now: ctx.now(),
                words,
              })}
              onConfirm={confirmReveal}
              onCancel={closeReveal}
            />
          ) : null}
          {error ? (
            <p class="fenn-ex-note fenn-ex-note--error" role="alert">
              {error}
            </p>
          ) : null}
          {shown && (shown.kind === 'run' || producedAnything(shown.run)) ? (
            <OutputView
              run={shown.run}
              title={words.t(shown.kind === 'run' ? 'code.whatItDidRun' : 'code.whatItDid')}
              id={`${domId}-submission`}
              sayNothing={shown.kind === 'run'}
              drawingLabel={words.t('code.yourDrawing')}
              source={shown.source}
              languageName={LANGUAGE_NAME}
              exportTitle={label}
            />
          ) : null}
          {state !== 'passed' && state !== 'revealed' ? <HintsBlock domId={domId} hints={hints} /> : null}
          {state === 'passed' && ex ? (
            <SuccessPanel
              domId={domId}
              ex={ex}
              review={!!review}
              checkpoint={success?.checkpoint}
              hasSolution={hasSolution}
              compare={words.t('exercise.compareCode')}
              {...(code?.verdict?.status === 'pass' && code.verdict.comment ? { comment: code.verdict.comment } : {})}
              showTime={node.showTime === true}
              now={ctx.now()}
              onRetry={writeAgain}
            />
          ) : null}
          {state === 'open' && !review && ex ? <CountNote ex={ex} now={ctx.now()} words={words} /> : null}
          {ex ? <FreshOffer ex={ex} state={state} now={ctx.now()} busy={busy} onAccept={acceptFresh} /> : null}
          {code?.solution !== undefined && ex ? (
            <ShownSolution domId={domId} state={state} ex={ex} review={!!review} success={!!success}>
              {solutionField(code.solution)}
            </ShownSolution>
          ) : null}
          {state === 'revealed' && ex?.revealed ? (
            <RevealedOffer
              domId={domId}
              ex={{ ...ex, revealed: ex.revealed }}
              toward={toward}
              busy={busy}
              onContinue={continueAfterReveal}
            />
          ) : null}
          {state === 'passed' || state === 'revealed' ? <HintsBlock domId={domId} hints={hints} collapsed /> : null}
          {code?.grader ? <GraderViewer domId={domId} grader={code.grader} language={language} /> : null}
          {region}
        </div>
      </RenderContext.Provider>
    </BlockFrame>
  );
}
