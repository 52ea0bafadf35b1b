// The fields a prediction is typed or chosen in, shared by an explore's form and a code cell's
// forms: the number field with its preview, the text field, the choice buttons, the commit row
// with its not-ready note, and the result shown once a prediction is committed.
import type { ComponentChildren, JSX } from 'preact';
import { useMemo, useState } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import type { Words } from '../../i18n/words';
import { correctTyped, firstDecimalNote, keysToReplace, platformDecimalMark } from '../controls/decimal-aid';
import { readNumber } from '../controls/lenient';
import { SignToggle } from '../controls/sign-toggle';
import type { PredictionPreview as Preview } from './prediction';
import type { ContentNode } from '../package/content';
import { isNode } from '../package/content';
import { useRenderEnv } from '../render/context';
import { MathElement } from '../render/math-element';
import { NodeList } from '../render/nodes';
import { notReadyKey } from './predict-session';

/** One option of a choice prediction: its id, its plain label and its rich content when the book has it. */
export interface PredictChoice {
  readonly id: string;
  readonly label: string;
  readonly content?: readonly ContentNode[];
}

/** The options of a prediction node, with their content, falling back to the snapshot's labels. */
export function choicesOf(
  node: ContentNode | undefined,
  labels: readonly { readonly id: string; readonly label: string }[] | undefined,
): PredictChoice[] {
  const rich = Array.isArray(node?.choices) ? (node.choices as unknown[]).filter(isNode) : [];
  return (labels ?? []).map((c) => {
    const found = rich.find((r) => r.id === c.id);
    const content = found && Array.isArray(found.children) ? (found.children as unknown[]).filter(isNode) : undefined;
    return { ...c, ...(content && content.length > 0 ? { content } : {}) };
  });
}

/** A choice's content, or its label when it has none. */
export function ChoiceContent({ choice }: { choice: PredictChoice }) {
  return choice.content ? <NodeList nodes={choice.content} /> : <>{choice.label}</>;
}

/** The spoken and shown form of a preview's value: "= 12" or "≈ 12.3". */
export function previewValue(preview: Preview | undefined): { sign: '=' | '≈'; value: string } | undefined {
  if (!preview || preview.problem || !preview.tex || preview.value === undefined) return undefined;
  return { sign: preview.exact === false ? '≈' : '=', value: preview.value };
}

/** The mathematics of a preview: its TeX, then the value after "=" or "≈" when it has one. */
export function previewTex(preview: Preview, words: Words): string {
  const value = previewValue(preview);
  const tex = words.tex(preview.tex ?? '');
  return value ? `${tex} ${value.sign === '≈' ? '\\approx' : '='} ${words.tex(value.value)}` : tex;
}

const TYPED = {
  type: 'text' as const,
  autoComplete: 'off' as const,
  autoCorrect: 'off' as const,
  autoCapitalize: 'off' as const,
  spellcheck: false,
};

/** The number a learner predicts: typed leniently, previewed as mathematics as it is typed. */
export function PredictNumberField(props: {
  readonly id: string;
  readonly label: string;
  readonly text: string;
  readonly onText: (text: string) => void;
  /** The expected number carries a unit, so any text goes, without the sign key or decimal aid. */
  readonly units: boolean;
  readonly disabled: boolean;
  readonly preview?: (text: string) => Preview | undefined;
}) {
  const words = useWords();
  const env = useRenderEnv();
  const [note, setNote] = useState(false);
  const numeral = !props.units;
  const keys = useMemo(
    () =>
      numeral
        ? keysToReplace(words.decimalComma, { regionKeysHidden: false, platformMark: platformDecimalMark() })
        : [],
    [numeral, words.decimalComma],
  );
  const preview = useMemo(
    () => (props.preview && props.text.trim() !== '' ? props.preview(props.text) : undefined),
    [props.preview, props.text],
  );
  const value = previewValue(preview);
  const onInput = (e: Event) => {
    const el = e.currentTarget as HTMLInputElement;
    let typed = el.value;
    const fixed = keys.length
      ? correctTyped(typed, el.selectionStart ?? typed.length, (e as InputEvent).data ?? null, keys, words.decimalComma)
      : undefined;
    if (fixed) {
      typed = fixed.text;
      el.value = typed;
      el.setSelectionRange(fixed.caret, fixed.caret);
      if (firstDecimalNote(el.ownerDocument, env.book.id)) setNote(true);
    }
    props.onText(typed);
  };
  const previewId = `${props.id}-preview`;
  const input = (
    <input
      {...TYPED}
      id={props.id}
      class="fenn-field-input fenn-ans-input"
      inputMode={(numeral ? 'decimal' : 'text') as JSX.HTMLAttributes['inputMode']}
      value={props.text}
      disabled={props.disabled}
      aria-describedby={previewId}
      onInput={onInput}
    />
  );
  return (
    <div class="fenn-predict-field">
      <label class="fenn-ans-label" for={props.id}>
        {props.label}
      </label>
      <div class="fenn-ans-row">
        {numeral ? (
          <span class="fenn-sign-wrap">
            <SignToggle
              inputId={props.id}
              label={props.label}
              text={props.text}
              disabled={props.disabled}
              onText={props.onText}
            />
            {input}
          </span>
        ) : (
          input
        )}
      </div>
      {note ? (
        <span class="fenn-decimal-note" role="status">
          {words.t(words.decimalComma ? 'field.decimalComma' : 'field.decimalPoint')}
        </span>
      ) : null}
      <div id={previewId} class="fenn-ans-preview">
        {preview && !preview.problem && preview.tex ? (
          <>
            <span aria-hidden="true">
              <MathElement tex={previewTex(preview, words)} display={false} />
            </span>
            {value ? (
              <span class="fenn-visually-hidden">
                {value.sign} {spokenNumber(value.value, words)}
              </span>
            ) : null}
          </>
        ) : null}
      </div>
    </div>
  );
}

/** A value read out in the reader's number format when it is a plain number, else as it is. */
function spokenNumber(text: string, words: Words): string {
  const n = readNumber(text, false);
  return n === undefined ? text : words.number(n);
}

/** A short text predicted for a cell. */
export function PredictTextField(props: {
  readonly id: string;
  readonly label: string;
  readonly text: string;
  readonly onText: (text: string) => void;
  readonly disabled: boolean;
}) {
  return (
    <div class="fenn-predict-field">
      <label class="fenn-ans-label" for={props.id}>
        {props.label}
      </label>
      <div class="fenn-ans-row">
        <input
          {...TYPED}
          id={props.id}
          class="fenn-field-input fenn-predict-text fenn-ans-input"
          value={props.text}
          disabled={props.disabled}
          onInput={(e) => props.onText((e.currentTarget as HTMLInputElement).value)}
        />
      </div>
    </div>
  );
}

/** One radio button per option, named after the form. */
export function PredictChoiceField(props: {
  readonly name: string;
  readonly legend: string;
  readonly choices: readonly PredictChoice[];
  readonly chosen: string | undefined;
  readonly onChoose: (id: string) => void;
  readonly disabled: boolean;
}) {
  return (
    <fieldset class="fenn-predict-choices fenn-choices">
      <legend class="fenn-ans-label">{props.legend}</legend>
      {props.choices.map((c) => (
        <label class="fenn-choice fenn-predict-choice" key={c.id}>
          <input
            type="radio"
            name={props.name}
            value={c.id}
            checked={props.chosen === c.id}
            disabled={props.disabled}
            onChange={() => props.onChoose(c.id)}
          />
          <span>
            <ChoiceContent choice={c} />
          </span>
        </label>
      ))}
    </fieldset>
  );
}

/** The commit button, with the note that says why it waits when the session is not ready. */
export function CommitRow(props: {
  readonly ready: boolean;
  readonly busy: boolean;
  readonly backend: string;
  readonly inApp: boolean;
  readonly noteId: string;
}) {
  const words = useWords();
  return (
    <div class="fenn-ex-actions fenn-predict-actions">
      <button
        type="submit"
        class="fenn-btn fenn-btn--primary fenn-predict-commit"
        disabled={!props.ready || props.busy}
        aria-busy={props.busy ? 'true' : undefined}
        aria-describedby={props.ready ? undefined : props.noteId}
      >
        {words.t('predict.commit')}
      </button>
      {props.ready ? null : (
        <span class="fenn-predict-wait fenn-ex-note" id={props.noteId}>
          {words.t(notReadyKey(props.backend, props.inApp))}
        </span>
      )}
    </div>
  );
}

/** One labelled line of a committed prediction's result. */
export function ResultLine(props: { readonly label: string; readonly children: ComponentChildren }) {
  return (
    <p class="fenn-predict-line">
      <span class="fenn-predict-line-label">{props.label}</span> {props.children}
    </p>
  );
}
