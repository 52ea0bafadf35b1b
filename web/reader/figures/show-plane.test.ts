import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS, wordsFor } from '../../i18n/catalogues';
import { makeEnv, mat, num, str, vec, type Value } from '../expr';
import { parseShowItem } from './show-parse';
import { evaluatePlaneItem, type ShowOutcome } from './show-plane';

const vars: Record<string, Value> = {
  v: vec([1, 2]),
  p: vec([3, 0]),
  o: vec([0, 0]),
  w: vec([1, 2, 3]),
  P: mat([
    [0, 0],
    [1, 1],
    [2, 0],
    [5, 5],
  ]),
  M: mat([
    [2, 1],
    [0, 1],
  ]),
  F: mat([
    [1, 2],
    [2, 4],
  ]),
  xs: vec(Array.from({ length: 30 }, (_, i) => i)),
  ys: vec(Array.from({ length: 30 }, (_, i) => 2 * i)),
  c: { kind: 'list', items: [num(0), num(0), num(1), num(1)] },
  pets: { kind: 'list', items: [str('cat'), str('dog'), str('cat'), str('dog')] },
  t0: num(0),
  k: num(3),
};
const env = makeEnv({ vars });
const ctx = { bounds: { xmin: -10, xmax: 10, ymin: -10, ymax: 10 }, gridStep: 1, words: DEFAULT_WORDS };

function outcome(text: string, at?: string): ShowOutcome {
  const parsed = parseShowItem(text, 0, { view: 'plane', env });
  if (!parsed.ok) throw new Error(parsed.problem.message);
  return evaluatePlaneItem(parsed.item, env, { ...ctx, ...(at ? { at } : {}) });
}
function drawn(text: string) {
  const got = outcome(text);
  if (got.kind !== 'drawn') throw new Error(`${text}: ${JSON.stringify(got)}`);
  return got;
}

describe('plane show items: drawn and described', () => {
  it.each([
    ['v', 'v = (1, 2)'],
    ['v from p', 'v = (1, 2) drawn from (3, 0)'],
    ['v as pull', 'pull = (1, 2)'],
    ['point(p)', 'the point p at (3, 0)'],
    ['point((1, 1))', 'the point at (1, 1)'],
    ['segment(o, p)', 'a segment from (0, 0) to (3, 0)'],
    ['polygon(o, p, v)', 'a polygon through (0, 0), (3, 0) and (1, 2)'],
    ['parallelogram(v, p)', 'the parallelogram on (1, 2) and (3, 0)'],
    ['points(P)', '4 points: (0, 0), (1, 1), (2, 0) and (5, 5)'],
    [
      'points(P, c) as [small, big]',
      '4 points (2 small (circles) and 2 big (triangles)): (0, 0), (1, 1), (2, 0) and (5, 5)',
    ],
    ['points(P, pets)', '4 points (2 cat (circles) and 2 dog (triangles)): (0, 0), (1, 1), (2, 0) and (5, 5)'],
    [
      'segments(o, P) as spokes',
      'spokes: 4 segments: from (0, 0) to (0, 0), from (0, 0) to (1, 1), from (0, 0) to (2, 0) and from (0, 0) to (5, 5)',
    ],
    ['segments(1, [0, 1], 2, 3)', '2 segments: from (1, 0) to (2, 3) and from (1, 1) to (2, 3)'],
    ['circle(p, 2)', 'a circle with centre (3, 0) and radius 2'],
    ['ellipse(o, 3, 1, 30 deg)', 'an ellipse with centre (0, 0) and semi-axes 3 and 1, turned 30°'],
    ['ellipse(o, 3, 1)', 'an ellipse with centre (0, 0) and semi-axes 3 and 1'],
    ['shade(o, p, v)', 'a shaded region with corners (0, 0), (3, 0) and (1, 2)'],
    ['cells(o, p, 4, 3, 5)', 'a rectangle in 4 columns and 3 rows, 5 cells shaded'],
    ['cells(o, p, 1, 1)', 'a rectangle in 1 column and 1 row'],
    ['grid(M)', 'the grid moved by the matrix: (1, 0) goes to (2, 0) and (0, 1) goes to (1, 1)'],
    ['grid(F)', 'the grid flattened onto a line by the matrix: (1, 0) goes to (1, 2) and (0, 1) goes to (2, 4)'],
    ['path(P)', 'a path of 3 steps from (0, 0) to (5, 5)'],
    ['path([[1, 1], [1, 1]])', 'a path that stays at (1, 1)'],
    ['curve(P)', 'a line through 4 points: (0, 0), (1, 1), (2, 0) and (5, 5)'],
    [
      'curve((cos(t), sin(t)), t in 0..2*pi)',
      'a closed curve through (1, 0), reaching across from −1 to 1 and up from −1 to 1',
    ],
    [
      'curve((cos(t), sin(t)), t in 0..pi)',
      'a curve from (1, 0) to (−1, 0), reaching across from −1 to 1 and up from 0 to 1',
    ],
    [
      'curve((t, 1/t), t in -1..1)',
      'a curve from (−1, −1) to (1, 1), reaching across from −1 to 1 and up from −120 to 120, in 2 pieces',
    ],
  ])('%s', (text, description) => {
    expect(drawn(text).description).toBe(description);
  });

  it('draws an arrow from a point with its tip at start plus vector', () => {
    const got = drawn('v from p');
    expect(got.drawn[0].item).toMatchObject({ kind: 'vector', from: { x: 3, y: 0 }, to: { x: 4, y: 2 }, label: 'v' });
    expect(got.shownPoints).toContainEqual({ x: 4, y: 2 });
  });

  it('lists 24 points and then how many more', () => {
    const got = drawn('points(xs, ys)');
    expect(got.description).toMatch(/^30 points: \(0, 0\), .*\(23, 46\), and 6 more$/u);
    expect(got.description).not.toContain('(24, 48)');
  });

  it('votes among the nearest points in class order, and waits for the prediction', () => {
    const got = drawn('neighbours((1, 0), P, 3, c) as [red, blue]');
    expect(got.description).toBe(
      'the 3 points nearest (1, 0): 2 red and 1 blue: (0, 0) at distance 1, (1, 1) at distance 1 and (2, 0) at distance 1',
    );
    expect(got.drawn[0].waits).toBe(true);
    expect(got.spoken).toBe('nearest (1, 0): 2 red and 1 blue: (0, 0), (1, 1) and (2, 0)');
  });

  it('classes points by their nearest centre and colours the centre parameters', () => {
    const got = drawn('points(P, nearest(o, p))');
    const shape = got.drawn[0].item;
    expect(shape.kind === 'figure' && shape.shape.kind === 'scatter' && shape.shape.classes).toEqual([0, 0, 1, 1]);
    expect(got.handleSeries).toEqual(
      new Map([
        ['o', 0],
        ['p', 1],
      ]),
    );
    expect(got.spoken).toBe('nearest to o: 2 points; nearest to p: 2 points');
  });

  it('closes a curve only when it comes back to its start', () => {
    const closed = drawn('curve((cos(t), sin(t)), t in 0..2*pi)').drawn[0].item;
    const open = drawn('curve((cos(t), sin(t)), t in 0..pi)').drawn[0].item;
    expect(closed.kind === 'figure' && closed.shape.kind === 'path' && closed.shape.closed).toBe(true);
    expect(open.kind === 'figure' && open.shape.kind === 'path' && open.shape.closed).toBe(false);
  });

  it('speaks shaded cells and reads angles in degrees', () => {
    expect(drawn('cells(o, p, 4, 3, 5)').spoken).toBe('5 of 12 cells shaded');
    const ring = drawn('ellipse(o, 2, 1, 90 deg)').drawn[0].item;
    const first = ring.kind === 'figure' && ring.shape.kind === 'path' ? ring.shape.runs[0][0] : undefined;
    expect(first?.x).toBeCloseTo(0, 9);
    expect(first?.y).toBeCloseTo(2, 9);
  });

  it('describes in the learner language', () => {
    const parsed = parseShowItem('circle(p, 2.5)', 0, { view: 'plane', env });
    if (!parsed.ok) throw new Error('parse');
    const uk = evaluatePlaneItem(parsed.item, env, { ...ctx, words: wordsFor('uk', 'adult') });
    expect(uk.kind === 'drawn' && uk.description).toBe('коло з центром (3; 0) і радіусом 2,5');
  });
});

describe('plane show items: wrong values and no values', () => {
  it.each([
    [
      'w',
      '"w" is a vector with 3 components, not a 2D vector, so the plane cannot draw it at the parameter defaults',
      /^show 2D vectors/u,
    ],
    [
      'v from k',
      'the start "k" is a number, not a 2D vector, so the plane cannot draw it at the parameter defaults',
      /^start the arrow at a point of the plane/u,
    ],
    [
      'cells(o, p, 60, 50)',
      '"cells(o, p, 60, 50)": has 3000 cells; a figure draws at most 2500',
      /^use fewer columns or rows$/u,
    ],
    [
      'cells(o, p, 2.5, 2)',
      '"cells(o, p, 2.5, 2)": 2.5 is 2.5; it must be a whole number of at least 1',
      /^give the number of columns as a whole number$/u,
    ],
    [
      'circle(p, -1)',
      '"circle(p, -1)": the radius -1 is −1; a radius is not negative',
      /^give a radius of 0 or more$/u,
    ],
    ['circle(k, 1)', '"circle(k, 1)": k is a number, not a point (x, y)', /^give the centre as a point \(x, y\)$/u],
    ['points(xs, [1, 2])', '"points(xs, [1, 2])": has 30 xs and 2 ys', /^give one y for each x$/u],
    [
      'points(P, [0, 1])',
      '"points(P, [0, 1])": [0, 1] has 2 classes for 4 points; give one per point',
      /^give one class per point/u,
    ],
    [
      'points(P, nearest(o, p, v, (1, 1), (2, 2), (3, 3), (4, 4)))',
      'nearest(...) has 7 centres; a figure tells at most 6 apart',
      /^use at most 6 centres$/u,
    ],
    ['segments(P, [[1, 1]])', '"segments(P, [[1, 1]])": has 4 starts and 1 ends', /^give as many ends as starts/u],
    ['grid(M, 0)', '"grid(M, 0)": the spacing 0 is 0; it must be above 0', /^give a spacing above 0/u],
    [
      'curve((t, t), t in 1..0)',
      '"curve((t, t), t in 1..0)": the range 1..0 is empty',
      /^give a range whose end is above/u,
    ],
    [
      'neighbours(o, P, 0)',
      '"neighbours(o, P, 0)": 0 is 0; it must be a whole number of at least 1',
      /^give k as a whole number/u,
    ],
  ])('%s', (text, message, fix) => {
    const got = outcome(text, ' at the parameter defaults');
    expect(got.kind).toBe('problem');
    if (got.kind !== 'problem') return;
    expect(got.problem.message).toBe(message);
    expect(got.problem.fix).toMatch(fix);
  });

  it.each(['(sqrt(-1), 1)', 'point((1/0, 1))', 'circle(p, sqrt(-1))'])('%s draws nothing', (text) => {
    expect(outcome(text).kind).toBe('none');
  });
});
