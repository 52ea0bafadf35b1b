// The style sheets the exercise interface adds to a document the first time a module that
// needs them is drawn, each once by its id. Their rules read the design tokens only.
import { addStyleSheet } from './sheets';

const EXERCISE_CSS = `/* The exercise interface: buttons, actions, answer fields, preview, verdicts, notes, offers,
   confirmation, quick checks, the gate panel and the arrival of hints and success. */
.fenn-btn {
  display: inline-flex; align-items: center; justify-content: center; gap: .4rem;
  min-height: 44px; min-width: 44px; padding: 0 1rem; box-sizing: border-box;
  font: 560 .9rem var(--fenn-font-ui); color: var(--fenn-ink);
  background: var(--fenn-surface-raised); border: 1.5px solid var(--fenn-rule); border-radius: 8px; cursor: pointer;
  transition: background var(--fenn-duration) var(--fenn-ease), border-color var(--fenn-duration) var(--fenn-ease);
}
.fenn-btn:hover { border-color: var(--fenn-field-border); }
.fenn-btn--primary { background: var(--fenn-accent); border-color: var(--fenn-accent); color: var(--fenn-accent-ink); }
.fenn-btn--quiet { background: transparent; border-color: transparent; color: var(--fenn-ink-muted); text-decoration: underline; }
.fenn-btn--link { background: none; border: 0; min-width: 0; padding: 0; color: var(--fenn-accent); text-decoration: underline; }
.fenn-btn--stop { border-color: var(--fenn-fail); color: var(--fenn-fail); }
.fenn-btn:disabled { cursor: not-allowed; opacity: .55; }
.fenn-ex-actions { display: flex; flex-wrap: wrap; gap: .6rem; align-items: center; margin-top: 1rem; }
.fenn-ex[aria-busy="true"] .fenn-ex-form { opacity: .75; }
.fenn-ans-input, .fenn-choice, .fenn-ans-choice {
  min-height: 44px; box-sizing: border-box; border: 1.5px solid var(--fenn-field-border); border-radius: 8px;
  background: var(--fenn-surface-raised); color: var(--fenn-ink); font: 1rem var(--fenn-font-ui);
}
.fenn-ans-input { padding: 0 .6rem; min-width: 8rem; font-variant-numeric: tabular-nums; }
.fenn-choice, .fenn-ans-choice { display: flex; align-items: center; gap: .6rem; padding: .5rem .8rem; cursor: pointer; }
.fenn-ans-input[aria-invalid="true"] { border-color: var(--fenn-fail); }
.fenn-ans--pass .fenn-ans-input, .fenn-ans--pass .fenn-choice { border-color: var(--fenn-pass); }
.fenn-ans-label { font: 560 .9rem var(--fenn-font-ui); }
.fenn-ans-row { display: flex; flex-wrap: wrap; gap: .5rem; align-items: center; margin: .6rem 0; }
.fenn-ans-units { color: var(--fenn-ink-muted); font-family: var(--fenn-font-ui); }
.fenn-ans-preview { min-height: 1.45em; line-height: 1.45; font: .82rem/1.45 var(--fenn-font-ui); color: var(--fenn-ink-muted); }
.fenn-ans-preview .fenn-math { font-size: 1rem; color: var(--fenn-ink); }
.fenn-ans-note, .fenn-ans-problem { color: var(--fenn-warn); font: .82rem var(--fenn-font-ui); }
.fenn-predict-answer { margin: 1rem 0; }
.fenn-predict-answer .fenn-predict-prompt > :first-child { margin-top: .25rem; }
.fenn-predict-form { margin: .5rem 0; }
.fenn-predict-choices { border: 0; padding: 0; margin: .5rem 0; display: grid; gap: .5rem; }
.fenn-predict-wait { margin: 0; }
.fenn-predict-result { font-family: var(--fenn-font-ui); margin: .5rem 0; }
.fenn-predict-line { margin: .35rem 0; }
.fenn-predict-line-label { font-weight: 600; color: var(--fenn-ink-muted); margin-right: .35rem; }
.fenn-predict-compare { margin: .6rem 0 0; font-family: var(--fenn-font-body); }
.fenn-predict-pending .fenn-predict-note { color: var(--fenn-ink-muted); font-size: .9rem; margin: .35rem 0 0; }
.fenn-predict-problem { margin: .5rem 0; }
.fenn-verdict { display: flex; gap: .5rem; align-items: baseline; margin: .8rem 0; font-family: var(--fenn-font-ui); }
.fenn-verdict--pass { color: var(--fenn-pass); }
.fenn-verdict--fail { color: var(--fenn-fail); }
.fenn-verdict--neutral { color: var(--fenn-ink-muted); }
.fenn-verdict--stale { color: var(--fenn-ink-muted); }
.fenn-verdict--stale .fenn-verdict-icon { opacity: .6; }
.fenn-verdict-stale-note { font-style: italic; }
.fenn-ex-success {
  display: flex; gap: .8rem; align-items: flex-start; margin: 1rem 0; padding: .8rem 1rem;
  border: 1.5px solid var(--fenn-pass); border-radius: var(--fenn-radius);
  background: color-mix(in srgb, var(--fenn-pass) 9%, var(--fenn-surface));
  animation: fenn-arrive calc(1.6 * var(--fenn-duration)) var(--fenn-ease);
}
.fenn-ex-success-mark { flex: none; width: 1.6rem; height: 1.6rem; border-radius: 50%; background: var(--fenn-pass); color: var(--fenn-paper); display: grid; place-items: center; }
.fenn-ex-note { font: .875rem var(--fenn-font-ui); color: var(--fenn-ink-muted); }
.fenn-ex-note--warn { color: var(--fenn-warn); }
.fenn-ex-note--error { color: var(--fenn-fail); }
.fenn-ex-moved { font: .875rem var(--fenn-font-ui); color: var(--fenn-ink-muted); }
.fenn-ex-lock { border: 1.5px dashed var(--fenn-rule); border-radius: 8px; padding: .7rem 1rem; font-family: var(--fenn-font-ui); }
.fenn-ex-offer { font: .9rem var(--fenn-font-ui); }
.fenn-confirm { border: 1.5px solid var(--fenn-warn); border-radius: 8px; padding: .8rem 1rem; margin: .8rem 0; }
.fenn-confirm-warn { color: var(--fenn-warn); font-weight: 560; }
.fenn-check-answer { margin: .8rem 0; }
.fenn-check-note { font: .875rem var(--fenn-font-ui); color: var(--fenn-ink-muted); }
.fenn-hints-seen > summary, .fenn-solution > summary { min-height: 32px; }
.fenn-gate--just-passed { animation: fenn-arrive calc(2 * var(--fenn-duration)) var(--fenn-ease); }
@keyframes fenn-arrive { from { transform: translateY(-4px); } to { transform: none; } }
@media (max-width: 30rem) {
  .fenn-ex-actions .fenn-btn--primary { flex: 1 0 100%; }
}
`;

const WORKING_CSS = `/* The scratch paper panel: toggle, rows with their statuses and results, reference card, plots
   and the drawing pad. */
.fenn-work-toggle { display: inline-flex; align-items: center; gap: .4rem; min-height: 44px; background: none; border: 0; color: var(--fenn-accent); font: 560 .9rem var(--fenn-font-ui); cursor: pointer; }
.fenn-work-chevron { display: inline-block; transition: transform var(--fenn-duration) var(--fenn-ease); }
.fenn-work-toggle[aria-expanded="true"] .fenn-work-chevron { transform: rotate(90deg); }
.fenn-work-lines { list-style: none; padding: 0; margin: .4rem 0; }
.fenn-work-n { min-width: 1.6em; text-align: right; color: var(--fenn-ink-muted); font: .8125rem var(--fenn-font-ui); font-variant-numeric: tabular-nums; }
.fenn-work-help { font: .875rem/1.45 var(--fenn-font-ui); color: var(--fenn-ink-muted); margin: .2rem 0 .4rem; }
.fenn-work-status { flex: 0 1 45%; font: .8125rem var(--fenn-font-ui); }
.fenn-work-line { display: flex; gap: .5rem; align-items: center; min-height: 44px; padding: 0 .5rem; border: 1.5px solid var(--fenn-field-border); border-radius: 8px; background: var(--fenn-surface-raised); margin: .4rem 0; }
.fenn-work-line[data-status="holds"]:not([data-folded="true"]) { border-color: var(--fenn-pass); }
.fenn-work-line[data-status="differs"]:not([data-folded="true"]) { border-color: var(--fenn-fail); }
.fenn-work-line[data-status="unreadable"]:not([data-folded="true"]) { border-color: var(--fenn-warn); }
.fenn-work-input { flex: 1; min-width: 0; border: 0; background: transparent; color: var(--fenn-ink); font: 1rem var(--fenn-font-code); }
.fenn-work-result { max-width: 45%; font-family: var(--fenn-font-code); font-variant-numeric: tabular-nums; overflow-wrap: anywhere; }
.fenn-work-status--holds { color: var(--fenn-pass); }
.fenn-work-status--differs { color: var(--fenn-fail); }
.fenn-work-status--unreadable { color: var(--fenn-warn); }
.fenn-work-why[aria-expanded="true"], .fenn-work-plot[aria-pressed="true"] { box-shadow: inset 0 -2px 0 currentColor; color: var(--fenn-accent); }
.fenn-work-ref { border: 1px solid var(--fenn-rule); border-radius: var(--fenn-radius); padding: .8rem; display: grid; grid-template-columns: 1fr 1fr; gap: .6rem; }
.fenn-work-ref-title, .fenn-work-ref button { min-height: 44px; }
.fenn-work-plotted { margin: .8rem 0; padding: .8rem; border: 1px solid var(--fenn-rule); border-radius: var(--fenn-radius); background: var(--fenn-surface-raised); }
.fenn-work-plot-figure { max-width: 36rem; margin: 0 auto; }
.fenn-work-plot-controls { display: flex; flex-direction: column; gap: .6rem; margin-top: .6rem; font-family: var(--fenn-font-ui); }
.fenn-work-curves { list-style: none; margin: 0; padding: 0; display: flex; flex-direction: column; gap: .3rem; font-size: .9rem; }
.fenn-work-curve { display: flex; flex-wrap: wrap; align-items: center; gap: .5rem; }
.fenn-work-curve-line { color: var(--fenn-ink-muted); font-size: .8125rem; }
.fenn-work-curve-value { font-variant-numeric: tabular-nums; overflow-wrap: anywhere; }
.fenn-work-curve-swatch { flex: none; overflow: visible; }
.fenn-work-slider { display: flex; flex-wrap: wrap; align-items: center; gap: .6rem; }
.fenn-work-slider .fenn-slider { flex: 1 1 8rem; min-width: 6rem; }
.fenn-work-slider .fenn-field-input, .fenn-work-range .fenn-field-input, .fenn-work-plot-controls > .fenn-field .fenn-field-input { width: 6rem; }
.fenn-work-range { display: flex; flex-wrap: wrap; gap: .6rem 1.2rem; }
.fenn-scratch-pad {
  border: 1.5px solid var(--fenn-field-border); border-radius: 8px; touch-action: none; cursor: crosshair; user-select: none;
  background-image: linear-gradient(color-mix(in srgb, var(--fenn-rule) 70%, transparent) 1px, transparent 1px),
    linear-gradient(90deg, color-mix(in srgb, var(--fenn-rule) 70%, transparent) 1px, transparent 1px);
  background-size: 22px 22px;
}
.fenn-scratch-actions { display: flex; flex-wrap: wrap; gap: .5rem; margin-top: .5rem; }
@media (forced-colors: active) { .fenn-scratch-pad { background-image: none; border-color: CanvasText; } }
@media (max-width: 30rem) { .fenn-work-ref { grid-template-columns: 1fr; } }
@media print { .fenn-work, .fenn-scratch, .fenn-formula-ref-panel { display: none !important; } }
`;

const CODE_CSS = `/* Code cells and code exercises: editor frame and its plain fallback, key legend, actions, run
   status and busy bar, output, grader viewer and cell charts. */
.fenn-cm, .fenn-output, .fenn-codeblock { hyphens: none; -webkit-hyphens: none; }
.fenn-cm { max-height: 32rem; overflow: auto; border: 1.5px solid var(--fenn-field-border); border-radius: 8px; background: var(--fenn-surface-raised); font: var(--fenn-code-size) var(--fenn-font-code); }
.fenn-cm[data-readonly="true"] { background: var(--fenn-surface); }
.fenn-cm[data-editor="ready"] { border: 0; background: transparent; overflow: visible; max-height: none; }
.fenn-cm[data-editor="ready"] .cm-scroller { max-height: 32rem; }
.fenn-cm-keys kbd { font: inherit; padding: 0 .3em; border: 1px solid var(--fenn-rule); border-radius: 4px; }
.fenn-cm .cm-activeLine { background: transparent; }
.fenn-cm:focus-within .cm-activeLine { background: color-mix(in srgb, var(--fenn-accent) 8%, transparent); }
.fenn-cm .cm-activeLineGutter { background: transparent; }
.fenn-cm[data-readonly="false"]:focus-within .cm-activeLineGutter { background: color-mix(in srgb, var(--fenn-accent) 8%, transparent); }
.fenn-cm-loading { min-height: calc(4.5 * 1.55em); margin: 0; padding: .6em .8em; white-space: pre; overflow: auto; }
.fenn-cm-keys { text-align: right; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; font: .75rem var(--fenn-font-ui); color: var(--fenn-ink-muted); visibility: hidden; }
.fenn-cm:focus-within + .fenn-cm-keys, .fenn-code-actions:focus-within .fenn-cm-keys { visibility: visible; }
@container (max-width: 30rem) { .fenn-cm-keys-run { display: none; } }
.fenn-code-actions { display: flex; flex-wrap: wrap; gap: .6rem; align-items: center; margin-top: .6rem; }
.fenn-btn[aria-disabled="true"] { cursor: progress; opacity: .7; }
.fenn-run-status { display: flex; gap: .6rem; align-items: center; font: .85rem var(--fenn-font-ui); color: var(--fenn-ink-muted); }
.fenn-run-status[hidden] { display: none; }
.fenn-run-status[data-tone="error"] { color: var(--fenn-fail); }
.fenn-busy { position: relative; width: 2.5rem; height: 4px; overflow: hidden; border-radius: 2px; background: var(--fenn-rule); }
.fenn-busy::after { content: ""; position: absolute; inset: 0 auto 0 0; width: 40%; background: var(--fenn-accent); animation: fenn-sweep 1.1s linear infinite; }
@keyframes fenn-sweep { from { transform: translateX(-100%); } to { transform: translateX(250%); } }
@media (prefers-reduced-motion: reduce) { .fenn-busy::after { animation: none; } }
.fenn-output { margin: .6rem 0; font: var(--fenn-code-size) var(--fenn-font-code); }
.fenn-output-title { margin: 0 0 .3rem; font: 560 .8rem var(--fenn-font-ui); color: var(--fenn-ink-muted); text-transform: uppercase; letter-spacing: .04em; }
.fenn-output-stream { padding: .5rem .75rem; border-radius: 6px; border: 1px solid var(--fenn-rule); background: var(--fenn-surface-raised); }
.fenn-output-stream[data-stream="stderr"] { color: var(--fenn-warn); }
.fenn-output-note { font: .85rem var(--fenn-font-ui); }
.fenn-output-note[data-tone="stop"] { color: var(--fenn-warn); }
.fenn-scratch { margin-top: .8rem; padding-top: .6rem; border-top: 1px dashed var(--fenn-rule); }
.fenn-scratch-title { font: 560 .875rem var(--fenn-font-ui); }
.fenn-output-stream { white-space: pre-wrap; overflow-wrap: anywhere; max-height: 24rem; overflow: auto; margin: 0; }
.fenn-output-stream--stderr, .fenn-output-error { color: var(--fenn-warn); }
.fenn-output-error { border-left: 3px solid var(--fenn-fail); padding-left: .6rem; white-space: pre-wrap; overflow-wrap: anywhere; }
.fenn-output-note[data-tone="warn"] { color: var(--fenn-warn); }
.fenn-grader > summary { min-height: 44px; display: flex; align-items: center; cursor: pointer; font: 560 .875rem var(--fenn-font-ui); }
.fenn-cell-chart { max-width: 480px; background: #fff; border: 1px solid var(--fenn-rule); border-radius: 6px; }
.fenn-cell-chart:focus-visible { outline: 2.5px solid var(--fenn-accent); }
`;

const FIELDS_CSS = `/* The structured answer fields: matrix grid and brackets, text field, order list and answer table. */
.fenn-ans-matrix { display: inline-flex; align-items: stretch; max-width: 100%; overflow-x: auto; }
.fenn-ans-matrix-grid { display: grid; gap: .35rem; padding: .3rem .4rem; }
.fenn-ans-matrix-field { width: clamp(2.75rem, calc(16.5rem / var(--fenn-matrix-cols, 3)), 5.5rem); min-width: 2.75rem; text-align: center; }
.fenn-ans-matrix-bracket { width: .45rem; border: 2px solid var(--fenn-ink-muted); }
.fenn-ans-matrix-bracket--left { border-right: 0; border-radius: 6px 0 0 6px; }
.fenn-ans-matrix-bracket--right { border-left: 0; border-radius: 0 6px 6px 0; }
.fenn-ans-text { width: 100%; max-width: 28rem; }
.fenn-ans-order-list { list-style: none; padding: 0; margin: .5rem 0; display: grid; grid-template-columns: minmax(0, 1fr); gap: .4rem; }
.fenn-ans-order-item { display: flex; gap: .5rem; align-items: center; min-height: 44px; padding: 0 .5rem; border: 1.5px solid var(--fenn-field-border); border-radius: 8px; background: var(--fenn-surface-raised); }
.fenn-ans-order-item--left { border-style: dashed; }
.fenn-ans-order-item[data-dragging="true"] { border-color: var(--fenn-focus); background: var(--fenn-surface); box-shadow: 0 4px 14px rgb(0 0 0 / 15%); }
.fenn-ans-order-grip { min-height: 44px; min-width: 32px; cursor: grab; touch-action: none; display: grid; place-items: center; color: var(--fenn-ink-muted); }
.fenn-ans-order-indent { border-left: 1px dotted var(--fenn-rule); align-self: stretch; }
.fenn-ans-order-place { min-width: 1.6em; color: var(--fenn-ink-muted); font-variant-numeric: tabular-nums; }
.fenn-ans-order-code { white-space: pre; font: .92rem var(--fenn-font-code); overflow-x: auto; }
.fenn-ans-order-content, .fenn-ans-order-code { flex: 1 1 auto; min-width: 0; }
.fenn-ans-order-tools { display: inline-flex; flex: none; gap: .25rem; margin-inline-start: auto; }
.fenn-ans-order-tool { min-width: 44px; padding: 0 .6rem; white-space: nowrap; }
.fenn-ans-order .fenn-ans-how { margin: .3rem 0 .5rem; font: .85rem/1.45 var(--fenn-font-ui); color: var(--fenn-ink-muted); }
.fenn-ans-order { border: 0; padding: 0; margin: 0; min-inline-size: 0; }
.fenn-ans-plane-figure { max-width: 27rem; margin: .5rem 0; }
.fenn-ans-figure { max-width: 35rem; margin: .5rem 0; }
.fenn-ans-figure-field .fenn-ans-how { margin: .3rem 0 .5rem; font: .85rem/1.45 var(--fenn-font-ui); color: var(--fenn-ink-muted); }
.fenn-ans-table { border-collapse: collapse; font-family: var(--fenn-font-ui); }
.fenn-ans-table-cell[data-align="center"] { text-align: center; }
.fenn-ans-table-cell[data-align="right"] { text-align: right; }
.fenn-ans-table-cell .fenn-ans-input { width: 6.5rem; min-width: 0; }
.fenn-ans-table-mark[data-status="pass"] { color: var(--fenn-pass); }
.fenn-ans-table-mark[data-status="fail"] { color: var(--fenn-fail); }
@media (max-width: 30rem) {
  .fenn-ans-order-item { flex-wrap: wrap; }
  .fenn-ans-order-tools { flex: 1 0 100%; }
}
`;

const EXPLORE_CSS = `/* Explores: the figure's width, the panel of draws, controls and readouts, the locked state before
   a prediction is committed, the commit button and the reset button. */
.fenn-block--explore .fenn-plane { display: block; max-width: 27rem; margin-inline: auto; }
.fenn-block--explore .fenn-plot { display: block; max-width: 36rem; margin-inline: auto; }
.fenn-explore-panel { display: flex; flex-wrap: wrap; gap: 1rem 1.5rem; align-items: flex-start; margin-top: 1rem; font-family: var(--fenn-font-ui); }
.fenn-explore-draws { flex: 1 0 100%; display: flex; flex-wrap: wrap; align-items: center; gap: .5rem 1rem; }
.fenn-explore-draw { font-variant-numeric: tabular-nums; }
.fenn-explore-controls { flex: 1 1 15rem; min-width: 0; margin: 0; padding: 0; border: 0; display: grid; gap: .75rem; transition: opacity var(--fenn-duration) var(--fenn-ease); }
.fenn-explore-controls > legend { padding: 0; margin-bottom: .5rem; font: 600 .75rem var(--fenn-font-ui); text-transform: uppercase; letter-spacing: .08em; color: var(--fenn-ink-muted); }
.fenn-explore-controls:disabled > :not(legend):not(.fenn-explore-locked) { opacity: .55; }
.fenn-explore-controls:disabled > legend, .fenn-explore-locked { opacity: 1; color: var(--fenn-ink); }
.fenn-explore-locked { margin: 0; font-size: .875rem; }
.fenn-readouts { flex: 1 1 11rem; min-width: 0; margin: 0; display: grid; grid-template-columns: fit-content(60%) minmax(0, 1fr); column-gap: .75rem; row-gap: .35rem; align-items: baseline; }
.fenn-readout { display: contents; }
.fenn-readout > dt { min-width: 0; overflow-wrap: normal; word-break: normal; color: var(--fenn-ink-muted); }
.fenn-readout > dd { margin: 0; white-space: nowrap; font-variant-numeric: tabular-nums; }
.fenn-readout:not([data-labelled="true"]) > dt::after { content: " ="; }
.fenn-explore-python { margin: .5rem 0 0; font: .875rem var(--fenn-font-ui); color: var(--fenn-ink-muted); }
.fenn-explore-python[data-python-model="failed"] { color: var(--fenn-warn); }
.fenn-predict-commit { background: var(--fenn-predict); border-color: var(--fenn-predict); color: var(--fenn-accent-ink); }
@media print { .fenn-explore-reset { display: none !important; } }
@media (prefers-reduced-motion: reduce) {
  .fenn-block--explore *, .fenn-block--explore *::before, .fenn-block--explore *::after { transition: none !important; animation: none !important; }
}
`;

/** Buttons, fields, verdicts, notes, hints and solutions of exercises and quick checks. */
export const addExerciseStyles = (doc: Document) => addStyleSheet(doc, 'fenn-exercise-styles', EXERCISE_CSS);
/** The scratch paper panel. */
export const addWorkingStyles = (doc: Document) => addStyleSheet(doc, 'fenn-working-styles', WORKING_CSS);
/** Code cells and code exercises. */
export const addCodeStyles = (doc: Document) => addStyleSheet(doc, 'fenn-code-styles', CODE_CSS);
/** The matrix, text, order and table answer fields. */
export const addStructuredFieldStyles = (doc: Document) => addStyleSheet(doc, 'fenn-wave1-styles', FIELDS_CSS);
/** Adds the explores' sheet (figure width, control panel, readouts, locked controls) to a document once. */
export const addExploreStyles = (doc: Document) => addStyleSheet(doc, 'fenn-explore-styles', EXPLORE_CSS);
