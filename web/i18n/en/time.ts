// How long a learner took to answer.
import type { Catalogue } from '../catalogue';

const time: Catalogue = {
  'time.underSecond': 'You answered in under a second.',
  'time.seconds': 'You answered in {s} s.',
  'time.minutes': 'You answered in {m} min.',
  'time.minutesSeconds': 'You answered in {m} min {s} s.',
};
/** The English catalogue's part for how long a learner took to answer. */
export default time;
