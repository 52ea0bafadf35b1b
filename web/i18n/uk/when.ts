// Ukrainian times and durations told relative to now.
import type { Catalogue } from '../catalogue';

const when: Catalogue = {
  'when.now': 'зараз',
  'when.today': 'сьогодні о {time}',
  'when.tomorrow': 'завтра о {time}',
  'when.date': '{date} о {time}',
  'when.minutes': { one: '{n} хвилина', few: '{n} хвилини', many: '{n} хвилин', other: '{n} хвилини' },
  'when.aboutHours': {
    one: 'приблизно {n} година',
    few: 'приблизно {n} години',
    many: 'приблизно {n} годин',
    other: 'приблизно {n} години',
  },
  'when.aboutDays': {
    one: 'приблизно {n} день',
    few: 'приблизно {n} дні',
    many: 'приблизно {n} днів',
    other: 'приблизно {n} дня',
  },
};
/** The Ukrainian catalogue's part for times and durations told relative to now. */
export default when;
