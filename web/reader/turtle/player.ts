// The turtle player: replays a checked trace as an animated drawing with a speed menu and a replay
// button. Strokes of one turtle share paths of up to 256 segments, each changed path is rewritten
// once per frame and at most 4000 events are applied per frame, so long drawings stay smooth.
// Everything reaches the page through DOM calls (attributes and text), never as markup.
import type { Words } from '../../i18n/words';
import { addStyleSheet } from '../../styles/sheets';
import { describeTurtleTrace } from './describe-turtle';
import { checkTrace, idleTurtles, moveLength, turnAmount, type CheckedTrace, type TurtleEvent } from './trace';
import { cursorPoints, svgNumber, type Pose } from './turtle-svg';

/** The player's speeds. */
export const SPEEDS = ['slow', 'normal', 'fast', 'instant'] as const;
/** One of the player's speeds. */
export type Speed = (typeof SPEEDS)[number];
const FACTOR: Readonly<Record<Exclude<Speed, 'instant'>, number>> = { slow: 0.3, normal: 1, fast: 4 };

/** When frames run; tests give their own. */
export interface PlayerScheduler {
  now(): number;
  request(run: () => void): unknown;
  cancel(handle: unknown): void;
}

/** What a player is made with. */
export interface TurtlePlayerOptions {
  readonly trace: unknown;
  readonly words: Words;
  readonly label?: string;
  readonly speed?: Speed;
  readonly start?: 'final' | 'animate';
  readonly maxWidth?: number;
  readonly maxHeight?: number;
  readonly minSize?: number;
  readonly scheduler?: PlayerScheduler;
  readonly reducedMotion?: boolean;
  readonly announce?: (text: string) => void;
  readonly onDone?: () => void;
  readonly onSpeedChange?: (speed: Speed) => void;
  readonly injectStyles?: boolean;
}

/** A live player. */
export interface TurtlePlayer {
  readonly element: HTMLDivElement;
  readonly svg: SVGSVGElement;
  readonly summary: string;
  readonly speed: Speed;
  readonly playing: boolean;
  setSpeed(speed: Speed): void;
  replay(): void;
  finish(): void;
  setTrace(trace: unknown): void;
  destroy(): void;
}

/** The most events applied in one frame. */
export const EVENTS_PER_FRAME = 4000;
/** The most segments one stroke path holds. */
export const PATH_SEGMENTS = 256;

const SVG = 'http://www.w3.org/2000/svg';
let players = 0;

const FRAMES: PlayerScheduler = {
  now: () => (typeof performance !== 'undefined' ? performance.now() : Date.now()),
  request: (run) =>
    typeof requestAnimationFrame === 'function' ? requestAnimationFrame(() => run()) : setTimeout(run, 16),
  cancel: (h) =>
    typeof cancelAnimationFrame === 'function' ? cancelAnimationFrame(h as number) : clearTimeout(h as number),
};

const CSS = `.fenn-turtle{--fenn-turtle-paper:#ffffff;--fenn-turtle-edge:#d5d9de;--fenn-turtle-cursor:#1f2328;--fenn-turtle-note:#7a4a00;font-family:var(--fenn-font-ui);margin:.75rem 0}
:root[data-theme="dark"] .fenn-turtle{--fenn-turtle-paper:#dedbd3;--fenn-turtle-edge:#3a4048;--fenn-turtle-note:#f2bd4b}
@media (prefers-color-scheme:dark){:root:not([data-theme="light"]) .fenn-turtle{--fenn-turtle-paper:#dedbd3;--fenn-turtle-edge:#3a4048;--fenn-turtle-note:#f2bd4b}}
.fenn-turtle-stage{display:inline-block;max-width:100%;background:var(--fenn-turtle-paper);border:1px solid var(--fenn-turtle-edge);border-radius:6px;overflow:hidden}
.fenn-turtle-svg{display:block;max-width:100%;height:auto}
.fenn-turtle-svg text{font-family:var(--fenn-turtle-font,"Literata Variable",Literata,Georgia,serif)}
.fenn-turtle-note{color:var(--fenn-turtle-note);font-size:.875rem;margin:.4rem 0}
.fenn-turtle-controls{display:flex;flex-wrap:wrap;gap:.6rem;align-items:center;margin-top:.5rem}
.fenn-turtle-controls label{font-size:.875rem;font-weight:560;color:var(--fenn-ink-muted)}
.fenn-turtle-speed{min-height:44px;padding:0 .5rem;border:1.5px solid var(--fenn-field-border);border-radius:8px;background:var(--fenn-surface-raised);color:var(--fenn-ink);font:1rem var(--fenn-font-ui)}
.fenn-turtle-replay{min-height:44px;min-width:44px;padding:0 1rem;border:1.5px solid var(--fenn-rule);border-radius:8px;background:var(--fenn-surface-raised);color:var(--fenn-ink);font:560 .9rem var(--fenn-font-ui);cursor:pointer}
.fenn-turtle-replay:focus-visible,.fenn-turtle-speed:focus-visible{outline:2.5px solid var(--fenn-turtle-focus,var(--fenn-focus));outline-offset:3px}
.fenn-turtle-sr{position:absolute;width:1px;height:1px;overflow:hidden;clip:rect(0 0 0 0);white-space:nowrap}`;

/** The playback plan of a trace: each event's end time at speed 1, and the drawing's box. */
export interface Layout {
  readonly trace: CheckedTrace;
  readonly events: readonly TurtleEvent[];
  readonly ends: readonly number[];
  readonly boost: number;
  readonly k: number;
  readonly viewBox: readonly [number, number, number, number];
  readonly width: number;
  readonly height: number;
  readonly idle: ReadonlySet<number>;
}

/** An event's duration at speed 1, in milliseconds. */
export function eventDuration(e: TurtleEvent): number {
  switch (e.op) {
    case 'move': {
      const d = moveLength(e) / 0.4;
      return Number.isFinite(d) ? d : 0;
    }
    case 'turn':
      return Math.abs(turnAmount(e)) / 0.6;
    case 'dot':
    case 'fill':
    case 'write':
      return 60;
    case 'clear':
      return 150;
    default:
      return 0;
  }
}

/** Lays a trace out for playback. */
export function layOut(raw: unknown, box: { maxWidth: number; maxHeight: number; minSize: number }): Layout {
  const trace = checkTrace(raw);
  const idle = idleTurtles(trace.events);
  const events = trace.events.filter((e) => !idle.has(e.t));
  const ends: number[] = [];
  let total = 0;
  for (const e of events) ends.push((total += eventDuration(e)));
  const boost = Math.max(1, total / 15000);

  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  const grow = (x: number, y: number, r = 0) => {
    minX = Math.min(minX, x - r);
    maxX = Math.max(maxX, x + r);
    minY = Math.min(minY, y - r);
    maxY = Math.max(maxY, y + r);
  };
  const met = new Set<number>();
  const texts: { x: number; y: number; n: number }[] = [];
  for (const e of events) {
    if (!met.has(e.t) && e.op !== 'new') grow(0, 0);
    met.add(e.t);
    if (e.op === 'new') grow(e.at[0], e.at[1]);
    else if (e.op === 'move') {
      grow(e.from[0], e.from[1], e.pen ? e.width / 2 : 0);
      grow(e.to[0], e.to[1], e.pen ? e.width / 2 : 0);
    } else if (e.op === 'dot') grow(e.at[0], e.at[1], e.size / 2);
    else if (e.op === 'fill') for (const p of e.points) grow(p[0], p[1]);
    else if (e.op === 'write') {
      grow(e.at[0], e.at[1]);
      texts.push({ x: e.at[0], y: e.at[1], n: Math.min(e.text.length, 80) });
    }
  }
  if (minX === Infinity) [minX, minY, maxX, maxY] = [0, 0, 0, 0];
  const sx = Math.max(20, maxX - minX);
  const sy = Math.max(20, maxY - minY);
  const fit = Math.min((box.maxWidth - 40) / sx, (box.maxHeight - 40) / sy);
  let k = Math.min(1, fit);
  if (Math.max(sx, sy) * k < box.minSize) k = Math.min(box.minSize / Math.max(sx, sy), fit);
  if (!(k > 0) || !Number.isFinite(k)) k = 1;
  const size = 13 / k;
  for (const t of texts) {
    grow(t.x + t.n * size * 0.55, t.y);
    grow(t.x, t.y + 0.8 * size);
  }
  const cx = (minX + maxX) / 2;
  const cy = (minY + maxY) / 2;
  const hx = (maxX - minX || 20) / 2 + 20 / k;
  const hy = (maxY - minY || 20) / 2 + 20 / k;
  return {
    trace,
    events,
    ends,
    boost,
    k,
    viewBox: [cx - hx, -(cy + hy), 2 * hx, 2 * hy],
    width: 2 * hx * k,
    height: 2 * hy * k,
    idle,
  };
}

/** Makes a player in the host element. */
export function createTurtlePlayer(host: HTMLElement, options: TurtlePlayerOptions): TurtlePlayer {
  const doc = host.ownerDocument;
  const words = options.words;
  const frames = options.scheduler ?? FRAMES;
  const box = {
    maxWidth: options.maxWidth ?? 560,
    maxHeight: options.maxHeight ?? 400,
    minSize: options.minSize ?? 220,
  };
  if (options.injectStyles !== false) addStyleSheet(doc, 'fenn-turtle-styles', CSS);
  const reduced =
    options.reducedMotion ??
    (typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches);
  let speed: Speed = reduced ? 'instant' : (options.speed ?? 'normal');
  const id = `fenn-turtle-${++players}`;
  const make = <K extends keyof SVGElementTagNameMap>(tag: K, attrs: Record<string, string> = {}) => {
    const e = doc.createElementNS(SVG, tag);
    for (const [a, v] of Object.entries(attrs)) e.setAttribute(a, v);
    return e;
  };
  const html = <K extends keyof HTMLElementTagNameMap>(tag: K, cls?: string) => {
    const e = doc.createElement(tag);
    if (cls) e.className = cls;
    return e;
  };

  const element = html('div', 'fenn-turtle');
  element.id = id;
  const stage = html('div', 'fenn-turtle-stage');
  const svg = make('svg', { class: 'fenn-turtle-svg', role: 'img', 'aria-describedby': `${id}-summary` });
  svg.setAttribute('aria-label', options.label ?? words.t('turtle.label'));
  const fills = make('g', { class: 'fenn-turtle-fills' });
  const marks = make('g', { class: 'fenn-turtle-marks' });
  const live = make('line', { class: 'fenn-turtle-live', visibility: 'hidden', 'stroke-linecap': 'round' });
  const cursors = make('g', { class: 'fenn-turtle-cursors' });
  svg.append(fills, marks, live, cursors);
  stage.append(svg);
  const note = html('p', 'fenn-turtle-note');
  const controls = html('div', 'fenn-turtle-controls');
  const speedLabel = html('label');
  speedLabel.htmlFor = `${id}-speed`;
  speedLabel.textContent = words.t('turtle.speed');
  const select = html('select', 'fenn-turtle-speed');
  select.id = `${id}-speed`;
  for (const s of SPEEDS) {
    const o = html('option');
    o.value = s;
    o.textContent = words.t(`turtle.${s}`);
    select.append(o);
  }
  const replayButton = html('button', 'fenn-turtle-replay');
  replayButton.type = 'button';
  replayButton.textContent = words.t('turtle.replay');
  replayButton.setAttribute('aria-label', words.t('turtle.replayDrawing'));
  controls.append(speedLabel, select, replayButton);
  const sr = html('p', 'fenn-turtle-sr');
  sr.id = `${id}-summary`;
  element.append(stage, note, controls, sr);
  let region: HTMLElement | undefined;
  if (!options.announce) {
    region = html('div', 'fenn-turtle-sr');
    region.setAttribute('aria-live', 'polite');
    element.append(region);
  }
  host.append(element);
  const say = (text: string) => {
    if (options.announce) options.announce(text);
    else if (region) region.textContent = text;
  };

  let layout!: Layout;
  let summary = '';
  let index = 0;
  let clock = 0;
  let last = 0;
  let frame: unknown;
  let playing = false;
  let announceEnd = true;
  let destroyed = false;
  // Per turtle: its pose, its cursor, its elements (for clear) and its open stroke.
  let poses = new Map<number, Pose>();
  let cursorEls = new Map<number, SVGPolygonElement>();
  let owned = new Map<number, Element[]>();
  type Stroke = {
    t: number;
    color: string;
    width: number;
    path: SVGPathElement;
    d: string[];
    segments: number;
    end: string;
  };
  let strokes = new Map<number, Stroke>();
  const dirty = new Set<Stroke>();

  const minStroke = () => 0.75 / layout.k;
  const own = (t: number, el: Element) => {
    const list = owned.get(t) ?? [];
    list.push(el);
    owned.set(t, list);
  };
  const placeCursor = (t: number, p: Pose) => {
    if (layout.idle.has(t)) return;
    let c = cursorEls.get(t);
    if (!c) {
      c = make('polygon', {
        fill: '#ffffff',
        stroke: 'var(--fenn-turtle-cursor, #1f2328)',
        'stroke-width': svgNumber(0.7 / layout.k),
        'stroke-linejoin': 'round',
      });
      c.setAttribute(
        'points',
        cursorPoints({ x: 0, y: 0, heading: 0 }, 1 / layout.k)
          .map((q) => `${svgNumber(q[0])},${svgNumber(-q[1])}`)
          .join(' '),
      );
      cursors.append(c);
      cursorEls.set(t, c);
    }
    c.setAttribute('transform', `translate(${svgNumber(p.x)} ${svgNumber(-p.y)}) rotate(${svgNumber(-p.heading)})`);
  };
  const pose = (t: number) => poses.get(t) ?? { x: 0, y: 0, heading: 0 };

  const endStroke = (t: number) => strokes.delete(t);
  const apply = (e: TurtleEvent) => {
    switch (e.op) {
      case 'new':
        poses.set(e.t, { x: e.at[0], y: e.at[1], heading: e.heading });
        placeCursor(e.t, pose(e.t));
        return;
      case 'move': {
        poses.set(e.t, { ...pose(e.t), x: e.to[0], y: e.to[1] });
        placeCursor(e.t, pose(e.t));
        if (!e.pen) return;
        const from = `${svgNumber(e.from[0])},${svgNumber(-e.from[1])}`;
        const to = `${svgNumber(e.to[0])},${svgNumber(-e.to[1])}`;
        let s = strokes.get(e.t);
        if (!s || s.color !== e.color || s.width !== e.width || s.segments >= PATH_SEGMENTS) {
          const path = make('path', {
            fill: 'none',
            stroke: e.color,
            'stroke-width': svgNumber(Math.max(e.width, minStroke())),
            'stroke-linecap': 'round',
            'stroke-linejoin': 'round',
          });
          marks.append(path);
          own(e.t, path);
          s = { t: e.t, color: e.color, width: e.width, path, d: [], segments: 0, end: '' };
          strokes.set(e.t, s);
        }
        if (s.end !== from) s.d.push(`M${from}`);
        s.d.push(`L${to}`);
        s.end = to;
        s.segments++;
        dirty.add(s);
        return;
      }
      case 'turn':
        poses.set(e.t, { ...pose(e.t), heading: e.to });
        placeCursor(e.t, pose(e.t));
        return;
      case 'dot': {
        const c = make('circle', {
          cx: svgNumber(e.at[0]),
          cy: svgNumber(-e.at[1]),
          r: svgNumber(Math.max(e.size / 2, minStroke())),
          fill: e.color,
        });
        marks.append(c);
        own(e.t, c);
        endStroke(e.t);
        return;
      }
      case 'fill': {
        const p = make('polygon', { fill: e.color, stroke: 'none' });
        p.setAttribute('points', e.points.map((q) => `${svgNumber(q[0])},${svgNumber(-q[1])}`).join(' '));
        fills.append(p);
        own(e.t, p);
        return;
      }
      case 'write': {
        const text = make('text', {
          x: svgNumber(e.at[0]),
          y: svgNumber(-e.at[1]),
          'font-size': svgNumber(13 / layout.k),
          fill: e.color,
        });
        text.textContent = e.text;
        marks.append(text);
        own(e.t, text);
        endStroke(e.t);
        return;
      }
      case 'clear':
        for (const el of owned.get(e.t) ?? []) el.remove();
        owned.set(e.t, []);
        endStroke(e.t);
        return;
    }
  };
  const writePaths = () => {
    for (const s of dirty) s.path.setAttribute('d', s.d.join(''));
    dirty.clear();
  };

  const clearDrawing = () => {
    fills.replaceChildren();
    marks.replaceChildren();
    cursors.replaceChildren();
    poses = new Map();
    cursorEls = new Map();
    owned = new Map();
    strokes = new Map();
    dirty.clear();
    live.setAttribute('visibility', 'hidden');
    index = 0;
    clock = 0;
  };

  const showPartial = () => {
    const e = layout.events[index];
    live.setAttribute('visibility', 'hidden');
    if (!e) return;
    const start = index === 0 ? 0 : layout.ends[index - 1];
    const span = layout.ends[index] - start;
    const f = span > 0 ? Math.min(1, Math.max(0, (clock - start) / span)) : 1;
    if (e.op === 'move') {
      const x = e.from[0] + (e.to[0] - e.from[0]) * f;
      const y = e.from[1] + (e.to[1] - e.from[1]) * f;
      placeCursor(e.t, { ...pose(e.t), x, y });
      if (e.pen) {
        live.setAttribute('x1', svgNumber(e.from[0]));
        live.setAttribute('y1', svgNumber(-e.from[1]));
        live.setAttribute('x2', svgNumber(x));
        live.setAttribute('y2', svgNumber(-y));
        live.setAttribute('stroke', e.color);
        live.setAttribute('stroke-width', svgNumber(Math.max(e.width, minStroke())));
        live.setAttribute('visibility', 'visible');
      }
    } else if (e.op === 'turn') {
      const p = pose(e.t);
      placeCursor(e.t, { ...p, heading: e.from + turnAmount(e) * f });
    }
  };

  const done = () => {
    playing = false;
    live.setAttribute('visibility', 'hidden');
    element.setAttribute('data-state', 'done');
    if (announceEnd) {
      say(words.t('turtle.finished', { summary }));
      options.onDone?.();
    }
  };

  const finish = () => {
    if (frame !== undefined) frames.cancel(frame);
    frame = undefined;
    while (index < layout.events.length) apply(layout.events[index++]);
    writePaths();
    if (playing || element.getAttribute('data-state') !== 'done') done();
  };

  const tick = () => {
    frame = undefined;
    if (destroyed || !playing) return;
    const now = frames.now();
    const dt = Math.min(100, Math.max(0, now - last));
    last = now;
    clock += dt * (speed === 'instant' ? Infinity : FACTOR[speed]) * layout.boost;
    let applied = 0;
    while (index < layout.events.length && layout.ends[index] <= clock && applied < EVENTS_PER_FRAME) {
      apply(layout.events[index++]);
      applied++;
    }
    if (applied === EVENTS_PER_FRAME && index < layout.events.length && layout.ends[index] <= clock)
      clock = layout.ends[index - 1];
    writePaths();
    if (index >= layout.events.length) {
      done();
      return;
    }
    showPartial();
    frame = frames.request(tick);
  };

  const play = (announce: boolean) => {
    if (frame !== undefined) frames.cancel(frame);
    frame = undefined;
    clearDrawing();
    announceEnd = announce;
    playing = true;
    element.setAttribute('data-state', 'playing');
    if (speed === 'instant') {
      finish();
      return;
    }
    last = frames.now();
    frame = frames.request(tick);
  };

  const load = (trace: unknown) => {
    layout = layOut(trace, box);
    summary = describeTurtleTrace(trace, words);
    sr.textContent = summary;
    const [x, y, w, h] = layout.viewBox;
    svg.setAttribute('viewBox', `${svgNumber(x)} ${svgNumber(y)} ${svgNumber(w)} ${svgNumber(h)}`);
    svg.setAttribute('width', svgNumber(layout.width));
    svg.setAttribute('height', svgNumber(layout.height));
    if (layout.trace.truncated) {
      note.textContent = words.t('turtle.stops', {
        count: String(layout.trace.events.length),
        n: layout.trace.events.length,
      });
      note.hidden = false;
    } else {
      note.textContent = '';
      note.hidden = true;
    }
  };

  select.addEventListener('change', () => {
    const chosen = select.value as Speed;
    if (!(SPEEDS as readonly string[]).includes(chosen)) return;
    speed = chosen;
    if (speed === 'instant' && playing) finish();
    options.onSpeedChange?.(speed);
  });
  replayButton.addEventListener('click', () => play(true));

  load(options.trace);
  if (options.start === 'final') {
    const chosen = speed;
    speed = 'instant';
    play(false);
    speed = chosen;
  } else play(true);
  select.value = speed;

  return {
    element,
    svg,
    get summary() {
      return summary;
    },
    get speed() {
      return speed;
    },
    get playing() {
      return playing;
    },
    setSpeed(next) {
      if (destroyed) return;
      speed = next;
      select.value = next;
      if (next === 'instant' && playing) finish();
    },
    replay: () => !destroyed && play(true),
    finish: () => !destroyed && finish(),
    setTrace(trace) {
      if (destroyed) return;
      load(trace);
      play(true);
    },
    destroy() {
      if (destroyed) return;
      destroyed = true;
      if (frame !== undefined) frames.cancel(frame);
      frame = undefined;
      element.remove();
    },
  };
}
