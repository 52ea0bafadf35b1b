// The prediction form under an explore's figure: a number, a choice or a position on the figure,
// committed once through the explore's commit handler, then the learner's prediction beside the
// true result and the sentence comparing them.
import type { Signal } from '@preact/signals';
import { useMemo, useRef, useState } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import type { Words } from '../../i18n/words';
import type { AnswerInput } from '../answers/input';
import type { ContentNode } from '../package/content';
import { MathElement } from '../render/math-element';
import { predictionText } from '../render/prediction-text';
import type { PredictSnapshot } from '../session/types';
import { markerAnswer, markerFromAnswer, markerTex, type MarkerPoint } from './marker-answer';
import { MarkerFields, type MarkerFieldSpec } from './marker-fields';
import type { PredictionPreview } from './prediction';
import {
  ChoiceContent,
  choicesOf,
  CommitRow,
  PredictChoiceField,
  PredictNumberField,
  previewTex,
  ResultLine,
  type PredictChoice,
} from './prediction-fields';

/** What an explore's prediction form is given. */
export interface ExplorePredictionFormProps {
  readonly domId: string;
  /** The explore's name, for the form's label. */
  readonly name: string;
  readonly node: ContentNode | undefined;
  readonly predict: PredictSnapshot | undefined;
  readonly ready: boolean;
  readonly backend: string;
  readonly inApp: boolean;
  /** The prediction marker on the figure (position predictions). */
  readonly marker?: Signal<MarkerPoint>;
  /** How the marker is typed: its fields' shape, step, fractions and range (position predictions). */
  readonly markerFields?: MarkerFieldSpec;
  readonly onMarkerTyped?: (axis: 'x' | 'y', value: number) => void;
  /** Commits the answer; resolves to the problem to show, or nothing once committed. */
  readonly onCommit: (answer: AnswerInput | undefined) => Promise<string | undefined>;
  readonly preview?: (text: string) => PredictionPreview | undefined;
}

/** The answer a form hands over, by the prediction's type. */
export function formAnswer(
  answerType: string,
  entry: { readonly text: string; readonly chosen?: string },
  marker: MarkerPoint | undefined,
  fields?: MarkerFieldSpec & { readonly unreadable?: string },
): AnswerInput | undefined {
  if (answerType === 'choice') return entry.chosen ? { choices: [entry.chosen] } : undefined;
  if (answerType === 'position') {
    if (!marker) return undefined;
    return markerAnswer(fields?.shape ?? 'plane', marker, {
      ...(fields?.fractions !== undefined ? { fractions: fields.fractions } : {}),
      ...(fields?.unreadable !== undefined ? { unreadable: fields.unreadable } : {}),
    });
  }
  return entry.text;
}

/** An explore's prediction form and, once committed, its result. */
export function ExplorePredictionForm(props: ExplorePredictionFormProps) {
  const words = useWords();
  const { predict, domId } = props;
  const committed = predict?.committed === true;
  const [entry, setEntry] = useState<{ text: string; chosen?: string }>({ text: '' });
  const [problem, setProblem] = useState<string | undefined>(undefined);
  const [busy, setBusy] = useState(false);
  const working = useRef(false);
  const choices = useMemo(() => choicesOf(props.node, predict?.choices), [props.node, predict?.choices]);
  const answerType = predict?.answerType ?? String(props.node?.answerType ?? 'number');
  const unreadable = useRef<string | undefined>(undefined);

  const commit = async () => {
    if (working.current || committed) return;
    working.current = true;
    setBusy(true);
    setProblem(undefined);
    try {
      setProblem(
        await props.onCommit(
          formAnswer(
            answerType,
            entry,
            props.marker?.value,
            props.markerFields ? { ...props.markerFields, unreadable: unreadable.current } : undefined,
          ),
        ),
      );
    } finally {
      working.current = false;
      setBusy(false);
    }
  };

  return (
    // The block's own id lets the page find the form again (after a reload too) rather than the
    // prompt above the figure, which shares the prediction's class.
    <div id={`${domId}-predict`} class="fenn-predict fenn-predict-answer" data-committed={committed ? 'true' : 'false'}>
      {committed ? null : (
        <form
          class="fenn-predict-form"
          aria-label={words.t('predict.form', { name: props.name })}
          onSubmit={(e) => {
            e.preventDefault();
            void commit();
          }}
        >
          {answerType === 'position' && props.markerFields && props.marker ? (
            <MarkerFields
              domId={domId}
              spec={props.markerFields}
              marker={props.marker}
              onTyped={(axis, n) => props.onMarkerTyped?.(axis, n)}
              onUnreadable={(typed) => (unreadable.current = typed)}
            />
          ) : answerType === 'choice' ? (
            <PredictChoiceField
              name={domId}
              legend={words.t('predict.field')}
              choices={choices}
              chosen={entry.chosen}
              onChoose={(chosen) => setEntry({ ...entry, chosen })}
              disabled={busy}
            />
          ) : answerType === 'number' ? (
            <PredictNumberField
              id={`${domId}-number`}
              label={words.t('predict.field')}
              text={entry.text}
              onText={(text) => setEntry({ ...entry, text })}
              units={predict?.units === true}
              disabled={busy}
              {...(props.preview ? { preview: props.preview } : {})}
            />
          ) : null}
          <CommitRow
            ready={props.ready}
            busy={busy}
            backend={props.backend}
            inApp={props.inApp}
            noteId={`${domId}-wait`}
          />
        </form>
      )}
      {!committed && problem ? (
        <p class="fenn-predict-problem fenn-ex-note fenn-ex-note--error" role="alert">
          {problem}
        </p>
      ) : null}
      {committed && predict ? (
        <ExploreResult
          predict={predict}
          choices={choices}
          words={words}
          preview={props.preview}
          fields={props.markerFields}
        />
      ) : null}
    </div>
  );
}

/** A committed explore prediction: what the learner said, the true result and the comparison. */
function ExploreResult(props: {
  predict: PredictSnapshot;
  choices: readonly PredictChoice[];
  words: Words;
  preview?: (text: string) => PredictionPreview | undefined;
  fields?: MarkerFieldSpec | undefined;
}) {
  const { predict: p, words } = props;
  const answer = p.answer as unknown;
  const typed = typeof answer === 'string' ? answer : undefined;
  const preview = typed !== undefined && p.answerType === 'number' ? props.preview?.(typed) : undefined;
  const calculated = preview?.value !== undefined ? { text: preview.value } : undefined;
  const shape = props.fields?.shape ?? 'plane';
  const at = p.answerType === 'position' ? markerFromAnswer(shape, answer, words.decimalComma) : undefined;
  let mine;
  if (calculated && preview?.tex) mine = <MathElement tex={previewTex(preview, words)} display={false} />;
  else if (p.answerType === 'position' && at)
    mine = <MathElement tex={markerTex(shape, at, props.fields?.fractions, words)} display={false} />;
  else if (p.answerType === 'choice' && isChosen(answer))
    mine = answer.choices.map((id, i) => {
      const c = props.choices.find((x) => x.id === id);
      return (
        <span key={id}>
          {i > 0 ? '; ' : ''}
          {c ? <ChoiceContent choice={c} /> : id}
        </span>
      );
    });
  else mine = typed ?? '';
  return (
    <div class="fenn-predict-result">
      <ResultLine label={words.t('predict.youPredicted')}>{mine}</ResultLine>
      {p.expected ? (
        <ResultLine label={words.t('predict.trueResult')}>
          <MathElement tex={p.expected.tex} display={false} />
        </ResultLine>
      ) : null}
      <p class="fenn-predict-compare" data-correct={p.correct === undefined ? undefined : String(p.correct)}>
        {predictionText(
          {
            answerType: p.answerType,
            answer: p.answer,
            ...(p.correct !== undefined ? { correct: p.correct } : {}),
            ...(p.expected ? { expected: p.expected } : {}),
            ...(p.choices ? { choices: p.choices } : {}),
            ...(calculated ? { calculated } : {}),
          },
          words,
        )}
      </p>
    </div>
  );
}

const isChosen = (x: unknown): x is { choices: string[] } =>
  typeof x === 'object' && x !== null && Array.isArray((x as { choices?: unknown }).choices);
