// The exercise card: an exercise's question with the variant's values, one answer field per part,
// Check, Hint and Show solution, the verdicts, earned hints, the worked solution, fresh versions,
// answering again from memory, the notes on whether a pass counts and the scratch paper. It keeps
// only the learner's unsent drafts; every decision comes from the reader session's snapshot.
import { createContext, type ComponentChildren } from 'preact';
import { useContext, useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import { addExerciseStyles } from '../../styles/reader-sheets';
import type { Words } from '../../i18n/words';
import { answerNodes, hintsOf, proseOf, solutionOf } from '../answers/exercise';
import type { AnswerInput } from '../answers/input';
import { BlockFrame } from '../controls/block-frame';
import { LiveRegion } from '../controls/live-region';
import { childNodes, type ContentNode } from '../package/content';
import { RenderContext, useRenderEnv, withEnv, type NodeProps } from '../render/context';
import { HintsBlock, type ShownHint } from '../render/hints';
import { NodeList } from '../render/nodes';
import { workingMode } from '../package/model';
import { WorkingPanel } from '../scratch/working-panel';
import { AnswerField } from './answer-field';
import {
  cardState,
  countText,
  earnedMistakes,
  newVersionTail,
  openNote,
  partLabels,
  responseTimeText,
  revealTexts,
  submissionMessage,
  towardText,
  type CardState,
} from './card-state';
import { answerOf, differsFromLast, initialDraft, type Draft } from './draft';
import { LockNote } from './lock-note';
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
} from './card-parts';
import type {
  AnsweringSession,
  ExerciseView,
  HintView,
  LearnerVerdict,
  PartView,
  ReviewRunView,
  SnapshotView,
} from './session-view';
import { ANSWER_FIELDS } from './field-table';
import { valuesResolver } from './values-resolver';

/** The review run the card answers through when it is the current item of a review. */
export const ReviewRunContext = createContext<ReviewRunView | null>(null);

/** The session's snapshot, followed through its subscription; read at once when the session arrives. */
export function useSnapshot(session: AnsweringSession | null): SnapshotView | undefined {
  const [held, setHeld] = useState<{ session: AnsweringSession | null; snapshot?: SnapshotView }>(() => ({
    session,
    snapshot: session?.snapshot(),
  }));
  useEffect(() => {
    if (!session) return;
    setHeld({ session, snapshot: session.snapshot() });
    return session.subscribe((snapshot) => setHeld({ session, snapshot }));
  }, [session]);
  // A session that has just arrived is read now, so the card never draws a moment without it.
  return held.session === session ? held.snapshot : session?.snapshot();
}

/** A polite announcer for one block: say a text, and the live region that says it. */
export function useBlockAnnouncer(): { readonly say: (text: string) => void; readonly region: ComponentChildren } {
  const [said, setSaid] = useState({ text: '', serial: 0 });
  return {
    say: (text) => setSaid((s) => ({ text, serial: s.serial + 1 })),
    region: <LiveRegion text={said.text} serial={said.serial} />,
  };
}

const text = (v: unknown) => (typeof v === 'string' ? v : undefined);

/** The exercise card, drawn by the renderer for a declarative `fenn:exercise`. */
export function ExerciseCard({ node, session: ctx }: NodeProps) {
  const words = useWords();
  useEffect(() => void addExerciseStyles(document), []);
  const env = useRenderEnv();
  const review = useContext(ReviewRunContext);
  const session = (ctx.session as AnsweringSession | null) ?? null;
  const snapshot = useSnapshot(session);
  const id = text(node.id) ?? '';
  const domId = `exercise-${id}`;
  const ex = snapshot?.exercises[id];
  const now = ctx.now;

  const [retry, setRetry] = useState(0);
  const [local, setLocal] = useState<Record<string, LearnerVerdict>>({});
  const [success, setSuccess] = useState<{ checkpoint?: string } | undefined>(undefined);
  const [moved, setMoved] = useState<{ from: number; text: string } | undefined>(undefined);
  const focusTarget = useRef<'field' | 'continue' | undefined>(undefined);
  const root = useRef<HTMLDivElement>(null);
  const { say, region } = useBlockAnnouncer();
  const { busy, busyRef, error, run } = useCardOperation(say, ctx.inApp, () => (focusTarget.current = undefined));
  const { facts, setFacts, open: openReveal, close: closeReveal } = useRevealQuestion(root, session, ex, id);

  const retried = retry > 0 && ex?.lastStatus === 'pass';
  const state: CardState = cardState({
    exercise: ex,
    hasSession: !!session,
    backend: ctx.backend,
    retried: retry > 0,
    review: review && ex ? { passed: review.item.passed } : undefined,
  });

  const answers = answerNodes(node);
  // A review is answered from memory: until the learner answers in it, the card shows nothing of
  // the answers given before.
  const unanswered = retried || (review !== null && !review.item.firstAnswer);
  const parts: PartView[] = (ex?.parts ?? []).map((p) =>
    unanswered ? { ...p, verdict: undefined, lastInput: undefined } : p,
  );
  const labels = partLabels(
    parts.map((p, i) => ({ id: p.id, label: text(answers[i]?.label) })),
    words,
  );
  const hintNodes = hintsOf(node);
  const values = ex?.revealed?.values ?? ex?.values;
  const resolver = useMemo(() => (ex ? valuesResolver(values) : env.resolver), [values, ex !== undefined]);
  const shownVariant = ex?.revealed?.variant ?? ex?.variant;
  const formKey = ex ? `${ex.variant}|${ex.revealed ? ex.revealed.variant : '-'}|${retry}` : 'none';

  // Drafts live with the form key: a new variant, a reveal or a retry starts them afresh.
  // The drafts are held in a reference as well, so a submission in the same task as the last keystroke sends it.
  const [drafts, setDrafts] = useState<{ key: string; byPart: Record<string, Draft> }>({ key: '', byPart: {} });
  const draftsRef = useRef(drafts);
  const held = draftsRef.current.key === formKey ? draftsRef.current : drafts;
  const byPart = held.key === formKey ? held.byPart : Object.fromEntries(parts.map((p) => [p.id, initialDraft(p)]));
  // A new form key starts fresh drafts and drops local verdicts; drafts typed for this key already stay.
  useEffect(() => {
    if (draftsRef.current.key !== formKey) {
      draftsRef.current = { key: formKey, byPart };
      setDrafts(draftsRef.current);
    }
    setLocal({});
  }, [formKey]);

  // Shown once: when first seen on screen, the variant is recorded as shown.
  usePresentWhenSeen(root, session, ex, id);

  // The focus named before an operation goes where it points once the redraw is done.
  useEffect(() => {
    const target = focusTarget.current;
    if (!target || busy) return;
    focusTarget.current = undefined;
    later(() => {
      const el = root.current;
      if (!el) return;
      if (target === 'continue') el.ownerDocument.getElementById(`${domId}-continue`)?.focus();
      else el.querySelector<HTMLElement>('.fenn-ex-form :is(input, button, select, textarea):not(:disabled)')?.focus();
    });
  });

  const submit = async (e?: Event) => {
    e?.preventDefault();
    if (!session || !snapshot || !ex || state !== 'open' || busyRef.current) return;
    const sent: Record<string, AnswerInput> = {};
    for (const p of parts) {
      const answer = answerOf(
        p,
        (draftsRef.current.key === formKey ? draftsRef.current.byPart : byPart)[p.id] ?? initialDraft(p),
      );
      if (answer !== undefined) sent[p.id] = answer;
    }
    const refocus = parts.length > 0 && parts.every((p) => p.answerType === 'choice' || p.answerType === 'order');
    const hintsBefore = ex.hints.length;
    const result = await run(() => (review ? review.submit(id, sent) : session.submit(id, sent)));
    if (!result) return;
    const newLocal: Record<string, LearnerVerdict> = {};
    if (!result.recorded) for (const v of result.verdicts) if (v.part) newLocal[v.part] = v;
    setLocal(newLocal);
    const after = result.snapshot.exercises[id];
    const earned = earnedMistakes(
      newLocal,
      hintNodes.map((h) => text(h.mistake)),
      after?.hints ?? [],
    );
    const hintAppeared = (after?.hints.length ?? 0) > hintsBefore || earned.length > 0;
    if (result.recorded && result.status === 'pass') {
      setRetry(0);
      setMoved(undefined);
      setSuccess({ checkpoint: checkpointText(result.gatesPassed, result.snapshot, words) });
      later(() => root.current?.ownerDocument.getElementById(`${domId}-success`)?.focus());
      return;
    }
    const message = submissionMessage({
      recorded: result.recorded,
      verdicts: result.verdicts,
      labels,
      several: parts.length > 1,
      hintAppeared,
      words,
    });
    const movedOn = result.recorded && after !== undefined && after.variant !== result.variant;
    const tail = movedOn
      ? newVersionTail(
          !!text(node.vars)?.trim(),
          parts.some((p) => p.answerType === 'order'),
          words,
        )
      : '';
    if (movedOn) setMoved({ from: result.variant, text: message });
    say(tail ? `${message} ${tail}` : message);
    if (refocus) focusTarget.current = 'field';
  };

  const requestHint = async () => {
    if (!session || !snapshot || !ex || busyRef.current) return;
    const before = ex.hints;
    const next = await run(() => session.requestHint(id));
    const hints = next?.exercises[id]?.hints ?? [];
    if (hints.length <= before.length) return;
    const fresh = hints.find((h) => h.reason === 'request' && !before.some((b) => b.index === h.index));
    if (!fresh) return;
    say(words.t('exercise.hintShown'));
    later(() => root.current?.ownerDocument.getElementById(`${domId}-hint-${fresh.index}`)?.focus());
  };

  const confirmReveal = async () => {
    if (!session || busyRef.current) return;
    focusTarget.current = 'continue';
    const done = await run(async () => {
      await (review ? review.reveal(id) : session.reveal(id, { confirmSpendLast: true }));
      return true;
    });
    setFacts(undefined);
    if (done) say(words.t(review ? 'exercise.revealedSaidReview' : 'exercise.revealedSaid'));
  };

  const continueAfterReveal = async () => {
    if (!session || !ex?.revealed) return;
    const revealedVariant = ex.revealed.variant;
    focusTarget.current = 'field';
    const done = await run(async () => (await session.continueAfterReveal(id), true));
    if (!done) return;
    setMoved(undefined);
    const now2 = session.snapshot().exercises[id];
    say(words.t(now2?.variant === revealedVariant ? 'exercise.backToExercise' : 'exercise.newVersionNumbers'));
  };

  const acceptFresh = async () => {
    if (!session || busyRef.current) return;
    focusTarget.current = 'field';
    const done = await run(async () => (await session.acceptFreshVariant(id), true));
    if (!done) return;
    setMoved(undefined);
    setSuccess(undefined);
    setRetry(0);
    say(words.t('exercise.newVersionNumbers'));
  };

  const answerAgain = () => {
    setRetry((n) => n + 1);
    setSuccess(undefined);
    setLocal({});
    focusTarget.current = 'field';
    say(words.t('exercise.retrySaid'));
  };

  const editPart = (partId: string, draft: Draft) => {
    draftsRef.current = { key: formKey, byPart: { ...byPart, [partId]: draft } };
    setDrafts(draftsRef.current);
    if (local[partId]) {
      const { [partId]: _, ...rest } = local;
      setLocal(rest);
    }
  };

  // What is drawn, in order.
  const shownHints = review ? review.item.hints : (ex?.hints ?? []);
  const earnedNow = earnedMistakes(
    local,
    hintNodes.map((h) => text(h.mistake)),
    shownHints,
  );
  const hints: ShownHint[] = [
    ...shownHints.map((h: HintView) => ({
      node: hintNodes[h.index],
      reason: h.reason,
      mistake: h.mistake,
      index: h.index,
    })),
    ...earnedNow.map((index) => ({
      node: hintNodes[index],
      reason: 'mistake',
      mistake: text(hintNodes[index].mistake),
      index,
    })),
  ].filter((h) => h.node);
  const solution = solutionOf(node);
  const mode = workingMode(node);
  const fresh = state === 'open' && (review ? review.item.fresh : retried);
  const requestedShown = shownHints.some((h) => h.reason === 'request');
  const toward = ex ? towardText(ex, words) : '';
  const { label, name } = cardLabel(node, resolver, words);

  // A code exercise is answered with code, by a card of its own; this one shows only its question.
  if (node.grader !== undefined || node.runtime !== undefined) {
    return (
      <BlockFrame kind="exercise" id={domId} label={label} name={name}>
        <RenderContext.Provider value={withEnv(env, { resolver })}>
          <div class="fenn-ex" data-exercise-id={id} data-state="code">
            <NodeList nodes={proseOf(node)} />
          </div>
        </RenderContext.Provider>
      </BlockFrame>
    );
  }

  return (
    <BlockFrame kind="exercise" id={domId} label={label} name={name}>
      <RenderContext.Provider value={withEnv(env, { resolver })}>
        <div
          ref={root}
          class="fenn-ex"
          data-exercise-id={id}
          data-variant={shownVariant}
          data-state={state}
          aria-busy={state === 'pending' ? 'true' : undefined}
        >
          {state === 'locked' && ex && snapshot ? <LockNote ex={ex} snapshot={snapshot} /> : null}
          <NodeList nodes={proseOf(node)} />
          {moved && state === 'open' && ex && ex.variant !== moved.from ? (
            <p class="fenn-ex-moved" data-moved-from={moved.from}>
              <span aria-hidden="true">✗ </span>
              {words.t('exercise.previousVersion', {
                text: moved.text,
                tail: newVersionTail(
                  !!text(node.vars)?.trim(),
                  parts.some((p) => p.answerType === 'order'),
                  words,
                ),
              })}
            </p>
          ) : null}
          <form class="fenn-ex-form" noValidate onSubmit={submit} key={formKey}>
            {parts.map((p, i) => {
              const draft = byPart[p.id] ?? initialDraft(p);
              const own = local[p.id];
              const verdict = own ?? p.verdict;
              const stale = !own && !!p.verdict && differsFromLast(p, draft);
              return (
                <AnswerField
                  key={p.id}
                  part={p}
                  draft={draft}
                  onChange={(d) => editPart(p.id, d)}
                  disabled={!session || state !== 'open'}
                  label={labels[p.id] ?? words.t('exercise.partN', { n: i + 1 })}
                  domId={`${domId}-${p.id}`}
                  preview={session && snapshot ? (t) => session.preview(id, p.id, t) : undefined}
                  verdict={verdict}
                  stale={stale}
                  passLine={state !== 'passed'}
                  fields={ANSWER_FIELDS}
                />
              );
            })}
            <StateNotes state={state} backend={ctx.backend} inApp={ctx.inApp} />
            {state !== 'passed' && state !== 'revealed' ? <HintsBlock domId={domId} hints={hints} /> : null}
            {state === 'open' && ex ? (
              <div class="fenn-ex-actions">
                <button type="submit" class="fenn-btn fenn-btn--primary" aria-disabled={busy ? 'true' : undefined}>
                  {words.t('exercise.check')}
                </button>
                {ex.hintsAvailable > 0 ? (
                  <button type="button" class="fenn-btn" onClick={requestHint}>
                    {words.t(requestedShown ? 'exercise.anotherHint' : 'exercise.hint')}
                  </button>
                ) : null}
                <span class="fenn-ex-spacer" style={{ flex: 1 }} />
                {!facts && (review || !ex.solutionVisible) ? (
                  <button
                    type="button"
                    class="fenn-btn fenn-btn--quiet"
                    data-action="show-solution"
                    onClick={openReveal}
                  >
                    {words.t('exercise.showSolution')}
                  </button>
                ) : null}
              </div>
            ) : null}
          </form>
          {state === 'open' && facts && ex ? (
            <RevealConfirm
              domId={domId}
              texts={revealTexts({
                ex,
                facts,
                review: review ? { firstAnswer: review.item.firstAnswer } : undefined,
                now: now(),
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
          {state === 'passed' && ex ? (
            <SuccessPanel
              domId={domId}
              ex={ex}
              review={!!review}
              checkpoint={success?.checkpoint}
              hasSolution={!!solution}
              showTime={node.showTime === true}
              now={now()}
              onRetry={answerAgain}
            />
          ) : null}
          {state === 'open' && !review && ex ? <CountNote ex={ex} now={now()} words={words} /> : null}
          {ex ? <FreshOffer ex={ex} state={state} now={now()} busy={busy} onAccept={acceptFresh} /> : null}
          {mode !== 'off' &&
          ex &&
          (state === 'open' || state === 'passed' || state === 'revealed' || state === 'locked') ? (
            <WorkingPanel
              key={shownVariant}
              exerciseId={id}
              variant={shownVariant ?? 0}
              mode={mode}
              domId={domId}
              now={now}
              fresh={fresh}
              say={say}
              kept
            />
          ) : null}
          {solution && ex ? (
            <ShownSolution domId={domId} state={state} ex={ex} review={!!review} success={!!success}>
              <NodeList nodes={childNodes(solution)} />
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
          {region}
        </div>
      </RenderContext.Provider>
    </BlockFrame>
  );
}

/** "See the worked solution?": the confirmation before a reveal. */
export function RevealConfirm(props: {
  domId: string;
  texts: { text: string; warning?: string };
  onConfirm: () => void;
  onCancel: () => void;
}) {
  const words = useWords();
  const title = `${props.domId}-confirm-title`;
  const body = `${props.domId}-confirm-text`;
  const warn = `${props.domId}-confirm-warn`;
  const described = props.texts.warning ? `${body} ${warn}` : body;
  return (
    <div
      class="fenn-confirm"
      role="group"
      data-confirm="reveal"
      aria-labelledby={title}
      aria-describedby={described}
      onKeyDown={(e) => {
        if (e.key === 'Escape') {
          e.preventDefault();
          props.onCancel();
        }
      }}
    >
      <p class="fenn-confirm-title" id={title}>
        <strong>{words.t('exercise.revealTitle')}</strong>
      </p>
      <p id={body}>{props.texts.text}</p>
      {props.texts.warning ? (
        <p class="fenn-confirm-warn" id={warn} data-warning="spends-last">
          {props.texts.warning}
        </p>
      ) : null}
      <div class="fenn-ex-actions">
        <button type="button" class="fenn-btn" aria-describedby={described} onClick={props.onConfirm}>
          {words.t('exercise.revealConfirm')}
        </button>
        <button
          type="button"
          class="fenn-btn fenn-btn--primary"
          data-action="keep-trying"
          aria-describedby={described}
          onClick={props.onCancel}
        >
          {words.t('exercise.keepTrying')}
        </button>
      </div>
    </div>
  );
}

/** "Correct.", whether the pass counts, the checkpoint sentence and the response time. */
export function SuccessPanel(props: {
  domId: string;
  ex: ExerciseView;
  review: boolean;
  checkpoint?: string;
  hasSolution: boolean;
  /** The sentence pointing at the worked solution (the working's by default). */
  compare?: string;
  /** A checker's comment on the pass. */
  comment?: string;
  showTime: boolean;
  now: number;
  onRetry: () => void;
}) {
  const words = useWords();
  const { ex } = props;
  const count = countText(ex, props.review, props.now, words);
  const lead = `${props.domId}-success-lead`;
  const time = props.showTime ? responseTimeText(ex.lastResponseMs, words) : undefined;
  const compare = props.hasSolution && !count.retry ? (props.compare ?? words.t('exercise.compare')) : '';
  const rest = [props.comment ?? '', count.text, props.checkpoint ?? '', compare].filter(Boolean).join(' ');
  return (
    <div
      class="fenn-ex-success"
      role="group"
      data-success="true"
      id={`${props.domId}-success`}
      tabIndex={-1}
      aria-labelledby={lead}
    >
      <span class="fenn-ex-success-mark" aria-hidden="true">
        ✓
      </span>
      <div>
        <p id={lead}>
          <strong>{words.t('exercise.correct')}</strong>
          {rest ? ` ${rest}` : ''}
        </p>
        {count.retry ? (
          <button type="button" class="fenn-btn fenn-btn--primary fenn-ex-retry" onClick={props.onRetry}>
            {words.t('exercise.answerFromMemory')}
          </button>
        ) : null}
        {time ? (
          <p class="fenn-ex-time" data-response-time={ex.lastResponseMs}>
            {time}
          </p>
        ) : null}
      </div>
    </div>
  );
}

/** The note under an open exercise on whether a pass counts. */
export function CountNote({ ex, now, words }: { ex: ExerciseView; now: number; words: Words }) {
  const note = openNote(ex, now, words);
  return note ? <p class="fenn-ex-note">{note}</p> : null;
}
