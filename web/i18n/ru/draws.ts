// Russian texts of an explore's random draws.
import type { Catalogue } from '../catalogue';

const draws: Catalogue = {
  'draws.group': 'Случайные значения',
  'draws.again': 'Новые значения',
  'draws.count': 'Набор {n}',
  'draws.first': 'К набору 1',
  'draws.backDone': 'Снова набор 1, как в печатной книге',
  'draws.newDone': 'Набор {n}, новые случайные значения',
  'draws.locked': 'Зафиксируйте прогноз, чтобы получить новые случайные значения.',
};
/** The Russian catalogue's part for an explore's random draws. */
export default draws;
