// A code cell's prediction forms: the cell stays locked until every prediction is committed,
// each committed prediction waits for the others before its answer is shown, and committing the
// last one runs the cell once.
import type { ComponentChildren, RefObject } from 'preact';
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import type { Words } from '../../i18n/words';
import type { CellRunnerHandle } from '../code/cell-runner';
import { useBlockAnnouncer } from '../answering/exercise-card';
import type { AnswerInput } from '../answers/input';
import { isNode, type ContentNode } from '../package/content';
import { plainText, workingMode } from '../package/model';
import { WorkingPanel } from '../scratch/working-panel';
import { stubStore } from '../scratch/work-store';
import type { SessionContext } from '../render/context';
import { MathElement } from '../render/math-element';
import { NodeList } from '../render/nodes';
import { groupDigits } from '../render/texts';
import type { PredictSnapshot, Snapshot } from '../session/types';
import { predictionOf, predictSession, usePredictSnapshot } from './predict-session';
import {
  choicesOf,
  CommitRow,
  PredictChoiceField,
  PredictNumberField,
  PredictTextField,
  ResultLine,
  type PredictChoice,
} from './prediction-fields';

/** The key of the store that keeps nothing of a prediction's scratch paper. */
const NOT_KEPT = {};
/** What a cell's predictions give its runner. */
export interface CellPredictions {
  /** Some prediction is still open, so the cell may not run. */
  readonly locked: boolean;
  /** Why the cell waits, for its status line. */
  readonly note: string;
  /** The forms, drawn before the cell's actions. */
  readonly forms: ComponentChildren;
}

/** What the learner has typed or chosen for one open prediction. */
interface Entry {
  readonly text: string;
  readonly chosen?: string;
}

const EMPTY: Entry = { text: '' };
const later = (run: () => void) => setTimeout(run, 0);

/** The predictions of a cell that the session can record: those with an id. */
export function cellPredictionNodes(cell: ContentNode): ContentNode[] {
  const list = Array.isArray(cell.predicts) ? (cell.predicts as unknown[]).filter(isNode) : [];
  return list.filter((p) => typeof p.id === 'string' && p.id !== '');
}

/** The form's name: the prompt's first sentence, else "Answer". */
export function promptName(prediction: ContentNode, words: Words): string {
  const text = plainText({ type: 'root', children: prediction.children ?? [] })
    .replace(/\s+/g, ' ')
    .trim();
  const first = /^(.+?[.?!])(\s|$)/.exec(text)?.[1] ?? text;
  return first !== '' ? first : words.t('cellPredict.answer');
}

/** The answer a prediction's entry hands to the session. */
export function entryAnswer(answerType: string, entry: Entry): AnswerInput | undefined {
  if (answerType === 'choice') return entry.chosen ? { choices: [entry.chosen] } : undefined;
  return entry.text;
}

/** The learner's committed prediction as text: the typed text, or the chosen options' labels. */
function mineText(p: PredictSnapshot, choices: readonly PredictChoice[]): string {
  const answer = p.answer as { choices?: unknown } | string | undefined;
  if (typeof answer === 'string') return answer.trim();
  if (answer && Array.isArray(answer.choices))
    return answer.choices.map((id) => choices.find((c) => c.id === id)?.label ?? String(id)).join('; ');
  return '';
}

/** The sentence that compares a committed cell prediction with the answer. */
export function cellComparison(p: PredictSnapshot, choices: readonly PredictChoice[], words: Words): string {
  if (!p.expected || p.correct === undefined) return words.t('cellPredict.broken');
  const quote = (text: string) => words.t('cellPredict.quoted', { text });
  const number = p.answerType === 'number';
  const mine = number ? groupDigits(mineText(p, choices)) : quote(mineText(p, choices));
  const expected = number ? groupDigits(p.expected.text) : quote(p.expected.text);
  return words.t(p.correct ? 'cellPredict.right' : 'cellPredict.miss', { mine, expected });
}

/** The predictions of one code cell and their forms. */
export function useCellPredictions(
  cell: ContentNode,
  ctx: SessionContext,
  domId: string,
  runner: RefObject<CellRunnerHandle>,
): CellPredictions {
  const words = useWords();
  const session = predictSession(ctx);
  const snapshot = usePredictSnapshot(session);
  const predictions = useMemo(() => cellPredictionNodes(cell), [cell]);
  const [entries, setEntries] = useState<Readonly<Record<string, Entry>>>({});
  const [problems, setProblems] = useState<Readonly<Record<string, string>>>({});
  const [busy, setBusy] = useState<string | null>(null);
  const working = useRef(false);
  const runWhenOpen = useRef(false);
  const root = useRef<HTMLDivElement>(null);
  const { say, region } = useBlockAnnouncer();

  const committed = (snap: Snapshot | undefined, p: ContentNode) =>
    predictionOf(snap, p.id as string)?.committed === true;
  const open = predictions.filter((p) => !committed(snapshot, p));
  const locked = open.length > 0;
  const blockId = (p: ContentNode) => `${domId}-predict-${p.id as string}`;

  useEffect(() => {
    if (locked || !runWhenOpen.current) return;
    runWhenOpen.current = false;
    later(() => {
      runner.current?.focusRun();
      runner.current?.run();
    });
  }, [locked]);

  if (predictions.length === 0) return { locked: false, note: '', forms: null };

  const setProblem = (id: string, text: string | undefined) =>
    setProblems((all) => {
      const next = { ...all };
      if (text === undefined) delete next[id];
      else next[id] = text;
      return next;
    });

  const commit = async (p: ContentNode) => {
    const id = p.id as string;
    if (working.current) return;
    if (!session) {
      setProblem(id, words.t('predict.stillLoading'));
      return;
    }
    const snap = predictionOf(snapshot, id);
    const answer = entryAnswer(snap?.answerType ?? String(p.answerType), entries[id] ?? EMPTY);
    working.current = true;
    setBusy(id);
    setProblem(id, undefined);
    try {
      const result = await session.predict(id, answer);
      if (!result.committed) {
        setProblem(id, result.problem.message || words.t('predict.empty'));
        return;
      }
      const stillOpen = predictions.filter((q) => !committed(result.snapshot, q));
      if (stillOpen.length > 0) {
        say(words.t('cellPredict.next'));
        const target = blockId(stillOpen[0]);
        later(() =>
          root.current?.ownerDocument
            .getElementById(target)
            ?.querySelector<HTMLElement>('input:not([disabled]), button:not([disabled])')
            ?.focus(),
        );
        return;
      }
      const sentences = predictions.map((q) => {
        const shown = predictionOf(result.snapshot, q.id as string);
        if (!shown) return words.t('cellPredict.recorded');
        return cellComparison(shown, choicesOf(q, shown.choices), words);
      });
      say(`${sentences.join(' ')} ${words.t('cellPredict.running')}`);
      runWhenOpen.current = true;
    } catch {
      setProblem(id, words.t('predict.saveFailed'));
    } finally {
      working.current = false;
      setBusy(null);
    }
  };

  const forms = (
    <div class="fenn-cell-predictions" ref={root}>
      {predictions.map((p) => {
        const id = p.id as string;
        const snap = predictionOf(snapshot, id);
        const done = snap?.committed === true;
        const choices = choicesOf(p, snap?.choices);
        const entry = entries[id] ?? EMPTY;
        const setEntry = (next: Entry) => setEntries((all) => ({ ...all, [id]: next }));
        const bid = blockId(p);
        const answerType = snap?.answerType ?? String(p.answerType);
        const disabled = busy !== null;
        const name = promptName(p, words);
        const children = Array.isArray(p.children) ? (p.children as unknown[]).filter(isNode) : [];
        return (
          <div
            class="fenn-predict fenn-predict-answer"
            id={bid}
            data-cell-predict={id}
            data-committed={done ? 'true' : 'false'}
            key={id}
          >
            <p class="fenn-block-sublabel">{words.t(done ? 'predict.after' : 'predict.before')}</p>
            <div class="fenn-predict-prompt">
              <NodeList nodes={children} />
            </div>
            {done ? null : (
              <form
                class="fenn-predict-form"
                aria-label={words.t('predict.form', { name })}
                onSubmit={(e) => {
                  e.preventDefault();
                  void commit(p);
                }}
              >
                {answerType === 'choice' ? (
                  <PredictChoiceField
                    name={`${bid}-choice`}
                    legend={words.t('predict.field')}
                    choices={choices}
                    chosen={entry.chosen}
                    onChoose={(chosen) => setEntry({ ...entry, chosen })}
                    disabled={disabled}
                  />
                ) : answerType === 'text' ? (
                  <PredictTextField
                    id={`${bid}-text`}
                    label={words.t('predict.field')}
                    text={entry.text}
                    onText={(text) => setEntry({ ...entry, text })}
                    disabled={disabled}
                  />
                ) : (
                  <PredictNumberField
                    id={`${bid}-number`}
                    label={words.t('predict.field')}
                    text={entry.text}
                    onText={(text) => setEntry({ ...entry, text })}
                    units={snap?.units === true}
                    disabled={disabled}
                    preview={session ? (text) => session.previewPredict(id, text) : undefined}
                  />
                )}
                <CommitRow
                  ready={session !== null && snap !== undefined}
                  busy={busy === id}
                  backend={ctx.backend}
                  inApp={ctx.inApp}
                  noteId={`${bid}-wait`}
                />
              </form>
            )}
            {!done && problems[id] ? (
              <p class="fenn-predict-problem fenn-ex-note fenn-ex-note--error" role="alert">
                {problems[id]}
              </p>
            ) : null}
            {done && snap ? <CellResult p={snap} choices={choices} pending={locked} words={words} /> : null}
            {workingMode(p) !== 'off' ? (
              // Working the number out on paper; nothing written here is kept.
              <WorkingPanel
                exerciseId={id}
                variant={0}
                mode={workingMode(p)}
                domId={bid}
                now={ctx.now}
                say={say}
                kept={false}
                store={stubStore(NOT_KEPT)}
              />
            ) : null}
          </div>
        );
      })}
      {region}
    </div>
  );
  return {
    locked,
    note: words.t(open.length > 1 ? 'code.commitToRunMany' : 'code.commitToRun'),
    forms,
  };
}

/** A committed cell prediction: pending while others are open, then with the answer and the comparison. */
function CellResult(props: { p: PredictSnapshot; choices: readonly PredictChoice[]; pending: boolean; words: Words }) {
  const { p, choices, words } = props;
  const mine = mineText(p, choices);
  const shownMine = p.answerType === 'number' ? groupDigits(mine) : mine;
  if (props.pending)
    return (
      <div class="fenn-predict-result fenn-predict-pending">
        <ResultLine label={words.t('predict.youPredicted')}>{shownMine}</ResultLine>
        <p class="fenn-predict-note">{words.t('cellPredict.pending')}</p>
      </div>
    );
  return (
    <div class="fenn-predict-result">
      <ResultLine label={words.t('predict.youPredicted')}>{shownMine}</ResultLine>
      {p.expected ? (
        <ResultLine label={words.t('cellPredict.answer')}>
          {p.answerType === 'number' ? (
            groupDigits(p.expected.text)
          ) : (
            <MathElement tex={p.expected.tex} display={false} />
          )}
        </ResultLine>
      ) : null}
      <p class="fenn-predict-compare" data-correct={p.correct === undefined ? undefined : String(p.correct)}>
        {cellComparison(p, choices, words)}
      </p>
    </div>
  );
}
