// Texts of number fields.
import type { Catalogue } from '../catalogue';

const field: Catalogue = {
  'field.decimalComma': 'In this book, decimals are written with a comma.',
  'field.decimalPoint': 'In this book, decimals are written with a point.',
};
/** The English catalogue's part for texts of number fields. */
export default field;
