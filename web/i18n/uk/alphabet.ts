// Ukrainian names of the character sets a text answer may be limited to.
import type { Catalogue } from '../catalogue';

const alphabet: Catalogue = {
  'alphabet.binary': 'цифри 0 і 1',
  'alphabet.digits': 'цифри від 0 до 9',
  'alphabet.hex': 'цифри від 0 до 9 і літери від A до F',
  'alphabet.letters': 'латинські літери від A до Z',
  'alphabet.upper': 'великі латинські літери від A до Z',
  'alphabet.lower': 'малі латинські літери від a до z',
  'alphabet.alnum': 'латинські літери й цифри',
  'alphabet.digitsRange': 'цифри від 0 до 9',
  'alphabet.lettersRange': 'літери від A до Z',
  'alphabet.smallLettersRange': 'літери від a до z',
  'alphabet.range': 'від {from} до {to}',
  'alphabet.space': 'пробіл',
};
/** The Ukrainian catalogue's part for names of the character sets a text answer may be limited to. */
export default alphabet;
