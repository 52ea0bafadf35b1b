// The print edition view's style sheet, added once: a bar over a frame that fills the window.
import { addStyleSheet } from '../../styles/sheets';

const PDF_CSS = `.fenn-pdf-view{height:100dvh;display:grid;grid-template-columns:minmax(0,1fr);grid-template-rows:auto minmax(0,1fr);background:var(--fenn-surface);color:var(--fenn-ink);font-family:var(--fenn-font-ui)}
.fenn-pdf-bar{box-sizing:border-box;min-height:calc(3.5rem + env(safe-area-inset-top));padding:env(safe-area-inset-top) 1rem 0;display:flex;align-items:center;gap:.75rem;border-bottom:1px solid var(--fenn-rule);background:var(--fenn-paper)}
.fenn-pdf-bar button{flex-shrink:0;min-height:2.25rem;padding:0 .8rem;border-radius:6px;border:1px solid var(--fenn-field-border);background:var(--fenn-surface-raised);color:var(--fenn-ink);font:600 .875rem var(--fenn-font-ui);cursor:pointer}
.fenn-pdf-bar button:focus-visible{outline:2px solid var(--fenn-focus);outline-offset:2px}
.fenn-pdf-view h1:focus{outline:none}
.fenn-pdf-bar .fenn-pdf-back{border-color:transparent;background:none;color:var(--fenn-accent)}
.fenn-pdf-heading{flex:1;min-width:0;overflow:hidden;display:flex;align-items:baseline;gap:.6rem}
.fenn-pdf-view h1{min-width:0;margin:0;font-size:1.0625rem;white-space:nowrap;overflow:hidden;text-overflow:ellipsis}
.fenn-pdf-kind{color:var(--fenn-ink-muted);font-size:.875rem;white-space:nowrap}
.fenn-pdf-main{display:grid;grid-template-rows:auto minmax(0,1fr);min-height:0}
.fenn-pdf-problem{margin:0;padding:.6rem 1rem;color:var(--fenn-fail);background:var(--fenn-paper);border-bottom:1px solid var(--fenn-rule)}
.fenn-pdf-frame{width:100%;height:100%;border:0;display:block}
.fenn-pdf-said{position:absolute;width:1px;height:1px;overflow:hidden;clip-path:inset(50%);white-space:nowrap}
@media (max-width:30rem){.fenn-pdf-kind{display:none}.fenn-pdf-bar{gap:.4rem;padding-left:.5rem;padding-right:.5rem}}`;

/** Adds the print edition view's sheet to a document once. */
export function addPdfStyles(doc: Document): void {
  addStyleSheet(doc, 'fenn-pdf-styles', PDF_CSS);
}
