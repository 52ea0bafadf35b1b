// The matrix answer field: one input per entry between drawn brackets, Arrow Up and Down moving
// between rows, and the one entry a verdict names marked invalid.
import { useEffect, useRef } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import { addStructuredFieldStyles } from '../../styles/reader-sheets';
import { FieldPreview, useSettling, type FieldProps } from './answer-field';
import { previewTextOf } from './draft';
import { layoutOf } from './session-view';

/** The size of a matrix field: the layout's, else the draft's (at least 1 × 1). */
export function matrixSize(
  layout: { readonly rows?: unknown; readonly cols?: number } | undefined,
  rows: readonly (readonly string[])[],
): { readonly rows: number; readonly cols: number } {
  if (typeof layout?.rows === 'number' && typeof layout.cols === 'number' && layout.rows > 0 && layout.cols > 0) {
    return { rows: layout.rows, cols: layout.cols };
  }
  return { rows: Math.max(1, rows.length), cols: Math.max(1, rows[0]?.length ?? 0) };
}

/**
 * The entry a verdict message names (row and column from 1): the first two runs of digits
 * before its first ": ", each after something that is not a digit; undefined when it names none.
 */
export function namedEntry(message: string | undefined): { readonly row: number; readonly col: number } | undefined {
  if (!message) return undefined;
  const cut = message.indexOf(': ');
  const head = cut < 0 ? message : message.slice(0, cut);
  const m = /^\D+(\d+)\D+(\d+)/u.exec(head);
  return m ? { row: Number(m[1]), col: Number(m[2]) } : undefined;
}

/** A matrix typed entry by entry. */
export function MatrixField(props: FieldProps) {
  const words = useWords();
  const { part, draft, domId } = props;
  const root = useRef<HTMLDivElement>(null);
  useEffect(() => void addStructuredFieldStyles(document), []);
  const size = matrixSize(layoutOf(part), draft.rows);
  const previewId = `${domId}-preview`;
  const labelId = `${domId}-label`;
  const anyComma = draft.rows.some((row) => row.some((e) => e.includes(',')));
  const text = anyComma ? undefined : previewTextOf(part, draft);
  const { settled, leave } = useSettling(text);
  const named = props.invalid && !props.stale ? namedEntry(props.verdict?.message) : undefined;
  const entryId = (r: number, c: number) => `${domId}-m${r}-${c}`;
  const set = (r: number, c: number, value: string) => {
    const rows = Array.from({ length: size.rows }, (_, i) =>
      Array.from({ length: size.cols }, (_, j) => draft.rows[i]?.[j] ?? ''),
    );
    rows[r][c] = value;
    props.onChange({ ...draft, rows });
  };
  const onKey = (r: number, c: number, e: KeyboardEvent) => {
    const to = e.key === 'ArrowDown' ? r + 1 : e.key === 'ArrowUp' ? r - 1 : -1;
    if (to < 0 || to >= size.rows) return;
    e.preventDefault();
    root.current?.querySelector<HTMLInputElement>(`#${CSS.escape(entryId(to, c))}`)?.focus();
  };
  const describedBy = [previewId, props.describedBy].filter(Boolean).join(' ');
  return (
    <div ref={root} role="group" aria-labelledby={labelId} aria-describedby={describedBy}>
      <p class="fenn-ans-label" id={labelId}>
        {`${props.label} ${words.t('field.matrix', { rows: size.rows, cols: size.cols })}`}
      </p>
      <div class="fenn-ans-matrix">
        <span class="fenn-ans-matrix-bracket fenn-ans-matrix-bracket--left" aria-hidden="true" />
        <div
          class="fenn-ans-matrix-grid"
          style={{ gridTemplateColumns: `repeat(${size.cols}, auto)`, '--fenn-matrix-cols': String(size.cols) }}
        >
          {Array.from({ length: size.rows }, (_, r) =>
            Array.from({ length: size.cols }, (_, c) => {
              const bad = props.invalid && !props.stale && (!named || (named.row === r + 1 && named.col === c + 1));
              return (
                <input
                  key={`${r}-${c}`}
                  type="text"
                  id={entryId(r, c)}
                  class="fenn-ans-input fenn-ans-matrix-field"
                  inputMode="decimal"
                  autoComplete="off"
                  autoCorrect="off"
                  autoCapitalize="off"
                  spellcheck={false}
                  value={draft.rows[r]?.[c] ?? ''}
                  disabled={props.disabled}
                  aria-label={words.t('field.matrixEntry', { label: props.label, row: r + 1, col: c + 1 })}
                  aria-invalid={bad ? 'true' : undefined}
                  onInput={(e) => set(r, c, (e.currentTarget as HTMLInputElement).value)}
                  onKeyDown={(e) => onKey(r, c, e)}
                  onBlur={leave}
                />
              );
            }),
          )}
        </div>
        <span class="fenn-ans-matrix-bracket fenn-ans-matrix-bracket--right" aria-hidden="true" />
      </div>
      <FieldPreview id={previewId} part={part} text={text} preview={props.preview} settled={settled} />
    </div>
  );
}
