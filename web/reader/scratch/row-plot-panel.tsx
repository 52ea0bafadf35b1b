// The plot under the scratch paper's rows: up to six rows drawn together on the function plot, a
// marker the learner moves along the horizontal axis with every row's value read out, a slider
// for every other letter and fields for the range. What it remembers lives in the panel's memory.
import { signal } from '@preact/signals';
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import { NumberField } from '../controls/number-field';
import { Slider } from '../controls/choices';
import { createPlot, type Plot } from '../figures/plot';
import { curveDash } from '../figures/plot-layout';
import { seriesClass } from '../figures/palette';
import { renderTexInto } from '../answering/plane-marker';
import { MathElement } from '../render/math-element';
import {
  autoRange,
  equationPoints,
  markerHeight,
  markerStep,
  rowCurves,
  rowPlotAxis,
  rowPlotSliders,
  rowValuesAt,
  rowValueText,
  spokenAt,
  ROW_PLOT,
  type PlottedRow,
  type RowPlotMemory,
  verticalRange,
} from './row-plot';
import { spokenNumber } from '../figures/plot-model';
import { round } from '../figures/numbers';

/** How long after the last change through the panel's fields its values are spoken. */
export const ROW_PLOT_SAY_MS = 500;

/** What the row plot is given. */
export interface RowPlotProps {
  /** The plotted rows in row order. */
  readonly rows: readonly PlottedRow[];
  /** The scratch panel's DOM id; the plot's ids start with it and "-plot". */
  readonly domId: string;
  /** The memory the panel keeps while it lives; the plot writes what the learner sets into it. */
  readonly memory: RowPlotMemory;
  /** Changes whenever any row's text changes. */
  readonly revision: number;
  readonly say: (text: string) => void;
  /** Called after the learner changed the memory (so it can be saved). */
  readonly onMemory?: () => void;
}

/** The plot panel of scratch rows. */
export function RowPlot(props: RowPlotProps) {
  const words = useWords();
  const { rows, memory } = props;
  const base = `${props.domId}-plot`;
  const [, setTick] = useState(0);
  const refresh = () => setTick((t) => t + 1);
  const host = useRef<HTMLDivElement>(null);
  const plot = useRef<Plot | null>(null);
  const sayTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const live = useRef(props);
  live.current = props;

  const axis = rowPlotAxis(rows);
  const sliders = rowPlotSliders(rows);
  const values: Record<string, number> = Object.fromEntries(
    sliders.map((s) => [s, memory.sliders[s] ?? ROW_PLOT.sliderStart]),
  );
  const rowsKey = rows.map((r) => `${r.key}:${r.series}`).join(',');
  const equal = rows.some((r) => r.plot.kind === 'equation');

  // The automatic range follows the rows, never a slider.
  const auto = useMemo(() => autoRange(rows, values), [rowsKey, props.revision]);
  if (!memory.ranged) {
    memory.lo = auto.lo;
    memory.hi = auto.hi;
  }
  const { lo, hi } = memory;
  const yRange = useMemo(
    () => verticalRange(rows, lo, hi, auto.middle),
    [rowsKey, props.revision, lo, hi, auto.middle],
  );
  const x = Math.min(hi, Math.max(lo, memory.x));
  const drawn = rowCurves(rows, { lo, hi }, yRange, values, words);
  const at = rowValuesAt(rows, x, yRange, values);
  const spoken = spokenAt(axis, x, rows, at, words);
  const first = rows[0];

  const scheduleSay = () => {
    if (sayTimer.current !== undefined) clearTimeout(sayTimer.current);
    sayTimer.current = setTimeout(() => {
      sayTimer.current = undefined;
      const p = live.current;
      const ax = rowPlotAxis(p.rows);
      const s = Object.fromEntries(rowPlotSliders(p.rows).map((n) => [n, p.memory.sliders[n] ?? ROW_PLOT.sliderStart]));
      const y = verticalRange(p.rows, p.memory.lo, p.memory.hi, autoRange(p.rows, s).middle);
      const xx = Math.min(p.memory.hi, Math.max(p.memory.lo, p.memory.x));
      p.say(spokenAt(ax, xx, p.rows, rowValuesAt(p.rows, xx, y, s), words));
    }, ROW_PLOT_SAY_MS);
  };
  useEffect(() => () => clearTimeout(sayTimer.current), []);
  const changed = () => {
    props.onMemory?.();
    refresh();
  };

  // The plot is made again when its axes change; otherwise it is updated in place.
  useEffect(() => {
    if (!host.current) return;
    const hadFocus = !!host.current.querySelector(':focus');
    const made = createPlot(host.current, {
      x: { name: axis, lo, hi },
      y: { name: 'y', lo: yRange.lo, hi: yRange.hi },
      equalScale: equal,
      curves: drawn.curves,
      items: equationPoints(rows, x, at),
      description: drawn.description,
      marker: {
        id: 'x',
        label: axis,
        value: x,
        min: lo,
        max: hi,
        step: markerStep(lo, hi),
        origin: lo,
        defaultValue: Math.min(hi, Math.max(lo, 0)),
      },
      markerY: markerHeight(at),
      markerCurve: first ? `row-${first.key}` : undefined,
      valueText: () => spoken,
      words,
      renderMath: renderTexInto,
      announce: props.say,
      onChange: (_id, value) => {
        live.current.memory.x = value;
        live.current.onMemory?.();
        refresh();
      },
    });
    plot.current = made;
    if (hadFocus) (made.svg.querySelector('.fenn-plot-marker') as SVGGElement | null)?.focus();
    return () => {
      made.destroy();
      plot.current = null;
    };
  }, [lo, hi, yRange.lo, yRange.hi, axis, equal, words]);

  useEffect(() => {
    const p = plot.current;
    if (!p) return;
    p.update({
      curves: drawn.curves,
      items: equationPoints(rows, x, at),
      description: drawn.description,
      markerY: markerHeight(at),
      markerCurve: first ? `row-${first.key}` : undefined,
    });
    if (p.getMarkerValue() !== x) p.setMarkerValue(x);
  });

  const num = (v: number) => spokenNumber(v, words);
  const atSignal = useMemo(() => signal<number | undefined>(x), []);
  atSignal.value = x;
  const loSignal = useMemo(() => signal<number | undefined>(lo), []);
  loSignal.value = lo;
  const hiSignal = useMemo(() => signal<number | undefined>(hi), []);
  hiSignal.value = hi;

  return (
    <div class="fenn-work-plotted" data-working-plot="true" id={base}>
      <div class="fenn-work-plot-figure" ref={host} />
      <div class="fenn-work-plot-controls">
        <NumberField
          id={`${base}-at`}
          label={words.t('working.plotAt', { axis })}
          visibleLabel={words.t('working.plotAt', { axis })}
          value={atSignal}
          min={lo}
          max={hi}
          step={markerStep(lo, hi)}
          keyboard="full"
          onValue={(v) => {
            memory.x = Math.min(hi, Math.max(lo, v));
            changed();
            scheduleSay();
          }}
        />
        <ul class="fenn-plot fenn-work-curves">
          {rows.map((row, i) => (
            <li key={row.key} class="fenn-work-curve" data-curve={row.line} data-kind={row.plot.kind}>
              <svg class="fenn-work-curve-swatch" width="26" height="10" viewBox="0 0 26 10" aria-hidden="true">
                <path
                  class={`fenn-plot-curve ${seriesClass(row.series)}`}
                  d="M2 5H24"
                  stroke-dasharray={curveDash(row.series) || undefined}
                />
              </svg>
              <span class="fenn-work-curve-line">{words.t('working.plotLineShort', { n: row.line })}</span>
              <MathElement tex={row.plot.tex} display={false} />
              <span class="fenn-work-curve-value" data-value={valuesData(at[i])}>
                {at[i].kind === 'function' && at[i].y !== undefined
                  ? `= ${rowValueText(at[i], words)}`
                  : rowValueText(at[i], words)}
              </span>
            </li>
          ))}
        </ul>
        {sliders.map((name) => (
          <div class="fenn-work-slider" key={name} data-slider={name}>
            <MathElement tex={name} display={false} />
            <Slider
              id={`${base}-slider-${name}`}
              label={name}
              value={values[name]}
              min={ROW_PLOT.sliderLo}
              max={ROW_PLOT.sliderHi}
              step={ROW_PLOT.sliderStep}
              valueText={`${name} = ${num(values[name])}`}
              onValue={(v) => {
                memory.sliders[name] = round(v, 1);
                changed();
                scheduleSay();
              }}
            />
            <SliderField
              id={`${base}-value-${name}`}
              label={words.t('working.plotValueOf', { name })}
              value={values[name]}
              onValue={(v) => {
                memory.sliders[name] = round(v, 1);
                changed();
                scheduleSay();
              }}
            />
          </div>
        ))}
        <div class="fenn-work-range">
          <NumberField
            id={`${base}-from`}
            label={words.t('working.plotFrom', { axis })}
            visibleLabel={words.t('working.plotFrom', { axis })}
            value={loSignal}
            min={-1e9}
            max={1e9}
            keyboard="full"
            onValue={(v) => {
              if (!(memory.hi - v >= 1e-6)) {
                loSignal.value = memory.lo;
                return;
              }
              memory.lo = v;
              memory.ranged = true;
              changed();
              scheduleSay();
            }}
          />
          <NumberField
            id={`${base}-to`}
            label={words.t('working.plotTo', { axis })}
            visibleLabel={words.t('working.plotTo', { axis })}
            value={hiSignal}
            min={-1e9}
            max={1e9}
            keyboard="full"
            onValue={(v) => {
              if (!(v - memory.lo >= 1e-6)) {
                hiSignal.value = memory.hi;
                return;
              }
              memory.hi = v;
              memory.ranged = true;
              changed();
              scheduleSay();
            }}
          />
        </div>
      </div>
    </div>
  );
}

/** A slider's number field, snapping to the slider's step. */
function SliderField(props: { id: string; label: string; value: number; onValue: (v: number) => void }) {
  const value = useMemo(() => signal<number | undefined>(props.value), []);
  value.value = props.value;
  return (
    <NumberField
      id={props.id}
      label={props.label}
      value={value}
      min={ROW_PLOT.sliderLo}
      max={ROW_PLOT.sliderHi}
      step={ROW_PLOT.sliderStep}
      snapToStep
      keyboard="full"
      onValue={props.onValue}
    />
  );
}

/** The data value of a row's reading: its numbers at six significant digits, by spaces. */
function valuesData(v: ReturnType<typeof rowValuesAt>[number]): string {
  const six = (n: number) => String(Number(n.toPrecision(6)));
  if (v.kind === 'function') return v.y !== undefined ? six(v.y) : '';
  return v.ys.map(six).join(' ');
}
