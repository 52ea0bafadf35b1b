import { describe, expect, it } from 'vitest';
import { makeEnv, mat, num, vec, type Value } from '../expr';
import { itemExpressions, parseShowItem, type ShowContext, type ShowItem } from './show-parse';

const vars: Record<string, Value> = {
  v: vec([1, 2]),
  p: vec([3, 0]),
  q: vec([0, 0]),
  a: num(1),
  b: num(2),
  k: num(3),
  m: num(2),
  P: mat([
    [0, 0],
    [1, 1],
  ]),
  M: mat([
    [2, 1],
    [0, 1],
  ]),
  xs: vec([1, 2, 3]),
  ys: vec([2, 4, 6]),
  c: { kind: 'list', items: [num(0), num(1), num(0)] },
  v_1: vec([1, 0]),
  speed: num(3),
};
const env = makeEnv({ vars });
const params = [
  { name: 'a', control: 'slider', range: { lo: { value: 0 }, hi: { value: 5 } } },
  { name: 'v', control: 'handle' },
  { name: 'k', control: 'constant' },
];
const plane: ShowContext = { view: 'plane', env, params };
const plot: ShowContext = { view: 'plot', env, params, x: { name: 'x', value: num(0) } };

function item(text: string, ctx = plane): ShowItem {
  const got = parseShowItem(text, 0, ctx);
  if (!got.ok) throw new Error(`${text}: ${got.problem.message}`);
  return got.item;
}

describe('show items: every kind read', () => {
  it.each([
    ['v', plane, 'arrow', ['v']],
    ['v from p', plane, 'arrow', ['v']],
    ['(1, 2) + v', plane, 'arrow', ['(1, 2) + v']],
    ['points(xs, ys)', plane, 'points', ['xs', 'ys']],
    ['points(P, c)', plot, 'points', ['P', 'c']],
    ['segments(P, P)', plane, 'segments', ['P', 'P']],
    ['neighbors(q, P, 3)', plane, 'neighbours', ['q', 'P', '3']],
    ['circle(p, 2)', plane, 'circle', ['p', '2']],
    ['ellipse(p, 3, 1, 30 deg)', plane, 'ellipse', ['p', '3', '1', '30 deg']],
    ['curve((cos(t), sin(t)), t in 0..2*pi)', plane, 'curve', ['(cos(t), sin(t))']],
    ['curve(P)', plane, 'curve', ['P']],
    ['shade(p, q, v)', plane, 'shade', ['p', 'q', 'v']],
    ['cells(q, p, 4, 3, 6)', plane, 'cells', ['q', 'p', '4', '3', '6']],
    ['grid(M)', plane, 'grid', ['M']],
    ['residuals(xs, ys, m*x + b)', plot, 'residuals', ['xs', 'ys', 'm*x + b']],
    ['area(a, b, x^2, x)', plot, 'area', ['a', 'b', 'x^2', 'x']],
    ['bars(xs, ys, 0.5)', plot, 'bars', ['xs', 'ys', '0.5']],
    ['riemann(0, 1, 4, midpoint, x^2)', plot, 'riemann', ['0', '1', '4', 'midpoint', 'x^2']],
    ['marker(a, m*x)', plot, 'marker', ['a', 'm*x']],
    ['point(p)', plot, 'point', ['p']],
    ['segment(p, q)', plane, 'segment', ['p', 'q']],
    ['polygon(p, q, v)', plane, 'polygon', ['p', 'q', 'v']],
    ['parallelogram(v, p) from q', plane, 'parallelogram', ['v', 'p']],
    ['path(P)', plot, 'path', ['P']],
    ['sin(x) * m', plot, 'line', ['sin(x) * m']],
  ])('%s', (text, ctx, kind, args) => {
    const got = item(text, ctx);
    expect(got.kind).toBe(kind);
    expect(got.args.map((a) => a.text)).toEqual(args);
  });

  it('keeps what each kind carries beside its arguments', () => {
    expect(item('v from p').from?.text).toBe('p');
    expect(item('v').param).toBe('v');
    expect(item('v').name0).toEqual({ text: 'v', tex: '\\vec{v}' });
    expect(item('point(v_1)').name0).toEqual({ text: 'v_1', tex: '\\vec{v}_{1}' });
    expect(item('point(speed)').name0?.tex).toBe('\\textit{speed}');
    expect(item('curve((cos(t), sin(t)), t in 0..2*pi)').range?.hi.text).toBe('2*pi');
    expect(item('riemann(0, 1, 4, middle)', plot).side).toBe('mid');
    expect(item('marker(a)', plot).param).toBe('a');
    const near = item('points(P, nearest(p, q))');
    expect(near.nearest?.map((c) => c.text)).toEqual(['p', 'q']);
    expect(near.args.map((a) => a.text)).toEqual(['P']);
    expect(item('points(P, c) as [cat, "big dog"]').classNames).toEqual(['cat', 'big dog']);
  });

  it.each([
    ['v as "the pull"', plane, { text: 'the pull', tex: '\\text{the pull}' }],
    ['v as net force', plane, { text: 'net force', tex: '\\text{net force}' }],
    ['v as fit', plane, { text: 'fit', tex: '\\text{fit}' }],
    ['point(p) as v', plane, { text: 'v', tex: '\\vec{v}' }],
    ['v as v + p', plane, { text: 'v + p', tex: '\\vec{v} + \\vec{p}' }],
    ['x^2 as y = x^2', plot, { text: 'y = x^2', tex: 'y = x^{2}' }],
  ])('labels %s', (text, ctx, label) => {
    expect(item(text, ctx).label).toEqual(label);
  });
});

describe('show items: refusals', () => {
  it.each([
    ['', plane, 'the item is empty', 'write what to draw, or remove the extra ;'],
    ['v as', plane, '"as" needs a label after it', 'write "... as fit", or leave "as" out'],
    [
      'v form p',
      plane,
      '"form" between "v" and "p" reads as nothing; an arrow from a point is written "v from p"',
      'write "v from p"',
    ],
    [
      'v + p fro q',
      plane,
      '"fro" between "v + p" and "q" reads as nothing; an arrow from a point is written "v from p"',
      'write "v + p from q"',
    ],
    ['v from p from q', plane, '"from" appears 2 times; an arrow starts at one point', 'write one "v from p"'],
    [
      'v from',
      plane,
      '"from" needs an arrow before it and the point it starts at after it',
      'write "v from p": the arrow v, drawn starting at the point p',
    ],
    ['v as [a, b]', plane, 'an arrow has one name, not a list', 'write "v as name"'],
    ['v + zz', plane, 'the arrow "v + zz": ', ''],
    ['v from zz', plane, 'the start "zz": ', ''],
    [
      'x^2 from p',
      plot,
      '"from" draws an arrow from a point, which a plot has not',
      'remove "from ..."; a plot draws curves of x',
    ],
    ['x as [a, b]', plot, 'a curve has one name, not a list', 'write "x as name"'],
    ['blob(p)', plane, '"blob(p)" is not a figure item', 'see SPEC 8.3 for what a show item can draw'],
    [
      'circle(p, 1)',
      plot,
      'circle(...) is drawn on a plane, not on a plot',
      'use a plane view for circle, or draw it with what a plot shows: curves of x, points, segments, area, bars, riemann, marker',
    ],
    ['bars(xs, ys)', plane, 'bars(...) is drawn on a plot, not on a plane', 'use a plot view for bars(...)'],
    ['circle(p, 1) from q', plane, '"from" starts an arrow at a point; circle(...) is not an arrow', 'remove "from q"'],
    ['circle(p)', plane, 'circle takes 2 arguments (a centre and a radius), found 1', 'write circle(c, 2)'],
    ['point(p, q)', plane, 'point takes one point (one point), found 2', 'write point(p)'],
    [
      'shade(p, q)',
      plane,
      'shade takes 3 or more arguments (three or more corners), found 2',
      'write shade(p1, p2, p3)',
    ],
    [
      'area(a)',
      plot,
      'area takes 2 to 4 arguments (the two bounds, and optionally the curve and a lower curve), found 1',
      'write area(a, b) or area(a, b, f, g)',
    ],
    ['segment(p, )', plane, 'segment(...) has an empty argument', 'write segment(p, q)'],
    [
      'circle(p, 1) as [a, b]',
      plane,
      'only points(...) and neighbours(...) take a list of class names after "as"',
      'remove "as [a, b]"',
    ],
    [
      'curve((cos(t), sin(t)), 0..1)',
      plane,
      'the second argument of curve, "0..1", is not a parameter range',
      'write curve((cos(t), sin(t)), t in 0..2*pi)',
    ],
    [
      'riemann(0, 1, 4, top)',
      plot,
      'riemann\'s fourth argument, "top", says where each rectangle takes its height',
      'write left, right or mid',
    ],
    ['points(P, nearest())', plane, 'nearest(...) lists no centres', 'write nearest(c1, c2)'],
    [
      'marker(k)',
      plot,
      'marker(k) needs a slider parameter, which the learner drags along x',
      'give a parameter a range in :params: (k = 1 in 0..5) and write marker(k)',
    ],
    [
      'marker(2*a)',
      plot,
      'marker(2*a) needs a slider parameter, which the learner drags along x',
      'give a parameter a range in :params: (a = 1 in 0..5) and write marker(a)',
    ],
    ['x^2 + zz', plot, 'the curve "x^2 + zz": ', ''],
    ['area(0, x)', plot, 'argument 2 of area "x": ', ''],
  ])('%s', (text, ctx, message, fix) => {
    const got = parseShowItem(text, 0, ctx);
    expect(got.ok).toBe(false);
    if (got.ok) return;
    expect(got.problem.message.startsWith(message)).toBe(true);
    if (fix) expect(got.problem.fix).toBe(fix);
    else expect(got.problem.fix.length).toBeGreaterThan(0);
  });

  it('binds x only where a plot reads a curve of x', () => {
    expect(parseShowItem('area(0, 1, x^2)', 0, plot).ok).toBe(true);
    expect(parseShowItem('marker(a, x^2)', 0, plot).ok).toBe(true);
    expect(parseShowItem('riemann(0, 1, 4, left, x)', 0, plot).ok).toBe(true);
    expect(parseShowItem('bars(xs, x)', 0, plot).ok).toBe(false);
  });
});

describe('show items: the expressions they depend on', () => {
  it.each([
    [
      'v from p',
      'plane',
      [
        ['v', []],
        ['p', []],
      ],
    ],
    [
      'area(a, b, x^2) as A',
      'plot',
      [
        ['a', []],
        ['b', []],
        ['x^2', ['x']],
      ],
    ],
    [
      'riemann(0, 1, k, left, x)',
      'plot',
      [
        ['0', []],
        ['1', []],
        ['k', []],
        ['x', ['x']],
      ],
    ],
    [
      'curve((cos(t), a), t in 0..b)',
      'plane',
      [
        ['(cos(t), a)', ['t']],
        ['0', []],
        ['b', []],
      ],
    ],
    [
      'points(P, nearest(p, q))',
      'plane',
      [
        ['P', []],
        ['p', []],
        ['q', []],
      ],
    ],
    ['x^2', 'plot', [['x^2', ['x']]]],
  ] as const)('%s', (text, view, want) => {
    const got = itemExpressions(text, view, 'x');
    expect(got.ok).toBe(true);
    if (got.ok) expect(got.list.map((e) => [e.text, [...e.bound]])).toEqual(want);
  });

  it('refuses an unknown call', () => {
    const got = itemExpressions('blob(1)', 'plane');
    expect(!got.ok && got.problem.message).toBe('"blob(1)" is not a figure item');
  });
});
