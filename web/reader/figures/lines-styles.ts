// The answer figures' style sheet: the plane's palette plus the clash colour on each view, the
// cursors of what can be dragged or pressed, and the keyboard focus in the focus colour.
import { addStyleSheet } from '../../styles/sheets';
import { paletteCss } from './palette';

const LINES_CSS = `/* Answer figures: number lines, tapes, grids and maps. */
${paletteCss('.fenn-lines')}
.fenn-lines { --_clash: var(--fenn-lines-clash, #c2261b); position: relative; font-family: var(--fenn-plane-font, "Inter Variable", Inter, system-ui, sans-serif); touch-action: none; user-select: none; -webkit-user-select: none; }
@media (prefers-color-scheme: dark) { :root:not([data-theme="light"]) .fenn-lines { --_clash: var(--fenn-lines-clash, #ff7b72); } }
:root[data-theme="dark"] .fenn-lines { --_clash: var(--fenn-lines-clash, #ff7b72); }
.fenn-lines-svg { display: block; height: auto; }
.fenn-lines-svg text, .fenn-lines-deco, .fenn-lines-frac { pointer-events: none; }
.fenn-lines-drag { cursor: grab; outline: none; }
.fenn-lines-drag.is-dragging { cursor: grabbing; }
.fenn-lines-drag[aria-disabled="true"] { cursor: default; opacity: .55; }
.fenn-lines-band { cursor: crosshair; }
.fenn-lines-picker { cursor: pointer; outline: none; }
.fenn-lines-picker[aria-disabled="true"] { cursor: default; }
.fenn-lines-cell, .fenn-lines-region { cursor: pointer; outline: none; }
.fenn-lines-drag:focus-visible .fenn-lines-knob, .fenn-lines-drag:focus-visible .fenn-lines-ring { stroke: var(--_focus) !important; stroke-width: 3px !important; }
.fenn-lines-picker:focus-visible .fenn-lines-pick { stroke: var(--_focus) !important; }
.fenn-lines-picker:focus-visible > rect:first-child { stroke: var(--_focus); stroke-width: 3px; }
.fenn-lines-cell:focus-visible rect { stroke: var(--_focus) !important; stroke-width: 3px !important; }
.fenn-lines-region:focus-visible rect { stroke: var(--_focus) !important; stroke-width: 2px !important; }
.fenn-visually-hidden.fenn-lines-desc { position: absolute; width: 1px; height: 1px; overflow: hidden; clip: rect(0 0 0 0); clip-path: inset(50%); white-space: nowrap; margin: 0; }
@media (forced-colors: active) { .fenn-lines-drag:focus-visible .fenn-lines-knob, .fenn-lines-cell:focus-visible rect { stroke: Highlight !important; } }
`;

/** Adds the answer figures' style sheet to a document once. */
export const addLinesStyles = (doc: Document) => addStyleSheet(doc, 'fenn-lines-styles', LINES_CSS);
