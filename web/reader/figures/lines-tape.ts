// The tape diagram drawn: bars of parts along one scale with their labels inside, beside or above
// them, braces under the bars, draggable bar ends, and a scale with the overlay when one is laid on.
import type { TapeFigure } from '../views/figure-model';
import { lineOverlay } from './lines-line';
import { C, group, sliderAttrs, type LinesBody, type LinesRenderOptions } from './lines-parts';
import { lineTicks } from './lines-ticks';
import { boxesMeet, el, figureNumber, lineEl, n2, textEl, textWidth, type Box } from './lines-text';

/** A curly brace under a bar from xa to xb at y, with quarter turns of 7. */
function bracePath(xa: number, xb: number, y: number): string {
  const mid = (xa + xb) / 2;
  const r = Math.min(7, (xb - xa) / 4);
  return (
    `M${n2(xa)} ${n2(y)}Q${n2(xa)} ${n2(y + r)} ${n2(xa + r)} ${n2(y + r)}L${n2(mid - r)} ${n2(y + r)}` +
    `Q${n2(mid)} ${n2(y + r)} ${n2(mid)} ${n2(y + 2 * r)}Q${n2(mid)} ${n2(y + r)} ${n2(mid + r)} ${n2(y + r)}` +
    `L${n2(xb - r)} ${n2(y + r)}Q${n2(xb)} ${n2(y + r)} ${n2(xb)} ${n2(y)}`
  );
}

/** The tape's drawing at width W. */
export function renderTape(fig: TapeFigure, W: number, options: LinesRenderOptions): LinesBody {
  const { words } = options;
  const screen = options.screen !== false;
  const overlay = options.overlay ?? {};
  const text = (v: number) => figureNumber(v, words);
  const labels = fig.rows.map((r) => r.label ?? '').filter(Boolean);
  const column = labels.length ? Math.max(...labels.map((l) => textWidth(l, 13))) + 12 : 0;
  const narrow = W - 32 - column < Math.max(120, (W - 32) / 2);
  const x0 = 14 + (narrow ? 0 : column);
  const x1 = W - 18;
  const span = fig.hi - fig.lo;
  const xOf = (v: number) => x0 + ((v - fig.lo) / span) * (x1 - x0);
  const withAxis = overlay.position !== undefined || overlay.expected !== undefined;
  let y = withAxis ? 32 : 14;
  const parts: string[] = [];
  const disabled = overlay.disabled === true;

  for (const row of fig.rows) {
    const above: { x: number; text: string }[] = [];
    const inside: string[] = [];
    const taken: Box[] = [];
    const rowEnd = Math.max(...row.segments.map((s) => s.to), fig.lo);
    // Labels that do not fit their part go right of the bar's end, else above it.
    for (const seg of row.segments) {
      const xa = xOf(seg.from);
      const xb = xOf(seg.to);
      const w = textWidth(seg.label, 13);
      if (xb - xa >= w + 4) {
        inside.push(textEl((xa + xb) / 2, 0, seg.label, { fill: C.ink, size: 13, anchor: 'middle' }));
      } else if (seg.to === rowEnd && xb + 6 + w <= W) {
        inside.push(textEl(xb + 6, 0, seg.label, { fill: C.ink, size: 13 }));
      } else {
        // Moved right past every label above it would touch, keeping 3 apart.
        let x = (xa + xb) / 2 - w / 2;
        let touched: Box | undefined;
        while (
          (touched = taken.find((b) =>
            boxesMeet({ ...b, x0: b.x0 - 3, x1: b.x1 + 3 }, { x0: x, y0: 0, x1: x + w, y1: 1 }),
          ))
        )
          x = touched.x1 + 3;
        taken.push({ x0: x, y0: 0, x1: x + w, y1: 1 });
        above.push({ x: x + w / 2, text: seg.label });
      }
    }
    if (narrow && row.label) y += 16;
    if (above.length) y += 16;
    const barTop = y;
    if (narrow && row.label)
      parts.push(textEl(x0, barTop - (above.length ? 20 : 4), row.label, { fill: C.ink, size: 13, weight: 600 }));
    else if (row.label)
      parts.push(textEl(x0 - 8, barTop + 21, row.label, { fill: C.ink, size: 13, weight: 600, anchor: 'end' }));
    for (const a of above) parts.push(textEl(a.x, barTop - 4, a.text, { fill: C.ink, size: 13, anchor: 'middle' }));
    for (const seg of row.segments) {
      const xa = xOf(seg.from);
      const xb = xOf(seg.to);
      const fill = C.series(seg.param ? 1 : 0);
      parts.push(
        el('rect', {
          x: xa,
          y: barTop,
          width: Math.max(0, xb - xa),
          height: 34,
          style: `fill:${fill};fill-opacity:0.22;stroke:${C.ink};stroke-width:1.5`,
        }),
      );
      if (seg.param && screen) {
        const p = seg.param;
        const name = p.label ?? p.name;
        const len = seg.to - seg.from;
        parts.push(
          group(
            {
              ...sliderAttrs(
                {
                  drag: `param:${p.name}`,
                  name: words.t('lines.barEnd', { name }),
                  min: p.min,
                  max: p.max,
                  value: len,
                  valueText: `${name} = ${text(len)}`,
                  disabled,
                },
                words,
                'fenn-lines-barend',
              ),
              'data-from': String(seg.from),
            },
            el('rect', {
              class: 'fenn-lines-hit',
              x: xb - 14,
              y: barTop - 6,
              width: 28,
              height: 46,
              style: 'fill:transparent',
            }) +
              el('rect', {
                class: 'fenn-lines-knob',
                x: xb - 5,
                y: barTop - 5,
                width: 10,
                height: 44,
                rx: 4,
                style: `fill:${C.series(1)}`,
              }) +
              lineEl(xb - 2, barTop + 12, xb - 2, barTop + 22, C.halo, 1.25) +
              lineEl(xb + 2, barTop + 12, xb + 2, barTop + 22, C.halo, 1.25),
          ),
        );
      }
    }
    parts.push(group({ transform: `translate(0 ${n2(barTop + 22)})` }, inside.join('')));
    y = barTop + 34;
    if (row.braces.length) {
      for (const b of row.braces) {
        const xa = xOf(b.from);
        const xb = xOf(b.to);
        parts.push(el('path', { d: bracePath(xa, xb, y + 4), style: `fill:none;stroke:${C.ink};stroke-width:1.25` }));
        if (b.label) parts.push(textEl((xa + xb) / 2, y + 30, b.label, { fill: C.ink, size: 13, anchor: 'middle' }));
      }
      y += 42;
    } else {
      y += 14;
    }
  }

  let axisY: number | undefined;
  if (withAxis) {
    axisY = y + 20;
    parts.push(lineEl(x0, axisY, x1, axisY, C.ink, 1.5));
    const ticks = lineTicks({ lo: fig.lo, hi: fig.hi, length: x1 - x0, major: false }, words);
    for (const t of ticks) {
      const x = xOf(t.value);
      const half = t.level === 0 ? 6 : 3;
      parts.push(lineEl(x, axisY - half, x, axisY + half, C.axis, 1));
      if (t.label) parts.push(textEl(x, axisY + 19, t.label, { fill: C.tick, size: 11, anchor: 'middle' }));
    }
    if (screen) {
      parts.push(
        el('rect', {
          class: 'fenn-lines-band',
          'data-axis': '0',
          x: x0 - 8,
          y: axisY - 14,
          width: x1 - x0 + 16,
          height: 28,
          style: 'fill:transparent',
        }),
      );
    }
    parts.push(lineOverlay(overlay, { x0, x1, y: axisY, lo: fig.lo, hi: fig.hi, top: 16 }, text, options, screen));
    y = axisY + 30;
  }
  return { content: parts.join(''), height: y, geometry: { kind: 'tape', x0, x1, lo: fig.lo, hi: fig.hi, y: axisY } };
}
