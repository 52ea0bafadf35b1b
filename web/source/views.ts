// The view grammar of explores and position or vector answers: every view form with its
// refusals, and the series of curves a plot view draws.
import { quotedText, startsQuoted } from '../reader/package/model';
import { type Range, range } from './grammars';
import { IDENTIFIER, OptionError, nearestName, plural, splitAs, splitIn, splitTopLevel } from './split';

/** An axis with its name and range. */
export interface NamedAxis {
  readonly name: string;
  readonly range: Range;
}

/** One axis of a number line. */
export interface LineAxis {
  readonly lo: string;
  readonly hi: string;
  readonly label?: string;
}

/** A series of curves for a plot. */
export interface Series {
  readonly name: string;
  readonly values: readonly string[];
}

/** What an explore or a position answer draws. */
export type View =
  | {
      readonly kind: 'plane';
      readonly x: Range;
      readonly y: Range;
      readonly field?: { expr: string; x: string; y: string; style: 'contour' | 'heatmap'; levels?: string };
    }
  | {
      readonly kind: 'plot';
      readonly y: { expr: string; unit?: string };
      readonly x: NamedAxis;
      readonly series?: Series;
    }
  | {
      readonly kind: 'histogram';
      readonly data: string;
      readonly x: NamedAxis;
      readonly bins?: string;
      readonly scale: HistogramScale;
    }
  | { readonly kind: 'barchart'; readonly values: string; readonly labels?: string }
  | { readonly kind: 'line'; readonly axes: readonly LineAxis[]; readonly ticks?: string; readonly fractions?: string }
  | { readonly kind: 'tape'; readonly lo: string; readonly hi: string }
  | {
      readonly kind: 'grid';
      readonly args: readonly string[];
      readonly numbers: boolean;
      readonly scale?: { lo: string; hi: string };
      readonly below?: string;
    }
  | { readonly kind: 'map'; readonly rows: readonly string[]; readonly colours: number; readonly value?: string }
  | { readonly kind: 'graph'; readonly circuit: boolean }
  | { readonly kind: 'sequence' };

type HistogramScale = 'count' | 'share' | 'density';
const SCALES: readonly string[] = ['count', 'share', 'density'];

/** Each view with the example the messages show for it, in the order they are listed. */
export const viewExamples: readonly { kind: string; example: string }[] = [
  { kind: 'plane', example: 'plane(-5..5, -5..5)' },
  { kind: 'plot', example: 'plot(y, x in 0..10)' },
  { kind: 'line', example: 'line(0..100)' },
  { kind: 'tape', example: 'tape(0..10)' },
  { kind: 'grid', example: 'grid(3, 4)' },
  { kind: 'map', example: 'map("AAB", "ACB")' },
  { kind: 'contour', example: 'contour(f, x in -2..2, y in -2..2)' },
  { kind: 'heatmap', example: 'heatmap(f, x in -2..2, y in -2..2)' },
  { kind: 'histogram', example: 'histogram(xs, x in 0..10)' },
  { kind: 'barchart', example: 'barchart(values, labels)' },
  { kind: 'graph', example: 'graph' },
  { kind: 'circuit', example: 'circuit' },
  { kind: 'sequence', example: 'sequence' },
];

const CALL = /^([A-Za-z_][A-Za-z0-9_-]*)\s*\((.*)\)$/s;

function noSeries(kind: string, series: string | undefined, generic = false): void {
  if (series === undefined) return;
  throw new OptionError(
    generic ? '"series" applies only to plot views' : `"series" applies only to plot views, not to ${kind}`,
    'remove "series"',
  );
}

/** "name in lo..hi", with `example` in the fix when it cannot be read. */
function namedAxis(text: string, which: string, example: string): NamedAxis {
  const split = splitIn(text);
  if (!split || !IDENTIFIER.test(split.before)) {
    throw new OptionError(`cannot read the ${which} "${text}"`, `write it as "${example}"`);
  }
  return { name: split.before, range: range(split.after) };
}

function fieldView(kind: 'contour' | 'heatmap', args: string[]): View {
  if (args.length < 3 || args.length > 4) {
    throw new OptionError(
      `${kind} takes f, x in lo..hi, y in lo..hi and optional levels; found ${args.length} ${plural(args.length, 'argument')}`,
      `write ${kind}(f, x in -3..3, y in -3..3)`,
    );
  }
  const [expr, xText, yText, levels] = args;
  const x = namedAxis(xText, 'x axis', 'x in -3..3');
  const y = namedAxis(yText, 'y axis', 'y in -3..3');
  if (x.name === y.name) {
    throw new OptionError(
      `${kind} uses "${x.name}" for both axes`,
      `name the second axis differently, e.g. ${kind}(${expr}, x in -3..3, y in -3..3)`,
    );
  }
  for (const axis of [x, y]) {
    const unit = axis.range.lo.unit;
    if (unit !== undefined) {
      throw new OptionError(
        `the ${kind} axis "${axis.name}" has a unit (${unit}); a ${kind} is drawn on a plane, whose axes are plain numbers`,
        `write ${axis.name} in ${axis.range.lo.value}..${axis.range.hi.value}`,
      );
    }
  }
  return {
    kind: 'plane',
    x: x.range,
    y: y.range,
    field: { expr, x: x.name, y: y.name, style: kind, ...(levels !== undefined ? { levels } : {}) },
  };
}

function histogramView(args: string[]): View {
  if (args.length < 2 || args.length > 4) {
    throw new OptionError(
      `histogram takes the data, x in lo..hi and optional bins and scale; found ${args.length} ${plural(args.length, 'argument')}`,
      'write histogram(xs, x in 0..10, 20)',
    );
  }
  const x = namedAxis(args[1], 'x axis', 'x in 0..10');
  let bins: string | undefined = args[2];
  let scale: string | undefined = args[3];
  if (args.length === 3 && SCALES.includes(args[2])) {
    bins = undefined;
    scale = args[2];
  }
  if (scale !== undefined && !SCALES.includes(scale)) {
    throw new OptionError(
      `histogram scale "${scale}" is not one of count, share, density`,
      "write count (the default), share (each bar's fraction) or density (fraction per unit of x, so a density curve fits over it)",
    );
  }
  return {
    kind: 'histogram',
    data: args[0],
    x,
    ...(bins !== undefined ? { bins } : {}),
    scale: (scale ?? 'count') as HistogramScale,
  };
}

/** The index of the first top-level ".." not followed by a third ".", or -1. */
function rangeDots(text: string): number {
  let depth = 0;
  for (let i = 0; i < text.length - 1; i++) {
    const ch = text[i];
    if (ch === '(' || ch === '[') depth++;
    else if (ch === ')' || ch === ']') depth--;
    else if (depth === 0 && ch === '.' && text[i + 1] === '.' && text[i + 2] !== '.') return i;
  }
  return -1;
}

function lineView(args: string[]): View {
  let ticks: string | undefined;
  let fractions: string | undefined;
  const axes: LineAxis[] = [];
  for (const arg of args) {
    const mark = /^(ticks|fractions)\s+(.+)$/s.exec(arg);
    if (mark) {
      if (ticks !== undefined || fractions !== undefined)
        throw new OptionError(`line takes one "ticks" or "fractions", found another in "${arg}"`, 'keep one');
      if (mark[1] === 'ticks') ticks = mark[2].trim();
      else fractions = mark[2].trim();
      continue;
    }
    const { before, label } = splitAs(arg, 'axis');
    const at = rangeDots(before);
    const lo = at === -1 ? '' : before.slice(0, at).trim();
    const hi = at === -1 ? '' : before.slice(at + 2).trim();
    if (lo === '' || hi === '') {
      throw new OptionError(
        `cannot read "${arg}" in line(...)`,
        'write a range such as "0..10", or "ticks 0.1" or "fractions 4"',
      );
    }
    axes.push({ lo, hi, ...(label !== undefined ? { label } : {}) });
  }
  if (axes.length > 2)
    throw new OptionError(
      'line takes one range, or two for a double number line, found more',
      'remove the extra range',
    );
  if (axes.length === 0) throw new OptionError('line needs its range', 'write e.g. "line(0..10)"');
  return {
    kind: 'line',
    axes,
    ...(ticks !== undefined ? { ticks } : {}),
    ...(fractions !== undefined ? { fractions } : {}),
  };
}

function tapeView(args: string[]): View {
  if (args.length !== 1) {
    throw new OptionError(
      `tape takes one range, found ${args.length} arguments`,
      'write e.g. "tape(0..40)"; the bars come from :show: bar(...)',
    );
  }
  const at = rangeDots(args[0]);
  if (at === -1) return { kind: 'tape', lo: '0', hi: args[0] };
  return { kind: 'tape', lo: args[0].slice(0, at).trim(), hi: args[0].slice(at + 2).trim() };
}

function gridView(args: string[]): View {
  const rest: string[] = [];
  let numbers = false;
  let scale: { lo: string; hi: string } | undefined;
  let below: string | undefined;
  for (const arg of args) {
    const scaleShape = /^scale\s+(.*)$/s.exec(arg);
    const belowShape = /^below\s+(.+)$/s.exec(arg);
    if (scaleShape) {
      const at = rangeDots(scaleShape[1]);
      const lo = at === -1 ? '' : scaleShape[1].slice(0, at).trim();
      const hi = at === -1 ? '' : scaleShape[1].slice(at + 2).trim();
      if (lo === '' || hi === '')
        throw new OptionError(
          `cannot read "${arg}"`,
          'write "scale 0..255": the first value is white, the second black',
        );
      scale = { lo, hi };
    } else if (belowShape) below = belowShape[1].trim();
    else if (arg === 'numbers') numbers = true;
    else rest.push(arg);
  }
  if (scale && below !== undefined) throw new OptionError('grid takes "scale" or "below", not both', 'keep one');
  if (rest.length < 1 || rest.length > 3) {
    throw new OptionError(
      `grid takes rows and columns, a matrix, or a vector and its columns; found ${rest.length} arguments`,
      'write e.g. "grid(5, 5)", "grid(M)" or "grid(P, 5)"',
    );
  }
  return { kind: 'grid', args: rest, numbers, ...(scale ? { scale } : {}), ...(below !== undefined ? { below } : {}) };
}

function mapView(args: string[]): View {
  const rows: string[] = [];
  let colours = 4;
  let value: string | undefined;
  args.forEach((arg, index) => {
    const count = /^colou?rs\s+(.*)$/s.exec(arg);
    if (count) {
      const n = /^\d+$/.test(count[1].trim()) ? Number(count[1].trim()) : 0;
      if (n < 1 || n > 6)
        throw new OptionError(
          `"${arg}": the number of colours must be a whole number from 1 to 6`,
          'write e.g. "colours 4"',
        );
      colours = n;
      return;
    }
    if (startsQuoted(arg)) {
      const row = quotedText(arg);
      if (row === undefined || !/^\p{L}+$/u.test(row)) {
        throw new OptionError(
          `map row "${row ?? arg}" must be letters only, one letter per square, each letter a region`,
          'write e.g. "AAB"',
        );
      }
      rows.push(row);
      return;
    }
    if (index === 0) {
      value = arg;
      return;
    }
    throw new OptionError(
      `cannot read "${arg}" in map(...)`,
      'write the rows as quoted letters, e.g. map(c, "AAB", "ACB")',
    );
  });
  if (rows.length === 0)
    throw new OptionError(
      'map needs its rows',
      'write e.g. map(c, "AAB", "ACB"): one letter per square, each letter a region',
    );
  if (rows.some((row) => [...row].length !== [...rows[0]].length)) {
    throw new OptionError(
      'the rows of a map must have the same length',
      'pad the short rows with the letter of a neighbouring region',
    );
  }
  return { kind: 'map', rows, colours, ...(value !== undefined ? { value } : {}) };
}

function plotView(args: string[], series: string | undefined): View {
  const [first, second] = args;
  const ySplit = splitIn(first);
  const y = ySplit ? { expr: ySplit.before, unit: ySplit.after } : { expr: first };
  let x: NamedAxis;
  try {
    x = namedAxis(second, 'x axis', 'V in 5..50 L');
  } catch (error) {
    const secondIn = splitIn(second);
    if (error instanceof OptionError && ySplit?.after.includes('..') && !secondIn?.after.includes('..')) {
      throw new OptionError(
        `plot takes y first, then x in lo..hi, but the range is on the first argument "${first}"`,
        `write plot(${second}, ${first})`,
      );
    }
    throw error;
  }
  return { kind: 'plot', y, x, ...(series !== undefined ? { series: readSeries(series) } : {}) };
}

function unknownView(text: string): OptionError {
  const word = /^[A-Za-z_][A-Za-z0-9_-]*/.exec(text)?.[0] ?? '';
  const near =
    word === ''
      ? undefined
      : nearestName(
          word.toLowerCase(),
          viewExamples.map((v) => v.kind),
        );
  const example = viewExamples.find((v) => v.kind === near)?.example;
  const lead = near === undefined ? '' : near === word ? `write it as ${example}; ` : `did you mean ${example}? `;
  return new OptionError(
    `unknown view "${text}"`,
    `${lead}the views are ${viewExamples.map((v) => v.example).join(', ')} (SPEC 8.3)`,
  );
}

/** Reads a view; `series` is the explore's series text, when it has one. */
export function readView(text: string, series?: string): View {
  const trimmed = text.trim();
  const bare = /^(graph|circuit|sequence)(?![A-Za-z0-9_-])\s*(.*)$/s.exec(trimmed);
  if (bare) {
    const kind = bare[1];
    const rest = bare[2].trim();
    if (rest !== '' && rest !== '()') {
      throw new OptionError(
        `the ${kind} view takes no arguments, found "${rest}"`,
        kind === 'sequence'
          ? 'write ":view: sequence" and list the columns in ":sequence:"'
          : `write ":view: ${kind}" and draw it with ":show: nodes(P) as [A, B]; edges(E)"`,
      );
    }
    if (series !== undefined) readSeries(series);
    return kind === 'sequence' ? { kind: 'sequence' } : { kind: 'graph', circuit: kind === 'circuit' };
  }
  const call = CALL.exec(trimmed);
  if (!call) throw unknownView(trimmed);
  const kind = call[1];
  const args = call[2].trim() === '' ? [] : splitTopLevel(call[2], ',');
  switch (kind) {
    case 'contour':
    case 'heatmap':
      noSeries(kind, series);
      return fieldView(kind, args);
    case 'histogram':
      noSeries(kind, series);
      return histogramView(args);
    case 'barchart':
      noSeries(kind, series);
      if (args.length < 1 || args.length > 2) {
        throw new OptionError(
          `barchart takes the values and optional labels; found ${args.length} arguments`,
          'write barchart(p, list("A", "B", "C"))',
        );
      }
      return { kind: 'barchart', values: args[0], ...(args[1] !== undefined ? { labels: args[1] } : {}) };
    case 'line':
      noSeries(kind, series);
      return lineView(args);
    case 'tape':
      noSeries(kind, series);
      return tapeView(args);
    case 'grid':
      noSeries(kind, series);
      return gridView(args);
    case 'map':
      noSeries(kind, series);
      return mapView(args);
    case 'plane':
    case 'plot':
      if (args.length !== 2) throw new OptionError(`${kind} takes two arguments, found ${args.length}`);
      if (kind === 'plot') return plotView(args, series);
      noSeries(kind, series, true);
      return { kind: 'plane', x: range(args[0]), y: range(args[1]) };
    default:
      throw unknownView(trimmed);
  }
}

/** "name in [a, b, ...]": the values of a plot's series. */
export function readSeries(text: string): Series {
  const trimmed = text.trim();
  const split = splitIn(trimmed);
  const list = split && /^\[(.*)\]$/s.exec(split.after);
  if (!split || !list || !IDENTIFIER.test(split.before)) {
    throw new OptionError(`cannot read series "${trimmed}"`, 'write it as "T in [300 K, 500 K]"');
  }
  const name = split.before;
  const values = splitTopLevel(list[1], ',');
  if (values.length === 0)
    throw new OptionError(
      `series "${name}" lists no values`,
      `list the values to draw a curve for, e.g. "${name} in [1, 2]"`,
    );
  const seen = new Set<string>();
  for (const value of values) {
    const key = value.replace(/\s+/g, ' ');
    if (seen.has(key))
      throw new OptionError(
        `series "${name}" lists ${value} twice, which would draw one curve over another`,
        'list each value once',
      );
    seen.add(key);
  }
  return { name, values };
}
