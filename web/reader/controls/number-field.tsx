// A number field: reads what the learner types leniently, steps with the arrow keys (ten steps
// with Shift), keeps a typed text it cannot read when asked to, turns a wrong decimal key into
// the book's mark, and on touch keypads without a minus key offers a sign toggle.
import { useEffect, useRef, useState } from 'preact/hooks';
import { useSignalEffect, type ReadonlySignal } from '@preact/signals';
import { useWords } from '../../i18n/context';
import { readNumber } from './lenient';
import { clamp, roundTo, snap, stepDecimals, stepped } from './steps';
import { correctTyped, firstDecimalNote, keysToReplace, type DecimalSources } from './decimal-aid';
import { SignToggle } from './sign-toggle';
import { addStyleSheet } from '../../styles/sheets';

/** What a number field is given. */
export interface NumberFieldProps {
  readonly id: string;
  /** The accessible name. */
  readonly label: string;
  readonly visibleLabel?: string;
  readonly value: ReadonlySignal<number | undefined>;
  readonly step?: number;
  readonly min?: number;
  readonly max?: number;
  /** A unit shown after the field. */
  readonly suffix?: string;
  readonly snapToStep?: boolean;
  readonly format?: (value: number) => string | number;
  readonly holdUnreadable?: boolean;
  readonly signed?: boolean;
  readonly keyboard?: 'pad' | 'full';
  readonly onValue: (value: number) => void;
  /** Told the typed text when it cannot be read (nothing once it can, or the field is blank). */
  readonly onUnreadable?: (typed: string | undefined) => void;
  /** The book whose decimal mark applies (the decimal note shows once per book). */
  readonly bookId?: string;
  readonly decimalSources?: DecimalSources;
}

const NO_SOURCES: DecimalSources = { regionKeysHidden: false };

const SIGN_CSS = `.fenn-sign-wrap{display:inline-flex;align-items:stretch;gap:.25rem}
.fenn-sign{min-width:2.75rem;border:1.5px solid var(--fenn-field-border);border-radius:8px;background:var(--fenn-surface-raised);color:var(--fenn-ink);font:600 1rem var(--fenn-font-ui)}
.fenn-sign[aria-pressed="true"]{background:var(--fenn-accent);color:var(--fenn-accent-ink);border-color:var(--fenn-accent)}
@media (pointer:fine){.fenn-sign{display:none}}`;
const DECIMAL_CSS = `.fenn-decimal-note{display:block;font:.8125rem var(--fenn-font-ui);color:var(--fenn-ink-muted);margin-top:.25rem}`;
const FIELD_CSS = `.fenn-field{display:inline-flex;flex-wrap:wrap;align-items:center;gap:.4rem;font-family:var(--fenn-font-ui)}
.fenn-field-label{font-size:.875rem;font-weight:560}
.fenn-field-input{width:7rem;min-height:2.25rem;box-sizing:border-box;padding:0 .5rem;border:1.5px solid var(--fenn-field-border);border-radius:8px;background:var(--fenn-surface-raised);color:var(--fenn-ink);font:1rem var(--fenn-font-ui);font-variant-numeric:tabular-nums}
.fenn-field-input[aria-invalid="true"]{border-color:var(--fenn-fail)}
.fenn-field-unit{color:var(--fenn-ink-muted)}
.fenn-slider{accent-color:var(--fenn-accent);min-height:2.25rem}
.fenn-segmented{display:inline-flex;flex-wrap:wrap;gap:.25rem;border:0;margin:0;padding:0;font-family:var(--fenn-font-ui)}
.fenn-param-name{font-size:.875rem;font-weight:560;padding:0;margin-bottom:.25rem}
.fenn-segment{display:inline-flex;align-items:center;gap:.3rem;min-height:2.25rem;padding:0 .7rem;border:1.5px solid var(--fenn-rule);border-radius:8px;cursor:pointer}
.fenn-segment:has(input:checked){border-color:var(--fenn-accent);background:color-mix(in srgb,var(--fenn-accent) 10%,var(--fenn-surface-raised))}`;

/** Adds the sheets of the figure controls to a document, each once. */
export function addControlStyles(doc: Document): void {
  addStyleSheet(doc, 'fenn-field-styles', FIELD_CSS);
  addStyleSheet(doc, 'fenn-sign-styles', SIGN_CSS);
  addStyleSheet(doc, 'fenn-decimal-key-styles', DECIMAL_CSS);
}

/** A labelled number input for a figure parameter, with a sign key for touch keyboards and values rounded to its step. */
export function NumberField(props: NumberFieldProps) {
  const words = useWords();
  const { id, label, value, step, min, max, keyboard = 'pad' } = props;
  const signed = props.signed ?? !(min !== undefined && min >= 0);
  const input = useRef<HTMLInputElement>(null);
  const shown = (v: number | undefined) =>
    v === undefined ? '' : words.number(props.format ? props.format(v) : roundTo(v, stepDecimals(step)));
  const [text, setText] = useState(() => shown(value.value));
  const [invalid, setInvalid] = useState(false);
  const [note, setNote] = useState(false);
  const focused = useRef(false);
  const held = useRef(false);

  useEffect(() => {
    const doc = input.current?.ownerDocument;
    if (doc) addControlStyles(doc);
  }, []);

  // A value changed from outside is shown unless the learner is typing.
  useSignalEffect(() => {
    const current = value.value;
    if (focused.current) return;
    setText(shown(current));
    setInvalid(false);
    held.current = false;
  });

  const accept = (typed: string) => {
    const n = readNumber(typed, words.decimalComma);
    if (n === undefined) {
      const hold = props.holdUnreadable === true && typed.trim() !== '';
      held.current = hold;
      setInvalid(hold);
      props.onUnreadable?.(typed.trim() === '' ? undefined : typed);
      return;
    }
    held.current = false;
    setInvalid(false);
    props.onUnreadable?.(undefined);
    props.onValue(props.snapToStep && step ? clamp(snap(n, step, min), min, max) : clamp(n, min, max));
  };

  const onInput = (e: Event) => {
    const el = e.currentTarget as HTMLInputElement;
    let typed = el.value;
    if (keyboard === 'pad') {
      const keys = keysToReplace(words.decimalComma, props.decimalSources ?? NO_SOURCES);
      const fixed = correctTyped(
        typed,
        el.selectionStart ?? typed.length,
        (e as InputEvent).data ?? null,
        keys,
        words.decimalComma,
      );
      if (fixed) {
        typed = fixed.text;
        el.value = typed;
        el.setSelectionRange(fixed.caret, fixed.caret);
        if (firstDecimalNote(el.ownerDocument, props.bookId ?? '')) setNote(true);
      }
    }
    setText(typed);
    accept(typed);
  };

  const rewrite = () => {
    if (held.current) return;
    setText(shown(value.value));
  };

  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key === 'Enter') {
      rewrite();
      return;
    }
    if (e.key !== 'ArrowUp' && e.key !== 'ArrowDown') return;
    e.preventDefault();
    const typed = readNumber(text, words.decimalComma);
    const from = typed ?? value.value ?? (min !== undefined && Number.isFinite(min) ? min : 0);
    const next = stepped(from, e.key === 'ArrowUp' ? 1 : -1, e.shiftKey, { step, min, max });
    held.current = false;
    setInvalid(false);
    props.onUnreadable?.(undefined);
    props.onValue(next);
    setText(shown(next));
  };

  const field = (
    <input
      ref={input}
      id={id}
      class="fenn-field-input"
      type="text"
      inputMode={keyboard === 'pad' ? 'decimal' : 'text'}
      autoComplete="off"
      spellcheck={false}
      aria-label={label}
      aria-invalid={invalid ? 'true' : undefined}
      value={text}
      onInput={onInput}
      onKeyDown={onKeyDown}
      onFocus={() => (focused.current = true)}
      onBlur={() => {
        focused.current = false;
        rewrite();
      }}
    />
  );
  return (
    <span class="fenn-field">
      {props.visibleLabel ? (
        <label class="fenn-field-label" for={id}>
          {props.visibleLabel}
        </label>
      ) : null}
      {signed ? (
        <span class="fenn-sign-wrap">
          <SignToggle
            inputId={id}
            label={label}
            text={text}
            onText={(next) => {
              setText(next);
              accept(next);
            }}
          />
          {field}
        </span>
      ) : (
        field
      )}
      {props.suffix ? <span class="fenn-field-unit">{props.suffix}</span> : null}
      {keyboard === 'pad' && note ? (
        <span class="fenn-decimal-note" role="status">
          {words.t(words.decimalComma ? 'field.decimalComma' : 'field.decimalPoint')}
        </span>
      ) : null}
    </span>
  );
}
