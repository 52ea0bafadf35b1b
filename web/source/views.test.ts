import { describe, expect, it } from 'vitest';
import { optionResult } from './testing';
import { readSeries, readView } from './views';

const run = optionResult;

const ALL_VIEWS =
  'the views are plane(-5..5, -5..5), plot(y, x in 0..10), line(0..100), tape(0..10), grid(3, 4), map("AAB", "ACB"), contour(f, x in -2..2, y in -2..2), heatmap(f, x in -2..2, y in -2..2), histogram(xs, x in 0..10), barchart(values, labels), graph, circuit, sequence (SPEC 8.3)';
const r = (lo: number, hi: number, unit?: string) =>
  unit ? { lo: { value: lo, unit }, hi: { value: hi, unit } } : { lo: { value: lo }, hi: { value: hi } };

describe('views', () => {
  const cases: [string, string | undefined, unknown][] = [
    ['plane(-5..5, 0..1)', undefined, { kind: 'plane', x: r(-5, 5), y: r(0, 1) }],
    ['plane(-5..5)', undefined, ['plane takes two arguments, found 1', undefined]],
    ['plane(-5..5, 0..1)', 'T in [1, 2]', ['"series" applies only to plot views', 'remove "series"']],
    ['plot(x, V in 5..50 L)', undefined, { kind: 'plot', y: { expr: 'x' }, x: { name: 'V', range: r(5, 50, 'L') } }],
    [
      'plot(p in kPa, V in 5..50 L)',
      'T in [300 K, 500 K]',
      {
        kind: 'plot',
        y: { expr: 'p', unit: 'kPa' },
        x: { name: 'V', range: r(5, 50, 'L') },
        series: { name: 'T', values: ['300 K', '500 K'] },
      },
    ],
    [
      'plot(V in 5..50 L, p)',
      undefined,
      [
        'plot takes y first, then x in lo..hi, but the range is on the first argument "V in 5..50 L"',
        'write plot(p, V in 5..50 L)',
      ],
    ],
    ['plot(y, x)', undefined, ['cannot read the x axis "x"', 'write it as "V in 5..50 L"']],
    ['plot(y, x in 5..1)', undefined, ['range "5..1" is empty or reversed', 'put the smaller bound first']],
    [
      'contour(x^2 + y^2, x in -2..2, y in -2..2, 5)',
      undefined,
      {
        kind: 'plane',
        x: r(-2, 2),
        y: r(-2, 2),
        field: { expr: 'x^2 + y^2', x: 'x', y: 'y', style: 'contour', levels: '5' },
      },
    ],
    [
      'heatmap(f, a in 0..1, b in 0..2)',
      undefined,
      { kind: 'plane', x: r(0, 1), y: r(0, 2), field: { expr: 'f', x: 'a', y: 'b', style: 'heatmap' } },
    ],
    [
      'heatmap(f, x in 0..1)',
      undefined,
      [
        'heatmap takes f, x in lo..hi, y in lo..hi and optional levels; found 2 arguments',
        'write heatmap(f, x in -3..3, y in -3..3)',
      ],
    ],
    [
      'contour(f, x in 0..1, x in 0..1)',
      undefined,
      ['contour uses "x" for both axes', 'name the second axis differently, e.g. contour(f, x in -3..3, y in -3..3)'],
    ],
    [
      'contour(f, x in 0..1 m, y in 0..1)',
      undefined,
      [
        'the contour axis "x" has a unit (m); a contour is drawn on a plane, whose axes are plain numbers',
        'write x in 0..1',
      ],
    ],
    ['contour(f, x 0..1, y in 0..1)', undefined, ['cannot read the x axis "x 0..1"', 'write it as "x in -3..3"']],
    [
      'contour(f, x in 0..1, y in 0..1)',
      'T in [1]',
      ['"series" applies only to plot views, not to contour', 'remove "series"'],
    ],
    [
      'histogram(xs, x in 0..10, share)',
      undefined,
      { kind: 'histogram', data: 'xs', x: { name: 'x', range: r(0, 10) }, scale: 'share' },
    ],
    [
      'histogram(xs, x in 0..10, 20)',
      undefined,
      { kind: 'histogram', data: 'xs', x: { name: 'x', range: r(0, 10) }, bins: '20', scale: 'count' },
    ],
    [
      'histogram(xs, x in 0..10, 20, mass)',
      undefined,
      [
        'histogram scale "mass" is not one of count, share, density',
        "write count (the default), share (each bar's fraction) or density (fraction per unit of x, so a density curve fits over it)",
      ],
    ],
    [
      'histogram(xs)',
      undefined,
      [
        'histogram takes the data, x in lo..hi and optional bins and scale; found 1 argument',
        'write histogram(xs, x in 0..10, 20)',
      ],
    ],
    ['barchart(p, list("A", "B"))', undefined, { kind: 'barchart', values: 'p', labels: 'list("A", "B")' }],
    [
      'barchart()',
      undefined,
      ['barchart takes the values and optional labels; found 0 arguments', 'write barchart(p, list("A", "B", "C"))'],
    ],
    [
      'line(0..1, 0..100 as "percent", ticks 0.1)',
      undefined,
      {
        kind: 'line',
        axes: [
          { lo: '0', hi: '1' },
          { lo: '0', hi: '100', label: 'percent' },
        ],
        ticks: '0.1',
      },
    ],
    [
      'line(0..1, ticks 1, fractions 4)',
      undefined,
      ['line takes one "ticks" or "fractions", found another in "fractions 4"', 'keep one'],
    ],
    ['line(a..b, fractions 4)', undefined, { kind: 'line', axes: [{ lo: 'a', hi: 'b' }], fractions: '4' }],
    [
      'line(0..1, 0..2, 0..3)',
      undefined,
      ['line takes one range, or two for a double number line, found more', 'remove the extra range'],
    ],
    ['line()', undefined, ['line needs its range', 'write e.g. "line(0..10)"']],
    [
      'line(5)',
      undefined,
      ['cannot read "5" in line(...)', 'write a range such as "0..10", or "ticks 0.1" or "fractions 4"'],
    ],
    ['line(0..1)', 'T in [1]', ['"series" applies only to plot views, not to line', 'remove "series"']],
    ['tape(40)', undefined, { kind: 'tape', lo: '0', hi: '40' }],
    ['tape(10..n)', undefined, { kind: 'tape', lo: '10', hi: 'n' }],
    [
      'tape(1, 2)',
      undefined,
      ['tape takes one range, found 2 arguments', 'write e.g. "tape(0..40)"; the bars come from :show: bar(...)'],
    ],
    ['grid(5, 5, numbers)', undefined, { kind: 'grid', args: ['5', '5'], numbers: true }],
    ['grid(M, scale 0..255)', undefined, { kind: 'grid', args: ['M'], numbers: false, scale: { lo: '0', hi: '255' } }],
    ['grid(P, 5, below t)', undefined, { kind: 'grid', args: ['P', '5'], numbers: false, below: 't' }],
    [
      'grid(M, scale 0)',
      undefined,
      ['cannot read "scale 0"', 'write "scale 0..255": the first value is white, the second black'],
    ],
    ['grid(M, scale 0..1, below 2)', undefined, ['grid takes "scale" or "below", not both', 'keep one']],
    [
      'grid(numbers)',
      undefined,
      [
        'grid takes rows and columns, a matrix, or a vector and its columns; found 0 arguments',
        'write e.g. "grid(5, 5)", "grid(M)" or "grid(P, 5)"',
      ],
    ],
    ['map(c, "AAB", "ACB", colours 3)', undefined, { kind: 'map', rows: ['AAB', 'ACB'], colours: 3, value: 'c' }],
    ['map("AB", "CD")', undefined, { kind: 'map', rows: ['AB', 'CD'], colours: 4 }],
    [
      'map("AB", colours 7)',
      undefined,
      ['"colours 7": the number of colours must be a whole number from 1 to 6', 'write e.g. "colours 4"'],
    ],
    [
      'map("A1")',
      undefined,
      ['map row "A1" must be letters only, one letter per square, each letter a region', 'write e.g. "AAB"'],
    ],
    [
      'map(c)',
      undefined,
      ['map needs its rows', 'write e.g. map(c, "AAB", "ACB"): one letter per square, each letter a region'],
    ],
    [
      'map("AB", x)',
      undefined,
      ['cannot read "x" in map(...)', 'write the rows as quoted letters, e.g. map(c, "AAB", "ACB")'],
    ],
    [
      'map("AB", "C")',
      undefined,
      ['the rows of a map must have the same length', 'pad the short rows with the letter of a neighbouring region'],
    ],
    ['graph()', undefined, { kind: 'graph', circuit: false }],
    ['circuit', undefined, { kind: 'graph', circuit: true }],
    ['sequence', undefined, { kind: 'sequence' }],
    [
      'graph(E)',
      undefined,
      [
        'the graph view takes no arguments, found "(E)"',
        'write ":view: graph" and draw it with ":show: nodes(P) as [A, B]; edges(E)"',
      ],
    ],
    [
      'sequence x',
      undefined,
      [
        'the sequence view takes no arguments, found "x"',
        'write ":view: sequence" and list the columns in ":sequence:"',
      ],
    ],
    ['graph', 'bad', ['cannot read series "bad"', 'write it as "T in [300 K, 500 K]"']],
    [
      'plan(-5..5, -5..5)',
      undefined,
      ['unknown view "plan(-5..5, -5..5)"', `did you mean plane(-5..5, -5..5)? ${ALL_VIEWS}`],
    ],
    [
      'Plane(-5..5, -5..5)',
      undefined,
      ['unknown view "Plane(-5..5, -5..5)"', `did you mean plane(-5..5, -5..5)? ${ALL_VIEWS}`],
    ],
    [
      'plane -5..5, -5..5',
      undefined,
      ['unknown view "plane -5..5, -5..5"', `write it as plane(-5..5, -5..5); ${ALL_VIEWS}`],
    ],
    ['spiral(1)', undefined, ['unknown view "spiral(1)"', ALL_VIEWS]],
  ];
  it.each(cases)('%s (series %s)', (text, series, expected) => {
    expect(run(() => readView(text, series))).toEqual(expected);
  });
});

describe('series', () => {
  const cases: [string, () => unknown, unknown][] = [
    ['series', () => readSeries('T in [300 K, 500 K]'), { name: 'T', values: ['300 K', '500 K'] }],
    [
      'series empty',
      () => readSeries('T in []'),
      ['series "T" lists no values', 'list the values to draw a curve for, e.g. "T in [1, 2]"'],
    ],
    [
      'series twice',
      () => readSeries('T in [1  K, 1 K]'),
      ['series "T" lists 1 K twice, which would draw one curve over another', 'list each value once'],
    ],
  ];
  it.each(cases)('%s', (_name, read, expected) => {
    expect(run(read)).toEqual(expected);
  });
});
