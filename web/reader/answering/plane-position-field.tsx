// A position on a coordinate plane: the plane with its marker (drawn by the page's plane
// component, when it has one) and the two coordinate inputs, kept in step with the marker.
import { createContext, type ComponentType } from 'preact';
import { useContext, useEffect, useState } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import { readCommas } from '../answers/number';
import { readNumber } from '../controls/lenient';
import { SignToggle } from '../controls/sign-toggle';
import type { FieldProps } from './answer-field';
import type { Position } from './draft';
import { boundsOf } from '../figures/geometry';
import type { Bounds } from '../figures/numbers';

/** What the plane component is given: the part's view, its label, the marker and where it moves. */
export interface PlaneProps {
  readonly view: unknown;
  readonly label: string;
  readonly markerLabel: string;
  readonly marker: Position;
  readonly disabled: boolean;
  readonly onMove: (position: Position) => void;
}

/** The interactive plane a page provides; without one the field shows its coordinate inputs alone. */
export const PlaneContext = createContext<ComponentType<PlaneProps> | null>(null);

/** The plane's bounds from the part's view (four numbers or a parsed plane view), when it gives them. */
export function planeBounds(view: unknown): Bounds | undefined {
  const b = boundsOf(view);
  return b && [b.xmin, b.xmax, b.ymin, b.ymax].every((n) => Number.isFinite(n)) ? b : undefined;
}

/** Where the marker starts without a placed position: the centre of the plane, else the origin. */
export function planeCentre(view: unknown): Position {
  const b = planeBounds(view);
  return b ? { x: (b.xmin + b.xmax) / 2, y: (b.ymin + b.ymax) / 2 } : { x: 0, y: 0 };
}

/** A coordinate written for its input: rounded to three decimals. */
export function coordinateText(n: number, decimalComma: boolean): string {
  const text = String(Math.round(n * 1000) / 1000);
  return decimalComma ? text.replace('.', ',') : text;
}

const AXES = ['x', 'y'] as const;

/** The plane position field. */
export function PlanePositionField(props: FieldProps) {
  const words = useWords();
  const Plane = useContext(PlaneContext);
  const { part, draft, domId } = props;
  const bounds = planeBounds(part.view);
  const shown = (axis: 'x' | 'y') => (draft.position ? coordinateText(draft.position[axis], words.decimalComma) : '');
  const [texts, setTexts] = useState({ x: shown('x'), y: shown('y') });

  // A position set elsewhere (the marker) rewrites an input unless its text already reads as that coordinate.
  useEffect(() => {
    const pos = draft.position;
    if (!pos) return;
    setTexts((t) => {
      const next = { ...t };
      for (const axis of AXES)
        if (readNumber(t[axis], words.decimalComma) !== pos[axis])
          next[axis] = coordinateText(pos[axis], words.decimalComma);
      return next.x === t.x && next.y === t.y ? t : next;
    });
  }, [draft.position?.x, draft.position?.y]);

  const problems = AXES.map((axis) => {
    if (words.decimalComma || !texts[axis].includes(',')) return undefined;
    const read = readCommas(texts[axis].trim(), false, words);
    return 'problem' in read ? read.problem.message : undefined;
  });
  const problemAt = problems.findIndex((p) => p !== undefined);
  const problemId = `${domId}-coords-problem`;

  const typed = (axis: 'x' | 'y', text: string) => {
    setTexts((t) => ({ ...t, [axis]: text }));
    const n = words.decimalComma || !text.includes(',') ? readNumber(text, words.decimalComma) : undefined;
    if (n === undefined) return;
    const base = draft.position ?? planeCentre(part.view);
    props.onChange({ ...draft, position: { ...base, [axis]: n } });
  };

  const marker = draft.position ?? planeCentre(part.view);
  return (
    <div class="fenn-ans-plane">
      <p class="fenn-ans-label">{props.label}</p>
      {Plane ? (
        <Plane
          view={part.view}
          label={words.t('field.planeToPlace', { label: props.label })}
          markerLabel={words.t('field.marker', { label: props.label })}
          marker={marker}
          disabled={props.disabled}
          onMove={(position) => props.onChange({ ...draft, position })}
        />
      ) : null}
      <div class="fenn-ans-row">
        {AXES.map((axis, i) => {
          const id = `${domId}-${axis}`;
          const name = words.t('field.coordinate', { label: props.label, axis });
          const signed = !bounds || (axis === 'x' ? bounds.xmin : bounds.ymin) < 0;
          const input = (
            <input
              type="text"
              id={id}
              class="fenn-ans-input"
              inputMode="decimal"
              autoComplete="off"
              autoCorrect="off"
              autoCapitalize="off"
              spellcheck={false}
              enterKeyHint="done"
              value={texts[axis]}
              disabled={props.disabled}
              aria-label={name}
              aria-invalid={problemAt === i || props.invalid ? 'true' : undefined}
              aria-describedby={
                [problemAt >= 0 ? problemId : '', props.describedBy ?? ''].filter(Boolean).join(' ') || undefined
              }
              onInput={(e) => typed(axis, (e.currentTarget as HTMLInputElement).value)}
            />
          );
          return (
            <span class="fenn-ans-component" key={axis}>
              <label for={id} aria-hidden="true">
                {axis}
              </label>
              {signed ? (
                <span class="fenn-sign-wrap">
                  <SignToggle
                    inputId={id}
                    label={name}
                    text={texts[axis]}
                    disabled={props.disabled}
                    onText={(t) => typed(axis, t)}
                  />
                  {input}
                </span>
              ) : (
                input
              )}
            </span>
          );
        })}
      </div>
      {problemAt >= 0 ? (
        <p class="fenn-ans-preview fenn-ans-problem" id={problemId}>
          {problems[problemAt]}
        </p>
      ) : null}
    </div>
  );
}
