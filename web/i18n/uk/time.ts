// Ukrainian texts for how long a learner took to answer.
import type { Catalogue } from '../catalogue';

const time: Catalogue = {
  'time.underSecond': 'Ви відповіли менш ніж за секунду.',
  'time.seconds': 'Ви відповіли за {s} с.',
  'time.minutes': 'Ви відповіли за {m} хв.',
  'time.minutesSeconds': 'Ви відповіли за {m} хв {s} с.',
};
/** The Ukrainian catalogue's part for how long a learner took to answer. */
export default time;

/** The time texts that address the learner as "ти". */
export const informal: Catalogue = {
  'time.underSecond': 'Час відповіді: менше секунди.',
  'time.seconds': 'Час відповіді: {s} с.',
  'time.minutes': 'Час відповіді: {m} хв.',
  'time.minutesSeconds': 'Час відповіді: {m} хв {s} с.',
};
