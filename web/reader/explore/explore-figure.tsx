// The figure of an explore, by the kind of its view: a coordinate plane with its handles and the
// prediction marker, or the table of steps of a stepped model. Kinds drawn elsewhere plug in
// through the figure table, so one explore block drives every figure.
import type { ComponentType } from 'preact';
import { useEffect, useRef } from 'preact/hooks';
import { useSignalEffect } from '@preact/signals';
import { useWords } from '../../i18n/context';
import { vec } from '../expr/values';
import { createPlane, type HandleSpec, type Plane } from '../figures/plane';
import { renderTexInto } from '../answering/plane-marker';
import type { ExploreState } from './explore-state';
import { StepsTable } from './steps-table';

/** What a figure kind is drawn from. */
export interface ExploreFigureProps {
  readonly state: ExploreState;
  readonly view: unknown;
  readonly domId: string;
  /** The figure's name for assistive technology ("Figure 2" or "Explore"). */
  readonly name: string;
  /** The controls wait for a prediction. */
  readonly locked: boolean;
  /** The explore has a prediction and it is not committed yet: parts of the figure stay hidden. */
  readonly hidden: boolean;
  /** A position prediction's marker is drawn on the figure. */
  readonly marker: boolean;
  /** The prediction is committed, so the marker no longer moves. */
  readonly committed: boolean;
  readonly announce: (text: string) => void;
}

/** The id of the prediction marker among a plane's handles. */
export const PREDICTION_HANDLE = 'fenn:prediction';

/** A plane with a handle per dragged vector parameter and the prediction marker. */
export function PlaneExploreFigure(props: ExploreFigureProps) {
  const words = useWords();
  const host = useRef<HTMLDivElement>(null);
  const plane = useRef<Plane | null>(null);
  const { state } = props;

  const handles = (): HandleSpec[] => {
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
          label: p.label ?? words.t('explore.vector', { name: p.name }),
          disabled: props.locked,
        };
      });
    if (props.marker)
      list.push({
        id: PREDICTION_HANDLE,
        kind: 'marker',
        value: state.marker.value,
        label: words.t('predict.marker'),
        disabled: props.committed,
      });
    return list;
  };

  useEffect(() => {
    if (!host.current) return;
    let made: Plane;
    try {
      made = createPlane(host.current, {
        view: props.view,
        label: props.name,
        words,
        renderMath: renderTexInto,
        handles: handles(),
        onChange: (id, value) => {
          if (id === PREDICTION_HANDLE) state.marker.value = value;
          else state.set(id, vec([value.x, value.y]));
        },
      });
    } catch {
      // A view without usable bounds draws no plane; the controls still work.
      return;
    }
    plane.current = made;
    return () => {
      made.destroy();
      plane.current = null;
    };
  }, [props.view, words]);

  // Handles follow the values (a typed component, a reset), and lock with the controls.
  useSignalEffect(() => {
    state.values.value;
    state.marker.value;
    const p = plane.current;
    if (!p) return;
    for (const h of handles()) {
      const at = p.getHandleValue(h.id);
      if (!at || at.x !== h.value.x || at.y !== h.value.y) p.setHandleValue(h.id, h.value);
    }
  });
  useEffect(() => {
    plane.current?.setHandles(handles());
  }, [props.locked, props.committed, props.marker]);

  return <div class="fenn-explore-figure fenn-explore-plane" ref={host} />;
}

/** The table of steps, hidden until the prediction is committed. */
export function StepsExploreFigure(props: ExploreFigureProps) {
  const words = useWords();
  const evaluation = props.state.evaluation.value;
  if (props.hidden) return <p class="fenn-explore-hidden">{words.t('explore.hiddenSteps')}</p>;
  return <StepsTable name={props.name} columns={props.state.compiled.columns} rows={evaluation.sequence ?? []} />;
}

/** The figure component of each view kind this block draws. */
export const EXPLORE_FIGURES: Readonly<Record<string, ComponentType<ExploreFigureProps>>> = Object.freeze({
  plane: PlaneExploreFigure,
  sequence: StepsExploreFigure,
});

/** The figure of an explore: its stepped model's table, else its view's kind, else none. */
export function figureFor(viewKind: string, stepped: boolean): ComponentType<ExploreFigureProps> | undefined {
  if (stepped && viewKind !== 'graph' && viewKind !== 'plane') return StepsExploreFigure;
  return Object.hasOwn(EXPLORE_FIGURES, viewKind) ? EXPLORE_FIGURES[viewKind] : undefined;
}
