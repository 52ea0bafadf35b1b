// The help viewer's style sheet, added once: a sticky bar, the topic list beside the text on
// wide windows and above it on narrow ones, keys drawn as keyboard keys.
import { addStyleSheet } from '../../styles/sheets';

const HELP_CSS = `.fenn-help{min-height:100vh;background:var(--fenn-paper);color:var(--fenn-ink);font-family:var(--fenn-font-ui)}
.fenn-help [hidden]{display:none!important}
.fenn-help-bar{position:sticky;top:0;z-index:2;box-sizing:border-box;min-height:calc(3.5rem + env(safe-area-inset-top));padding:env(safe-area-inset-top) 1.25rem 0;display:flex;align-items:center;gap:.75rem;background:var(--fenn-paper);border-bottom:1px solid var(--fenn-rule)}
.fenn-help-product{color:var(--fenn-ink-muted);font-weight:600}
.fenn-help-back{color:var(--fenn-accent);text-decoration:none;font-weight:600}
.fenn-help-back:hover{text-decoration:underline}
.fenn-help-body{box-sizing:border-box;max-width:72rem;margin:0 auto;padding:1.5rem 1.25rem 4rem}
.fenn-help-topics{margin-bottom:1.5rem}
.fenn-help-search label{display:block;font-weight:600;font-size:.875rem;margin-bottom:.35rem}
.fenn-help-search input{box-sizing:border-box;width:100%;min-height:2.5rem;padding:.4rem .7rem;font:inherit;color:var(--fenn-ink);background:var(--fenn-surface-raised);border:1px solid var(--fenn-field-border);border-radius:6px}
.fenn-help-search input:focus-visible,.fenn-help a:focus-visible{outline:2px solid var(--fenn-focus);outline-offset:2px}
.fenn-help h1:focus{outline:none}
.fenn-help-status{min-height:1.4em;margin:.5rem 0;font-size:.875rem;color:var(--fenn-ink-muted)}
.fenn-help-list{list-style:none;margin:0;padding:0;display:flex;flex-wrap:wrap;gap:.35rem 1rem;font-size:.9375rem}
.fenn-help-list a{color:var(--fenn-accent);text-decoration:none}
.fenn-help-list a:hover{text-decoration:underline}
.fenn-help-text{max-width:var(--fenn-measure);font-family:var(--fenn-font-body);font-size:1.0625rem;line-height:var(--fenn-leading)}
.fenn-help-text h1{font-size:var(--fenn-step-3);line-height:1.2;margin:0 0 1rem}
.fenn-help-text h2{font-size:var(--fenn-step-2);line-height:1.25;margin:0 0 .75rem}
.fenn-help-text h3{font-size:var(--fenn-step-1);margin:1.5rem 0 .5rem}
.fenn-help-section{border-top:1px solid var(--fenn-rule);padding-top:1.5rem;margin-top:2rem;scroll-margin-top:4.5rem}
.fenn-help-part{scroll-margin-top:4.5rem}
.fenn-help-note{font-family:var(--fenn-font-ui);font-size:.9375rem;color:var(--fenn-ink-muted)}
.fenn-help-hint{font-family:var(--fenn-font-ui)}
.fenn-help kbd{display:inline-block;white-space:nowrap;font:600 .8125em var(--fenn-font-ui);padding:.05em .45em;margin:0 .05em;border:1px solid var(--fenn-field-border);border-bottom-width:3px;border-radius:5px;background:var(--fenn-surface-raised);color:var(--fenn-ink);line-height:1.4}
@media (min-width:64rem){.fenn-help-body{display:grid;grid-template-columns:15rem minmax(0,1fr);gap:3rem;align-items:start}
.fenn-help-topics{position:sticky;top:calc(4.5rem + env(safe-area-inset-top));margin:0}
.fenn-help-list{flex-direction:column;flex-wrap:nowrap;gap:.45rem}}`;

/** Adds the help viewer's sheet to a document once. */
export function addHelpStyles(doc: Document): void {
  addStyleSheet(doc, 'fenn-help-styles', HELP_CSS);
}
