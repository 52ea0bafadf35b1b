// The review mode's style sheet, added when the mode mounts, so a learner's book never loads it.
import { addStyleSheet } from '../styles/sheets';

const EDGE = { light: '#9b1c1c', dark: '#f19a9a' };
const INK = { light: '#8a1919', dark: '#f5b1b1' };
const TINT = { light: '#fbefee', dark: '#3a2423' };

const scheme = (mode: 'light' | 'dark') =>
  `--fenn-rv-edge:${EDGE[mode]};--fenn-rv-ink:${INK[mode]};--fenn-rv-tint:${TINT[mode]}`;

const REVIEW_CSS = `.fenn-rv{${scheme('light')};--fenn-rv-target:max(44px,var(--fenn-target,44px));font-family:var(--fenn-font-ui);font-size:15px;line-height:1.45;color:var(--fenn-ink)}
@media (prefers-color-scheme:dark){:root:not([data-theme='light']) .fenn-rv{${scheme('dark')}}}
:root[data-theme='dark'] .fenn-rv{${scheme('dark')}}
:root[data-theme='light'] .fenn-rv{${scheme('light')}}
::highlight(fenn-review){background-color:#facc154d}
::highlight(fenn-review-active){background-color:#facc15b8}
.fenn-rv [hidden]{display:none!important}
#fenn-rv-panel{position:fixed;z-index:40;box-sizing:border-box;overflow:auto;overscroll-behavior:contain;background:var(--fenn-paper);padding:1rem 1.1rem 1.5rem}
#fenn-rv-panel.fenn-rv-docked{top:0;right:0;bottom:0;width:360px;border-left:3px solid var(--fenn-rv-edge)}
#fenn-rv-panel.fenn-rv-sheet{left:0;right:0;bottom:0;max-height:min(70vh,640px);border-top:3px solid var(--fenn-rv-edge);border-radius:14px 14px 0 0;box-shadow:0 -8px 28px rgb(0 0 0 / .22);padding-bottom:calc(1.5rem + env(safe-area-inset-bottom))}
@media (min-width:1100px){:root[data-review='on'] #app{margin-right:360px}}
.fenn-rv button,.fenn-rv select,.fenn-rv input,.fenn-rv textarea{font:inherit;color:inherit}
.fenn-rv button{min-height:var(--fenn-rv-target);min-width:var(--fenn-rv-target);padding:.35rem .8rem;border:1px solid var(--fenn-field-border,#8886);border-radius:8px;background:var(--fenn-surface-raised);cursor:pointer}
.fenn-rv button:hover{border-color:var(--fenn-rv-edge)}
.fenn-rv button:disabled{opacity:.5;cursor:default}
.fenn-rv button:focus-visible,.fenn-rv select:focus-visible,.fenn-rv input:focus-visible,.fenn-rv textarea:focus-visible,.fenn-rv-thread:focus-visible{outline:2px solid var(--fenn-focus);outline-offset:2px}
.fenn-rv button[aria-pressed='true']{background:var(--fenn-rv-tint);border-color:var(--fenn-rv-edge);color:var(--fenn-rv-ink);font-weight:600}
.fenn-rv .fenn-rv-primary{background:var(--fenn-rv-edge);border-color:var(--fenn-rv-edge);color:var(--fenn-paper);font-weight:600}
.fenn-rv .fenn-rv-link{min-height:auto;min-width:auto;padding:0 .15rem;border:0;background:none;color:var(--fenn-rv-ink);text-decoration:underline;font-weight:600}
.fenn-rv-toggle{position:fixed;z-index:39;right:calc(14px + env(safe-area-inset-right));bottom:calc(76px + env(safe-area-inset-bottom));border-radius:999px!important;border:2px solid var(--fenn-rv-edge)!important;background:var(--fenn-paper)!important;color:var(--fenn-rv-ink);font-weight:600;box-shadow:0 4px 14px rgb(0 0 0 / .2)}
.fenn-rv-float{position:fixed;z-index:41;background:var(--fenn-rv-edge)!important;border-color:var(--fenn-rv-edge)!important;color:var(--fenn-paper);font-weight:600;box-shadow:0 4px 14px rgb(0 0 0 / .25)}
.fenn-rv-close{position:absolute;top:.5rem;right:.5rem;border:0!important;background:none!important;font-size:1.5rem;line-height:1}
.fenn-rv-head{margin-bottom:.5rem}
.fenn-rv-copy{margin:0;color:var(--fenn-rv-ink);font-weight:700;font-size:.8rem;letter-spacing:.06em;text-transform:uppercase}
.fenn-rv-title{margin:.15rem 0;font-size:1.15rem;line-height:1.3}
.fenn-rv-built,.fenn-rv-hint,.fenn-rv-meta{margin:.25rem 0;color:var(--fenn-ink-muted);font-size:.87rem}
.fenn-rv-notice{min-height:1.45em;margin:.25rem 0 .5rem;color:var(--fenn-rv-ink);font-weight:600}
.fenn-rv-notice:empty{min-height:0;margin:0}
.fenn-rv-who p{margin:.25rem 0}
.fenn-rv-row{display:flex;flex-wrap:wrap;gap:.5rem;margin:.5rem 0}
.fenn-rv-label{display:block;margin:.6rem 0 .25rem;font-weight:600;font-size:.9rem}
.fenn-rv input,.fenn-rv textarea,.fenn-rv select{box-sizing:border-box;width:100%;min-height:var(--fenn-rv-target);padding:.45rem .6rem;border:1px solid var(--fenn-field-border,#8886);border-radius:8px;background:var(--fenn-surface-raised)}
.fenn-rv textarea{resize:vertical}
.fenn-rv-chips{display:flex;flex-wrap:wrap;gap:.4rem}
.fenn-rv-name,.fenn-rv-composer{margin:.5rem 0 1rem;padding:.75rem;border-radius:10px;background:var(--fenn-rv-tint)}
.fenn-rv-subhead{margin:1rem 0 .5rem;font-size:1rem}
.fenn-rv-composer .fenn-rv-subhead{margin-top:0}
.fenn-rv-section{border-top:1px solid var(--fenn-rule);margin-top:1rem}
.fenn-rv-threads,.fenn-rv-replies{list-style:none;margin:0;padding:0}
.fenn-rv-thread{margin:.6rem 0;padding:.6rem .7rem;border-left:3px solid var(--fenn-rule);border-radius:0 8px 8px 0}
.fenn-rv-thread.fenn-rv-own{border-left-style:dashed;border-left-color:var(--fenn-rv-edge)}
.fenn-rv-thread.fenn-rv-active{background:var(--fenn-rv-tint)}
.fenn-rv-thread-top{display:flex;flex-wrap:wrap;align-items:center;gap:.4rem}
.fenn-rv-chip-status{display:inline-block;padding:.05rem .5rem;border-radius:999px;font-size:.78rem;font-weight:700;border:1px solid currentColor}
.fenn-rv-status-open,.fenn-rv-status-reopened{color:var(--fenn-rv-ink)}
.fenn-rv-status-addressed,.fenn-rv-status-resolved{color:var(--fenn-ink-muted)}
.fenn-rv .fenn-rv-place{min-height:auto;padding:.1rem .45rem;border:0;background:none;color:var(--fenn-rv-ink);text-decoration:underline;text-underline-offset:2px;text-align:left}
.fenn-rv-flag{font-size:.78rem;font-weight:600;color:var(--fenn-ink-muted)}
.fenn-rv-quote{margin:.4rem 0;padding:.2rem .6rem;border-left:3px solid #facc15;font-family:var(--fenn-font-body);font-style:italic}
.fenn-rv-struck{text-decoration:line-through}
.fenn-rv-body{margin:.35rem 0;white-space:pre-wrap;overflow-wrap:anywhere}
.fenn-rv-replies{margin-left:.8rem;padding-left:.6rem;border-left:1px solid var(--fenn-rule)}
.fenn-rv-reply-form{margin-top:.5rem}
.fenn-rv-foot{border-top:1px solid var(--fenn-rule);margin-top:1.2rem;padding-top:.6rem}
.fenn-rv-broken{position:fixed;z-index:40;left:1rem;right:1rem;bottom:1rem;margin:0 auto;max-width:40rem;padding:.75rem 1rem;border-left:3px solid var(--fenn-rv-edge);border-radius:8px;background:var(--fenn-rv-tint);color:var(--fenn-rv-ink)}
:root[data-review-pick='on'] main section.fenn-block[data-block]{cursor:crosshair;outline:1px dashed var(--fenn-rv-edge-page,#9b1c1c80);outline-offset:4px}`;

/** Adds the review mode's sheet to the document once. */
export function addReviewStyles(doc: Document): void {
  addStyleSheet(doc, 'fenn-rv-styles', REVIEW_CSS);
}
