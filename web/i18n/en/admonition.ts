// The default titles of admonitions, by kind.
import type { Catalogue } from '../catalogue';

const admonition: Catalogue = {
  'admonition.note': 'Note',
  'admonition.tip': 'Tip',
  'admonition.hint': 'Hint',
  'admonition.important': 'Key idea',
  'admonition.attention': 'Attention',
  'admonition.caution': 'Caution',
  'admonition.warning': 'Warning',
  'admonition.danger': 'Danger',
  'admonition.error': 'Error',
  'admonition.seealso': 'See also',
};
export default admonition;
