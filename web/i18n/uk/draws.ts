// Ukrainian texts of an explore's random draws.
import type { Catalogue } from '../catalogue';

const draws: Catalogue = {
  'draws.group': 'Випадкові значення',
  'draws.again': 'Нові значення',
  'draws.count': 'Набір {n}',
  'draws.first': 'До набору 1',
  'draws.backDone': 'Знову набір 1, як у друкованій книзі',
  'draws.newDone': 'Набір {n}, нові випадкові значення',
  'draws.locked': 'Зафіксуйте свій прогноз, щоб отримати нові значення.',
};
/** The Ukrainian catalogue's part for an explore's random draws. */
export default draws;

/** The draws texts that address the learner as "ти". */
export const informal: Catalogue = {
  'draws.locked': 'Зафіксуй свій прогноз, щоб отримати нові значення.',
};
