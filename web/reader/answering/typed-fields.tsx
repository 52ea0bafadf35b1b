// The answer fields a learner types or picks in: the plain typed field (numbers, expressions and
// every type without a field of its own), the component field (vectors, points, directions), the
// text and fraction fields and the choice list.
import type { JSX } from 'preact';
import { useMemo, useRef, useState } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import type { Words } from '../../i18n/words';
import { correctTyped, firstDecimalNote, keysToReplace, platformDecimalMark } from '../controls/decimal-aid';
import { SignToggle } from '../controls/sign-toggle';
import { NodeList } from '../render/nodes';
import { useRenderEnv } from '../render/context';
import type { ContentNode } from '../package/content';
import { FieldPreview, useSettling, type FieldProps, type FieldTable } from './answer-field';
import { previewTextOf, switchMode } from './draft';
import { PlanePositionField } from './plane-position-field';
import { layoutOf, type PartView } from './session-view';

/** The attributes every typed input shares. */
const TYPED = {
  type: 'text' as const,
  autoComplete: 'off' as const,
  autoCorrect: 'off' as const,
  autoCapitalize: 'off' as const,
  spellcheck: false,
  enterKeyHint: 'done' as const,
};

/** Ids joined for aria-describedby. */
const ids = (...list: (string | undefined)[]) => list.filter(Boolean).join(' ') || undefined;

/** The label with " (in {units})" when the part has units. */
export function labelWithUnits(label: string, part: PartView, words: Words): string {
  return part.units ? `${label}${words.t('field.inUnits', { units: part.units })}` : label;
}

/** The placeholder of the plain typed field. */
export function plainPlaceholder(part: PartView, words: Words): string {
  if (part.answerType === 'expression') return words.t('field.anExpression');
  if (part.answerType === 'number' && part.numeral) return words.t('field.aNumber');
  if (part.answerType === 'number' && part.value) return words.t('field.aNumberOrValue');
  return words.t('field.aNumberOrCalculation');
}

/** Whether a number part wants a bare numeral, so it gets the sign key and the decimal aid. */
export function wantsNumeral(part: PartView): boolean {
  return part.answerType === 'number' && !!part.numeral && (!part.units || !!part.unitGiven);
}

/** The placeholder naming a vector's components: "(x, y)", "(x, y, z)", "(x, y, z, ...)". */
export function componentsPlaceholder(n: number): string {
  const names = ['x', 'y', 'z'].slice(0, Math.min(n, 3));
  return `(${names.join(', ')}${n > 3 ? ', ...' : ''})`;
}

/** The visible name of component i of n. */
export function componentName(i: number, n: number, words: Words): string {
  return n <= 3 ? ['x', 'y', 'z'][i] : words.t('field.componentN', { n: i + 1 });
}

/** One typed input with its settling preview. */
function TypedInput(
  props: FieldProps & { placeholder: string; numeral?: boolean; describe?: string; inputMode?: string },
) {
  const words = useWords();
  const env = useRenderEnv();
  const { part, draft, domId } = props;
  const inputId = `${domId}-input`;
  const previewId = `${domId}-preview`;
  const text = previewTextOf(part, draft);
  const { settled, leave } = useSettling(text);
  const [note, setNote] = useState(false);
  const keys = useMemo(
    () =>
      props.numeral
        ? keysToReplace(words.decimalComma, { regionKeysHidden: false, platformMark: platformDecimalMark() })
        : [],
    [props.numeral, words.decimalComma],
  );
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
    props.onChange({ ...draft, text: typed });
  };
  const input = (
    <input
      {...TYPED}
      id={inputId}
      class="fenn-ans-input"
      inputMode={(props.inputMode ?? (props.numeral ? 'decimal' : 'text')) as JSX.HTMLAttributes['inputMode']}
      placeholder={props.placeholder}
      value={draft.text}
      disabled={props.disabled}
      aria-invalid={props.invalid ? 'true' : undefined}
      aria-describedby={ids(props.describe, previewId, props.describedBy)}
      onInput={onInput}
      onBlur={leave}
    />
  );
  return (
    <>
      <div class="fenn-ans-row">
        {props.numeral ? (
          <span class="fenn-sign-wrap">
            <SignToggle
              inputId={inputId}
              label={props.label}
              text={draft.text}
              disabled={props.disabled}
              onText={(next) => props.onChange({ ...draft, text: next })}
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
      <FieldPreview id={previewId} part={part} text={text} preview={props.preview} settled={settled} />
    </>
  );
}

/** Numbers, expressions and every answer type without a field of its own. */
export function PlainField(props: FieldProps) {
  const words = useWords();
  const numeral = wantsNumeral(props.part);
  return (
    <>
      <label class="fenn-ans-label" for={`${props.domId}-input`}>
        {labelWithUnits(props.label, props.part, words)}
      </label>
      <TypedInput {...props} placeholder={plainPlaceholder(props.part, words)} numeral={numeral} />
    </>
  );
}

const KIND_WORDS: Readonly<Record<string, string>> = { point: 'field.point', direction: 'field.direction' };

/** Vectors, points and directions: one field, or one field per component. */
export function ComponentField(props: FieldProps) {
  const words = useWords();
  const { part, draft, domId } = props;
  const root = useRef<HTMLDivElement>(null);
  const n = draft.components.length;
  const previewId = `${domId}-preview`;
  const text = previewTextOf(part, draft);
  const { settled, leave } = useSettling(text);
  const toggle = () => {
    const next = switchMode(draft, draft.mode === 'text' ? 'components' : 'text');
    props.onChange(next);
    // After the redraw the focus goes to the first component input or to the single input.
    setTimeout(() => {
      const target = root.current?.querySelector<HTMLInputElement>(
        next.mode === 'components' ? `#${CSS.escape(`${domId}-c0`)}` : `#${CSS.escape(`${domId}-input`)}`,
      );
      target?.focus();
    }, 0);
  };
  const what = words.t(KIND_WORDS[part.answerType] ?? 'field.vector');
  const groupLabel = `${domId}-label`;
  return (
    <div ref={root} class="fenn-ans-components">
      {draft.mode === 'text' ? (
        <>
          <label class="fenn-ans-label" for={`${domId}-input`}>
            {props.label}
          </label>
          <TypedInput {...props} placeholder={componentsPlaceholder(n)} />
        </>
      ) : (
        <>
          <div role="group" aria-labelledby={groupLabel} aria-describedby={ids(previewId, props.describedBy)}>
            <p class="fenn-ans-label" id={groupLabel}>
              {props.label}
              {words.t('field.perComponent', { what })}
            </p>
            <div class="fenn-ans-row">
              {draft.components.map((value, i) => {
                const name = componentName(i, n, words);
                const id = `${domId}-c${i}`;
                return (
                  <span class="fenn-ans-component" key={i}>
                    <label for={id} aria-hidden="true">
                      {name}
                    </label>
                    <input
                      {...TYPED}
                      id={id}
                      class="fenn-ans-input"
                      value={value}
                      disabled={props.disabled}
                      aria-label={words.t('field.ofComponent', { label: props.label, name })}
                      aria-invalid={props.invalid ? 'true' : undefined}
                      aria-describedby={ids(previewId, props.describedBy)}
                      onInput={(e) => {
                        const components = draft.components.slice();
                        components[i] = (e.currentTarget as HTMLInputElement).value;
                        props.onChange({ ...draft, components });
                      }}
                      onBlur={leave}
                    />
                  </span>
                );
              })}
            </div>
          </div>
          <FieldPreview id={previewId} part={part} text={text} preview={props.preview} settled={settled} />
        </>
      )}
      <button type="button" class="fenn-btn fenn-btn--quiet" disabled={props.disabled} onClick={toggle}>
        {words.t(draft.mode === 'text' ? 'field.separateFields' : 'field.oneField')}
      </button>
    </div>
  );
}

/** A text answer, with the alphabet and whether case counts in its label. */
export function TextField(props: FieldProps) {
  const words = useWords();
  const layout = layoutOf(props.part);
  const notes: string[] = [];
  if (layout?.alphabet) notes.push(words.t('field.useAlphabet', { alphabet: layout.alphabet }));
  if (layout?.caseSensitive) notes.push(words.t('field.caseCounts'));
  return (
    <>
      <label class="fenn-ans-label" for={`${props.domId}-input`}>
        {props.label}
        {notes.length ? ` (${notes.join('; ')})` : ''}
      </label>
      <TypedInput
        {...props}
        placeholder={words.t('field.yourAnswer')}
        inputMode={layout?.numeric ? 'numeric' : 'text'}
      />
    </>
  );
}

/** A fraction, with a line on how to type one. */
export function FractionField(props: FieldProps) {
  const words = useWords();
  const howId = `${props.domId}-how`;
  const mixed = layoutOf(props.part)?.mixed === 'refused' ? words.t('field.noMixed') : words.t('field.mixedHow');
  return (
    <>
      <label class="fenn-ans-label" for={`${props.domId}-input`}>
        {props.label}
      </label>
      <p class="fenn-ans-how" id={howId}>
        {`${words.t('field.fractionHow')} ${mixed}`}
      </p>
      <TypedInput {...props} placeholder={words.t('field.aFraction')} describe={howId} />
    </>
  );
}

/** The choices of a part: radio buttons, or check boxes when several may be chosen. */
export function ChoiceList(props: FieldProps) {
  const words = useWords();
  const { part, draft, domId } = props;
  const choices = part.choices ?? [];
  const legendId = `${domId}-legend`;
  const choose = (id: string, checked: boolean) => {
    if (!part.multiple) {
      props.onChange({ ...draft, choices: checked ? [id] : [] });
      return;
    }
    const chosen = new Set(draft.choices);
    if (checked) chosen.add(id);
    else chosen.delete(id);
    props.onChange({ ...draft, choices: choices.map((c) => c.id).filter((c) => chosen.has(c)) });
  };
  return (
    <fieldset
      class="fenn-ans-choices"
      role={part.multiple ? 'group' : 'radiogroup'}
      aria-labelledby={legendId}
      aria-invalid={props.invalid ? 'true' : undefined}
      aria-describedby={props.describedBy}
      disabled={props.disabled}
    >
      <legend class="fenn-ans-label" id={legendId}>
        {props.label}
        {part.multiple ? words.t('field.chooseAll') : ''}
      </legend>
      {choices.map((choice) => {
        const rich = Array.isArray(choice.children) && choice.children.length > 0;
        return (
          <label class="fenn-ans-choice" key={choice.id}>
            <input
              type={part.multiple ? 'checkbox' : 'radio'}
              name={`${domId}-choice`}
              value={choice.id}
              checked={draft.choices.includes(choice.id)}
              aria-label={rich ? choice.label : undefined}
              onChange={(e) => choose(choice.id, (e.currentTarget as HTMLInputElement).checked)}
            />
            {rich ? (
              <span class="fenn-ans-choice-content">
                <NodeList nodes={choice.children as ContentNode[]} />
              </span>
            ) : (
              <span>{choice.label ?? choice.id}</span>
            )}
          </label>
        );
      })}
    </fieldset>
  );
}

/** The fields of this module by the wrapper's key. */
export const TYPED_FIELDS: FieldTable = {
  plain: PlainField,
  components: ComponentField,
  text: TextField,
  fraction: FractionField,
  choice: ChoiceList,
  'plane-position': PlanePositionField,
};
