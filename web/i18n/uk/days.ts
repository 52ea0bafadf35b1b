// Ukrainian texts for when a review comes back, told in calendar days.
import type { Catalogue } from '../catalogue';

const days: Catalogue = {
  'days.now': 'зараз',
  'days.laterToday': 'пізніше сьогодні',
  'days.tomorrow': 'завтра',
  'days.in': { one: 'через {n} день', few: 'через {n} дні', many: 'через {n} днів', other: 'через {n} дня' },
};
/** The Ukrainian catalogue's part for when a review comes back, told in calendar days. */
export default days;
