// Russian default titles of admonitions, by kind.
import type { Catalogue } from '../catalogue';

const admonition: Catalogue = {
  'admonition.note': 'Примечание',
  'admonition.tip': 'Совет',
  'admonition.hint': 'Подсказка',
  'admonition.important': 'Главная мысль',
  'admonition.attention': 'Внимание',
  'admonition.caution': 'Осторожно',
  'admonition.warning': 'Предупреждение',
  'admonition.danger': 'Опасно',
  'admonition.error': 'Ошибка',
  'admonition.seealso': 'См. также',
};
/** The Russian catalogue's part for the default titles of admonitions, by kind. */
export default admonition;
