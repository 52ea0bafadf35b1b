// The figure model of the answer views (number line, tape, grid, map): plain
// numbers ready to draw, and the problems an author can make describing one.
import type { Value } from '../expr';

/** The slider behind a marker or a tape segment, which the learner drags. */
export interface SliderParam {
  readonly name: string;
  readonly min: number;
  readonly max: number;
  readonly step: number;
  readonly origin: number;
  readonly defaultValue: number;
  readonly label?: string;
}

/** An explore parameter as a view reads it: its control, range, starting value and whether it is dragged. */
export interface ViewParam {
  readonly name: string;
  readonly control: string;
  readonly defaultValue?: Value | number;
  readonly min?: number;
  readonly max?: number;
  readonly step?: number;
  readonly unitText?: string;
  readonly label?: string;
  /** True for a vector marked to be dragged (toggled cell by cell on a grid or map). */
  readonly drag?: boolean;
}

/** One range of a number line. */
export interface LineAxisModel {
  readonly lo: number;
  readonly hi: number;
  readonly label?: string;
}

/** Something drawn on a number line. */
export type LineItem =
  | {
      readonly kind: 'marker';
      readonly at: number;
      readonly axis: 0 | 1;
      readonly param: SliderParam;
      readonly label: string;
    }
  | { readonly kind: 'point'; readonly at: number; readonly axis: 0 | 1; readonly label?: string }
  | {
      readonly kind: 'jump' | 'interval';
      readonly from: number;
      readonly to: number;
      readonly axis: 0 | 1;
      readonly label?: string;
    };

/** A number line, or a double number line with two axes. */
export interface LineFigure {
  readonly kind: 'line';
  readonly axes: readonly LineAxisModel[];
  readonly tickStep?: number;
  readonly fractions?: number;
  readonly items: readonly LineItem[];
}

/** One part of a bar on a tape. */
export interface TapeSegment {
  readonly from: number;
  readonly to: number;
  readonly label: string;
  readonly param?: SliderParam;
}

/** A brace under a bar, spanning part of the tape. */
export interface TapeBrace {
  readonly from: number;
  readonly to: number;
  readonly label?: string;
}

/** One bar of a tape with the braces under it. */
export interface TapeRow {
  readonly label?: string;
  readonly segments: readonly TapeSegment[];
  readonly braces: readonly TapeBrace[];
}

/** A tape diagram: bars of parts along one scale. */
export interface TapeFigure {
  readonly kind: 'tape';
  readonly lo: number;
  readonly hi: number;
  readonly rows: readonly TapeRow[];
}

/** A grid of shaded cells. */
export interface GridFigure {
  readonly kind: 'grid';
  readonly rows: number;
  readonly cols: number;
  /** One shade from 0 (white) to 1 (black) per cell, row by row. */
  readonly shades: readonly number[];
  readonly numbers?: readonly string[];
  readonly toggle?: string;
  readonly rowMarks?: readonly string[];
  readonly colMarks?: readonly string[];
}

/** A map of lettered regions, each with a colour number (0 for none). */
export interface MapFigure {
  readonly kind: 'map';
  readonly cells: readonly string[];
  readonly regions: readonly string[];
  readonly colours: number;
  readonly values: readonly number[];
  readonly toggle?: string;
  readonly clashes: readonly (readonly [string, string])[];
}

/** The figure of an answer view. */
export type LinesFigure = LineFigure | TapeFigure | GridFigure | MapFigure;

/** Which option of the answer or explore a view problem is about. */
export type ViewOption = 'view' | 'show';

/** What an author got wrong in a view or its show items. */
export interface ViewProblemRecord {
  readonly option: ViewOption;
  readonly message: string;
  readonly fix: string;
  /** True when a value had no real value, so other parameters may bring it back. */
  readonly undefinedValue?: boolean;
}

/** A view problem thrown while a figure is built; only these are caught by the builder. */
export class ViewProblem extends Error {
  readonly option: ViewOption;
  readonly fix: string;
  readonly undefinedValue: boolean;

  constructor(option: ViewOption, message: string, fix: string, undefinedValue = false) {
    super(message);
    this.name = 'ViewProblem';
    this.option = option;
    this.fix = fix;
    this.undefinedValue = undefinedValue;
  }

  /** The problem as a plain record. */
  record(): ViewProblemRecord {
    return this.undefinedValue
      ? { option: this.option, message: this.message, fix: this.fix, undefinedValue: true }
      : { option: this.option, message: this.message, fix: this.fix };
  }
}
