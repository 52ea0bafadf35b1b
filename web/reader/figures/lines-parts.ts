// What every answer figure's drawing shares: the overlay a caller lays over it, the options of a
// drawing, the geometry handed back, the colours, and the slider markup of draggable things.
import type { Words } from '../../i18n/words';
import { el, type Attrs } from './lines-text';

/** The learner's position on a figure: one value on a line or tape, a row and a column (from 1) on a grid. */
export interface LinesPosition {
  readonly at?: number | readonly [number, number];
  readonly label?: string;
  /** Whether the position is fixed; when left out it follows the whole overlay's. */
  readonly disabled?: boolean;
  readonly step?: number;
}

/** What a caller lays over a figure: the position, the expected answer, the focus and whether it answers by toggling. */
export interface LinesOverlay {
  readonly position?: LinesPosition;
  readonly expected?: { readonly at: number | readonly [number, number]; readonly label?: string };
  /** The focused cell's index or region's name. */
  readonly focus?: number | string;
  readonly disabled?: boolean;
  readonly answerToggle?: boolean;
}

/** The words a drawing reads. */
export type LinesWords = Pick<Words, 't' | 'number' | 'presentation' | 'list' | 'decimalComma'>;

/** The options of one drawing. */
export interface LinesRenderOptions {
  readonly width?: number;
  readonly words: LinesWords;
  /** Major ticks only, or nested minor ones; the learner's presentation when not given. */
  readonly ticks?: 'major' | 'nested';
  readonly overlay?: LinesOverlay;
  readonly label?: string;
  /** Draw what only a screen needs: hit areas, bands and slider attributes (true by default). */
  readonly screen?: boolean;
}

/** Where things are, for mapping pointer positions back into figure units. */
export type LinesGeometry =
  | {
      readonly kind: 'line';
      readonly x0: number;
      readonly x1: number;
      readonly axes: readonly { readonly lo: number; readonly hi: number; readonly y: number }[];
    }
  | {
      readonly kind: 'tape';
      readonly x0: number;
      readonly x1: number;
      readonly lo: number;
      readonly hi: number;
      readonly y?: number;
    }
  | {
      readonly kind: 'grid' | 'map';
      readonly x0: number;
      readonly y0: number;
      readonly cell: number;
      readonly rows: number;
      readonly cols: number;
    };

/** A drawn figure: the SVG markup, its size and its geometry. */
export interface RenderedLines {
  readonly svg: string;
  readonly width: number;
  readonly height: number;
  readonly geometry: LinesGeometry;
}

/** The body of a drawing before it is wrapped in its svg element. */
export interface LinesBody {
  readonly content: string;
  readonly height: number;
  readonly geometry: LinesGeometry;
}

/** The figures' colours, read from the plane's private properties. */
export const C = Object.freeze({
  ink: 'var(--_ink)',
  axis: 'var(--_axis)',
  tick: 'var(--_tick)',
  muted: 'var(--_muted)',
  grid: 'var(--_grid)',
  halo: 'var(--_halo)',
  marker: 'var(--_marker)',
  expected: 'var(--_expected)',
  clash: 'var(--_clash)',
  series: (n: number) => `var(--_s${((n % 6) + 6) % 6})`,
});

/** A slider's accessible description. */
export interface SliderAttrs {
  readonly drag: string;
  readonly name: string;
  readonly min: number;
  readonly max: number;
  readonly value: number;
  readonly valueText: string;
  readonly disabled: boolean;
}

/** The attributes of a draggable thing on screen: role slider, its range, value and value text, and a tab stop unless disabled. */
export function sliderAttrs(s: SliderAttrs, words: LinesWords, extraClass = ''): Attrs {
  return {
    class: `fenn-lines-drag${extraClass ? ` ${extraClass}` : ''}`,
    'data-drag': s.drag,
    role: 'slider',
    'aria-roledescription': words.t('figure.draggablePoint'),
    'aria-orientation': 'horizontal',
    'aria-label': s.name,
    'aria-valuemin': String(s.min),
    'aria-valuemax': String(s.max),
    'aria-valuenow': String(s.value),
    'aria-valuetext': s.valueText,
    'aria-disabled': s.disabled ? 'true' : undefined,
    tabindex: s.disabled ? undefined : '0',
  };
}

/** A group element. */
export const group = (attrs: Attrs, content: string): string => el('g', attrs, content);
