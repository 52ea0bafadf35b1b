// Russian times and durations told relative to now.
import type { Catalogue } from '../catalogue';

const when: Catalogue = {
  'when.now': 'сейчас',
  'when.today': 'сегодня в {time}',
  'when.tomorrow': 'завтра в {time}',
  'when.date': '{date} в {time}',
  'when.minutes': { one: '{n} минуту', few: '{n} минуты', many: '{n} минут', other: '{n} минуты' },
  'when.aboutHours': {
    one: 'примерно {n} час',
    few: 'примерно {n} часа',
    many: 'примерно {n} часов',
    other: 'примерно {n} часа',
  },
  'when.aboutDays': {
    one: 'примерно {n} день',
    few: 'примерно {n} дня',
    many: 'примерно {n} дней',
    other: 'примерно {n} дня',
  },
};
/** The Russian catalogue's part for times and durations told relative to now. */
export default when;
