// The coordinate plane's style sheet: the palette on each figure root, the look of grid, axes,
// ticks, items and handles in both schemes, the focus ring and the reduced-motion rule.
import { addStyleSheet } from '../../styles/sheets';
import { paletteCss } from './palette';

const PLANE_CSS = `/* The coordinate plane: palette, grid, axes, items, labels, handles and legend. */
${paletteCss('.fenn-plane')}
.fenn-plane { position: relative; font-family: var(--fenn-plane-font, "Inter Variable", Inter, system-ui, sans-serif); }
.fenn-plane-svg { display: block; width: 100%; height: auto; overflow: visible; touch-action: none; user-select: none; -webkit-user-select: none; }
.fenn-plane-svg line, .fenn-plane-svg path, .fenn-plane-svg polygon, .fenn-plane-svg polyline, .fenn-plane-svg circle { vector-effect: non-scaling-stroke; }
.fenn-grid line { stroke: var(--_grid); stroke-width: 1; }
.fenn-axes line { stroke: var(--_axis); stroke-width: 1.25; }
.fenn-ticks text { fill: var(--_tick); font-variant-numeric: tabular-nums; paint-order: stroke; stroke: var(--_halo); stroke-width: 3px; stroke-linejoin: round; }
.fenn-item { color: var(--_c, var(--_ink)); }
.fenn-item text { fill: var(--_ink); font-variant-numeric: tabular-nums; paint-order: stroke; stroke: var(--_halo); stroke-width: 3px; stroke-linejoin: round; }
.fenn-item text.fenn-math { font-family: var(--fenn-plane-math-font, "Literata Variable", Literata, Georgia, serif); font-style: italic; }
.fenn-vector line { stroke: var(--_c); stroke-width: 2.5; stroke-linecap: round; }
.fenn-vector path, .fenn-dot { fill: var(--_c); stroke: none; }
.fenn-point circle { fill: var(--_c); stroke: var(--_halo); stroke-width: 1.5; }
.fenn-point path.is-query { fill: none; stroke: var(--_c); stroke-width: 2.5; stroke-linecap: round; }
.fenn-segment line { stroke: var(--_c); stroke-width: 2; stroke-linecap: round; }
.fenn-shape polygon { fill: var(--_c); fill-opacity: var(--_fill-opacity); stroke: var(--_c); stroke-width: 1.5; }
.fenn-parallelogram polygon { stroke: none; }
.fenn-parallelogram line { stroke: var(--_c); stroke-width: 1.5; }
.fenn-dashed line, .fenn-dashed polygon, .fenn-dashed path { stroke-dasharray: 5 4; }
.fenn-fig-path path { fill: none; stroke: var(--_c); stroke-width: 2.25; stroke-linejoin: round; }
.fenn-fig-shade polygon { fill: var(--_c); fill-opacity: .32; stroke: var(--_c); stroke-width: 1.5; }
.fenn-fig-segments line { stroke: var(--_c); stroke-width: 1.5; }
.fenn-fig-segments.fenn-dashed line { stroke-dasharray: 4 3; }
.fenn-fig-cells .fenn-cell { fill: var(--_c); fill-opacity: .38; stroke: none; }
.fenn-fig-cells .fenn-cell-lines { fill: none; stroke: var(--_c); stroke-width: 1; stroke-opacity: .7; }
.fenn-fig-cells .fenn-cell-frame { fill: none; stroke: var(--_c); stroke-width: 1.75; }
.fenn-grid-lines { fill: none; stroke: var(--_c); stroke-width: 1; stroke-opacity: .6; }
.fenn-grid-axes { fill: none; stroke: var(--_c); stroke-width: 2.25; stroke-linecap: round; }
.fenn-near-line { stroke: var(--_ink); stroke-width: 1.5; stroke-dasharray: 4 3; }
.fenn-near-ring { fill: none; stroke: var(--_c, var(--_ink)); stroke-width: 2; }
.fenn-legend-mark { flex: none; overflow: visible; }
.fenn-mark.is-filled { fill: var(--_c); stroke: var(--_halo); stroke-width: 1.25; }
.fenn-mark.is-hollow { fill: var(--_halo); stroke: var(--_c); stroke-width: 2; }
.fenn-mark.is-stroked { fill: none; stroke: var(--_c); stroke-width: 2.25; stroke-linecap: round; }
.fenn-mark.is-centre { fill: var(--_halo); fill-opacity: .7; stroke: var(--_c); stroke-width: 2.75; }
.fenn-expected-mark { fill: var(--_expected); stroke: var(--_halo); stroke-width: 1.5; }
.fenn-expected line { stroke: var(--_expected); stroke-width: 1.5; stroke-dasharray: 3 3; }
.fenn-expected text { font-weight: 600; fill: var(--_expected); }
.fenn-expected.is-muted .fenn-expected-mark { fill: var(--_halo); stroke: var(--_expected); }
.fenn-expected.is-muted text { fill: var(--_tick); font-weight: 400; }
.fenn-expected { animation: fenn-plane-reveal 240ms ease-out; }
@keyframes fenn-plane-reveal { from { opacity: 0; } to { opacity: 1; } }
.fenn-label.is-note text { font-style: normal; }
.fenn-scene-over { pointer-events: none; }
.fenn-plane-handle { cursor: grab; outline: none; color: var(--_c, var(--_s0)); }
.fenn-plane-handle.is-dragging { cursor: grabbing; }
.fenn-plane-handle.is-disabled { cursor: default; }
.fenn-plane-handle.is-outside { display: none; }
.fenn-hit { fill: transparent; stroke: none; }
.fenn-knob { fill: none; stroke: var(--_c); stroke-width: 2.5; transition: opacity 120ms; }
.fenn-plane-handle.is-disabled .fenn-knob { opacity: .45; }
.fenn-ring { fill: var(--_halo); fill-opacity: .6; stroke: var(--_marker); stroke-width: 2.5; transition: opacity 120ms; }
.fenn-cross { stroke: var(--_marker); stroke-width: 1.5; }
.fenn-plane-handle.is-disabled .fenn-ring { fill: none; }
.fenn-plane-handle.is-disabled .fenn-cross { opacity: .5; }
.fenn-focus { fill: none; stroke: var(--_focus); stroke-width: 2.5; visibility: hidden; }
.fenn-plane-handle:focus-visible .fenn-focus { visibility: visible; }
.fenn-plane-sr { position: absolute; width: 1px; height: 1px; overflow: hidden; clip: rect(0 0 0 0); clip-path: inset(50%); white-space: nowrap; }
.fenn-fig-labels { position: absolute; inset: 0; pointer-events: none; }
.fenn-fig-label { position: absolute; white-space: nowrap; transform: translate(0, -50%); color: var(--_ink);
  text-shadow: 0 0 2px var(--_halo), 0 0 2px var(--_halo), 0 0 3px var(--_halo), 0 0 4px var(--_halo); }
.fenn-fig-label.is-middle { transform: translate(-50%, -50%); }
.fenn-fig-label.is-end { transform: translate(-100%, -50%); }
.fenn-fig-label .katex { font-size: 1.12em; }
.fenn-fig-probe { position: absolute; visibility: hidden; white-space: nowrap; }
.fenn-legend-box { margin-top: .4rem; }
.fenn-legend { display: flex; flex-wrap: wrap; gap: .3rem 1rem; list-style: none; margin: 0; padding: 0; font-size: .85rem; color: var(--_ink); }
.fenn-legend-entry { display: inline-flex; align-items: center; gap: .35rem; }
@media (prefers-reduced-motion: reduce) { .fenn-plane *, .fenn-plane *::before { animation: none !important; transition: none !important; } }
@media (forced-colors: active) { .fenn-focus { stroke: Highlight; } }
`;

/** Adds the plane's style sheet to a document once. */
export const addPlaneStyles = (doc: Document) => addStyleSheet(doc, 'fenn-plane-styles', PLANE_CSS);
