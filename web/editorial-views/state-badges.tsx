// The small marks of an outline row: its editorial state, whether it changed since its approval,
// and how many comments on it are open.
import type { EditorialState, ThreadStatus } from '../editorial/names';

/** The words for each editorial state. */
export const STATE_LABELS: Readonly<Record<EditorialState, string>> = {
  absent: 'Absent',
  planned: 'Planned',
  drafted: 'Drafted',
  approved: 'Approved',
};

/** Open comments of a row: the open and the reopened ones. */
export const openOf = (counts: Readonly<Record<ThreadStatus, number>>): number => counts.open + counts.reopened;

/** The state's label and, when the row changed since its approval, a badge saying so. */
export function StateBadges({ state, changed }: { state: EditorialState; changed?: string | undefined }) {
  return (
    <span class="fenn-ed-badges">
      <span class={`fenn-ed-badge fenn-ed-badge--${state}`}>{STATE_LABELS[state]}</span>
      {changed !== undefined && (
        <span class="fenn-ed-badge fenn-ed-badge--changed" title={changed}>
          Changed since approval
        </span>
      )}
    </span>
  );
}

/** The number of open comments, or nothing for none. */
export function OpenCount({ comments }: { comments: Readonly<Record<ThreadStatus, number>> }) {
  const n = openOf(comments);
  if (n === 0) return null;
  return (
    <span class="fenn-ed-open-count" title={`${n} open ${n === 1 ? 'comment' : 'comments'}`}>
      {n}
    </span>
  );
}
