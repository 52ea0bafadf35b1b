// The reading mode, pages or one scrolling column, kept for all books, and its two-way control.
import { useEffect, useState } from 'preact/hooks';
import type { Words } from '../i18n/words';

/** The two reading modes, in the order the control shows them. */
export const READING_MODES = ['pages', 'scroll'] as const;
/** A reading mode. */
export type ReadingMode = (typeof READING_MODES)[number];
/** The local storage key of the reading mode. */
export const READING_MODE_KEY = 'fennwold:reading';

/** The stored mode: only the text "scroll" reads as scroll. */
export function readReadingMode(storage: Storage | undefined): ReadingMode {
  try {
    return storage?.getItem(READING_MODE_KEY) === 'scroll' ? 'scroll' : 'pages';
  } catch {
    return 'pages';
  }
}

/** Stores the mode; a refusing storage only forgets it. */
export function writeReadingMode(storage: Storage | undefined, mode: ReadingMode): void {
  try {
    storage?.setItem(READING_MODE_KEY, mode);
  } catch {
    // The mode is a convenience.
  }
}

/** The mode in force and a setter; while mounted the root element's data-reading says it. */
export function useReadingMode(
  storage: Storage | undefined,
  root: HTMLElement = document.documentElement,
): [ReadingMode, (mode: ReadingMode) => void] {
  const [mode, setMode] = useState<ReadingMode>(() => readReadingMode(storage));
  useEffect(() => {
    root.setAttribute('data-reading', mode);
  }, [mode, root]);
  useEffect(() => () => root.removeAttribute('data-reading'), [root]);
  return [
    mode,
    (next) => {
      writeReadingMode(storage, next);
      setMode(next);
    },
  ];
}

/** The radio group that switches the reading mode, in the bar or in the contents. */
export function ReadingModeControl({
  mode,
  onChange,
  place,
  words,
}: {
  mode: ReadingMode;
  onChange: (mode: ReadingMode) => void;
  place: 'bar' | 'contents';
  words: Words;
}) {
  const label = `reading-setting-${place}-label`;
  const help = `reading-setting-${place}-help`;
  return (
    <div
      role="radiogroup"
      class={`reading-setting reading-setting--${place}`}
      aria-labelledby={label}
      aria-describedby={help}
      title={words.t('reading.help')}
    >
      <span class="reading-setting-label" id={label}>
        {words.t('reading.label')}
      </span>
      <span class="fenn-visually-hidden" id={help}>
        {words.t('reading.help')}
      </span>
      <span class="reading-setting-options">
        {READING_MODES.map((m) => (
          <label class="reading-setting-option" key={m}>
            <input
              type="radio"
              name={`fenn-reading-${place}`}
              value={m}
              checked={mode === m}
              onChange={() => onChange(m)}
            />
            {words.t(`reading.${m}`)}
          </label>
        ))}
      </span>
    </div>
  );
}
