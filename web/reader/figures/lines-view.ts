// An answer figure made interactive: the drawing and its hidden description in the page, with a
// position marker dragged along a line or tape or moved over a grid's cells, parameter markers and
// bar ends dragged, cells toggled and regions' colours cycled, by pointer and by keyboard.
import type { LinesFigure } from '../views/figure-model';
import { describeLinesFigure } from './lines-describe';
import type { LinesGeometry, LinesOverlay, LinesWords } from './lines-parts';
import { renderLinesFigure } from './lines-render';
import { addLinesStyles } from './lines-styles';
import { defaultPositionStep, figureNumber, lineValueText, snapTo } from './lines-text';
import { frameMoves, windowFrames } from './frame-moves';
import { patchElement } from './svg-patch';

/** What a view is made from. */
export interface LinesViewOptions {
  readonly figure: LinesFigure;
  readonly overlay?: LinesOverlay;
  readonly label?: string;
  readonly words: LinesWords;
  readonly width?: number;
  readonly onParam?: (name: string, value: number) => void;
  /** One value on a line or tape; a row and a column (from 1) on a grid. */
  readonly onPosition?: (at: number | readonly [number, number]) => void;
  readonly onToggle?: (toggle: string | undefined, values: number[]) => void;
  readonly announce?: (text: string) => void;
  /** Ids of further texts that describe the figure (a help line, a verdict). */
  readonly describedBy?: string;
}

/** A mounted view. */
export interface LinesView {
  readonly element: HTMLDivElement;
  /** Redraws with any of a new figure, overlay or label; a new overlay keeps the focus unless it sets its own. */
  update(next: { figure?: LinesFigure; overlay?: LinesOverlay; label?: string }): void;
  destroy(): void;
}

/** A draggable thing: what it sets, its range and step, and how its value reads. */
interface Slider {
  readonly min: number;
  readonly max: number;
  readonly step: number;
  readonly origin: number;
  readonly value: number;
  /** Added to a pointer's value before snapping (a bar end measures from its part's start). */
  readonly from: number;
  readonly set: (v: number) => void;
  readonly text: (v: number) => string;
}

const randomId = (): string => Array.from({ length: 8 }, () => Math.floor(Math.random() * 36).toString(36)).join('');

/** Mounts an answer figure in a host element. */
export function createLinesView(host: HTMLElement, options: LinesViewOptions): LinesView {
  const doc = host.ownerDocument;
  addLinesStyles(doc);
  let figure = options.figure;
  let overlay: LinesOverlay = options.overlay ?? {};
  let label = options.label;
  const { words } = options;
  // Without a given width the figure is drawn at its host's width, so its texts keep their size.
  const measure = (): number => {
    const w = host.clientWidth;
    return w > 0 ? Math.min(560, Math.max(280, Math.round(w))) : 480;
  };
  let width = options.width ?? measure();
  let geometry: LinesGeometry;
  let destroyed = false;
  let drag: { pointer: number; key: string; changed: boolean } | undefined;
  // Where the drawing sits while a drag runs: read once, not after every redraw (which would make
  // the engine lay the page out in the middle of a move); a scroll reads it again.
  let dragBox: DOMRect | undefined;
  // What the drawing shows now, so a redraw that would draw the same thing touches nothing.
  let drawnFrom = '';
  let describedFigure: LinesFigure | undefined;
  let focusKey: string | undefined;

  const element = doc.createElement('div');
  element.className = 'fenn-lines';
  const frame = doc.createElement('div');
  frame.className = 'fenn-lines-frame';
  const desc = doc.createElement('p');
  desc.className = 'fenn-visually-hidden fenn-lines-desc';
  desc.id = `fenn-lines-${randomId()}`;
  element.append(frame, desc);
  host.append(element);

  const svg = (): SVGSVGElement | null => frame.querySelector('svg');
  const say = (text: string) => options.announce?.(text);
  const d = () => (figure.kind === 'line' && figure.fractions && figure.fractions > 1 ? figure.fractions : undefined);
  const numText = (v: number) => (figure.kind === 'line' ? lineValueText(v, d(), words) : figureNumber(v, words));
  const positionName = () => overlay.position?.label ?? words.t('lines.marker');
  const canToggle = () =>
    overlay.disabled !== true &&
    (figure.kind === 'grid' || figure.kind === 'map') &&
    (figure.toggle !== undefined || overlay.answerToggle === true);

  let drawnFigure: LinesFigure | undefined;
  function render(): void {
    const inputs = JSON.stringify([width, label, overlay, drag?.key]);
    if (figure === drawnFigure && inputs === drawnFrom && svg()) return;
    drawnFigure = figure;
    drawnFrom = inputs;
    const got = renderLinesFigure(figure, { width, words, overlay, label });
    geometry = got.geometry;
    // The newer drawing is made aside and only what differs is changed in the page.
    const made = doc.createElement('div');
    made.innerHTML = got.svg;
    const next = made.firstElementChild;
    next?.setAttribute('aria-describedby', [desc.id, options.describedBy].filter(Boolean).join(' '));
    if (drag) findKey(next, drag.key)?.classList.add('is-dragging');
    const now = svg();
    if (now && next && now.localName === next.localName) patchElement(now, next);
    else frame.replaceChildren(...Array.from(made.childNodes));
    if (figure !== describedFigure) {
      describedFigure = figure;
      desc.textContent = describeLinesFigure(figure, words);
    }
  }

  function keyOf(target: Element | null): string | undefined {
    const el = target?.closest('[data-drag],[data-cell],[data-region]');
    if (!el) return undefined;
    for (const name of ['data-drag', 'data-cell', 'data-region']) {
      const v = el.getAttribute(name);
      if (v !== null) return `${name}=${v}`;
    }
    return undefined;
  }

  function findKey(within: Element | null, key: string | undefined): HTMLElement | SVGElement | null {
    if (!key || !within) return null;
    const [name, value] = [key.slice(0, key.indexOf('=')), key.slice(key.indexOf('=') + 1)];
    return (
      Array.from(within.querySelectorAll<SVGElement>(`[${name}]`)).find((e) => e.getAttribute(name) === value) ?? null
    );
  }
  const elementFor = (key: string | undefined) => findKey(frame, key);

  /** Redraws and gives the focus back to what had it, when its element had to be made anew. */
  function redraw(): void {
    const active = doc.activeElement;
    const had = active && frame.contains(active) ? keyOf(active) : undefined;
    render();
    if (!had || (doc.activeElement && frame.contains(doc.activeElement))) return;
    (elementFor(had) as HTMLElement | null)?.focus?.({ preventScroll: true });
  }

  function positionSlider(): Slider | undefined {
    const pos = overlay.position;
    if (!pos || (figure.kind !== 'line' && figure.kind !== 'tape')) return undefined;
    const lo = figure.kind === 'line' ? figure.axes[0].lo : figure.lo;
    const hi = figure.kind === 'line' ? figure.axes[0].hi : figure.hi;
    return {
      min: lo,
      max: hi,
      step: pos.step ?? defaultPositionStep(figure),
      origin: lo,
      value: typeof pos.at === 'number' ? pos.at : lo,
      from: 0,
      set: (v) => {
        overlay = { ...overlay, position: { ...pos, at: v } };
        options.onPosition?.(v);
        redraw();
      },
      text: (v) => `${positionName()}: ${numText(v)}`,
    };
  }

  function paramSlider(name: string): Slider | undefined {
    const setParam = (v: number) => options.onParam?.(name, v);
    if (figure.kind === 'line') {
      const m = figure.items.find((i) => i.kind === 'marker' && i.param.name === name);
      if (!m || m.kind !== 'marker') return undefined;
      const p = m.param;
      const shown = p.label ?? m.label ?? p.name;
      return {
        min: p.min,
        max: p.max,
        step: p.step,
        origin: p.origin,
        value: m.at,
        from: 0,
        set: setParam,
        text: (v) => `${shown} = ${numText(v)}`,
      };
    }
    if (figure.kind === 'tape') {
      for (const row of figure.rows) {
        const seg = row.segments.find((s) => s.param?.name === name);
        if (!seg?.param) continue;
        const p = seg.param;
        const shown = p.label ?? p.name;
        return {
          min: p.min,
          max: p.max,
          step: p.step,
          origin: p.origin,
          value: seg.to - seg.from,
          from: seg.from,
          set: setParam,
          text: (v) => `${shown} = ${numText(v)}`,
        };
      }
    }
    return undefined;
  }

  function sliderFor(drag: string): Slider | undefined {
    if (drag === 'position') return positionSlider();
    if (drag.startsWith('param:')) return paramSlider(drag.slice(6));
    return undefined;
  }

  // A position that says whether it is disabled answers for itself: an explore locks its other
  // parts until a prediction is committed, while the prediction's marker still moves.
  const positionDisabled = () => overlay.position?.disabled ?? overlay.disabled === true;

  function disabledAt(el: Element): boolean {
    if (el.getAttribute('aria-disabled') === 'true') return true;
    return el.getAttribute('data-drag') === 'position' ? positionDisabled() : overlay.disabled === true;
  }

  /** A pointer's position in figure units; the origin while the figure has no rendered width. */
  function toFigure(e: { clientX: number; clientY: number }): { x: number; y: number } {
    const s = svg();
    const box = drag ? (dragBox ??= s?.getBoundingClientRect()) : s?.getBoundingClientRect();
    if (!s || !box || box.width <= 0) return { x: 0, y: 0 };
    const view = s.viewBox?.baseVal;
    const fw = view && view.width ? view.width : width;
    const fh = view && view.height ? view.height : box.height;
    return { x: ((e.clientX - box.left) * fw) / box.width, y: ((e.clientY - box.top) * fh) / (box.height || 1) };
  }

  /** A pointer's value along the line or tape axis. */
  function axisValue(x: number, s: Slider): number {
    const g = geometry;
    if (g.kind !== 'line' && g.kind !== 'tape') return s.value;
    const lo = g.kind === 'line' ? g.axes[0].lo : g.lo;
    const hi = g.kind === 'line' ? g.axes[0].hi : g.hi;
    const v = lo + ((x - g.x0) / (g.x1 - g.x0)) * (hi - lo);
    return v - s.from;
  }

  function cellAt(p: { x: number; y: number }, hold: boolean): [number, number] | undefined {
    const g = geometry;
    if (g.kind !== 'grid' && g.kind !== 'map') return undefined;
    let r = Math.floor((p.y - g.y0) / g.cell) + 1;
    let c = Math.floor((p.x - g.x0) / g.cell) + 1;
    if (!hold && (r < 1 || c < 1 || r > g.rows || c > g.cols)) return undefined;
    r = Math.min(g.rows, Math.max(1, r));
    c = Math.min(g.cols, Math.max(1, c));
    return [r, c];
  }

  function setSlider(s: Slider, v: number): boolean {
    const snapped = snapTo(v, s.origin, s.step, s.min, s.max);
    if (snapped === s.value) return false;
    s.set(snapped);
    return true;
  }

  function setCell(at: [number, number]): void {
    const pos = overlay.position;
    if (!pos) return;
    const was = Array.isArray(pos.at) ? (pos.at as readonly number[]) : undefined;
    if (was && was[0] === at[0] && was[1] === at[1]) return;
    overlay = { ...overlay, position: { ...pos, at } };
    options.onPosition?.(at);
    redraw();
  }

  function toggleCell(index: number): void {
    if (figure.kind !== 'grid' || !canToggle()) return;
    const values = figure.shades.map((s) => (s >= 0.5 ? 1 : 0));
    values[index] = values[index] ? 0 : 1;
    const row = Math.floor(index / figure.cols) + 1;
    const col = (index % figure.cols) + 1;
    options.onToggle?.(figure.toggle, values);
    say(words.t(values[index] ? 'lines.cellShaded' : 'lines.cellBlank', { row, col }));
  }

  function setRegion(name: string, colour?: number): void {
    if (figure.kind !== 'map' || !canToggle()) return;
    const i = figure.regions.indexOf(name);
    if (i < 0) return;
    const values = figure.values.slice();
    const next = colour ?? (values[i] >= figure.colours ? 0 : values[i] + 1);
    if (next < 0 || next > figure.colours) return;
    values[i] = next;
    options.onToggle?.(figure.toggle, values);
    say(next ? words.t('lines.regionSetColour', { name, k: next }) : words.t('lines.regionSetNone', { name }));
  }

  function moveFocus(key: string): void {
    focusKey = key;
    overlay = { ...overlay, focus: key.startsWith('data-cell=') ? Number(key.slice(10)) : key.slice(12) };
    render();
    (elementFor(key) as HTMLElement | null)?.focus?.({ preventScroll: true });
  }

  const onPointerDown = (e: PointerEvent) => {
    if (e.button !== 0 || destroyed) return;
    const target = e.target as Element;
    const dragEl = target.closest('[data-drag]');
    const p = toFigure(e);
    if (dragEl && !disabledAt(dragEl)) {
      const key = dragEl.getAttribute('data-drag')!;
      if (key === 'position' && (figure.kind === 'grid' || figure.kind === 'map')) {
        const at = cellAt(p, false);
        if (!at) return;
        e.preventDefault();
        startDrag(e, `data-drag=${key}`);
        (dragEl as HTMLElement).focus?.({ preventScroll: true });
        setCell(at);
        return;
      }
      if (!sliderFor(key)) return;
      e.preventDefault();
      startDrag(e, `data-drag=${key}`);
      (dragEl as HTMLElement).focus?.({ preventScroll: true });
      return;
    }
    if (target.closest('[data-axis]')) {
      const s = positionSlider();
      if (!s || positionDisabled()) return;
      e.preventDefault();
      setSlider(s, axisValue(p.x, s));
      startDrag(e, 'data-drag=position');
      (elementFor('data-drag=position') as HTMLElement | null)?.focus?.({ preventScroll: true });
      return;
    }
    const cell = target.closest('[data-cell]');
    if (cell) {
      e.preventDefault();
      const index = Number(cell.getAttribute('data-cell'));
      focusKey = `data-cell=${index}`;
      overlay = { ...overlay, focus: index };
      toggleCell(index);
      return;
    }
    const region = target.closest('[data-region]');
    if (region) {
      e.preventDefault();
      const name = region.getAttribute('data-region')!;
      overlay = { ...overlay, focus: name };
      setRegion(name);
    }
  };

  const onScroll = () => {
    dragBox = undefined;
  };

  function startDrag(e: PointerEvent, key: string): void {
    drag = { pointer: e.pointerId, key, changed: false };
    dragBox = undefined;
    doc.addEventListener('scroll', onScroll, { capture: true, passive: true });
    try {
      // The frame holds the capture: every change redraws the svg, which would drop a capture on its parts.
      frame.setPointerCapture?.(e.pointerId);
    } catch {
      // A pointer that cannot be captured still drags while it stays over the figure.
    }
    elementFor(key)?.classList.add('is-dragging');
  }

  const onPointerMove = (e: PointerEvent) => {
    if (!drag || e.pointerId !== drag.pointer) return;
    moves.push({ clientX: e.clientX, clientY: e.clientY });
  };

  // A fast pointer's moves within one frame draw once, at the newest place.
  const moves = frameMoves(windowFrames(doc.defaultView), (e: { clientX: number; clientY: number }) => {
    if (!drag || destroyed) return;
    const p = toFigure(e);
    const key = drag.key.slice('data-drag='.length);
    if (key === 'position' && (figure.kind === 'grid' || figure.kind === 'map')) {
      const at = cellAt(p, true);
      if (at) setCell(at);
      drag.changed = true;
      return;
    }
    const s = sliderFor(key);
    if (s && setSlider(s, axisValue(p.x, s))) drag.changed = true;
  });

  const endDrag = (e: PointerEvent) => {
    if (!drag || e.pointerId !== drag.pointer) return;
    moves.flush();
    moves.cancel();
    const key = drag.key.slice('data-drag='.length);
    drag = undefined;
    dragBox = undefined;
    doc.removeEventListener('scroll', onScroll, { capture: true });
    elementFor(`data-drag=${key}`)?.classList.remove('is-dragging');
    if ((figure.kind === 'grid' || figure.kind === 'map') && key === 'position') {
      const at = overlay.position?.at;
      if (Array.isArray(at)) say(words.t('lines.pickerMoved', { name: positionName(), row: at[0], col: at[1] }));
      return;
    }
    const s = sliderFor(key);
    if (s) say(s.text(s.value));
  };

  const onKeyDown = (e: KeyboardEvent) => {
    if (destroyed || e.altKey || e.ctrlKey || e.metaKey) return;
    const target = e.target as Element;
    const dragEl = target.closest('[data-drag]');
    if (dragEl) {
      if (disabledAt(dragEl) || drag) return;
      const key = dragEl.getAttribute('data-drag')!;
      if (key === 'position' && figure.kind === 'grid') {
        const moves: Record<string, [number, number]> = {
          ArrowUp: [-1, 0],
          ArrowDown: [1, 0],
          ArrowLeft: [0, -1],
          ArrowRight: [0, 1],
        };
        const m = moves[e.key];
        if (!m) return;
        e.preventDefault();
        const was = overlay.position?.at;
        const at: [number, number] = Array.isArray(was)
          ? [Math.min(figure.rows, Math.max(1, was[0] + m[0])), Math.min(figure.cols, Math.max(1, was[1] + m[1]))]
          : [1, 1];
        setCell(at);
        say(words.t('lines.pickerMoved', { name: positionName(), row: at[0], col: at[1] }));
        return;
      }
      const s = sliderFor(key);
      if (!s) return;
      const big = e.shiftKey ? 10 : 1;
      const steps: Record<string, number> = {
        ArrowRight: big,
        ArrowUp: big,
        ArrowLeft: -big,
        ArrowDown: -big,
        PageUp: 10,
        PageDown: -10,
      };
      let v: number | undefined;
      if (e.key in steps) v = s.value + steps[e.key] * s.step;
      else if (e.key === 'Home') v = s.min;
      else if (e.key === 'End') v = s.max;
      if (v === undefined) return;
      e.preventDefault();
      setSlider(s, v);
      const now = sliderFor(key) ?? s;
      say(now.text(key === 'position' ? now.value : snapTo(v, s.origin, s.step, s.min, s.max)));
      return;
    }
    const cell = target.closest('[data-cell]');
    if (cell && figure.kind === 'grid') {
      const i = Number(cell.getAttribute('data-cell'));
      if (e.key === ' ' || e.key === 'Enter') {
        e.preventDefault();
        toggleCell(i);
        return;
      }
      const moves: Record<string, number> = {
        ArrowLeft: -1,
        ArrowRight: 1,
        ArrowUp: -figure.cols,
        ArrowDown: figure.cols,
      };
      if (!(e.key in moves)) return;
      e.preventDefault();
      const j = i + moves[e.key];
      if (j < 0 || j >= figure.rows * figure.cols) return;
      moveFocus(`data-cell=${j}`);
      return;
    }
    const region = target.closest('[data-region]');
    if (region && figure.kind === 'map') {
      const name = region.getAttribute('data-region')!;
      if (e.key === ' ' || e.key === 'Enter') {
        e.preventDefault();
        setRegion(name);
        return;
      }
      if (/^\d$/u.test(e.key)) {
        const k = Number(e.key);
        if (k <= figure.colours) {
          e.preventDefault();
          setRegion(name, k);
        }
        return;
      }
      const delta =
        e.key === 'ArrowRight' || e.key === 'ArrowDown' ? 1 : e.key === 'ArrowLeft' || e.key === 'ArrowUp' ? -1 : 0;
      if (!delta) return;
      e.preventDefault();
      const i = figure.regions.indexOf(name) + delta;
      if (i < 0 || i >= figure.regions.length) return;
      moveFocus(`data-region=${figure.regions[i]}`);
    }
  };

  const onFocusIn = (e: FocusEvent) => {
    focusKey = keyOf(e.target as Element) ?? focusKey;
  };

  frame.addEventListener('pointerdown', onPointerDown);
  frame.addEventListener('pointermove', onPointerMove);
  frame.addEventListener('pointerup', endDrag);
  frame.addEventListener('pointercancel', endDrag);
  frame.addEventListener('lostpointercapture', endDrag as EventListener);
  frame.addEventListener('keydown', onKeyDown);
  frame.addEventListener('focusin', onFocusIn);
  const resize =
    options.width === undefined && typeof ResizeObserver !== 'undefined'
      ? new ResizeObserver(() => {
          const w = measure();
          if (destroyed || drag || Math.abs(w - width) <= 0.02 * width) return;
          width = w;
          redraw();
        })
      : undefined;
  resize?.observe(host);
  render();

  return {
    element,
    update(next) {
      if (destroyed) return;
      if (next.figure) figure = next.figure;
      if (next.label !== undefined) label = next.label;
      if (next.overlay) {
        const focus = next.overlay.focus ?? overlay.focus;
        // A drag in progress keeps its own position until it is released.
        const held = drag?.key === 'data-drag=position' ? overlay.position?.at : undefined;
        overlay = { ...next.overlay, focus };
        if (held !== undefined && overlay.position)
          overlay = { ...overlay, position: { ...overlay.position, at: held } };
      }
      redraw();
    },
    destroy() {
      if (destroyed) return;
      destroyed = true;
      moves.cancel();
      doc.removeEventListener('scroll', onScroll, { capture: true });
      resize?.disconnect();
      frame.removeEventListener('pointerdown', onPointerDown);
      frame.removeEventListener('pointermove', onPointerMove);
      frame.removeEventListener('pointerup', endDrag);
      frame.removeEventListener('pointercancel', endDrag);
      frame.removeEventListener('lostpointercapture', endDrag as EventListener);
      frame.removeEventListener('keydown', onKeyDown);
      frame.removeEventListener('focusin', onFocusIn);
      element.remove();
    },
  };
}
