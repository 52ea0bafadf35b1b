// The table answer field: the table's given cells as headers and content, an input in every
// asked cell with its label and units, each cell's own mark after a check, and the preview of the
// cell being typed in.
import { useEffect, useMemo, useState } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import { addStructuredFieldStyles } from '../../styles/reader-sheets';
import type { ContentNode } from '../package/content';
import { RenderContext, useRenderEnv, withEnv } from '../render/context';
import { NodeList } from '../render/nodes';
import { FieldPreview, useSettling, type FieldProps } from './answer-field';
import { layoutOf } from './session-view';
import { valuesResolver } from './values-resolver';

/** One cell of a table layout as the field reads it. */
type Cell =
  | { readonly kind: 'given'; readonly children?: readonly ContentNode[] }
  | { readonly kind: 'asked'; readonly id: string; readonly label: string; readonly units?: string };

/** The separator between a cell's id and its text in a preview request. */
const CELL_SEPARATOR = '\u001f';

const isRecord = (x: unknown): x is Record<string, unknown> => typeof x === 'object' && x !== null && !Array.isArray(x);

/** The layout's rows as cells, dropping anything that is neither given nor asked. */
export function tableRows(rows: unknown): Cell[][] {
  if (!Array.isArray(rows)) return [];
  return rows.map((row) =>
    (Array.isArray(row) ? row : []).map((c): Cell => {
      if (isRecord(c) && c.kind === 'asked' && typeof c.id === 'string') {
        return {
          kind: 'asked',
          id: c.id,
          label: typeof c.label === 'string' ? c.label : c.id,
          ...(typeof c.units === 'string' ? { units: c.units } : {}),
        };
      }
      return { kind: 'given', children: isRecord(c) && Array.isArray(c.children) ? (c.children as ContentNode[]) : [] };
    }),
  );
}

/** How a given cell is drawn: a column header in the first row (unless empty), a row header in the first column. */
export function givenRole(cell: Cell, row: number, col: number): 'col' | 'row' | 'plain' {
  const empty = cell.kind === 'given' && (cell.children?.length ?? 0) === 0;
  if (row === 0) return empty ? 'plain' : 'col';
  return col === 0 ? 'row' : 'plain';
}

/** A table whose empty cells the learner fills in. */
export function TableField(props: FieldProps) {
  const words = useWords();
  const env = useRenderEnv();
  const { part, draft, domId } = props;
  const layout = layoutOf(part);
  const [focused, setFocused] = useState<string | null>(null);
  useEffect(() => void addStructuredFieldStyles(document), []);
  const givenEnv = useMemo(() => withEnv(env, { resolver: valuesResolver(layout?.values) }), [env, layout?.values]);
  const focusedText = focused ? (draft.cells[focused] ?? '') : '';
  const previewText = focused && focusedText.trim() !== '' ? `${focused}${CELL_SEPARATOR}${focusedText}` : undefined;
  const { settled, leave } = useSettling(previewText);
  if (layout?.kind !== 'table') return null;
  const rows = tableRows(layout.rows);
  const align = Array.isArray(layout.align) ? layout.align : [];
  const detail = props.stale ? undefined : props.verdict?.detail?.cells;
  const labelId = `${domId}-label`;
  const previewId = `${domId}-preview`;
  const failing: { id: string; label: string; message?: string }[] = [];
  for (const row of rows)
    for (const cell of row)
      if (cell.kind === 'asked' && detail?.[cell.id]?.status === 'fail')
        failing.push({ id: cell.id, label: cell.label, message: detail[cell.id].message });
  return (
    <div class="fenn-ans-table-field">
      <p class="fenn-ans-label" id={labelId}>
        {`${props.label}${words.t('field.fillCells')}`}
      </p>
      <RenderContext.Provider value={givenEnv}>
        <table class="fenn-ans-table" aria-labelledby={labelId} aria-describedby={props.describedBy}>
          <tbody>
            {rows.map((row, r) => (
              <tr key={r}>
                {row.map((cell, c) => {
                  const dataAlign = typeof align[c] === 'string' ? (align[c] as string) : undefined;
                  if (cell.kind === 'given') {
                    const role = givenRole(cell, r, c);
                    const body = <NodeList nodes={(cell.children ?? []) as ContentNode[]} />;
                    return role === 'plain' ? (
                      <td key={c} class="fenn-ans-table-cell" data-align={dataAlign}>
                        {body}
                      </td>
                    ) : (
                      <th key={c} class="fenn-ans-table-cell" scope={role} data-align={dataAlign}>
                        {body}
                      </th>
                    );
                  }
                  const status = detail?.[cell.id]?.status;
                  const bad = status === 'fail' || (props.invalid && !detail);
                  const inputId = `${domId}-cell-${cell.id}`;
                  const noteId = status === 'fail' ? `${domId}-note-${cell.id}` : undefined;
                  const described = [focused === cell.id ? previewId : undefined, noteId].filter(Boolean).join(' ');
                  return (
                    <td
                      key={c}
                      class="fenn-ans-table-cell"
                      data-cell={cell.id}
                      data-status={status}
                      data-align={dataAlign}
                    >
                      <input
                        type="text"
                        id={inputId}
                        class="fenn-ans-input"
                        autoComplete="off"
                        autoCorrect="off"
                        autoCapitalize="off"
                        spellcheck={false}
                        value={draft.cells[cell.id] ?? ''}
                        disabled={props.disabled}
                        aria-label={
                          cell.units
                            ? words.t('field.tableCellUnits', { label: cell.label, units: cell.units })
                            : cell.label
                        }
                        aria-invalid={bad ? 'true' : undefined}
                        aria-describedby={described || undefined}
                        onInput={(e) =>
                          props.onChange({
                            ...draft,
                            cells: { ...draft.cells, [cell.id]: (e.currentTarget as HTMLInputElement).value },
                          })
                        }
                        onFocus={() => setFocused(cell.id)}
                        onBlur={leave}
                      />
                      {cell.units ? <span class="fenn-ans-units"> {cell.units}</span> : null}
                      {status ? (
                        <span class="fenn-ans-table-mark" data-status={status} aria-hidden="true">
                          {status === 'pass' ? ' ✓' : ' ✗'}
                        </span>
                      ) : null}
                    </td>
                  );
                })}
              </tr>
            ))}
          </tbody>
        </table>
      </RenderContext.Provider>
      {failing.map((f) => (
        <p key={f.id} id={`${domId}-note-${f.id}`} class="fenn-ans-note">
          {`${f.label}: ${f.message ?? words.t('field.notRightYet')}`}
        </p>
      ))}
      <FieldPreview id={previewId} part={part} text={previewText} preview={props.preview} settled={settled} />
    </div>
  );
}
