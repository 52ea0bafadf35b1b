// Prints every language's base catalogue as JSON, for the window tests that
// look for English left on a screen shown in another language:
// node tools/run-ts.mjs i18n/catalogues-main.ts
import { CATALOGUE_TABLE } from './catalogues';
import { LANGUAGES } from './languages';

console.log(JSON.stringify(Object.fromEntries(LANGUAGES.map((l) => [l, CATALOGUE_TABLE.catalogues[l].base]))));
