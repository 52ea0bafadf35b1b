import { describe, expect, it } from 'vitest';
import { checkFolder, SOUND_BOOK } from './check-fixtures';

const CHAPTER = SOUND_BOOK['chapters/01-speed.md'];
const BOOK = SOUND_BOOK['book.yml'].replace('required: [math@1]', 'required: [math@1, views@1]');

/** An explore after the sound chapter (its header on line 60), with the given option lines and text. */
const explore = (options: string) => `${CHAPTER}\n::::{explore} walk\n${options}\n\nWatch the figure.\n::::\n`;

/** Every finding of the book with the explore, as rule, severity, line, message and fix. */
async function findings(options: string, files: Record<string, string> = {}) {
  const result = await checkFolder({ 'book.yml': BOOK, 'chapters/01-speed.md': explore(options), ...files });
  return result.diagnostics.map((d) => [d.rule, d.severity, d.line, d.message, d.fix]);
}

const SCOPE_V = 'names in scope here: v; constants: pi, e, R, g, c, h, k_B, N_A';
const UNDEFINED_FIX = 'change the defaults so the first thing the learner sees has a value';
const SQRT = 'the square root of a negative number is not a real number';

describe('the expressions of an explore, each with the names in scope where it stands', () => {
  it.each([
    [
      'a readout naming a letter the explore never declares',
      ':params: v = 4 in 1..8\n:view: plane(0..10, 0..10)\n:readout: 2 * w',
      ['expr-unknown-variable', 'error', 63, ':readout: 2 * w: unknown name "w"', SCOPE_V],
    ],
    [
      'a model item named like a parameter',
      ':params: v = 4 in 1..8\n:model: v = 3\n:view: plane(0..10, 0..10)',
      [
        'expr-syntax',
        'error',
        62,
        ':model: "v" is already a parameter or model item',
        'give each model item its own name',
      ],
    ],
    [
      'a model item reading one defined after it',
      ':params: v = 4 in 1..8\n:model: a = b + 1; b = 2\n:view: plane(0..10, 0..10)',
      ['expr-unknown-variable', 'error', 62, ':model: a: unknown name "b"', SCOPE_V],
    ],
    [
      'a draw in a readout (the same draw in a model item passes)',
      ':params: v = 4 in 1..8\n:model: xs = randint(1, 6)\n:view: plane(0..10, 0..10)\n:readout: randint(1, 6)',
      [
        'expr-unknown-function',
        'error',
        64,
        ":readout: randint(1, 6): randint draws random values and can be used only in an exercise's :vars: or an explore's :model: and :step:",
        'draw the values in a :model: item (for example xs = randint(...)) and use its name here; an explore draws only in :model: and :step:',
      ],
    ],
    [
      'a parameter hiding a constant',
      ':params: g = 9.8 in 1..20\n:view: plane(0..10, 0..10)',
      [
        'expr-shadowed-constant',
        'warning',
        61,
        'the parameter "g" hides the constant g, which expressions here can no longer use',
        'rename "g" if you also need the constant: the slider may keep the name g on the screen with as, such as "g_slider = 3 in 1..9 as g" (SPEC 8.1)',
      ],
    ],
    [
      'a show item that is no figure item',
      ':params: v = 4 in 1..8\n:view: plane(0..10, 0..10)\n:show: wiggle(v)',
      [
        'show-item',
        'error',
        63,
        ':show: "wiggle(v)": "wiggle(v)" is not a figure item',
        'see SPEC 8.3 for what a show item can draw',
      ],
    ],
    [
      'a show item naming an unknown point',
      ':params: v = 4 in 1..8\n:view: plane(0..10, 0..10)\n:show: point(q)',
      ['expr-unknown-variable', 'error', 63, ':show: "point(q)": unknown name "q"', SCOPE_V],
    ],
    [
      'a field using a letter that is neither an axis nor a parameter',
      ':params: v = 4 in 1..8\n:view: contour(x * z, x in -2..2, y in -2..2)',
      [
        'expr-unknown-variable',
        'error',
        62,
        ':view: contour f: unknown name "z"',
        'names in scope here: v, x, y; constants: pi, e, R, g, c, h, k_B, N_A',
      ],
    ],
    [
      'a print value that is no value',
      ':params: v = 4 in 1..8\n:view: plane(0..10, 0..10)\n:print: v = [2, w]',
      [
        'expr-unknown-variable',
        'error',
        63,
        ':print: v = w: unknown name "w"',
        'no variables are in scope here; constants: pi, e, R, g, c, h, k_B, N_A',
      ],
    ],
    [
      "a prediction's expected answer naming an unknown letter",
      ':params: v = 4 in 1..8\n:model: d = 2 * v\n:view: plane(0..10, 0..10)\n\n:::{predict} number\n:expect: 2 * q\nHow far?\n:::',
      [
        'expr-unknown-variable',
        'error',
        66,
        ':expect: of the prediction: unknown name "q"',
        'names in scope here: v, d; constants: pi, e, R, g, c, h, k_B, N_A',
      ],
    ],
    [
      'a role in the text naming an unknown letter',
      ':params: v = 4 in 1..8\n:view: plane(0..10, 0..10)\n\nIt is {x}`w` far.',
      ['expr-unknown-variable', 'error', 64, '{x}`w`: unknown name "w"', SCOPE_V],
    ],
    [
      "a model item reading the plot's own variable, which exists only along the curve",
      ':params: v = 4 in 1..8\n:model: d = v * t\n:view: plot(d, t in 0..10)',
      ['expr-unknown-variable', 'error', 62, ':model: d: unknown name "t"', SCOPE_V],
    ],
  ])('%s', async (_, options, finding) => {
    expect(await findings(options)).toEqual([finding]);
  });

  it('passes sound explores of every view, and checks a Python model explore without evaluating it', async () => {
    const sound = [
      ':params: v = 4 in 1..8 as speed; t = 5 in 0..10 step 0.5 as time\n:model: d = v * t\n:view: plot(d, t in 0..10)\n:series: v in [2, 4, 6]\n:readout: d as distance',
      ':params: a = vector(4, 1) drag step 1\n:view: plane(-2..8, -2..8)\n:show: a as leg; point(a + vector(1, 1))',
      ':params: v = 1.5 in 0.5..3 step 0.5\n:view: contour(sqrt(x^2 + y^2) / v, x in -30..30, y in -30..30, list(5, 10, 20))',
      ':params: a = 16 in 13..20 step 0.5\n:model: times = list(14.2, 15.1, 16.3, 17.4)\n:view: histogram(times, t in 13 s..20 s, 7)\n:show: marker(a, left) as target',
      ':params: v = 4 in 1..8; n = 3 in 1..30 step 1\n:model: d = 0\n:step: d = d + v\n:repeat: n\n:sequence: d\n:view: sequence\n:readout: d / n',
    ];
    for (const options of sound) expect(await findings(options), options).toEqual([]);
    const python =
      ':params: d = 400 in 100..1500 step 100\n:model: t, pace = python:graders/models.py::race\n:view: line(0..750)\n:readout: t / pace';
    // The readout reads t and pace, which only the Python model gives: evaluated at the defaults
    // without Python they would have no value, so only the check of names runs.
    const files = {
      'book.yml': BOOK.replace('optional: []', 'optional: [python@2026.1]'),
      'graders/models.py': 'def race(d):\n    return {"t": d / 5, "pace": 3}\n',
    };
    expect(await findings(python, files)).toEqual([]);
    expect(await findings(`${python} + w`, files)).toEqual([
      [
        'expr-unknown-variable',
        'error',
        64,
        ':readout: t / pace + w: unknown name "w"',
        'names in scope here: d, t, pace; constants: pi, e, R, g, c, h, k_B, N_A',
      ],
    ]);
  });
});

describe('an explore evaluated at its defaults', () => {
  it.each([
    [
      'a model item that fails at the defaults',
      ':params: v = 4 in 1..8\n:model: d = 1 / (v - 4)\n:view: plane(0..10, 0..10)',
      [
        'expr-eval',
        'error',
        62,
        ':model: d at the parameter defaults: division by zero',
        'correct the parameter or model item so it evaluates at the defaults',
      ],
    ],
    [
      'a readout without a real value at the start',
      ':params: v = 4 in 1..8\n:view: plane(0..10, 0..10)\n:readout: sqrt(v - 10)',
      [
        'expr-undefined',
        'warning',
        63,
        `:readout: sqrt(v - 10) has no real value at the parameter defaults: ${SQRT}`,
        UNDEFINED_FIX,
      ],
    ],
    [
      'a table column without a value in some row',
      ':params: v = 4 in 1..8\n:model: d = 2 * v\n:step: d = d + v\n:repeat: 3\n:sequence: sqrt(10 - d)\n:view: sequence',
      [
        'expr-undefined',
        'warning',
        65,
        `:sequence: sqrt(10 - d) at step 1 has no real value at the parameter defaults: ${SQRT}`,
        UNDEFINED_FIX,
      ],
    ],
    [
      'a point without a real value (warned once, not again by the figure check)',
      ':params: v = 4 in 1..8\n:view: plane(0..10, 0..10)\n:show: point((sqrt(v - 10), 1))',
      [
        'expr-undefined',
        'warning',
        63,
        `:show: "point((sqrt(v - 10), 1))" has no real value at the parameter defaults: ${SQRT}`,
        UNDEFINED_FIX,
      ],
    ],
    [
      'a count of rectangles tied to a slider with half steps',
      ':params: n = 4 in 1..20 step 0.5\n:view: plot(t^2, t in 0..10)\n:show: riemann(0, 5, n, left)',
      [
        'show-item',
        'error',
        63,
        ':show: "riemann(0, 5, n, left)": the number of rectangles is the slider n, which can take values that are not whole numbers (step 0.5)',
        'give n whole-number steps from a whole number in :params:, e.g. "n = 4 in 1..20 step 1"',
      ],
    ],
    [
      'a field that is the same everywhere',
      ':params: v = 4 in 1..8\n:view: contour(v, x in -2..2, y in -2..2)',
      [
        'field-view',
        'error',
        62,
        ':view: contour: v is the same everywhere on the plane at the parameter defaults, so it has no level curves',
        'make f depend on x and y',
      ],
    ],
    [
      'a histogram of one number',
      ':params: v = 4 in 1..8\n:model: xs = 3\n:view: histogram(xs, t in 0..10)',
      [
        'chart-view',
        'error',
        63,
        ':view: histogram data "xs" is one number, not a list of numbers',
        'give a list or a vector of numbers, e.g. list(2.1, 3.5, 2.8) or a model item that is one',
      ],
    ],
    [
      'a role of the text without a value at the start',
      ':params: v = 4 in 1..8\n:view: plane(0..10, 0..10)\n\nIt is {x}`sqrt(v - 10)` far.',
      ['expr-undefined', 'error', 64, `{x}\`sqrt(v - 10)\` at the parameter defaults: ${SQRT}`, UNDEFINED_FIX],
    ],
  ])('%s', async (_, options, finding) => {
    expect(await findings(options)).toEqual([finding]);
  });
});

describe('the plot view rules', () => {
  it.each([
    [
      'x a vector parameter',
      ':params: p = vector(1, 2) drag\n:view: plot(p, p in 0..10)',
      [
        'plot-view',
        'error',
        62,
        ':view: the plot\'s x, "p", is a vector; a plot runs along a number',
        'plot over a number parameter, or over a variable of y: plot(..., t in 0..10)',
      ],
    ],
    [
      'a range without the unit of its parameter',
      ':params: d = 3 m in 0 m..10 m\n:view: plot(d^2, d in 0..10)',
      [
        'plot-view',
        'error',
        62,
        ":view: the plot's range 0..10 has no unit, but d is in m",
        'write the range in m: plot(..., d in 0 m..10 m)',
      ],
    ],
    [
      'a range in a unit of another kind',
      ':params: d = 3 m in 0 m..10 m\n:view: plot(d^2, d in 0 s..10 s)',
      [
        'plot-view',
        'error',
        62,
        ":view: the plot's range 0..10 s is in s, but d is in m, which measures something else",
        'write the range in m or another unit of the same kind',
      ],
    ],
    [
      'a range in no known unit',
      ':params: d = 3 in 0..10\n:view: plot(d^2, d in 0 blorb..10 blorb)',
      [
        'plot-view',
        'error',
        62,
        ':view: the plot\'s range 0..10 blorb is in "blorb", which is not a unit',
        'write the range in a unit such as s, m or kg',
      ],
    ],
    [
      'a series value in a unit of another kind',
      ':params: v = 4 m/s in 1 m/s..8 m/s\n:view: plot(v * t, t in 0..10)\n:series: v in [1 m/s, 2 kg]',
      [
        'plot-series',
        'error',
        63,
        ":series: v = 2 kg: its unit (kg) does not match v's (m/s)",
        'give v values like its default in :params:',
      ],
    ],
    [
      'one series value written twice in two units',
      ':params: d = 400 m in 100 m..1500 m\n:view: plot(d / t, t in 1..10)\n:series: d in [1000 m, 1 km]',
      [
        'plot-series',
        'error',
        63,
        ':series: d lists 1000 m and 1 km, the same value, so one curve would be drawn over the other',
        'list each value once',
      ],
    ],
    [
      'y not a number',
      ':params: v = 4 in 1..8\n:view: plot(vector(t, 1), t in 0..10)',
      [
        'plot-view',
        'error',
        62,
        ':view: y = vector(t, 1) is a vector, not a number',
        'plot an expression that gives one number for each t',
      ],
    ],
    [
      'y without a real value anywhere on the range',
      ':params: v = 4 in 1..8\n:view: plot(sqrt(-1 - t), t in 0..10)',
      [
        'expr-undefined',
        'warning',
        62,
        `:view: y = sqrt(-1 - t) has no real value at the parameter defaults: ${SQRT}`,
        UNDEFINED_FIX,
      ],
    ],
    [
      'y that does not depend on x',
      ':params: v = 4 in 1..8\n:view: plot(v * 2, t in 0..10)',
      [
        'plot-unused',
        'warning',
        62,
        ':view: y = v * 2 does not depend on t, so the plot is a flat line',
        'write y in terms of t, or plot over the parameter y depends on',
      ],
    ],
    [
      'y that does not depend on the series variable',
      ':params: v = 4 in 1..8\n:view: plot(t * 2, t in 0..10)\n:series: v in [1, 2]',
      [
        'plot-unused',
        'warning',
        63,
        ':series: y = t * 2 does not depend on v, so every curve of the series is the same curve',
        'use v in y, or remove :series:',
      ],
    ],
  ])('%s', async (_, options, finding) => {
    expect(await findings(options)).toEqual([finding]);
  });

  it('follows a parameter x through the model items y reads, but not a plot variable', async () => {
    // y reads d, which the model builds from the parameter t: the curve moves with t.
    expect(await findings(':params: t = 2 in 0..10\n:model: d = 3 * t\n:view: plot(d, t in 0..10)')).toEqual([]);
    // A curve with a hole at one end still has values elsewhere.
    expect(await findings(':params: v = 4 in 1..8\n:view: plot(v / t, t in 0..10)')).toEqual([]);
  });
});

const NODES = 'nodes([[0, 0], [2, 0]]) as [A, B]';

describe('the line and graph views, built as the reader builds them at the defaults', () => {
  it.each([
    [
      'a grid of no rows',
      ':params: v = 4 in 1..8\n:view: grid(0, 3)',
      [
        'lines-view',
        'error',
        62,
        ':view: the number of rows is 0; it must be a whole number from 1 to 64',
        'write e.g. grid(5, 5)',
      ],
    ],
    [
      'an item a number line cannot draw',
      ':params: v = 4 in 1..8\n:view: line(0..10)\n:show: arrow(v)',
      [
        'show-item',
        'error',
        63,
        ':show: "arrow" is not an item of a number line',
        'show marker(a), point(x), jump(a, b) or interval(a, b)',
      ],
    ],
    [
      'a tape part given as a text',
      ':params: v = 4 in 1..8\n:view: tape(0..10)\n:show: part("a", 2)',
      [
        'show-item',
        'error',
        63,
        ':show: cannot draw "part("a", 2)" on a tape',
        'show bar(a, b, ...) for a row of parts, and brace(a, b) under it',
      ],
    ],
    [
      'a point on a line without a value at the start',
      ':params: v = 4 in 1..8\n:view: line(0..10)\n:show: point(sqrt(v - 10))',
      ['expr-undefined', 'warning', 63, `:show: the point "sqrt(v - 10)" has no value: ${SQRT}`, UNDEFINED_FIX],
    ],
    [
      'an item that is neither nodes nor edges',
      `:params: v = 4 in 1..8\n:view: graph\n:show: ${NODES}; arrow(1, 2)`,
      [
        'graph-view',
        'error',
        63,
        ':show: "arrow(1, 2)" is not an item of a graph view',
        'a graph draws nodes(P) as [names] and edges(E [, on [, labels]])',
      ],
    ],
    [
      'a wire to a node that is not there',
      `:params: v = 4 in 1..8\n:view: circuit\n:show: ${NODES}; edges([[1, 3]])`,
      [
        'graph-view',
        'error',
        63,
        ':show: "edges([[1, 3]])": edge 1 joins node 3, but the nodes are numbered 1 to 2',
        "number the nodes in the order of nodes(P)'s rows",
      ],
    ],
    [
      'a node without a position at the start',
      ':params: v = 4 in 1..8\n:view: graph\n:show: nodes([[0, 0], [sqrt(v - 10), 0]]) as [A, B]; edges([[1, 2]])',
      [
        'graph-view',
        'error',
        63,
        ':show: the graph has no value at the parameter defaults',
        'change the defaults so every node position and edge has a value',
      ],
    ],
  ])('%s', async (_, options, finding) => {
    expect(await findings(options)).toEqual([finding]);
  });

  it.each([
    [
      'a number line with a point and a marker',
      ':params: v = 4 in 1..8\n:view: line(0..10)\n:show: point(v / 2); marker(v)',
    ],
    ['a grid drawn by a formula', ':params: v = 4 in 1..8\n:view: grid(v, 3, mod(row + col, 2))'],
    [
      'a graph whose edges a segmented parameter switches',
      `:params: p = choose(0, 1)\n:view: graph\n:show: ${NODES}; edges([[1, 2, 4]], (p))`,
    ],
    [
      'a circuit with its wires lit by a model item',
      `:params: v = 4 in 1..8\n:model: on = 1\n:view: circuit\n:show: ${NODES}; edges([[1, 2]], (on))`,
    ],
  ])('passes %s', async (_, options) => {
    expect(await findings(options)).toEqual([]);
  });
});
