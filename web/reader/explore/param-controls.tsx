// The control of each explore parameter (slider with its number field, segmented choice, the
// component fields of a dragged vector, a constant's line) and the cell of one readout value.
import { computed } from '@preact/signals';
import { useMemo } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import type { Words } from '../../i18n/words';
import { quantityOf } from '../expr/evaluate';
import { num, vec, type Value } from '../expr/values';
import { NumberField } from '../controls/number-field';
import { SegmentedChoice, Slider } from '../controls/choices';
import { unitText } from '../math/display';
import { MathElement } from '../render/math-element';
import {
  fractionReading,
  paramNameTex,
  sameValue,
  type ParamControl,
  type ReadoutSpec,
  type ReadoutValue,
} from './compile';
import type { ExploreState } from './explore-state';

/** The plain number a parameter holds (a quantity's number), or nothing. */
export function numberOf(value: Value | undefined): number | undefined {
  return value?.kind === 'number' || value?.kind === 'quantity' ? value.value : undefined;
}

/** A number for a parameter, with its unit when it has one. */
export function paramNumber(p: ParamControl, x: number): Value {
  return p.unitText ? quantityOf(x, p.unitText) : num(x);
}

/** A parameter's value as text: a vector as "(a, b)" rounded to six decimals, a number with its unit. */
export function paramValueText(value: Value, words: Words): string {
  if (value.kind === 'vector') return `(${value.items.map((x) => words.number(Math.round(x * 1e6) / 1e6)).join(', ')})`;
  const n = numberOf(value);
  if (n === undefined) return '';
  const unit = value.kind === 'quantity' ? unitText(value.unit) : '';
  return unit ? `${words.number(n)} ${unit}` : words.number(n);
}

/** The name of a parameter or readout as shown: the author's label, or its TeX, or its text. */
export function NameLabel(props: { label?: string; tex: string; text: string }) {
  const words = useWords();
  if (props.label) return <span class="fenn-param-label">{props.label}</span>;
  if (words.presentation.mathLabels) return <MathElement tex={props.tex} display={false} />;
  return <span class="fenn-param-label">{props.text}</span>;
}

/** One parameter's control. */
export function ParamControlView(props: {
  param: ParamControl;
  state: ExploreState;
  domId: string;
  /** The figure is a number line marked in these fractions. */
  fractions?: number;
  figureStep?: number;
}) {
  const words = useWords();
  const { param: p, state, domId } = props;
  const base = `${domId}-param-${p.name}`;
  const name = p.label ?? p.name;
  // Stable signals per control, so the number fields follow the values without re-subscribing.
  const value = useMemo(() => computed(() => state.values.value.get(p.name) ?? p.defaultValue), [state, p]);
  const number = useMemo(() => computed(() => numberOf(value.value)), [value]);
  const components = useMemo(
    () =>
      Array.from({ length: p.components }, (_, i) =>
        computed(() => {
          const v = value.value;
          return v.kind === 'vector' ? v.items[i] : undefined;
        }),
      ),
    [value, p.components],
  );
  const label = <NameLabel {...(p.label ? { label: p.label } : {})} tex={paramNameTex(p)} text={p.name} />;

  if (p.control === 'segmented' && p.options) {
    const selected = Math.max(
      0,
      p.options.findIndex((o) => sameValue(o.value, value.value)),
    );
    return (
      <SegmentedChoice
        name={p.name}
        groupId={base}
        legend={name}
        options={p.options.map((o) => o.text)}
        selected={selected}
        onSelect={(i) => state.set(p.name, p.options![i].value)}
      />
    );
  }

  if (p.control === 'slider' && p.min !== undefined && p.max !== undefined) {
    const mixed = words.presentation.fractionForm === 'mixed';
    const fractions = p.unitText ? undefined : props.fractions;
    const x = numberOf(value.value) ?? p.min;
    const spoken = (n: number) => {
      const f = fractions ? fractionReading(n, fractions, mixed) : undefined;
      const shown = f ? f.text : words.number(n);
      return p.unitText ? `${shown} ${p.unitText}` : shown;
    };
    const set = (n: number) => state.set(p.name, paramNumber(p, n));
    return (
      <div class="fenn-param fenn-param-slider" data-param={p.name}>
        <span class="fenn-param-name" id={`${base}-name`}>
          {label}
        </span>
        <Slider
          id={`${base}-slider`}
          label={name}
          value={x}
          min={p.min}
          max={p.max}
          {...(p.step !== undefined ? { step: p.step } : {})}
          valueText={spoken(x)}
          onValue={set}
        />
        <NumberField
          id={`${base}-value`}
          label={words.t('explore.valueOf', { name })}
          value={number}
          {...(p.step !== undefined ? { step: p.step } : {})}
          min={p.min}
          max={p.max}
          {...(p.unitText ? { suffix: p.unitText } : {})}
          snapToStep
          signed={fractions ? false : p.min < 0}
          {...(fractions
            ? {
                format: (n: number) => fractionReading(n, fractions, mixed)?.text ?? n,
                keyboard: 'full' as const,
              }
            : {})}
          onValue={(n) => {
            set(n);
            state.flush();
          }}
        />
      </div>
    );
  }

  if (p.control === 'handle' && p.components > 0) {
    const items = value.value.kind === 'vector' ? value.value.items : [];
    return (
      <fieldset class="fenn-param fenn-param-vector" data-param={p.name}>
        <legend class="fenn-param-name">{p.label ?? words.t('explore.vector', { name: p.name })}</legend>
        {Array.from({ length: p.components }, (_, i) => {
          const component = p.components <= 3 ? ['x', 'y', 'z'][i] : words.t('explore.componentN', { n: i + 1 });
          return (
            <NumberField
              key={i}
              id={`${base}-${i}`}
              label={words.t('explore.component', { name: p.name, component })}
              visibleLabel={component}
              value={components[i]}
              {...((p.step ?? props.figureStep) !== undefined ? { step: p.step ?? props.figureStep } : {})}
              onValue={(n) => {
                const next = [...items];
                next[i] = n;
                state.set(p.name, vec(next));
                state.flush();
              }}
            />
          );
        })}
      </fieldset>
    );
  }

  return (
    <p class="fenn-param fenn-param-constant" data-param={p.name}>
      {label} <span aria-hidden="true">=</span>
      <span class="fenn-visually-hidden">{words.t('explore.equals')}</span> {paramValueText(p.defaultValue, words)}
    </p>
  );
}

/** One readout's value: its text, or its TeX shown with the text kept for assistive technology. */
export function ReadoutCell({ value }: { value: ReadoutValue }) {
  return (
    <span class="fenn-readout-value" data-ok={String(value.ok)} {...(value.tex ? { 'data-fraction': value.text } : {})}>
      {value.tex ? (
        <>
          <span aria-hidden="true">
            <MathElement tex={value.tex} display={false} />
          </span>
          <span class="fenn-visually-hidden">{value.text}</span>
        </>
      ) : (
        value.text
      )}
    </span>
  );
}

/** The readouts list: one term and value per readout. */
export function ReadoutList(props: { specs: readonly ReadoutSpec[]; values: readonly ReadoutValue[] }) {
  const words = useWords();
  if (props.specs.length === 0) return null;
  return (
    <dl class="fenn-readouts" aria-label={words.t('explore.readouts')}>
      {props.specs.map((r, i) => (
        <div class="fenn-readout" data-labelled={r.label ? 'true' : undefined} key={i}>
          <dt>
            <NameLabel {...(r.label ? { label: r.label } : {})} tex={r.tex} text={r.expr} />
          </dt>
          <dd>
            <ReadoutCell value={props.values[i] ?? { text: words.t('explore.noValue'), ok: false }} />
          </dd>
        </div>
      ))}
    </dl>
  );
}
