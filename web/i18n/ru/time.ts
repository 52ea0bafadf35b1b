// Russian texts of how long a learner took to answer.
import type { Catalogue } from '../catalogue';

const time: Catalogue = {
  'time.underSecond': 'Вы ответили меньше чем за секунду.',
  'time.seconds': 'Вы ответили за {s} с.',
  'time.minutes': 'Вы ответили за {m} мин.',
  'time.minutesSeconds': 'Вы ответили за {m} мин {s} с.',
};
/** The Russian catalogue's part for how long a learner took to answer. */
export default time;
