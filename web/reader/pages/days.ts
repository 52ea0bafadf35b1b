// When a review comes back, in calendar days.
import type { Words } from '../../i18n/words';
import { calendarDays } from '../render/texts';

/** "now", "later today", "tomorrow" or "in {n} days". */
export function daysText(time: number, now: number, words: Words): string {
  if (time <= now) return words.t('days.now');
  const days = calendarDays(time, now);
  if (days <= 0) return words.t('days.laterToday');
  if (days === 1) return words.t('days.tomorrow');
  return words.t('days.in', { n: days });
}
