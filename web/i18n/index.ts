// Message catalogues, words and audience levels.

export * from './catalogue';
export * from './languages';
export * from './levels';
export { formatValue, plainNumber, toDecimalComma } from './format';
export * from './words';
export { CATALOGUE_TABLE, DEFAULT_WORDS, wordsFor, isCatalogueKey } from './catalogues';
export { WordsContext, useWords } from './context';
