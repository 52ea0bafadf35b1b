// Names of the character sets a text answer may be limited to.
import type { Catalogue } from '../catalogue';

const alphabet: Catalogue = {
  'alphabet.binary': 'the digits 0 and 1',
  'alphabet.digits': 'the digits 0 to 9',
  'alphabet.hex': 'the digits 0 to 9 and the letters A to F',
  'alphabet.letters': 'the letters A to Z',
  'alphabet.upper': 'the capital letters A to Z',
  'alphabet.lower': 'the small letters a to z',
  'alphabet.alnum': 'letters and digits',
  'alphabet.digitsRange': 'the digits 0 to 9',
  'alphabet.lettersRange': 'the letters A to Z',
  'alphabet.smallLettersRange': 'the letters a to z',
  'alphabet.range': '{from} to {to}',
  'alphabet.space': 'space',
};
/** The English catalogue's part for names of the character sets a text answer may be limited to. */
export default alphabet;
