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
/** The English catalogue's part for the default titles of admonitions, by kind. */
export default admonition;
