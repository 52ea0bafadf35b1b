// Prints every language's base catalogue as JSON, for the window tests that
// look for English left on a screen shown in another language:
// node tools/run-ts.mjs i18n/catalogues-main.ts
// Given a level (`child`), prints instead each language's texts as that level
// shows them (its own words, then the informal and base catalogues), with
// placeholders left as they stand:
// node tools/run-ts.mjs i18n/catalogues-main.ts child
import { CATALOGUE_TABLE, wordsFor } from './catalogues';
import { LANGUAGES } from './languages';
import { isLevel } from './levels';

const level = process.argv[3];
if (level !== undefined && !isLevel(level)) throw new Error(`not a level: ${level}`);
const english = CATALOGUE_TABLE.catalogues.en.base;
const atLevel = (language: (typeof LANGUAGES)[number]) => {
  if (level === undefined) return CATALOGUE_TABLE.catalogues[language].base;
  const words = wordsFor(language, level);
  return Object.fromEntries(
    Object.keys(english)
      .filter((key) => typeof english[key] === 'string')
      .map((key) => [key, words.t(key)]),
  );
};
console.log(JSON.stringify(Object.fromEntries(LANGUAGES.map((l) => [l, atLevel(l)]))));
