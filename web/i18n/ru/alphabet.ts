// Russian names of the character sets a text answer may be limited to (written to follow "используйте только").
import type { Catalogue } from '../catalogue';

const alphabet: Catalogue = {
  'alphabet.binary': 'цифры 0 и 1',
  'alphabet.digits': 'цифры от 0 до 9',
  'alphabet.hex': 'цифры от 0 до 9 и буквы от A до F',
  'alphabet.letters': 'латинские буквы от A до Z',
  'alphabet.upper': 'заглавные латинские буквы от A до Z',
  'alphabet.lower': 'строчные латинские буквы от a до z',
  'alphabet.alnum': 'буквы и цифры',
  'alphabet.digitsRange': 'цифры от 0 до 9',
  'alphabet.lettersRange': 'буквы от A до Z',
  'alphabet.smallLettersRange': 'буквы от a до z',
  'alphabet.range': 'от {from} до {to}',
  'alphabet.space': 'пробел',
};
/** The Russian catalogue's part for names of the character sets a text answer may be limited to. */
export default alphabet;
