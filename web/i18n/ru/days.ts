// Russian texts of when a review comes back, told in calendar days.
import type { Catalogue } from '../catalogue';

const days: Catalogue = {
  'days.now': 'сейчас',
  'days.laterToday': 'сегодня, но позже',
  'days.tomorrow': 'завтра',
  'days.in': { one: 'через {n} день', few: 'через {n} дня', many: 'через {n} дней', other: 'через {n} дня' },
};
/** The Russian catalogue's part for when a review comes back, told in calendar days. */
export default days;
