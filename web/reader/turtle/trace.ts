// The turtle trace as the reader takes it in. The trace comes from learner code, so nothing in it
// is trusted: events are checked one by one (known ops, whole turtle numbers, finite numbers, a
// colour that is a hex code or a plain word, texts cut to length) and at most the runtime's limit
// of events is kept; whatever fails is dropped, never passed on to the page.

/** A point in turtle units: the origin at the centre, y up. */
export type XY = readonly [number, number];

/** One checked event. */
export type TurtleEvent =
  | { readonly op: 'new'; readonly t: number; readonly at: XY; readonly heading: number }
  | {
      readonly op: 'move';
      readonly t: number;
      readonly from: XY;
      readonly to: XY;
      readonly pen: boolean;
      readonly color: string;
      readonly width: number;
    }
  | { readonly op: 'turn'; readonly t: number; readonly from: number; readonly to: number; readonly by?: number }
  | { readonly op: 'dot'; readonly t: number; readonly at: XY; readonly size: number; readonly color: string }
  | { readonly op: 'fill'; readonly t: number; readonly points: readonly XY[]; readonly color: string }
  | { readonly op: 'write'; readonly t: number; readonly at: XY; readonly text: string; readonly color: string }
  | { readonly op: 'clear'; readonly t: number };

/** A checked trace. */
export interface CheckedTrace {
  readonly events: readonly TurtleEvent[];
  /** The run recorded more than the limit, or the trace held more events than the reader keeps. */
  readonly truncated: boolean;
  /** How many events the trace held that were dropped as malformed. */
  readonly dropped: number;
}

/** The most events a run records, and so the most the reader keeps. */
export const TRACE_EVENTS = 100_000;
/** The longest text a `write` keeps. */
export const TEXT_LIMIT = 10_000;
/** The most points one `fill` keeps. */
export const FILL_POINTS = 10_000;

const COLOUR = /^(#[0-9a-fA-F]{3}|#[0-9a-fA-F]{6}|[A-Za-z]{3,30})$/;

/** A colour the drawing may use: a hex code or a plain word, else black. */
export function safeColour(colour: unknown): string {
  return typeof colour === 'string' && COLOUR.test(colour) ? colour : 'black';
}

/** A text without control characters (tab and line breaks kept), non-characters or lone surrogates. */
export function cleanText(text: string): string {
  return text.replace(
    /[\u0000-\u0008\u000b\u000c\u000e-\u001f\u007f\ufffe\uffff]|[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g,
    '',
  );
}

const isRecord = (x: unknown): x is Record<string, unknown> => typeof x === 'object' && x !== null && !Array.isArray(x);
const finite = (x: unknown): x is number => typeof x === 'number' && Number.isFinite(x);
const point = (x: unknown): XY | undefined =>
  Array.isArray(x) && x.length === 2 && finite(x[0]) && finite(x[1]) ? [x[0], x[1]] : undefined;

/** One event checked, or nothing when it is malformed. */
export function checkEvent(raw: unknown): TurtleEvent | undefined {
  if (!isRecord(raw) || typeof raw.op !== 'string') return undefined;
  const t = raw.t;
  if (typeof t !== 'number' || !Number.isSafeInteger(t) || t < 0) return undefined;
  switch (raw.op) {
    case 'new': {
      const at = point(raw.at);
      return at && finite(raw.heading) ? { op: 'new', t, at, heading: raw.heading } : undefined;
    }
    case 'move': {
      const from = point(raw.from);
      const to = point(raw.to);
      if (!from || !to || typeof raw.pen !== 'boolean') return undefined;
      const width = finite(raw.width) && raw.width >= 0 ? raw.width : 1;
      return { op: 'move', t, from, to, pen: raw.pen, color: safeColour(raw.color), width };
    }
    case 'turn': {
      if (!finite(raw.from) || !finite(raw.to)) return undefined;
      return { op: 'turn', t, from: raw.from, to: raw.to, ...(finite(raw.by) ? { by: raw.by } : {}) };
    }
    case 'dot': {
      const at = point(raw.at);
      if (!at || !finite(raw.size) || raw.size < 0) return undefined;
      return { op: 'dot', t, at, size: raw.size, color: safeColour(raw.color) };
    }
    case 'fill': {
      if (!Array.isArray(raw.points) || raw.points.length > FILL_POINTS) return undefined;
      const points = raw.points.map(point);
      if (points.length < 3 || points.some((p) => !p)) return undefined;
      return { op: 'fill', t, points: points as XY[], color: safeColour(raw.color) };
    }
    case 'write': {
      const at = point(raw.at);
      if (!at || typeof raw.text !== 'string') return undefined;
      return { op: 'write', t, at, text: cleanText(raw.text.slice(0, TEXT_LIMIT)), color: safeColour(raw.color) };
    }
    case 'clear':
      return { op: 'clear', t };
    default:
      return undefined;
  }
}

/** The trace checked: malformed events dropped, at most the event limit kept. */
export function checkTrace(raw: unknown): CheckedTrace {
  if (!isRecord(raw) || !Array.isArray(raw.events)) return { events: [], truncated: false, dropped: 0 };
  const kept: TurtleEvent[] = [];
  let dropped = 0;
  const limit = Math.min(raw.events.length, TRACE_EVENTS);
  for (let i = 0; i < limit; i++) {
    const e = checkEvent(raw.events[i]);
    if (e) kept.push(e);
    else dropped++;
  }
  return { events: kept, truncated: raw.truncated === true || raw.events.length > TRACE_EVENTS, dropped };
}

/** The turtles that only appeared while another did something: not drawn, not counted. */
export function idleTurtles(events: readonly TurtleEvent[]): ReadonlySet<number> {
  const seen = new Set<number>();
  const acted = new Set<number>();
  for (const e of events) {
    seen.add(e.t);
    if (e.op !== 'new') acted.add(e.t);
  }
  if (acted.size === 0) return new Set();
  return new Set([...seen].filter((t) => !acted.has(t)));
}

/** The amount of a turn: `by` when given, else the shortest way round in (−180, 180]. */
export function turnAmount(e: { readonly from: number; readonly to: number; readonly by?: number }): number {
  if (e.by !== undefined && Number.isFinite(e.by)) return e.by;
  let d = (((e.to - e.from) % 360) + 360) % 360;
  if (d > 180) d -= 360;
  return Math.abs(d) < 1e-9 ? 0 : d;
}

/** The length of a move. */
export const moveLength = (e: { readonly from: XY; readonly to: XY }) =>
  Math.hypot(e.to[0] - e.from[0], e.to[1] - e.from[1]);
