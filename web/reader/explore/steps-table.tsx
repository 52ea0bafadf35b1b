// The table of a stepped model: one row per step, one column per sequence column (long runs come
// cut to their first five steps, a gap and their last 54), and the last row is marked current.
import { useEffect, useRef } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import type { Words } from '../../i18n/words';
import type { Value } from '../expr';
import type { IterationLine, IterationRow } from '../figures/explore-env';
import { valueText } from '../math/display';
import { MathElement } from '../render/math-element';
import type { StepColumn } from './compile';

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
export function StepsTable(props: { name: string; columns: readonly StepColumn[]; lines: readonly IterationLine[] }) {
  const words = useWords();
  const current = useRef<HTMLTableRowElement>(null);
  const rows = props.lines.filter((l): l is IterationRow => l.kind === 'row');
  const last = rows.length > 0 ? rows[rows.length - 1].step : -1;
  const strips = props.columns.map((_, c) => rows.length > 0 && rows.every((r) => isStrip(r.values[c])));
  useEffect(() => {
    const row = current.current;
    const box = row?.closest('.fenn-steps');
    if (row && box instanceof HTMLElement) box.scrollTop = row.offsetTop;
  }, [props.lines]);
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
          {props.lines.map((line, k) =>
            line.kind === 'gap' ? (
              <tr class="fenn-steps-gap" key={`gap-${k}`}>
                <td colSpan={props.columns.length + 1}>…</td>
              </tr>
            ) : (
              <tr
                key={line.step}
                ref={line.step === last ? current : undefined}
                aria-current={line.step === last ? 'step' : undefined}
                data-step={line.step}
              >
                <th scope="row">{words.number(line.step)}</th>
                {props.columns.map((c, i) => {
                  const v = line.values[i];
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
