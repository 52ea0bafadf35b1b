// The figure of an explore, by the kind of its view: a coordinate plane with its handles and the
// prediction marker, a function plot, a number line, tape, grid or map, or the table of steps of a
// stepped model. Kinds drawn elsewhere plug in through the figure table, so one explore block
// drives every figure.
import type { ComponentType } from 'preact';
import { useEffect, useRef } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import { num, vec } from '../expr/values';
import { createPlane, type HandleSpec, type Plane, type SceneItem } from '../figures/plane';
import { renderTexInto } from '../answering/plane-marker';
import { AnswerViewExploreFigure } from './answer-view-figure';
import { ChartExploreFigure } from './chart-figure';
import { GraphExploreFigure } from './graph-figure';
import type { ExploreFigureProps } from './figure-props';
import { sameValue } from './compile';
import { PlotExploreFigure } from './plot-figure';
import { StepsTable } from './steps-table';
import { useNowEffect } from './now-effect';
import { planeScene, type PlaneScene } from './plane-scene';
import { axisNames } from '../figures/geometry';
import { createFieldLayer, type FieldLayer } from '../figures/field-layer';
import { describeField } from '../figures/field-model';

/** What a figure kind is drawn from. */
export type { ExploreFigureProps } from './figure-props';

/** The id of the prediction marker among a plane's handles. */
export const PREDICTION_HANDLE = 'fenn:prediction';
/** The id of the true result drawn on a plane once a position prediction is committed. */
export const EXPECTED_ITEM = 'fenn:expected';
/** The id of the point a field's two axis sliders are dragged by. */
export const FIELD_POINT_HANDLE = 'fenn:field-point';

/** A plane with a handle per dragged vector parameter and the prediction marker. */
export function PlaneExploreFigure(props: ExploreFigureProps) {
  const words = useWords();
  const host = useRef<HTMLDivElement>(null);
  const plane = useRef<Plane | null>(null);
  const { state } = props;
  // The signal effect below is made once; it reads the latest props through this.
  const latest = useRef(props);
  latest.current = props;

  /** What the show items draw at the current values. */
  const shown = (): PlaneScene | undefined => {
    const show = state.compiled.planeShow;
    const env = state.evaluation.value.env;
    return show && env ? planeScene(show, env, props.view, words) : undefined;
  };
  /**
   * The true result of a committed prediction, joined to the learner's point. It is where the
   * answer stands at the start, so once the parameters move it is muted and says so.
   */
  const expectedItems = (): SceneItem[] => {
    const e = latest.current.committed ? latest.current.expected : undefined;
    if (!e) return [];
    const defaults = state.compiled.defaults();
    const values = state.values.value;
    const moved = state.compiled.params.some((p) => {
      const now = values.get(p.name);
      const start = defaults.get(p.name);
      return now !== undefined && start !== undefined && !sameValue(now, start);
    });
    return [
      {
        id: EXPECTED_ITEM,
        kind: 'expected',
        at: e.at,
        from: state.marker.value,
        ...(moved ? { muted: true, label: words.t('explore.atStart', { label: e.label }) } : { label: e.label }),
        ...(e.tex && !moved ? { tex: e.tex } : {}),
      },
    ];
  };
  /** The scene and its description (the field's first), with the waiting shapes held back while the prediction is open. */
  const sceneOf = (now: PlaneScene | undefined, fieldText = '') => {
    const expected = expectedItems();
    if (!now) return { scene: expected, description: fieldText };
    const hidden = latest.current.hidden;
    const rest = hidden ? (now.saysHidden ? words.t('explore.hiddenItems') : '') : now.waitingDescription;
    return {
      scene: [...(hidden ? now.scene : [...now.scene, ...now.waiting]), ...expected],
      description: [fieldText, now.description, rest].filter(Boolean).join(' '),
    };
  };

  // The field over the plane, drawn at the current values on its steady levels.
  const layer = useRef<FieldLayer | null>(null);
  const field = state.compiled.field;
  const drawField = (): string => {
    const env = state.evaluation.value.env;
    if (!field || !layer.current || !env) return '';
    const drawn = field.built.drawAt(env, field.steady);
    layer.current.update(drawn);
    return describeField(field.built.name, drawn, axisNames(props.view), words);
  };
  /** The field point steps as its two sliders do. */
  const stepOfPoint = (point: { x: string; y: string }) => {
    const sx = state.compiled.params.find((p) => p.name === point.x)?.step;
    const sy = state.compiled.params.find((p) => p.name === point.y)?.step;
    return sx !== undefined && sy !== undefined ? { step: { x: sx, y: sy } } : {};
  };
  const numberAt = (name: string): number => {
    const v = state.values.value.get(name);
    return v && (v.kind === 'number' || v.kind === 'quantity') ? v.value : 0;
  };

  const handleKey = useRef('');
  const keyOf = (now: PlaneScene | undefined) => (now ? JSON.stringify([[...now.origins], [...now.handleSeries]]) : '');

  const handles = (now = shown()): HandleSpec[] => {
    const list: HandleSpec[] = state.compiled.params
      .filter((p) => p.handle)
      .map((p) => {
        const v = state.values.value.get(p.name);
        const d = p.defaultValue;
        return {
          id: p.name,
          kind: 'vector' as const,
          value: v?.kind === 'vector' ? { x: v.items[0], y: v.items[1] } : { x: 0, y: 0 },
          ...(d.kind === 'vector' ? { defaultValue: { x: d.items[0], y: d.items[1] } } : {}),
          ...(p.step !== undefined ? { step: p.step } : {}),
          ...(now?.origins.has(p.name) ? { origin: now.origins.get(p.name) } : {}),
          ...(now?.handleSeries.has(p.name) ? { series: now.handleSeries.get(p.name) } : {}),
          label: p.label ?? words.t('explore.vector', { name: p.name }),
          disabled: latest.current.locked,
        };
      });
    const point = field?.built.point;
    if (point)
      list.push({
        id: FIELD_POINT_HANDLE,
        kind: 'marker',
        value: { x: numberAt(point.x), y: numberAt(point.y) },
        ...stepOfPoint(point),
        label: `${point.x}, ${point.y}`,
        disabled: latest.current.locked,
      });
    if (latest.current.marker)
      list.push({
        id: PREDICTION_HANDLE,
        kind: 'marker',
        value: state.marker.value,
        label: words.t('predict.marker'),
        disabled: latest.current.committed,
      });
    return list;
  };

  useEffect(() => {
    if (!host.current) return;
    let made: Plane;
    const now = shown();
    const { scene, description } = sceneOf(now);
    const point = field?.built.point;
    try {
      made = createPlane(host.current, {
        view: props.view,
        label: props.name,
        words,
        renderMath: renderTexInto,
        scene,
        ...(description ? { description } : {}),
        handles: handles(now),
        onChange: (id, value) => {
          if (id === PREDICTION_HANDLE) state.marker.value = value;
          else if (id === FIELD_POINT_HANDLE && point) {
            state.set(point.x, num(value.x));
            state.set(point.y, num(value.y));
          } else state.set(id, vec([value.x, value.y]));
        },
      });
    } catch {
      // A view without usable bounds draws no plane; the controls still work.
      return;
    }
    plane.current = made;
    handleKey.current = keyOf(now);
    if (field) {
      layer.current = createFieldLayer(made, words);
      const said = sceneOf(now, drawField()).description;
      if (said) made.setDescription(said);
    }
    return () => {
      layer.current?.destroy();
      layer.current = null;
      made.destroy();
      plane.current = null;
    };
  }, [props.view, words]);

  // The show items and handles follow the values (a typed component, a reset); handles are made
  // again only when an arrow's start or a centre's colour changed, so a drag is not cut short.
  useNowEffect(() => {
    state.values.value;
    state.marker.value;
    const p = plane.current;
    if (!p) return;
    const now = shown();
    const fieldText = drawField();
    if (state.compiled.planeShow || field || latest.current.expected) {
      const { scene, description } = sceneOf(now, fieldText);
      p.update(scene);
      p.setDescription(description);
    }
    const key = keyOf(now);
    if (key !== handleKey.current) {
      handleKey.current = key;
      p.setHandles(handles(now));
      return;
    }
    for (const h of handles(now)) {
      const at = p.getHandleValue(h.id);
      if (!at || at.x !== h.value.x || at.y !== h.value.y) p.setHandleValue(h.id, h.value);
    }
  });
  useEffect(() => {
    const p = plane.current;
    if (!p) return;
    const now = shown();
    p.setHandles(handles(now));
    if (state.compiled.planeShow || field || props.expected) {
      const { scene, description } = sceneOf(now, drawField());
      p.update(scene);
      p.setDescription(description);
    }
  }, [props.locked, props.committed, props.marker, props.hidden, props.expected?.at.x, props.expected?.at.y]);

  return <div class="fenn-explore-figure fenn-explore-plane" ref={host} />;
}

/** The table of steps, hidden until the prediction is committed. */
export function StepsExploreFigure(props: ExploreFigureProps) {
  const words = useWords();
  const evaluation = props.state.evaluation.value;
  if (props.hidden) return <p class="fenn-explore-hidden">{words.t('explore.hiddenSteps')}</p>;
  return <StepsTable name={props.name} columns={props.state.compiled.columns} lines={evaluation.sequence ?? []} />;
}

/** The figure component of each view kind this block draws. */
export const EXPLORE_FIGURES: Readonly<Record<string, ComponentType<ExploreFigureProps>>> = Object.freeze({
  plane: PlaneExploreFigure,
  plot: PlotExploreFigure,
  line: AnswerViewExploreFigure,
  tape: AnswerViewExploreFigure,
  grid: AnswerViewExploreFigure,
  map: AnswerViewExploreFigure,
  sequence: StepsExploreFigure,
  histogram: ChartExploreFigure,
  barchart: ChartExploreFigure,
  graph: GraphExploreFigure,
});

/** The figure of an explore: its stepped model's table, else its view's kind, else none. */
export function figureFor(viewKind: string, stepped: boolean): ComponentType<ExploreFigureProps> | undefined {
  if (stepped && viewKind !== 'graph' && viewKind !== 'plane') return StepsExploreFigure;
  return Object.hasOwn(EXPLORE_FIGURES, viewKind) ? EXPLORE_FIGURES[viewKind] : undefined;
}
