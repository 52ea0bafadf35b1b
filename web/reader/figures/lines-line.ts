// The number line drawn: one axis or two lined up, ticks with whole, fraction or nice labels,
// stretches, jumps, points and draggable markers, each label kept clear of the others, and the
// learner's position and the expected answer laid over it.
import type { LineFigure, LineItem } from '../views/figure-model';
import { lineTicks } from './lines-ticks';
import {
  boxesMeet,
  el,
  figureNumber,
  lineEl,
  lineValueText,
  n2,
  textEl,
  textWidth,
  fractionParts,
  wantsMixed,
  type Box,
} from './lines-text';
import { C, group, sliderAttrs, type LinesBody, type LinesOverlay, type LinesRenderOptions } from './lines-parts';

const FRACTION_LIKE = /^[-\u2212]?(\d+ )?\d+\/\d+$/u;

/** The number line's drawing at width W. */
export function renderLine(fig: LineFigure, W: number, options: LinesRenderOptions): LinesBody {
  const { words } = options;
  const screen = options.screen !== false;
  const overlay = options.overlay ?? {};
  const major = (options.ticks ?? words.presentation?.numberLineTicks) === 'major';
  const d = fig.fractions && fig.fractions > 1 ? fig.fractions : undefined;
  const text = (v: number) => lineValueText(v, d, words);
  const axes = fig.axes.slice(0, 2);
  const a0 = axes[0];
  const labels = axes.map((a) => a.label).filter((l): l is string => !!l);
  const column = labels.length ? Math.max(...labels.map((l) => textWidth(l, 12))) + 10 : 0;
  const x0 = Math.max(18 + column, column + textWidth(text(a0.lo), 11) / 2 + 4);
  const x1 = W - Math.max(22, textWidth(text(a0.hi), 11) / 2 + 4);
  const xOf = (axis: number, v: number) => {
    const a = axes[axis] ?? a0;
    return x0 + ((v - a.lo) / (a.hi - a.lo)) * (x1 - x0);
  };
  const items = fig.items.filter((i) => i.axis < axes.length);

  // Jump labels first, relative to their axis, since they decide how high the first axis sits.
  const reserved: Box[] = items
    .filter((i) => i.kind === 'marker')
    .map((m) => {
      const x = xOf(m.axis, (m as { at: number }).at);
      return { axis: m.axis, box: { x0: x - 9, y0: -31, x1: x + 9, y1: -13 } };
    })
    .map((r) => ({ ...r.box, y0: r.box.y0 + r.axis * 1e6, y1: r.box.y1 + r.axis * 1e6 }));
  const jumpLabels = new Map<LineItem, { x: number; dy: number }>();
  for (const item of items) {
    if (item.kind !== 'jump' || !item.label) continue;
    const xa = xOf(item.axis, item.from);
    const xb = xOf(item.axis, item.to);
    if (Math.abs(xb - xa) <= 0.5) continue;
    const h = Math.min(34, Math.abs(xb - xa) / 2 + 8);
    const mid = (xa + xb) / 2;
    const w = textWidth(item.label, 12);
    const shifts = [0];
    for (let s = 6; s <= Math.max(24, w); s += 6) shifts.push(s, -s);
    let placed: { x: number; dy: number } | undefined;
    for (let k = 0; k <= (item.axis === 0 ? 3 : 1) && !placed; k++) {
      const dy = -(6 + h + 16 * k);
      for (const s of shifts) {
        const box = {
          x0: mid + s - w / 2,
          y0: dy - 12 + item.axis * 1e6,
          x1: mid + s + w / 2,
          y1: dy + 3 + item.axis * 1e6,
        };
        if (box.x0 < 0 || box.x1 > W || reserved.some((r) => boxesMeet(r, box))) continue;
        reserved.push(box);
        placed = { x: mid + s, dy };
        break;
      }
    }
    jumpLabels.set(item, placed ?? { x: mid, dy: -(h + 6) });
  }
  const highest = Math.min(0, ...[...jumpLabels.entries()].filter(([i]) => i.axis === 0).map(([, p]) => p.dy - 12));
  const y0 = Math.max(54, 4 - highest);
  const ys = axes.map((_, i) => y0 + i * (d ? 84 : 74));

  const parts: string[] = [];
  const placedBoxes: Box[] = [];
  // Axes, their labels and the band the learner presses.
  axes.forEach((a, i) => {
    const y = ys[i];
    parts.push(lineEl(x0, y, x1 + 6, y, C.ink, 1.75));
    parts.push(
      el('path', {
        d: `M${n2(x1 + 10)} ${n2(y)}L${n2(x1 + 2)} ${n2(y - 4.5)}L${n2(x1 + 2)} ${n2(y + 4.5)}Z`,
        style: `fill:${C.ink}`,
      }),
    );
    if (a.label) parts.push(textEl(x0 - 12, y + 4, a.label, { fill: C.ink, size: 12, italic: true, anchor: 'end' }));
  });
  if (screen) {
    parts.push(
      el('rect', {
        class: 'fenn-lines-band',
        'data-axis': '0',
        x: x0 - 8,
        y: ys[0] - 14,
        width: x1 - x0 + 16,
        height: 28,
        style: 'fill:transparent',
      }),
    );
  }

  // Ticks at the first axis's values, on every axis at the same x.
  const tickSize = major ? 16 : 11;
  const ticks = lineTicks(
    { lo: a0.lo, hi: a0.hi, length: x1 - x0, fractions: d, tickStep: fig.tickStep, major },
    words,
  );
  const mixed = wantsMixed(words);
  for (const tick of ticks) {
    const x = xOf(0, tick.value);
    const half = tick.level === 0 ? 9 : tick.level === 1 ? 6 : 3.5;
    ys.forEach((y) =>
      parts.push(lineEl(x, y - half, x, y + half, tick.level === 0 ? C.ink : C.axis, tick.level === 0 ? 1.25 : 1)),
    );
    if (!tick.label) continue;
    const y = ys[0];
    const parts2 = fractionParts(tick.value, d, mixed);
    const tickStyle = { fill: C.tick, size: tickSize, anchor: 'middle' as const };
    if (parts2) {
      parts.push(stackedFraction(x, y + 10, parts2.negative, parts2.whole, parts2.num, parts2.den, C.tick));
      placedBoxes.push({ x0: x - 12, y0: y + 10, x1: x + 12, y1: y + 36 });
    } else {
      parts.push(textEl(x, y + 10 + tickSize * 0.85, tick.label, tickStyle));
      const w = textWidth(tick.label, tickSize);
      placedBoxes.push({ x0: x - w / 2, y0: y + 10, x1: x + w / 2, y1: y + 12 + tickSize });
    }
    if (axes[1]) {
      const b = axes[1];
      const v = b.lo + ((x - x0) / (x1 - x0)) * (b.hi - b.lo);
      parts.push(
        textEl(x, ys[1] + 10 + 11 * 0.85, figureNumber(v, words), { fill: C.tick, size: 11, anchor: 'middle' }),
      );
    }
  }

  const free = (box: Box) => box.x0 >= 0 && box.x1 <= W && !placedBoxes.some((b) => boxesMeet(b, box));
  const sliderDisabled = overlay.disabled === true;
  let stretchRoom = 0;
  const stretchLabels: { label: string; x: number; y: number }[] = [];

  for (const item of items) {
    if (item.kind !== 'interval') continue;
    const y = ys[item.axis];
    const xa = xOf(item.axis, item.from);
    const xb = xOf(item.axis, item.to);
    parts.push(
      group(
        { class: 'fenn-lines-interval', style: 'opacity:0.55' },
        lineEl(xa, y, xb, y, C.series(2), 7) +
          lineEl(xa, y - 8, xa, y + 8, C.series(2), 2) +
          lineEl(xb, y - 8, xb, y + 8, C.series(2), 2),
      ),
    );
    if (item.label) stretchLabels.push({ label: item.label, x: (xa + xb) / 2, y });
  }
  for (const item of items) {
    if (item.kind !== 'jump') continue;
    const y = ys[item.axis];
    const xa = xOf(item.axis, item.from);
    const xb = xOf(item.axis, item.to);
    const h = Math.min(34, Math.abs(xb - xa) / 2 + 8);
    const mid = (xa + xb) / 2;
    const tx = xb - mid;
    const ty = 2 * h;
    const len = Math.hypot(tx, ty) || 1;
    const ux = tx / len;
    const uy = ty / len;
    const bx = xb - 7 * ux;
    const by = y - 7 * uy;
    const head = `M${n2(xb)} ${n2(y)}L${n2(bx - 4 * uy)} ${n2(by + 4 * ux)}L${n2(bx + 4 * uy)} ${n2(by - 4 * ux)}Z`;
    let content =
      el('path', {
        d: `M${n2(xa)} ${n2(y)}Q${n2(mid)} ${n2(y - 2 * h)} ${n2(xb)} ${n2(y)}`,
        style: `fill:none;stroke:${C.series(0)};stroke-width:2;stroke-linecap:round`,
      }) + el('path', { d: head, style: `fill:${C.series(0)}` });
    const at = jumpLabels.get(item);
    if (at && item.label) {
      content += textEl(at.x, y + at.dy, item.label, { fill: C.ink, size: 12, anchor: 'middle' });
      placedBoxes.push({
        x0: at.x - textWidth(item.label, 12) / 2,
        y0: y + at.dy - 12,
        x1: at.x + textWidth(item.label, 12) / 2,
        y1: y + at.dy + 3,
      });
    }
    parts.push(group({ class: 'fenn-lines-jump' }, content));
  }
  for (const item of items) {
    if (item.kind !== 'point') continue;
    const y = ys[item.axis];
    const x = xOf(item.axis, item.at);
    let content = '';
    if (axes.length === 2) {
      const other = item.axis === 0 ? ys[1] : ys[0];
      content += lineEl(x, Math.min(y, other), x, Math.max(y, other), C.muted, 1, { 'stroke-dasharray': '4 3' });
    }
    content += el('circle', { cx: x, cy: y, r: 4.5, style: `fill:${C.series(0)};stroke:${C.halo};stroke-width:1.25` });
    const label = item.label ?? text(item.at);
    const stacked = FRACTION_LIKE.test(label);
    const w = stacked ? textWidth(label.split(' ').pop()!.split('/')[0], 11) + 6 : textWidth(label, 12);
    const up = stacked ? 22 : 11;
    for (const dx of [0, 8, -8, 16, -16, 24, -24]) {
      const box = { x0: x + dx - w / 2, y0: y - up - 14, x1: x + dx + w / 2, y1: y - up + 3 };
      if (!free(box) && dx !== -24) continue;
      placedBoxes.push(box);
      if (stacked) {
        const m = /^([-\u2212]?)(?:(\d+) )?(\d+)\/(\d+)$/u.exec(label)!;
        content += stackedFraction(
          x + dx,
          y - up - 14,
          m[1] !== '',
          Number(m[2] ?? 0),
          Number(m[3]),
          Number(m[4]),
          C.ink,
        );
      } else {
        content += textEl(x + dx, y - up, label, { fill: C.ink, size: 12, anchor: 'middle' });
      }
      break;
    }
    parts.push(group({ class: 'fenn-lines-point' }, content));
  }
  for (const item of items) {
    if (item.kind !== 'marker') continue;
    const y = ys[item.axis];
    const x = xOf(item.axis, item.at);
    const ky = y - 22;
    let content = lineEl(x, y, x, ky + 7.5, C.series(1), 2);
    if (axes.length === 2) {
      const oy = item.axis === 0 ? ys[1] : ys[0];
      content += lineEl(x, Math.min(y, oy), x, Math.max(y, oy), C.series(1), 1, { 'stroke-dasharray': '4 3' });
      content += el('circle', { cx: x, cy: oy, r: 2.5, style: `fill:${C.series(1)}` });
    }
    if (screen) content += el('circle', { class: 'fenn-lines-hit', cx: x, cy: ky, r: 16, style: 'fill:transparent' });
    content += el('circle', {
      class: 'fenn-lines-knob',
      cx: x,
      cy: ky,
      r: 7.5,
      style: `fill:${C.series(1)};stroke:${C.halo};stroke-width:1.5`,
    });
    const w = textWidth(item.label, 12);
    const tries: { x: number; y: number; anchor: 'middle' | 'start' | 'end'; box: Box }[] = [
      { x, y: ky - 12, anchor: 'middle', box: { x0: x - w / 2, y0: ky - 24, x1: x + w / 2, y1: ky - 9 } },
      { x: x + 12, y: ky + 4, anchor: 'start', box: { x0: x + 12, y0: ky - 8, x1: x + 12 + w, y1: ky + 6 } },
      { x: x - 12, y: ky + 4, anchor: 'end', box: { x0: x - 12 - w, y0: ky - 8, x1: x - 12, y1: ky + 6 } },
    ];
    const spot = tries.find((t) => free(t.box)) ?? tries[0];
    placedBoxes.push(spot.box);
    content += textEl(spot.x, spot.y, item.label, { fill: C.ink, size: 12, italic: true, anchor: spot.anchor });
    const p = item.param;
    const name = p.label ?? item.label ?? p.name;
    const attrs = screen
      ? sliderAttrs(
          {
            drag: `param:${p.name}`,
            name: words.t('lines.onLine', { name }),
            min: p.min,
            max: p.max,
            value: item.at,
            valueText: `${name} = ${text(item.at)}`,
            disabled: sliderDisabled,
          },
          words,
          'fenn-lines-marker',
        )
      : { class: 'fenn-lines-marker' };
    parts.push(group(attrs, content));
  }
  // The overlay is drawn over everything, so a stretch's label keeps clear of where its staff,
  // pennant and expected label stand.
  const top = ys[0] - 40;
  placedBoxes.push(...overlayBoxes(overlay, { x0, x1, y: ys[0], lo: a0.lo, hi: a0.hi, top }));
  for (const s of stretchLabels) {
    const label = s.label;
    const w = textWidth(label, 12);
    const cx = Math.min(W - w / 2, Math.max(w / 2, s.x));
    const above = { x0: cx - w / 2, y0: s.y - 14 - 12, x1: cx + w / 2, y1: s.y - 14 + 3 };
    if (free(above)) {
      placedBoxes.push(above);
      parts.push(textEl(cx, s.y - 14, label, { fill: C.ink, size: 12, anchor: 'middle' }));
    } else {
      const below = s.y + (d ? 36 : 30) + 10;
      placedBoxes.push({ x0: cx - w / 2, y0: below - 12, x1: cx + w / 2, y1: below + 3 });
      parts.push(textEl(cx, below, label, { fill: C.ink, size: 12, anchor: 'middle' }));
      stretchRoom = d ? 10 : 16;
    }
  }
  // A position the learner moves keeps the room below, so the figure's height stays put while
  // the label moves out of the pennant's way and back.
  if (stretchLabels.length && overlay.position) stretchRoom = d ? 10 : 16;

  const last = ys[ys.length - 1];
  parts.push(lineOverlay(overlay, { x0, x1, y: ys[0], lo: a0.lo, hi: a0.hi, top }, text, options, screen));
  const height = last + (axes.length === 1 && d ? 40 : 30) + stretchRoom + (major ? 5 : 0);
  return {
    content: parts.join(''),
    height,
    geometry: { kind: 'line', x0, x1, axes: axes.map((a, i) => ({ lo: a.lo, hi: a.hi, y: ys[i] })) },
  };
}

/** A fraction as a numerator over a rule over a denominator, its top at y, with a whole part beside it. */
export function stackedFraction(
  x: number,
  y: number,
  negative: boolean,
  whole: number,
  num: number,
  den: number,
  fill: string,
): string {
  const w = textWidth(String(Math.max(num, den)), 11) - 2;
  const style = { fill, size: 11, anchor: 'middle' as const };
  let out = '';
  let cx = x;
  const lead = `${negative ? '\u2212' : ''}${whole || ''}`;
  if (lead) {
    const lw = textWidth(lead, 11);
    cx = x + lw / 2 + 1;
    out += textEl(cx - w / 2 - 2, y + 15, lead, { ...style, anchor: 'end' });
  }
  out += textEl(cx, y + 9, String(num), style);
  out += lineEl(cx - w / 2, y + 12, cx + w / 2, y + 12, fill, 1);
  out += textEl(cx, y + 22, String(den), style);
  return group({ class: 'fenn-lines-frac' }, out);
}

/** Where the overlay of a line or tape goes: the axis ends, its y and range, and the top of the pennant. */
export interface AxisPlace {
  readonly x0: number;
  readonly x1: number;
  readonly y: number;
  readonly lo: number;
  readonly hi: number;
  readonly top: number;
}

/** The boxes the overlay covers above its axis: the expected answer's drop and label, the position's staff and pennant. */
export function overlayBoxes(overlay: LinesOverlay, axis: AxisPlace): Box[] {
  const { x0, x1, y, lo, hi, top } = axis;
  const xOf = (v: number) => x0 + ((v - lo) / (hi - lo)) * (x1 - x0);
  const boxes: Box[] = [];
  const expected = overlay.expected;
  if (expected && typeof expected.at === 'number') {
    const x = xOf(expected.at);
    if (x >= x0 - 1 && x <= x1 + 1) boxes.push({ x0: x - 8, y0: top - 16, x1: x + 8, y1: y - 7 });
  }
  const at = overlay.position?.at;
  if (typeof at === 'number') {
    const x = xOf(Math.min(hi, Math.max(lo, at)));
    boxes.push({ x0: x - 3, y0: top - 1, x1: x + 13, y1: y - 9 });
  }
  return boxes;
}

/** The expected answer (a dashed drop to a diamond) and the learner's position (a pennant on a staff and a ring) on an axis. */
export function lineOverlay(
  overlay: LinesOverlay,
  axis: AxisPlace,
  text: (v: number) => string,
  options: LinesRenderOptions,
  screen: boolean,
): string {
  const { x0, x1, y, lo, hi, top } = axis;
  const xOf = (v: number) => x0 + ((v - lo) / (hi - lo)) * (x1 - x0);
  let out = '';
  const expected = overlay.expected;
  if (expected && typeof expected.at === 'number') {
    const x = xOf(expected.at);
    if (x >= x0 - 1 && x <= x1 + 1) {
      const label = expected.label ?? text(expected.at);
      out += group(
        { class: 'fenn-lines-expected' },
        lineEl(x, top, x, y, C.expected, 1.25, { 'stroke-dasharray': '3 3' }) +
          el('path', {
            d: `M${n2(x)} ${n2(y - 7)}L${n2(x + 7)} ${n2(y)}L${n2(x)} ${n2(y + 7)}L${n2(x - 7)} ${n2(y)}Z`,
            style: `fill:${C.expected};stroke:${C.halo};stroke-width:1.25`,
          }) +
          textEl(x, top - 4, label, { fill: C.expected, size: 12, weight: 600, anchor: 'middle' }),
      );
    }
  }
  const position = overlay.position;
  if (position) {
    const at = typeof position.at === 'number' ? Math.min(hi, Math.max(lo, position.at)) : undefined;
    const { words } = options;
    const name = position.label ?? words.t('lines.marker');
    const disabled = position.disabled ?? overlay.disabled === true;
    let content = '';
    if (at !== undefined) {
      const x = xOf(at);
      if (screen)
        content += el('rect', {
          class: 'fenn-lines-hit',
          x: x - 14,
          y: top - 2,
          width: 28,
          height: y - top + 14,
          style: 'fill:transparent',
        });
      content +=
        lineEl(x, y - 9, x, top, C.marker, 2) +
        el('path', {
          d: `M${n2(x)} ${n2(top)}L${n2(x + 12)} ${n2(top + 5)}L${n2(x)} ${n2(top + 10)}Z`,
          style: `fill:${C.marker}`,
        }) +
        el('circle', {
          class: 'fenn-lines-ring',
          cx: x,
          cy: y,
          r: 8,
          style: `fill:none;stroke:${C.marker};stroke-width:2.5`,
        });
    }
    const attrs = screen
      ? sliderAttrs(
          {
            drag: 'position',
            name,
            min: lo,
            max: hi,
            value: at ?? lo,
            valueText: at === undefined ? name : `${name}: ${text(at)}`,
            disabled,
          },
          words,
          'fenn-lines-position',
        )
      : { class: 'fenn-lines-position' };
    out += group(attrs, content);
  }
  return out;
}
