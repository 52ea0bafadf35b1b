// When a review comes back, told in calendar days.
import type { Catalogue } from '../catalogue';

const days: Catalogue = {
  'days.now': 'now',
  'days.laterToday': 'later today',
  'days.tomorrow': 'tomorrow',
  'days.in': { one: 'in {n} day', other: 'in {n} days' },
};
/** The English catalogue's part for when a review comes back, told in calendar days. */
export default days;
