// A scalar field drawn as a layer of a coordinate plane: over the grid and under the axes and
// items, the heatmap's cells shaded in eight steps (one path per step), the level curves joined
// into polylines, and the level values written where they fit.
import type { Words } from '../../i18n/words';
import { addStyleSheet } from '../../styles/sheets';
import { heatBins, HEAT_BINS, joinSegments } from './field-grid';
import { placeLevelLabels, LABEL_FONT } from './field-labels';
import { levelText, type DrawnField } from './field-model';
import type { Plane } from './plane';
import { el, r2 } from './svg-el';

/** A field layer on a plane. */
export interface FieldLayer {
  update(drawn: DrawnField): void;
  destroy(): void;
}

const shadeRules = Array.from(
  { length: HEAT_BINS },
  (_, bin) =>
    `.fenn-plane-svg .fenn-field .fenn-field-shade.is-${bin} { fill-opacity: ${(0.06 + (0.5 * bin) / (HEAT_BINS - 1)).toFixed(3)}; }`,
).join('\n');

// Scoped to the plane's drawing, under a sheet id of its own: the number fields' controls use the
// same class names and the plain sheet id in HTML.
const FIELD_CSS = `/* Scalar fields on a plane. */
.fenn-plane-svg .fenn-field .fenn-field-shade { fill: var(--_s0); stroke: none; }
${shadeRules}
.fenn-plane-svg .fenn-field .fenn-field-level { fill: none; stroke: var(--_muted); stroke-width: 1.1; stroke-opacity: .85; stroke-linejoin: round; }
.fenn-plane-svg .fenn-field.is-heatmap .fenn-field-level { stroke: var(--_tick); stroke-width: .9; stroke-opacity: .6; }
.fenn-plane-svg .fenn-field .fenn-field-label { fill: var(--_tick); font-size: ${LABEL_FONT}px; font-variant-numeric: tabular-nums; paint-order: stroke; stroke: var(--_halo); stroke-width: 3px; stroke-linejoin: round; }
`;

/** Lays a field over `plane`, under its axes; `update` draws a new state of it. */
export function createFieldLayer(plane: Plane, words: Words): FieldLayer {
  const doc = plane.svg.ownerDocument;
  addStyleSheet(doc, 'fenn-scalar-field-styles', FIELD_CSS);
  const g = el(doc, 'g', { class: 'fenn-field', 'aria-hidden': 'true' });
  const axes = plane.svg.querySelector(':scope > .fenn-axes');
  plane.svg.insertBefore(g, axes);
  const tf = plane.transform;

  return {
    update(drawn) {
      g.replaceChildren();
      g.setAttribute('class', `fenn-field ${drawn.style === 'heatmap' ? 'is-heatmap' : 'is-contour'}`);
      const { grid } = drawn;
      if (drawn.style === 'heatmap' && drawn.extent) {
        const bins = heatBins(grid, drawn.scale ?? drawn.extent);
        const paths = Array.from({ length: HEAT_BINS }, () => [] as string[]);
        const b = grid.bounds;
        const cw = ((b.xmax - b.xmin) / grid.nx) * tf.scale;
        const ch = ((b.ymax - b.ymin) / grid.ny) * tf.scale;
        // Each cell is widened by 0.2 on every side so that no seams show between neighbours.
        for (let j = 0; j < grid.ny; j++)
          for (let i = 0; i < grid.nx; i++) {
            const bin = bins[j * grid.nx + i];
            if (bin < 0) continue;
            const x = tf.pad + i * cw - 0.2;
            const y = tf.pad + (grid.ny - j - 1) * ch - 0.2;
            paths[bin].push(`M${r2(x)} ${r2(y)}h${r2(cw + 0.4)}v${r2(ch + 0.4)}h${r2(-cw - 0.4)}z`);
          }
        paths.forEach((d, bin) => {
          if (d.length) g.appendChild(el(doc, 'path', { class: `fenn-field-shade is-${bin}`, d: d.join('') }));
        });
      }
      const inView = drawn.levels.map((level) => ({
        text: levelText(level.value, words),
        segments: level.segments.map(([a, c]) => [tf.toView(a), tf.toView(c)] as const),
      }));
      for (const level of drawn.levels) {
        if (level.segments.length === 0) continue;
        const d = joinSegments(level.segments, grid.bounds)
          .map((line) => line.map((p, k) => `${k ? 'L' : 'M'}${r2(tf.toView(p).x)} ${r2(tf.toView(p).y)}`).join(''))
          .join('');
        g.appendChild(el(doc, 'path', { class: 'fenn-field-level', d }));
      }
      const b = tf.bounds;
      const origin = tf.toView({
        x: Math.min(b.xmax, Math.max(b.xmin, 0)),
        y: Math.min(b.ymax, Math.max(b.ymin, 0)),
      });
      const area = { x0: tf.pad, x1: tf.width - tf.pad, y0: tf.pad, y1: tf.height - tf.pad };
      for (const label of placeLevelLabels(inView, area, { axisX: origin.x, axisY: origin.y })) {
        const t = el(doc, 'text', {
          class: 'fenn-field-label',
          x: r2(label.x),
          y: r2(label.y),
          ...(label.anchor === 'end' ? { 'text-anchor': 'end' } : {}),
        });
        t.textContent = label.text;
        g.appendChild(t);
      }
    },
    destroy() {
      g.remove();
    },
  };
}
