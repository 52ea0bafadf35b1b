// The "+/−" key beside a number input, for touch keypads without a minus key: flips the sign of
// the typed text, says what it did and hands the focus back to the input.
import { useState } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import { readNumber } from './lenient';
import { flipSign, isNegative } from './sign';

/** The sign key of one input and its spoken status. */
export function SignToggle(props: {
  readonly inputId: string;
  /** The input's accessible name. */
  readonly label: string;
  readonly text: string;
  readonly disabled?: boolean;
  /** Receives the text with its sign flipped. */
  readonly onText: (next: string) => void;
}) {
  const words = useWords();
  const [said, setSaid] = useState('');
  const flip = (e: Event) => {
    const next = flipSign(props.text);
    props.onText(next);
    const n = readNumber(next, words.decimalComma);
    const value = n === undefined ? undefined : words.number(n);
    const name = props.label;
    if (isNegative(next))
      setSaid(value === undefined ? words.t('sign.addedEmpty', { name }) : words.t('sign.added', { name, value }));
    else
      setSaid(value === undefined ? words.t('sign.removed', { name }) : words.t('sign.removedValue', { name, value }));
    const input = (e.currentTarget as HTMLElement).ownerDocument.getElementById(props.inputId);
    input?.focus();
  };
  return (
    <>
      <button
        type="button"
        class="fenn-sign"
        aria-pressed={isNegative(props.text)}
        aria-label={words.t('sign.negative', { name: props.label })}
        aria-controls={props.inputId}
        data-sign-toggle=""
        disabled={props.disabled}
        onPointerDown={(e) => e.preventDefault()}
        onClick={flip}
      >
        <span aria-hidden="true">+/−</span>
      </button>
      <span class="fenn-visually-hidden" role="status">
        {said}
      </span>
    </>
  );
}
