// The style sheet of the review and knowledge pages and the review entry, added once.
import { addStyleSheet } from '../../styles/sheets';
import { addExerciseStyles } from '../../styles/reader-sheets';

const REVIEW_CSS = `.fenn-review,.fenn-know{max-width:var(--fenn-measure);margin:0 auto}
.fenn-review-position{font:600 .75rem var(--fenn-font-ui);text-transform:uppercase;letter-spacing:.09em;color:var(--fenn-ink-muted);margin:0}
.fenn-review-item{font-size:var(--fenn-step-1);margin:.3rem 0 .5rem}
.fenn-review .fenn-ex{font-family:var(--fenn-font-body)}
.fenn-review-from{color:var(--fenn-ink-muted);font-size:.95em}
.fenn-review-status{min-height:1.62em;margin:1rem 0}
.fenn-review-status[data-rating="good"]{color:var(--fenn-pass)}
.fenn-review-status[data-rating="again"]{color:var(--fenn-ink)}
.fenn-review-actions{display:flex;flex-wrap:wrap;gap:.6rem;align-items:center}
.fenn-review-problem{color:var(--fenn-fail)}
.fenn-know-due{margin:1rem 0;padding:.8rem 1rem;border:1px solid var(--fenn-rule);border-radius:var(--fenn-radius);background:var(--fenn-surface)}
.fenn-know-due:empty{display:none}
.fenn-know-due>:first-child{margin-top:0}
.fenn-know-due>:last-child{margin-bottom:0}
.fenn-know-due .fenn-btn{text-decoration:none}
.fenn-know-chapter h2 a{color:inherit;text-decoration:none}
.fenn-know-chapter h2 a:hover,.fenn-know-chapter h2 a:focus-visible{text-decoration:underline}
.fenn-know-concepts{list-style:none;padding:0;display:grid;gap:.5rem}
.fenn-know-state{font:600 .75rem var(--fenn-font-ui);text-transform:uppercase;letter-spacing:.06em;color:var(--fenn-ink-muted)}
li[data-state="learned"] .fenn-know-state{color:var(--fenn-pass)}
li[data-state="due"] .fenn-know-state,li[data-state="shaky"] .fenn-know-state{color:var(--fenn-warn)}
.fenn-know-detail{display:block;color:var(--fenn-ink-muted)}
.fenn-know-gates{font:.875rem var(--fenn-font-ui)}
.fenn-review-entry{display:inline-flex;align-items:center;gap:.25rem;min-height:2.25rem;padding:0 .7rem;border-radius:6px;background:var(--fenn-accent);color:var(--fenn-accent-ink);font:600 .8125rem var(--fenn-font-ui);text-decoration:none}
@media (max-width:39.999rem){.fenn-review-entry-word{position:absolute;width:1px;height:1px;overflow:hidden;clip-path:inset(50%);white-space:nowrap}.app-bar .fenn-know-link{display:none}}`;

/** Adds the review pages' sheet, and the buttons' sheet they draw with, to a document once. */
export function addReviewStyles(doc: Document): void {
  addExerciseStyles(doc);
  addStyleSheet(doc, 'fenn-review-styles', REVIEW_CSS);
}
