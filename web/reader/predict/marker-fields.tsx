// The fields beside a position prediction's marker, for learners who type rather than drag: x and
// y on a plane, one value on a number line or tape (written in the line's fractions when it has
// them), a row and a column on a grid.
import type { Signal } from '@preact/signals';
import { computed } from '@preact/signals';
import { useMemo } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import { NumberField } from '../controls/number-field';
import { lineValueText } from '../figures/lines-text';
import type { MarkerPoint, MarkerShape } from './marker-answer';

/** How the marker's fields read and step: the figure's step, its fractions, its range, a grid's size. */
export interface MarkerFieldSpec {
  readonly shape: MarkerShape;
  readonly step?: number;
  /** The number line is marked in 1/fractions. */
  readonly fractions?: number;
  /** The line or tape reaches below 0, so the value may need a sign. */
  readonly signed?: boolean;
  readonly min?: number;
  readonly max?: number;
  readonly rows?: number;
  readonly cols?: number;
}

/** What the marker's fields are given. */
export interface MarkerFieldsProps {
  readonly domId: string;
  readonly spec: MarkerFieldSpec;
  readonly marker: Signal<MarkerPoint>;
  readonly onTyped: (axis: 'x' | 'y', value: number) => void;
  /** Told the text of the line's field while it cannot be read. */
  readonly onUnreadable: (typed: string | undefined) => void;
}

/** The fields that place a position prediction's marker by typing. */
export function MarkerFields(props: MarkerFieldsProps) {
  const words = useWords();
  const { spec, marker, domId } = props;
  const quiet = words.presentation.positionField === 'quiet';
  // A grid's marker off the grid (row or column 0) is no cell yet, so its fields start blank.
  const onGrid = (n: number | undefined) => (spec.shape === 'grid' && !(n !== undefined && n >= 1) ? undefined : n);
  const x = useMemo(() => computed(() => onGrid(marker.value.x)), [marker, spec.shape]);
  const y = useMemo(() => computed(() => onGrid(marker.value.y)), [marker, spec.shape]);
  const step = spec.step !== undefined ? { step: spec.step } : {};
  const range = {
    ...(spec.min !== undefined ? { min: spec.min } : {}),
    ...(spec.max !== undefined ? { max: spec.max } : {}),
  };

  let fields;
  if (spec.shape === 'line') {
    const fractions = spec.fractions;
    fields = (
      <NumberField
        id={`${domId}-marker-x`}
        label={words.t('predict.onLine')}
        visibleLabel={quiet ? undefined : words.t('predict.onLineShort')}
        value={x}
        {...step}
        {...range}
        signed={fractions ? false : spec.signed === true}
        holdUnreadable
        {...(fractions ? { format: (n: number) => lineValueText(n, fractions, words), keyboard: 'full' as const } : {})}
        onValue={(n) => props.onTyped('x', n)}
        onUnreadable={props.onUnreadable}
      />
    );
  } else if (spec.shape === 'grid') {
    fields = (
      <>
        <NumberField
          id={`${domId}-marker-x`}
          label={words.t('predict.row')}
          visibleLabel={words.t('predict.row')}
          value={x}
          step={1}
          min={1}
          {...(spec.rows !== undefined ? { max: spec.rows } : {})}
          snapToStep
          signed={false}
          onValue={(n) => props.onTyped('x', n)}
        />
        <NumberField
          id={`${domId}-marker-y`}
          label={words.t('predict.column')}
          visibleLabel={words.t('predict.column')}
          value={y}
          step={1}
          min={1}
          {...(spec.cols !== undefined ? { max: spec.cols } : {})}
          snapToStep
          signed={false}
          onValue={(n) => props.onTyped('y', n)}
        />
      </>
    );
  } else {
    fields = (
      <>
        <NumberField
          id={`${domId}-marker-x`}
          label={words.t('predict.x')}
          visibleLabel={quiet ? 'x' : words.t('predict.xShort')}
          value={x}
          {...step}
          onValue={(n) => props.onTyped('x', n)}
        />
        <NumberField
          id={`${domId}-marker-y`}
          label={words.t('predict.y')}
          visibleLabel={words.t('predict.yShort')}
          value={y}
          {...step}
          onValue={(n) => props.onTyped('y', n)}
        />
      </>
    );
  }

  return (
    <div
      class={`fenn-predict-coords${quiet ? ' fenn-predict-coords--quiet' : ''}`}
      role="group"
      aria-label={words.t('predict.markerCoordinates')}
    >
      {quiet ? <span class="fenn-predict-or">{words.t('predict.orType')}</span> : null}
      {fields}
    </div>
  );
}
