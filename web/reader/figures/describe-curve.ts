// What a screen reader hears in place of a curve: the shape of y = f(x) piece by piece (where it
// rises, falls and turns, where it leaves and comes back into the plot, where it has no value),
// and the pieces of an equation's traced curve.
import type { Words } from '../../i18n/words';
import type { Runs, Traced } from './curves';
import { decimals, niceStep, round, type Bounds, type Point } from './numbers';

/** Spoken numbers for x and y, through the words' number formatting. */
export interface Formatters {
  readonly x: (x: number) => string;
  readonly y: (y: number) => string;
}

interface Piece {
  readonly points: Point[];
  readonly afterBreak: boolean;
  readonly enter?: 'top' | 'bottom';
  readonly exit?: 'top' | 'bottom';
}

/** The visible pieces of the runs: points above the range are at the top, below it at the bottom. */
function visiblePieces(runs: Runs, range: { lo: number; hi: number }): Piece[] {
  const pieces: Piece[] = [];
  runs.forEach((run, r) => {
    let current: Point[] = [];
    let enter: 'top' | 'bottom' | undefined;
    let first = true;
    let side: 'top' | 'bottom' | undefined;
    const flush = (exit?: 'top' | 'bottom') => {
      if (current.length) pieces.push({ points: current, afterBreak: first && r > 0, enter, exit });
      if (current.length) first = false;
      current = [];
    };
    for (const p of run) {
      const out = p.y > range.hi ? 'top' : p.y < range.lo ? 'bottom' : undefined;
      if (out) {
        if (current.length) flush(out);
        side = out;
        continue;
      }
      if (!current.length) enter = side;
      side = undefined;
      current.push(p);
    }
    flush();
  });
  return pieces;
}

/** The shape of one piece: where it goes, its turning points moved to the parabola's vertex. */
function shape(points: Point[], f: Formatters, words: Words): string {
  const at = (p: Point) => words.t('curve.at', { y: f.y(p.y), x: f.x(p.x) });
  const first = points[0];
  const last = points[points.length - 1];
  if (points.length === 1) return words.t('curve.onlyAt', { x: f.x(first.x), y: f.y(first.y) });
  const ys = points.map((p) => p.y);
  const xs = points.map((p) => p.x);
  const spread = Math.max(...ys) - Math.min(...ys);
  const xSpread = Math.max(...xs) - Math.min(...xs);
  if (spread === 0) return words.t('curve.staysAt', { y: f.y(first.y), from: f.x(first.x), to: f.x(last.x) });
  const t = 0.01 * spread;
  let dir = 0;
  let firstDir = 0;
  let peak = 0;
  const turns: { i: number; max: boolean }[] = [];
  points.forEach((p, i) => {
    if (dir === 0) {
      if (Math.abs(p.y - first.y) > t) {
        dir = firstDir = p.y > first.y ? 1 : -1;
        peak = i;
      }
      return;
    }
    if (dir > 0) {
      if (p.y > points[peak].y) peak = i;
      else if (points[peak].y - p.y > t) {
        turns.push({ i: peak, max: true });
        dir = -1;
        peak = i;
      }
    } else if (p.y < points[peak].y) peak = i;
    else if (p.y - points[peak].y > t) {
      turns.push({ i: peak, max: false });
      dir = 1;
      peak = i;
    }
  });
  if (dir === 0) return words.t('curve.staysNear', { y: f.y(first.y), from: f.x(first.x), to: f.x(last.x) });
  const vertex = (i: number): Point => {
    const a = points[i - 1];
    const b = points[i];
    const c = points[i + 1];
    let v = b;
    if (a && c) {
      const d = (a.x - b.x) * (a.x - c.x) * (b.x - c.x);
      const A = (c.x * (b.y - a.y) + b.x * (a.y - c.y) + a.x * (c.y - b.y)) / d;
      const B = (c.x * c.x * (a.y - b.y) + b.x * b.x * (c.y - a.y) + a.x * a.x * (b.y - c.y)) / d;
      const C = b.y - A * b.x * b.x - B * b.x;
      const x = -B / (2 * A);
      if (Number.isFinite(x) && x > a.x && x < c.x) v = { x, y: A * x * x + B * x + C };
    }
    return {
      x: Math.abs(v.x) < 1e-6 * xSpread ? 0 : v.x,
      y: Math.abs(v.y) < 1e-6 * spread ? 0 : v.y,
    };
  };
  const from = at(first);
  const to = at(last);
  if (turns.length === 0) return words.t(firstDir > 0 ? 'curve.rises' : 'curve.falls', { from, to });
  if (turns.length > 3) {
    const low = points.reduce((m, p) => (p.y < m.y ? p : m));
    const high = points.reduce((m, p) => (p.y > m.y ? p : m));
    return words.t('curve.wiggles', { from, to, n: turns.length, low: at(low), high: at(high) });
  }
  let text = words.t(firstDir > 0 ? 'curve.risesFrom' : 'curve.fallsFrom', { from });
  turns.forEach((turn, k) => {
    const key =
      k === 0
        ? turn.max
          ? 'curve.toMaximum'
          : 'curve.toMinimum'
        : turn.max
          ? 'curve.thenToMaximum'
          : 'curve.thenToMinimum';
    text += words.t(key, { at: at(vertex(turn.i)) });
  });
  return text + words.t(dir > 0 ? 'curve.thenRises' : 'curve.thenFalls', { to });
}

/** The spoken description of a sampled curve over a y range, a sentence fragment. */
export function describeCurve(runs: Runs, f: Formatters, range: { lo: number; hi: number }, words: Words): string {
  const kept = runs.filter((r) => r.length > 0);
  if (kept.length === 0) return words.t('curve.noValue');
  const pieces = visiblePieces(kept, range);
  if (pieces.length === 0) {
    const all = kept.flat();
    const key = all.every((p) => p.y > range.hi) ? 'curve.staysAbove' : 'curve.staysOutside';
    return words.t(key, { from: f.x(all[0].x), to: f.x(all[all.length - 1].x) });
  }
  if (pieces.length === 1 && !pieces[0].enter && !pieces[0].exit) {
    const breaks = kept.length - 1;
    const tail = breaks === 0 ? '' : breaks === 1 ? words.t('curve.oneBreak') : words.t('curve.breaks', { n: breaks });
    return shape(pieces[0].points, f, words) + tail;
  }
  return pieces
    .map((piece, i) => {
      let text = i === 0 ? '' : piece.afterBreak ? words.t('curve.afterBreak') : words.t('curve.then');
      const x0 = f.x(piece.points[0].x);
      if (piece.enter) text += words.t(piece.enter === 'top' ? 'curve.comesInTop' : 'curve.comesInBottom', { x: x0 });
      text += shape(piece.points, f, words);
      if (piece.exit) {
        const x1 = f.x(piece.points[piece.points.length - 1].x);
        text += words.t(piece.exit === 'top' ? 'curve.goesOffTop' : 'curve.goesOffBottom', { x: x1 });
      }
      return text;
    })
    .join('; ');
}

/** The spoken description of an equation's traced curve in its window. */
export function describeEquation(traced: Traced, b: Bounds, words: Words): string {
  if (traced.pieces.length === 0) return words.t('curve.equationNone');
  const side = Math.max(b.xmax - b.xmin, b.ymax - b.ymin);
  const d = side > 0 ? decimals(niceStep(side / 160, 1)) : 2;
  const n = (x: number) => words.number(String(round(x, d)).replace(/^-/u, '\u2212'));
  const one = (piece: Point[], closed: boolean) => {
    const xs = piece.map((p) => p.x);
    const ys = piece.map((p) => p.y);
    return words.t(closed ? 'curve.equationClosed' : 'curve.equationOpen', {
      x0: n(Math.min(...xs)),
      x1: n(Math.max(...xs)),
      y0: n(Math.min(...ys)),
      y1: n(Math.max(...ys)),
    });
  };
  const all = traced.pieces.map((p, i) => one(p, traced.closed[i]));
  if (all.length === 1) return all[0];
  const list = all.slice(0, 4).join('; ') + (all.length > 4 ? '; …' : '');
  return words.t('curve.equationPieces', { n: all.length, list });
}
