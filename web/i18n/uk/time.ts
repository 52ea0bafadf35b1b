// Ukrainian texts for how long a learner took to answer.
import type { Catalogue } from '../catalogue';

const time: Catalogue = {
  'time.underSecond': 'Час відповіді: менше секунди.',
  'time.seconds': 'Час відповіді: {s} с.',
  'time.minutes': 'Час відповіді: {m} хв.',
  'time.minutesSeconds': 'Час відповіді: {m} хв {s} с.',
};
/** The Ukrainian catalogue's part for how long a learner took to answer. */
export default time;

/** The time texts that address the learner as "ти". */
export const informal: Catalogue = {};
