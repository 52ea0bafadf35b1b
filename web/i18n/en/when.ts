// Times and durations told relative to now.
import type { Catalogue } from '../catalogue';

const when: Catalogue = {
  'when.now': 'now',
  'when.today': 'today at {time}',
  'when.tomorrow': 'tomorrow at {time}',
  'when.date': '{date} at {time}',
  'when.minutes': { one: '{n} minute', other: '{n} minutes' },
  'when.aboutHours': { one: 'about {n} hour', other: 'about {n} hours' },
  'when.aboutDays': { one: 'about {n} day', other: 'about {n} days' },
};
/** The English catalogue's part for times and durations told relative to now. */
export default when;
