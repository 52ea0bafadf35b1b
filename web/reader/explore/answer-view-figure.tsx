// A number line, tape, grid or map as an explore's figure: built from the view, the show items and
// the model's values at every change, its parameter markers and toggled cells setting parameters,
// and a position prediction's marker moved on it until the prediction is committed.
import { useEffect, useMemo, useRef } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import { quantityOf } from '../expr/evaluate';
import { num, vec } from '../expr/values';
import type { LinesOverlay } from '../figures/lines-parts';
import { defaultPositionStep } from '../figures/lines-text';
import { createLinesView, type LinesView } from '../figures/lines-view';
import type { MarkerFieldSpec } from '../predict/marker-fields';
import { buildLinesFigure, type AnswerView } from '../views';
import type { LinesFigure, ViewParam } from '../views/figure-model';
import type { ExploreFigureProps } from './figure-props';
import type { ExploreState } from './explore-state';
import { useNowEffect } from './now-effect';

/** The view kinds drawn as answer figures. */
export const ANSWER_VIEW_KINDS: readonly string[] = ['line', 'tape', 'grid', 'map'];

/** Whether an answer view toggles this parameter itself (a dragged vector on a grid or map). */
export function toggledByView(viewKind: string, param: { readonly drag: boolean; readonly components: number }) {
  return (viewKind === 'grid' || viewKind === 'map') && param.drag && param.components > 0;
}

/** The figure at the current values, or nothing when the model or the view has no value there. */
export function answerFigureAt(state: ExploreState, view: unknown, show: readonly string[]): LinesFigure | undefined {
  const scope = state.evaluation.value.scope;
  if (!scope) return undefined;
  const params: ViewParam[] = state.compiled.params.map((p) => ({
    name: p.name,
    control: p.control,
    defaultValue: p.defaultValue,
    ...(p.min !== undefined ? { min: p.min } : {}),
    ...(p.max !== undefined ? { max: p.max } : {}),
    ...(p.step !== undefined ? { step: p.step } : {}),
    ...(p.unitText ? { unitText: p.unitText } : {}),
    ...(p.label !== undefined ? { label: p.label } : {}),
    drag: p.drag,
  }));
  try {
    return buildLinesFigure(view as AnswerView, scope, { show, params, logBase: state.compiled.logBase }).figure;
  } catch {
    return undefined;
  }
}

/** How a position prediction's marker is typed on this figure: one value along a line or tape, a row and a column on a grid. */
export function markerFieldsOn(figure: LinesFigure | undefined): MarkerFieldSpec | undefined {
  if (!figure || figure.kind === 'map') return undefined;
  if (figure.kind === 'grid') return { shape: 'grid', rows: figure.rows, cols: figure.cols };
  const [lo, hi] = figure.kind === 'line' ? [figure.axes[0].lo, figure.axes[0].hi] : [figure.lo, figure.hi];
  return {
    shape: 'line',
    step: defaultPositionStep(figure),
    ...(figure.kind === 'line' && figure.fractions !== undefined ? { fractions: figure.fractions } : {}),
    signed: lo < 0,
    min: Math.min(lo, hi),
    max: Math.max(lo, hi),
  };
}

/** An answer view that follows the explore's values. */
export function AnswerViewExploreFigure(props: ExploreFigureProps) {
  const words = useWords();
  const host = useRef<HTMLDivElement>(null);
  const view = useRef<LinesView | null>(null);
  const { state } = props;
  const latest = useRef(props);
  latest.current = props;
  const figure = useMemo(
    () => answerFigureAt(state, props.view, state.compiled.show),
    [state.evaluation.value, props.view],
  );

  const overlay = (): LinesOverlay => {
    const p = latest.current;
    const m = state.marker.value;
    const grid = figure?.kind === 'grid';
    const e = p.committed ? p.expected : undefined;
    return {
      disabled: p.locked,
      ...(e ? { expected: { at: grid ? ([e.at.x, e.at.y] as const) : e.at.x, label: e.label } } : {}),
      ...(p.marker
        ? {
            position: {
              at: grid ? ([m.x, m.y] as const) : m.x,
              label: words.t('predict.marker'),
              disabled: p.committed,
            },
          }
        : {}),
    };
  };

  useEffect(() => {
    if (!host.current || !figure) return;
    const made = createLinesView(host.current, {
      figure,
      overlay: overlay(),
      label: props.name,
      words,
      onParam: (name, value) => {
        const param = state.compiled.params.find((p) => p.name === name);
        state.set(name, param?.unitText ? quantityOf(value, param.unitText) : num(value));
      },
      onToggle: (toggle, values) => {
        if (toggle) state.set(toggle, vec(values));
      },
      onPosition: (at) => (state.marker.value = typeof at === 'number' ? { x: at, y: 0 } : { x: at[0], y: at[1] }),
      announce: (text) => latest.current.announce(text),
    });
    view.current = made;
    return () => {
      made.destroy();
      view.current = null;
    };
  }, [figure === undefined, figure?.kind, words]);

  useEffect(() => {
    if (figure) view.current?.update({ figure, overlay: overlay(), label: props.name });
  }, [figure, props.locked, props.committed, props.marker, props.expected?.at.x, props.expected?.at.y]);

  // A marker typed in the prediction form moves the one on the figure.
  useNowEffect(() => {
    state.marker.value;
    if (latest.current.marker) view.current?.update({ overlay: overlay() });
  });

  return figure ? (
    <div class="fenn-explore-figure fenn-explore-lines" ref={host} />
  ) : (
    <p class="fenn-explore-hidden">{words.t('explore.noFigure')}</p>
  );
}
