// The answers given on a figure: a marker placed on a number line, tape or grid with its typed
// coordinates kept in step, and cells shaded or regions coloured on a grid or map.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import { addStructuredFieldStyles } from '../../styles/reader-sheets';
import { correctTyped, keysToReplace, platformDecimalMark } from '../controls/decimal-aid';
import { readNumber } from '../controls/lenient';
import { LiveRegion } from '../controls/live-region';
import { SignToggle } from '../controls/sign-toggle';
import type { LinesOverlay } from '../figures/lines-parts';
import { defaultPositionStep, fractionParts } from '../figures/lines-text';
import { createLinesView, type LinesView } from '../figures/lines-view';
import type { GridFigure, LinesFigure, MapFigure } from '../views/figure-model';
import { mapNeighbours } from '../views/map-view';
import type { FieldProps } from './answer-field';
import type { Draft, Position } from './draft';
import { layoutOf, type PartView } from './session-view';

/** The figure a part answers on, when its layout carries one. */
export function partFigure(part: PartView): LinesFigure | undefined {
  const layout = layoutOf(part);
  const figure = layout?.kind === 'figure' ? (layout.figure as LinesFigure | undefined) : undefined;
  return figure && typeof figure === 'object' && typeof figure.kind === 'string' ? figure : undefined;
}

/** Where a marker starts with nothing placed: a line's first axis lower end, a tape's lower end, else 0. */
export function figureStart(figure: LinesFigure): number {
  return figure.kind === 'line' ? figure.axes[0].lo : figure.kind === 'tape' ? figure.lo : 0;
}

const fractionsOf = (figure: LinesFigure): number | undefined =>
  figure.kind === 'line' && figure.fractions && figure.fractions > 1 ? figure.fractions : undefined;

/** A coordinate written for its input: an improper fraction on a line in fractions, else at most six decimals. */
export function figureCoordinateText(n: number, fractions: number | undefined, decimalComma: boolean): string {
  const parts = fractionParts(n, fractions, false);
  if (parts) return `${parts.negative ? '-' : ''}${parts.num}/${parts.den}`;
  const text = String(Math.round(n * 1e6) / 1e6 || 0);
  return decimalComma ? text.replace('.', ',') : text;
}

/** The figure answer view: made once per figure, updated in place on every redraw, gone with the field. */
export function LinesFigureView(props: {
  readonly figure: LinesFigure;
  readonly overlay: LinesOverlay;
  readonly label: string;
  readonly onPosition?: (at: number | readonly [number, number]) => void;
  readonly onToggle?: (values: number[]) => void;
  readonly announce: (text: string) => void;
  readonly describedBy?: string;
}) {
  const words = useWords();
  const host = useRef<HTMLDivElement>(null);
  const view = useRef<LinesView | null>(null);
  const latest = useRef(props);
  latest.current = props;
  useEffect(() => void addStructuredFieldStyles(document), []);

  useEffect(() => {
    if (!host.current) return;
    const made = createLinesView(host.current, {
      figure: props.figure,
      overlay: props.overlay,
      label: props.label,
      words,
      onPosition: (at) => latest.current.onPosition?.(at),
      onToggle: (_toggle, values) => latest.current.onToggle?.(values),
      announce: (text) => latest.current.announce(text),
      describedBy: props.describedBy,
    });
    view.current = made;
    return () => {
      made.destroy();
      view.current = null;
    };
  }, [props.figure.kind, words]);

  // In the same task as the render: a key pressed before a deferred effect ran would move on from
  // the figure's own newer place, and the stale overlay laid after it would drop that step.
  useLayoutEffect(() => {
    view.current?.update({ figure: props.figure, overlay: props.overlay, label: props.label });
  });

  return <div ref={host} class="fenn-ans-figure" />;
}

/** The position field on a line, tape or grid: the marker on the figure and its typed coordinates. */
export function FigurePositionField(props: FieldProps) {
  const words = useWords();
  const { part, draft, domId } = props;
  const figure = partFigure(part);
  const [said, setSaid] = useState({ text: '', serial: 0 });
  const say = (text: string) => setSaid((s) => ({ text, serial: s.serial + 1 }));
  const latest = useRef(draft);
  latest.current = draft;
  if (!figure || figure.kind === 'map') return null;
  return <PositionOn {...props} figure={figure} say={say} said={said} latest={latest} words={words} domId={domId} />;
}

type Axis = 'x' | 'row' | 'col';

function PositionOn(
  props: FieldProps & {
    figure: Exclude<LinesFigure, MapFigure>;
    say: (text: string) => void;
    said: { text: string; serial: number };
    latest: { current: Draft };
    words: ReturnType<typeof useWords>;
  },
) {
  const { figure, draft, domId, words } = props;
  const twoD = figure.kind === 'grid';
  const d = fractionsOf(figure);
  const start = figureStart(figure);
  const axes: readonly Axis[] = twoD ? ['row', 'col'] : ['x'];
  const typedNumber = !twoD && !draft.position ? readNumber(draft.text, words.decimalComma) : undefined;
  const position: Position | undefined =
    draft.position ?? (typedNumber !== undefined ? { x: typedNumber, y: 0 } : undefined);
  const coordinate = (p: Position, axis: Axis) => (axis === 'col' ? p.y : p.x);
  const shown = (axis: Axis): string =>
    draft.position
      ? figureCoordinateText(coordinate(draft.position, axis), d, words.decimalComma)
      : axis === 'x'
        ? draft.text
        : '';
  const [texts, setTexts] = useState<Record<Axis, string>>({ x: shown('x'), row: shown('row'), col: shown('col') });

  // A position set on the figure rewrites an input unless its text already reads as that coordinate.
  useEffect(() => {
    const pos = draft.position;
    if (!pos) return;
    setTexts((t) => {
      const next = { ...t };
      for (const axis of axes) {
        const read = readNumber(t[axis], words.decimalComma);
        if (read === undefined || Math.abs(read - coordinate(pos, axis)) > 1e-9)
          next[axis] = figureCoordinateText(coordinate(pos, axis), d, words.decimalComma);
      }
      return axes.every((a) => next[a] === t[a]) ? t : next;
    });
  }, [draft.position?.x, draft.position?.y]);

  const keys = useMemo(
    () =>
      d ? [] : keysToReplace(words.decimalComma, { regionKeysHidden: false, platformMark: platformDecimalMark() }),
    [d, words.decimalComma],
  );

  const typed = (axis: Axis, text: string) => {
    setTexts((t) => ({ ...t, [axis]: text }));
    const current = props.latest.current;
    const n = readNumber(text, words.decimalComma);
    if (n === undefined) {
      if (!twoD) props.onChange({ ...current, text });
      return;
    }
    const base = current.position ?? (twoD ? { x: 1, y: 1 } : { x: start, y: 0 });
    const next = axis === 'col' ? { ...base, y: n } : { ...base, x: n };
    props.onChange({ ...current, text: '', position: next });
  };

  const placed = (at: number | readonly [number, number]) => {
    const position = typeof at === 'number' ? { x: at, y: 0 } : { x: at[0], y: at[1] };
    props.onChange({ ...props.latest.current, text: '', position });
  };

  const overlay: LinesOverlay = {
    disabled: props.disabled,
    position: {
      at: twoD ? (position ? [position.x, position.y] : undefined) : (position?.x ?? start),
      label: words.t('field.marker', { label: props.label }),
      disabled: props.disabled,
      step: defaultPositionStep(figure),
    },
  };
  const signed = !twoD && !d && start < 0;
  const names: Record<Axis, string> = {
    x: words.t('field.position'),
    row: words.t('field.row'),
    col: words.t('field.column'),
  };
  const onInput = (axis: Axis) => (e: Event) => {
    const el = e.currentTarget as HTMLInputElement;
    let text = el.value;
    const fixed = keys.length
      ? correctTyped(text, el.selectionStart ?? text.length, (e as InputEvent).data ?? null, keys, words.decimalComma)
      : undefined;
    if (fixed) {
      text = fixed.text;
      el.value = text;
      el.setSelectionRange(fixed.caret, fixed.caret);
    }
    typed(axis, text);
  };

  return (
    <div class="fenn-ans-figure-field">
      <p class="fenn-ans-label">{props.label}</p>
      <LinesFigureView
        figure={figure}
        overlay={overlay}
        label={words.t('field.placeMarker', { label: props.label })}
        onPosition={placed}
        announce={props.say}
        describedBy={props.describedBy}
      />
      <div class="fenn-ans-row">
        {axes.map((axis) => {
          const id = `${domId}-${axis}`;
          const name = words.t('field.ofFigure', { label: props.label, name: names[axis] });
          const input = (
            <input
              type="text"
              id={id}
              class="fenn-ans-input"
              inputMode={d ? 'text' : 'decimal'}
              autoComplete="off"
              autoCorrect="off"
              autoCapitalize="off"
              spellcheck={false}
              enterKeyHint="done"
              value={texts[axis]}
              disabled={props.disabled}
              aria-label={name}
              aria-invalid={props.invalid ? 'true' : undefined}
              aria-describedby={props.describedBy}
              onInput={onInput(axis)}
            />
          );
          return (
            <span class="fenn-ans-component" key={axis}>
              <label for={id} aria-hidden="true">
                {names[axis]}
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
      <LiveRegion text={props.said.text} serial={props.said.serial} />
    </div>
  );
}

/** The values a toggle field draws: the draft's components once it has any, else the figure's own shading or colouring. */
export function toggleValues(figure: GridFigure | MapFigure, draft: Draft): number[] {
  if (draft.mode === 'components' && draft.components.some((c) => c.trim() !== '')) {
    return draft.components.map((c) => {
      const n = Number(c.trim());
      return Number.isFinite(n) ? n : 0;
    });
  }
  return figure.kind === 'grid' ? figure.shades.map((s) => (s >= 0.5 ? 1 : 0)) : figure.values.slice();
}

/** The figure redrawn with the learner's values: shades of a grid, or colours (and their clashes) of a map. */
export function withValues(figure: GridFigure | MapFigure, values: readonly number[]): GridFigure | MapFigure {
  if (figure.kind === 'grid') return { ...figure, shades: figure.shades.map((_, i) => values[i] ?? 0) };
  const colours = figure.regions.map((_, i) => values[i] ?? 0);
  const colourOf = new Map(figure.regions.map((r, i) => [r, colours[i]]));
  const clashes = mapNeighbours(figure.cells, figure.regions).filter(
    ([a, b]) => colourOf.get(a) !== 0 && colourOf.get(a) === colourOf.get(b),
  );
  return { ...figure, values: colours, clashes };
}

/** Cells shaded or regions coloured on a grid or map. */
export function FigureToggleField(props: FieldProps) {
  const words = useWords();
  const { part, draft, domId } = props;
  const figure = partFigure(part);
  const [said, setSaid] = useState({ text: '', serial: 0 });
  const latest = useRef(draft);
  latest.current = draft;
  const values = figure && (figure.kind === 'grid' || figure.kind === 'map') ? toggleValues(figure, draft) : [];
  const shown = useMemo(
    () => (figure && (figure.kind === 'grid' || figure.kind === 'map') ? withValues(figure, values) : undefined),
    [figure, values.join(',')],
  );
  if (!figure || !shown || (figure.kind !== 'grid' && figure.kind !== 'map')) return null;
  const grid = figure.kind === 'grid';
  const helpId = `${domId}-figure-help`;
  const toggle = (next: number[]) => {
    props.onChange({ ...latest.current, mode: 'components', components: next.map(String) });
  };
  return (
    <div class="fenn-ans-figure-field">
      <p class="fenn-ans-label">{props.label}</p>
      <LinesFigureView
        figure={shown}
        overlay={{ answerToggle: true, disabled: props.disabled }}
        describedBy={[helpId, props.describedBy].filter(Boolean).join(' ')}
        label={words.t(grid ? 'field.shadeCells' : 'field.colourRegions', { label: props.label })}
        onToggle={toggle}
        announce={(text) => setSaid((s) => ({ text, serial: s.serial + 1 }))}
      />
      <p class="fenn-ans-how" id={helpId}>
        {grid
          ? words.t('field.shadeCellsHelp')
          : words.t('field.colourRegionsHelp', { colours: (figure as MapFigure).colours })}
      </p>
      <LiveRegion text={said.text} serial={said.serial} />
    </div>
  );
}
