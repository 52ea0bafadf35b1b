// The page-turn's sheet: the pager at the foot of the window over blurred paper, the back
// button's dock in the scrolling column, and no scroll anchoring while pages are measured.
import { addStyleSheet } from '../../styles/sheets';

const PAGES_CSS = `
.fenn-pages { position: relative; }
.fenn-pages[data-paged] { overflow-anchor: none; }
html:has(.fenn-pages[data-paged]) { overflow-anchor: none; scroll-padding-bottom: 5rem; }
.fenn-pages[data-paged] { padding-bottom: 5.5rem; }
.fenn-pager {
  position: fixed; left: 0; right: 0; bottom: 0; z-index: 20;
  padding: 0 max(1rem, env(safe-area-inset-right, 0px)) calc(0.4rem + env(safe-area-inset-bottom, 0px)) max(1rem, env(safe-area-inset-left, 0px));
  background: color-mix(in srgb, var(--fenn-paper) 88%, transparent);
  -webkit-backdrop-filter: blur(10px); backdrop-filter: blur(10px);
  border-top: 1px solid var(--fenn-rule);
  font: 0.875rem/1.35 var(--fenn-font-ui); color: var(--fenn-ink);
}
@media (min-width: 64rem) { .fenn-pager { left: 16rem; } }
.fenn-pager-line { height: 3px; margin: 0 calc(-1 * max(1rem, env(safe-area-inset-left, 0px))); background: var(--fenn-rule); }
.fenn-pager-fill { height: 100%; background: var(--fenn-accent); transition: width var(--fenn-duration) var(--fenn-ease); }
.fenn-pager-row {
  display: grid; grid-template-columns: minmax(0, 1fr) auto minmax(0, 1fr); align-items: center; gap: 0.75rem;
  max-width: 48rem; margin: 0 auto; padding-top: 0.35rem; min-height: var(--fenn-target, 2.75rem);
}
.fenn-pager-where { text-align: center; min-width: 0; }
.fenn-pager-where-line { white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
.fenn-pager-section { color: var(--fenn-ink-muted); }
.fenn-pager-share { display: block; font-size: 0.75rem; color: var(--fenn-ink-muted); }
.fenn-pager-turn {
  display: inline-flex; align-items: center; gap: 0.4rem; min-height: var(--fenn-target, 2.75rem); min-width: var(--fenn-target, 2.75rem);
  padding: 0 0.8rem; border: 1px solid var(--fenn-rule); border-radius: 999px; box-sizing: border-box;
  background: var(--fenn-surface-raised); color: var(--fenn-ink); font: 600 0.875rem var(--fenn-font-ui);
  text-decoration: none; cursor: pointer; justify-content: center;
}
.fenn-pager-turn:hover { border-color: var(--fenn-field-border); }
.fenn-pager-turn:focus-visible, .fenn-pages-back:focus-visible { outline: 3px solid var(--fenn-focus); outline-offset: 2px; }
.fenn-pager-turn[disabled] { opacity: 0.45; cursor: default; }
.fenn-pager-turn--prev { justify-self: start; }
.fenn-pager-turn--next { justify-self: end; }
.fenn-pager-turn--chapter { background: var(--fenn-accent); border-color: var(--fenn-accent); color: var(--fenn-accent-ink); }
.fenn-pager-back-row { display: flex; justify-content: center; padding: 0.35rem 0 0; }
.fenn-pages-back {
  display: inline-flex; align-items: center; gap: 0.35rem; min-height: 2.25rem; padding: 0 0.9rem;
  border: 1px solid var(--fenn-accent); border-radius: 999px; background: var(--fenn-surface-raised);
  color: var(--fenn-accent); font: 600 0.8125rem var(--fenn-font-ui); cursor: pointer;
}
.fenn-pages-dock {
  position: sticky; bottom: 1rem; display: flex; justify-content: center; max-width: var(--fenn-measure);
  margin: 1rem auto 0; pointer-events: none;
}
.fenn-pages-dock .fenn-pages-back { pointer-events: auto; box-shadow: 0 2px 10px rgb(0 0 0 / 0.15); }
@media (max-width: 29.999rem) {
  .fenn-pager-word, .fenn-pager-section {
    position: absolute; width: 1px; height: 1px; overflow: hidden; clip-path: inset(50%); white-space: nowrap;
  }
  .fenn-pager-turn { padding: 0; }
}
@media (forced-colors: active) {
  .fenn-pager-line { background: CanvasText; }
  .fenn-pager-fill { background: Highlight; }
  .fenn-pager { background: Canvas; }
}
@media print {
  .fenn-pager, .fenn-pages-dock { display: none !important; }
  .fenn-pages[data-paged] { padding-bottom: 0; }
}
`;

/** Adds the page-turn's sheet to a document once. */
export const addPagesStyles = (doc: Document) => addStyleSheet(doc, 'fenn-pages-styles', PAGES_CSS);
