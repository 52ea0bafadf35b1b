// When a review comes back, told in calendar days.
import type { Catalogue } from '../catalogue';

const days: Catalogue = {
  'days.now': 'now',
  'days.laterToday': 'later today',
  'days.tomorrow': 'tomorrow',
  'days.in': { one: 'in {n} day', other: 'in {n} days' },
};
export default days;
