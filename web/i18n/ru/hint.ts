// Russian texts of hints.
import type { Catalogue } from '../catalogue';

const hint: Catalogue = {
  'hint.label': 'Подсказка',
  'hint.seen': 'Просмотренные подсказки ({n})',
  'hint.word': 'подсказка',
};
/** The Russian catalogue's part for texts of hints. */
export default hint;
