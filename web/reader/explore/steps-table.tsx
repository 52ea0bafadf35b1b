// The table of a stepped model: one row per step, one column per sequence column; long runs show
// their first five steps, a gap and their last 54, and the last row is marked current.
import { useEffect, useRef } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import type { Words } from '../../i18n/words';
import type { Value } from '../expr';
import { valueText } from '../math/display';
import { MathElement } from '../render/math-element';
import type { StepColumn } from './compile';

/** Rows shown in full up to this many steps. */
export const ALL_ROWS = 60;

/** Which step indexes a table of `count` rows shows, with null for the gap row. */
export function shownSteps(count: number): (number | null)[] {
  if (count <= ALL_ROWS) return Array.from({ length: count }, (_, i) => i);
  const tail = Array.from({ length: 54 }, (_, i) => count - 54 + i);
  return [0, 1, 2, 3, 4, null, ...tail];
}

/** A cell's value as text, or "no value". */
function cellText(value: Value | undefined, unit: string | undefined, words: Words): string {
  if (!value) return words.t('explore.noValue');
  try {
    const text = valueText(value, unit ? { unit } : {});
    return words.decimalComma ? text.replace(/(\d)\.(\d)/g, '$1,$2') : text;
  } catch {
    return words.t('explore.noValue');
  }
}

/** A value that reads best as a strip of boxes: a list, or a vector of whole numbers. */
const isStrip = (v: Value | undefined) =>
  v?.kind === 'list' || (v?.kind === 'vector' && v.items.every((x) => Number.isInteger(x)));

/** The scrollable table of steps. */
export function StepsTable(props: {
  name: string;
  columns: readonly StepColumn[];
  rows: readonly (readonly (Value | undefined)[])[];
}) {
  const words = useWords();
  const current = useRef<HTMLTableRowElement>(null);
  const steps = shownSteps(props.rows.length);
  const strips = props.columns.map((_, c) => props.rows.length > 0 && props.rows.every((r) => isStrip(r[c])));
  useEffect(() => {
    const row = current.current;
    const box = row?.closest('.fenn-steps');
    if (row && box instanceof HTMLElement) box.scrollTop = row.offsetTop;
  }, [props.rows]);
  return (
    <div class="fenn-steps" role="region" tabIndex={0} aria-label={words.t('explore.steps', { name: props.name })}>
      <table class="fenn-steps-table">
        <thead>
          <tr>
            <th scope="col">{words.t('explore.step')}</th>
            {props.columns.map((c, i) => (
              <th scope="col" key={i}>
                <span aria-hidden="true">
                  <MathElement tex={c.tex} display={false} />
                </span>
                <span class="fenn-visually-hidden">{c.expr}</span>
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {steps.map((s, k) =>
            s === null ? (
              <tr class="fenn-steps-gap" key={`gap-${k}`}>
                <td colSpan={props.columns.length + 1}>…</td>
              </tr>
            ) : (
              <tr
                key={s}
                ref={s === props.rows.length - 1 ? current : undefined}
                aria-current={s === props.rows.length - 1 ? 'step' : undefined}
                data-step={s}
              >
                <th scope="row">{words.number(s)}</th>
                {props.columns.map((c, i) => {
                  const v = props.rows[s][i];
                  return (
                    <td key={i}>
                      {strips[i] && v && (v.kind === 'list' || v.kind === 'vector') ? (
                        <span class="fenn-steps-strip">
                          {(v.kind === 'vector' ? v.items.map(String) : v.items.map((x) => valueText(x))).map(
                            (t, j) => (
                              <span class="fenn-steps-box" key={j}>
                                {t}
                              </span>
                            ),
                          )}
                        </span>
                      ) : (
                        cellText(v, c.unit, words)
                      )}
                    </td>
                  );
                })}
              </tr>
            ),
          )}
        </tbody>
      </table>
    </div>
  );
}
