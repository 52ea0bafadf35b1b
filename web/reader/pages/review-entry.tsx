// The review entry of the app bar: shown while questions are due, except on the review page.
import { useWords } from '../../i18n/context';
import { addReviewStyles } from './review-styles';

/** A link to the review with the number of questions due. */
export function ReviewEntry({ href, current, count }: { href: string; current: boolean; count: number }) {
  const words = useWords();
  if (typeof document !== 'undefined') addReviewStyles(document);
  if (count <= 0 || current) return null;
  const label = words.t('review.entry', { n: count });
  return (
    <a class="fenn-review-entry" href={href} data-review-due={String(count)} aria-label={label} title={label}>
      <span class="fenn-review-entry-word">{words.t('review.entryWord')}</span>{' '}
      <span class="fenn-review-entry-count">({count})</span>
    </a>
  );
}
