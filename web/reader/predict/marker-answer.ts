// A position prediction's marker as the answer it hands over, and back: a point on a plane, one
// value on a number line or tape (written as a fraction of the line's marks when it sits on one),
// a row and a column on a grid.
import { readNumber } from '../controls/lenient';
import type { AnswerInput } from '../answers/input';
import type { Words } from '../../i18n/words';
import { fractionParts, fractionTex, round12, wantsMixed } from '../figures/lines-text';

/** How a figure takes a position: a point on a plane, one value along a line or tape, a cell of a grid. */
export type MarkerShape = 'plane' | 'line' | 'grid';

/** Where a marker stands: x and y on a plane, x alone on a line (y is 0), the row and column (x, y) on a grid. */
export interface MarkerPoint {
  readonly x: number;
  readonly y: number;
}

const SHAPES: Readonly<Record<string, MarkerShape>> = Object.freeze({
  plane: 'plane',
  line: 'line',
  tape: 'line',
  grid: 'grid',
});

/** The way a view of this kind takes a position, or nothing when it takes none. */
export function markerShape(viewKind: string): MarkerShape | undefined {
  return Object.hasOwn(SHAPES, viewKind) ? SHAPES[viewKind] : undefined;
}

/** A value on a line as the checker reads it: a fraction of the marks when it sits on one, else the plain number. */
export function lineAnswerText(x: number, fractions: number | undefined): string {
  const parts = fractionParts(x, fractions, false);
  if (parts) return `${parts.negative ? '-' : ''}${parts.num}/${parts.den}`;
  return String(round12(x));
}

/**
 * The answer a marker hands over. A line's field that holds text it cannot read hands over that
 * text, so the checker says what is wrong with it rather than judging the marker beside it.
 */
export function markerAnswer(
  shape: MarkerShape,
  marker: MarkerPoint,
  options: { readonly fractions?: number; readonly unreadable?: string } = {},
): AnswerInput {
  if (shape === 'plane') return { x: marker.x, y: marker.y };
  if (shape === 'grid') return `(${Math.round(marker.x)}, ${Math.round(marker.y)})`;
  if (options.unreadable !== undefined && options.unreadable.trim() !== '') return options.unreadable;
  return lineAnswerText(marker.x, options.fractions);
}

/**
 * Where a committed answer puts the marker: a point as it is, a text with its brackets taken off
 * and read leniently (one value on a line, two comma-separated ones on a plane or grid).
 */
export function markerFromAnswer(shape: MarkerShape, answer: unknown, decimalComma: boolean): MarkerPoint | undefined {
  if (typeof answer === 'object' && answer !== null) {
    const { x, y } = answer as { x?: unknown; y?: unknown };
    if (typeof x !== 'number' || !Number.isFinite(x)) return undefined;
    return { x, y: typeof y === 'number' && Number.isFinite(y) ? y : 0 };
  }
  if (typeof answer !== 'string') return undefined;
  const bare = answer
    .trim()
    .replace(/^[([]\s*/u, '')
    .replace(/\s*[)\]]$/u, '');
  if (shape === 'line') {
    // A decimal comma belongs to the number, so a line's one value is read whole.
    const x = readNumber(bare, decimalComma);
    return x === undefined ? undefined : { x, y: 0 };
  }
  const parts = bare.split(decimalComma ? /;|,\s+/u : /[,;]/u);
  if (parts.length !== 2) return undefined;
  const [x, y] = parts.map((p) => readNumber(p, decimalComma));
  return x === undefined || y === undefined ? undefined : { x, y };
}

/** Where the true result stands on the figure, read from its expected display. */
export function expectedMarker(
  shape: MarkerShape,
  expected: { readonly text: string; readonly value?: number; readonly point?: MarkerPoint } | undefined,
  decimalComma: boolean,
): MarkerPoint | undefined {
  if (!expected) return undefined;
  if (expected.point) return expected.point;
  if (shape === 'line' && expected.value !== undefined && Number.isFinite(expected.value))
    return { x: expected.value, y: 0 };
  return markerFromAnswer(shape, expected.text.replace(/\u2212/gu, '-'), decimalComma);
}

/** A marker's place as mathematics: the fraction or number on a line, "(x, y)" on a plane or grid. */
export function markerTex(
  shape: MarkerShape,
  at: MarkerPoint,
  fractions: number | undefined,
  words: Pick<Words, 'tex' | 'number' | 'presentation'>,
): string {
  const n = (v: number) => words.tex(words.number(round12(v)));
  if (shape === 'line') return fractionTex(at.x, fractions, wantsMixed(words)) ?? n(at.x);
  return `(${n(at.x)}, ${n(at.y)})`;
}
