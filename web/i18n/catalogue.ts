// The shape every message catalogue shares: a flat map from dotted key to a
// text or to the plural forms of a text.

/** The plural categories a catalogue text may carry (CLDR cardinal rules). */
export type PluralCategory = 'zero' | 'one' | 'two' | 'few' | 'many' | 'other';

/** One text in its plural forms; `other` is always present and is the fallback. */
export type PluralForms = Readonly<Partial<Record<PluralCategory, string>>> & { readonly other: string };

/** One catalogue entry: a plain text, or plural forms chosen by the parameter `n`. */
export type CatalogueText = string | PluralForms;

/** A message catalogue: dotted key to text. */
export type Catalogue = Readonly<Record<string, CatalogueText>>;

/** A value that fills a placeholder: a text as it stands or a number in the learner's decimal form. */
export type WordParam = string | number;

/** The parameters of one text, by placeholder name. */
export type WordParams = Readonly<Record<string, WordParam | undefined>>;

/**
 * Keys whose plural form follows a parameter other than `n`. The order answer's
 * "{count} of {n} are in the right place" must agree with {count}: one item of
 * four in place reads "1 of 4 is", not "1 of 4 are".
 */
export const PLURAL_PARAMETER: Readonly<Record<string, string>> = Object.freeze({
  'answer.order.inPlace': 'count',
});
