// The function plot's style sheet: the palette on the plot root and the look of its grid, axes,
// curves, regions, bars, drop lines, labels and markers in both schemes. Marks, the label overlay
// and the legend list come from the plane's sheet, which a plot adds as well.
import { addStyleSheet } from '../../styles/sheets';
import { paletteCss } from './palette';
import { addPlaneStyles } from './plane-styles';

const PLOT_CSS = `/* The function plot. */
${paletteCss('.fenn-plot')}
.fenn-plot { position: relative; font-family: var(--fenn-plane-font, "Inter Variable", Inter, system-ui, sans-serif); }
.fenn-plot-svg { display: block; width: 100%; height: auto; overflow: visible; touch-action: pan-y; user-select: none; -webkit-user-select: none; }
.fenn-plot .fenn-grid line { stroke: var(--_grid); stroke-width: 1; }
.fenn-plot .fenn-axes line { stroke: var(--_axis); stroke-width: 1.25; }
.fenn-plot .fenn-axes line.fenn-zero { stroke-width: 1; stroke-dasharray: 2 3; }
.fenn-plot .fenn-ticks text { fill: var(--_tick); font-variant-numeric: tabular-nums; }
.fenn-plot-curve { fill: none; stroke: var(--_c); stroke-width: 2.25; stroke-linecap: round; stroke-linejoin: round; }
.fenn-plot-curve.is-current { --_c: var(--_ink); stroke-width: 3; stroke-dasharray: none; }
.fenn-plot-region { color: var(--_c); }
.fenn-region-fill { fill: var(--_c); fill-opacity: .28; stroke: none; }
.fenn-region-edge { fill: none; stroke: var(--_c); stroke-width: 1.25; }
.fenn-region-hatch { fill: none; stroke: var(--_c); stroke-width: 1; stroke-opacity: .75; }
.fenn-plot-bars rect { fill: var(--_c); fill-opacity: .3; stroke: var(--_c); stroke-width: 1.25; }
.fenn-plot-segments { --_c: var(--_muted); }
.fenn-plot-segments line { stroke: var(--_muted); stroke-width: 1.5; }
.fenn-plot-segments.is-dashed line { stroke-dasharray: 4 3; }
.fenn-plot-drops line { stroke: var(--_axis); stroke-width: 1; stroke-dasharray: 3 3; }
.fenn-plot-label { fill: var(--_ink); font-family: var(--fenn-plane-math-font, "Literata Variable", Literata, Georgia, serif); font-style: italic; paint-order: stroke; stroke: var(--_halo); stroke-width: 3px; stroke-linejoin: round; }
.fenn-plot-label.is-curve { fill: var(--_c); }
.fenn-plot-label.is-curve.is-current { fill: var(--_ink); }
.fenn-plot-label.is-item { font-style: normal; }
.fenn-fig-label.is-curve { color: var(--_c); }
.fenn-fig-label.is-curve.is-current { color: var(--_ink); }
.fenn-plot-marker { cursor: ew-resize; outline: none; --_c: var(--_ink); }
.fenn-plot-marker.is-dragging { cursor: grabbing; }
.fenn-plot-marker.is-disabled { cursor: default; }
.fenn-plot-marker.is-outside { display: none; }
.fenn-plot-marker .fenn-knob { fill: var(--_c); stroke: var(--_halo); stroke-width: 2.5; }
.fenn-plot-marker.is-novalue .fenn-knob, .fenn-plot-marker.is-clipped .fenn-knob { fill: var(--_halo); stroke: var(--_c); stroke-dasharray: 3 2; }
.fenn-plot-marker.is-disabled .fenn-knob { opacity: .45; }
.fenn-plot-marker:focus-visible .fenn-focus { visibility: visible; }
.fenn-plot-sr { position: absolute; width: 1px; height: 1px; overflow: hidden; clip: rect(0 0 0 0); clip-path: inset(50%); white-space: nowrap; }
@media (prefers-reduced-motion: reduce) { .fenn-plot *, .fenn-plot *::before { animation: none !important; transition: none !important; } }
`;

/** Adds the plot's style sheet (and the plane's, whose marks, overlay and legend it uses) once. */
export function addPlotStyles(doc: Document): void {
  addPlaneStyles(doc);
  addStyleSheet(doc, 'fenn-plot-styles', PLOT_CSS);
}
