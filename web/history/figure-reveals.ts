// Whether an explore's figure itself shows the answer to its prediction: a point, marker or
// interval end drawn on a number line at the answer, a bar or brace of a tape ending there or
// labelled with it, or a point, vector tip or corner drawn on the plane at the predicted point.
// The figure is built as the reader builds it, so what is tested is what the learner sees.
import { DEFAULT_WORDS } from '../i18n/catalogues';
import type { Env, Value } from '../reader/expr';
import { exploreModelOf } from '../reader/explore/compile';
import { planeScene, readPlaneShow } from '../reader/explore/plane-scene';
import { boundsOf } from '../reader/figures/geometry';
import { niceStep, type Point } from '../reader/figures/numbers';
import type { SceneItem } from '../reader/figures/plane';
import { evaluatePlaneItem } from '../reader/figures/show-plane';
import type { ContentNode } from '../reader/package/content';
import { buildLinesFigure, type AnswerView, type LinesFigure } from '../reader/views';
import { controlsOf, LINES_VIEW_KINDS } from './figure-view-checks';

/** How a shown value is compared with the answer and written in the message. */
export interface RevealTest {
  readonly kind: 'number' | 'position';
  /** Whether a shown value gives the answer away. */
  readonly matches: (shown: Value) => boolean;
  /** A value as the message writes it. */
  readonly say: (shown: Value) => string;
}

const isRecord = (x: unknown): x is Record<string, unknown> => typeof x === 'object' && x !== null && !Array.isArray(x);
const num = (value: number): Value => ({ kind: 'number', value });
const vec = (p: Point): Value => ({ kind: 'vector', items: [p.x, p.y] });
const showOf = (explore: ContentNode) =>
  Array.isArray(explore.show) ? explore.show.filter((t): t is string => typeof t === 'string') : [];

/** The number line, tape, grid or map the explore draws at the environment, or nothing. */
function linesFigureAt(explore: ContentNode, env: Env): LinesFigure | undefined {
  const view = isRecord(explore.view) ? explore.view : undefined;
  if (!view || !LINES_VIEW_KINDS.has(String(view.kind))) return undefined;
  try {
    return buildLinesFigure(view as unknown as AnswerView, env.vars, {
      show: showOf(explore),
      params: controlsOf(explore, String(view.kind)),
      logBase: env.logBase,
    }).figure;
  } catch {
    return undefined;
  }
}

/** The span of the number line or tape the explore draws, which sets how near a position must come. */
export function linesSpan(explore: ContentNode, env: Env): number | undefined {
  const figure = linesFigureAt(explore, env);
  if (figure?.kind === 'line') return Math.abs(figure.axes[0].hi - figure.axes[0].lo);
  if (figure?.kind === 'tape') return Math.abs(figure.hi - figure.lo);
  return undefined;
}

/** One value a figure draws, with the words that name it. */
interface Mark {
  readonly value: Value;
  readonly what: string;
  /** Appended after the value, such as " on its lower line". */
  readonly where?: string;
  /** The value is a label written on the figure, not a place. */
  readonly label?: boolean;
}

/** A label that reads as a plain number, as a number value. */
function labelNumber(label: string | undefined): Value | undefined {
  if (label === undefined) return undefined;
  const text = label.trim().replace(/\u2212/g, '-');
  if (!/^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$/.test(text)) return undefined;
  return num(Number(text));
}

/** What a number line or tape draws: places for a position, places and numeric labels for a number. */
function linesMarks(figure: LinesFigure, kind: RevealTest['kind']): Mark[] {
  const marks: Mark[] = [];
  if (figure.kind === 'line') {
    for (const item of figure.items) {
      if (kind === 'position' && item.axis !== 0) continue;
      const where = item.axis === 1 ? ' on its lower line' : undefined;
      const add = (at: number, what: string) => marks.push({ value: num(at), what, ...(where ? { where } : {}) });
      if (item.kind === 'point') add(item.at, 'a point');
      else if (item.kind === 'marker') add(item.at, 'a marker');
      else if (item.kind === 'jump') {
        add(item.from, "a jump's start");
        add(item.to, "a jump's end");
      } else {
        add(item.from, "an interval's end");
        add(item.to, "an interval's end");
      }
    }
  } else if (figure.kind === 'tape') {
    for (const row of figure.rows) {
      if (kind === 'position') {
        for (const s of row.segments)
          for (const at of [s.from, s.to]) marks.push({ value: num(at), what: "a bar's end" });
        for (const b of row.braces)
          for (const at of [b.from, b.to]) marks.push({ value: num(at), what: "a brace's end" });
        continue;
      }
      const labelled: [string | undefined, string][] = [
        ...row.segments.map((s): [string, string] => [s.label, 'a part']),
        ...row.braces.map((b): [string | undefined, string] => [b.label, 'a brace']),
        [row.label, 'a bar'],
      ];
      for (const [label, what] of labelled) {
        const value = labelNumber(label);
        if (value) marks.push({ value, what, label: true });
      }
    }
  }
  return marks;
}

/** The points a plane's show items draw at the environment, without those that wait for the prediction. */
function planeMarks(explore: ContentNode, env: Env): Mark[] {
  const view = explore.view;
  const show = readPlaneShow(showOf(explore), env, exploreModelOf(explore).params ?? []);
  const { scene } = planeScene({ ...show, figure: [] }, env, view, DEFAULT_WORDS);
  const marks: Mark[] = [];
  const named = (item: SceneItem, at: Point) =>
    marks.push({
      value: vec(at),
      what:
        item.label !== undefined && (item.kind === 'vector' || item.kind === 'point')
          ? `"${item.label}"`
          : `a ${item.kind} corner`,
    });
  for (const item of scene) {
    if (item.kind === 'vector') named(item, item.to);
    else if (item.kind === 'point') named(item, item.at);
    else if (item.kind === 'segment') [item.from, item.to].forEach((p) => named(item, p));
    else if (item.kind === 'polygon') item.points.forEach((p) => named(item, p));
    else if (item.kind === 'parallelogram') {
      const o = item.origin ?? { x: 0, y: 0 };
      const { a, b } = item;
      [
        o,
        { x: o.x + a.x, y: o.y + a.y },
        { x: o.x + b.x, y: o.y + b.y },
        { x: o.x + a.x + b.x, y: o.y + a.y + b.y },
      ].forEach((p) => named(item, p));
    }
  }
  // Figure items (circles, paths, point sets) are drawn to the plane's bounds; their points count
  // unless the item waits for the prediction.
  const bounds = boundsOf(view);
  if (bounds) {
    const gridStep = niceStep(Math.max(bounds.xmax - bounds.xmin, bounds.ymax - bounds.ymin), 10);
    for (const item of show.figure) {
      const got = evaluatePlaneItem(item, env, { bounds, gridStep, words: DEFAULT_WORDS });
      if (got.kind !== 'drawn' || got.drawn.some((s) => s.waits)) continue;
      for (const p of got.shownPoints) marks.push({ value: vec(p), what: 'a figure corner' });
    }
  }
  return marks;
}

/** How the explore's figure shows the answer at the environment ("draws a point at 1.75"), or nothing. */
export function figureShowing(explore: ContentNode, env: Env, test: RevealTest): string | undefined {
  const view = isRecord(explore.view) ? explore.view : undefined;
  let marks: Mark[] = [];
  if (view?.kind === 'plane') {
    if (test.kind !== 'position') return undefined;
    marks = planeMarks(explore, env);
  } else {
    const figure = linesFigureAt(explore, env);
    if (figure) marks = linesMarks(figure, test.kind);
  }
  const hit = marks.find((m) => test.matches(m.value));
  if (!hit) return undefined;
  if (hit.label) return `labels ${hit.what} ${test.say(hit.value)}`;
  return `draws ${hit.what} at ${test.say(hit.value)}${hit.where ?? ''}`;
}
