// Ukrainian default titles of admonitions, by kind.
import type { Catalogue } from '../catalogue';

const admonition: Catalogue = {
  'admonition.note': 'Примітка',
  'admonition.tip': 'Порада',
  'admonition.hint': 'Підказка',
  'admonition.important': 'Головна думка',
  'admonition.attention': 'Увага',
  'admonition.caution': 'Обережно',
  'admonition.warning': 'Застереження',
  'admonition.danger': 'Небезпека',
  'admonition.error': 'Помилка',
  'admonition.seealso': 'Див. також',
};
/** The Ukrainian catalogue's part for the default titles of admonitions, by kind. */
export default admonition;
