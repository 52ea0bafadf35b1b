// The plane as a Preact component for the answer fields: one marker handle on a plane drawn from
// the part's view, kept in step with the field's position and disabled with it.
import { useContext, useEffect, useLayoutEffect, useRef } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import type { FieldProps } from './answer-field';
import { PlaneContext, PlanePositionField, type PlaneProps } from './plane-position-field';
import { renderMath } from '../render/math';
import { createPlane, type Plane } from '../figures/plane';

/** Typesets a label's TeX into an element through the reader's formula cache; throws when it cannot. */
export function renderTexInto(tex: string, element: HTMLElement): void {
  const got = renderMath(tex, false);
  if (!got.ok || got.html === undefined) throw new Error(got.error ?? 'cannot typeset');
  element.innerHTML = got.html;
}

/** The id of the marker handle a position is placed with. */
export const ANSWER_HANDLE = 'answer';

/** A plane with the answer's marker on it; the figure is made once per view and updated in place. */
export function PlaneFigure(props: PlaneProps) {
  const words = useWords();
  const host = useRef<HTMLDivElement>(null);
  const plane = useRef<Plane | null>(null);
  const dragging = useRef(false);
  const onMove = useRef(props.onMove);
  onMove.current = props.onMove;
  // The session hands a new view object with every snapshot (after each check, for one); the
  // plane is made again only when the view itself changes, so the handle keeps its focus and a
  // drag in progress.
  const viewKey = JSON.stringify(props.view) ?? '';

  useEffect(() => {
    if (!host.current) return;
    let made: Plane;
    try {
      made = createPlane(host.current, {
        view: props.view,
        label: props.label,
        words,
        renderMath: renderTexInto,
        handles: [
          {
            id: ANSWER_HANDLE,
            kind: 'marker',
            value: props.marker,
            label: props.markerLabel,
            disabled: props.disabled,
          },
        ],
        onChange: (_id, value, info) => {
          dragging.current = info.source === 'pointer' && info.phase === 'move';
          onMove.current(value);
        },
      });
    } catch {
      // A view without usable bounds draws no plane; the coordinate inputs still work.
      return;
    }
    plane.current = made;
    return () => {
      made.destroy();
      plane.current = null;
    };
  }, [viewKey, words]);

  // The draft moves the marker, except while the learner is dragging it; in the same task as the
  // render, so a key pressed next moves on from the marker's place, not from a stale draft's.
  useLayoutEffect(() => {
    const p = plane.current;
    if (!p || dragging.current) return;
    const at = p.getHandleValue(ANSWER_HANDLE);
    if (!at || at.x !== props.marker.x || at.y !== props.marker.y) {
      p.setHandles([
        { id: ANSWER_HANDLE, kind: 'marker', value: props.marker, label: props.markerLabel, disabled: props.disabled },
      ]);
    }
  }, [props.marker.x, props.marker.y]);

  useLayoutEffect(() => {
    plane.current?.setHandles([
      {
        id: ANSWER_HANDLE,
        kind: 'marker',
        value: plane.current.getHandleValue(ANSWER_HANDLE) ?? props.marker,
        label: props.markerLabel,
        disabled: props.disabled,
      },
    ]);
  }, [props.disabled, props.markerLabel]);

  return <div ref={host} class="fenn-ans-plane-figure" />;
}

/** The plane position field with the reader's plane, unless the page provides a plane of its own. */
export function PlanePositionOnPlane(props: FieldProps) {
  const given = useContext(PlaneContext);
  return (
    <PlaneContext.Provider value={given ?? PlaneFigure}>
      <PlanePositionField {...props} />
    </PlaneContext.Provider>
  );
}
