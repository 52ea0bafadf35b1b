// Formatting of catalogue texts: plural forms, placeholders and numbers in the
// learner's decimal form.

import type { CatalogueText, PluralCategory, WordParams } from './catalogue';

const pluralRules = new Map<string, Intl.PluralRules>();

/** The plural rules of a language, made once and kept. */
function rulesFor(language: string): Intl.PluralRules {
  let rules = pluralRules.get(language);
  if (!rules) {
    rules = new Intl.PluralRules(language);
    pluralRules.set(language, rules);
  }
  return rules;
}

/** The count a plural text is chosen by: that parameter as a number, 0 when missing or not finite. */
function countOf(params: WordParams | undefined, by: string): number {
  const n = params?.[by];
  const x = typeof n === 'number' ? n : typeof n === 'string' && n.trim() !== '' ? Number(n) : NaN;
  return Number.isFinite(x) ? x : 0;
}

/** Writes a number as the platform prints it, non-integers first rounded to 12 significant digits. */
export function plainNumber(x: number): string {
  if (Number.isInteger(x)) return String(x);
  if (!Number.isFinite(x)) return String(x);
  return String(Number(x.toPrecision(12)));
}

/**
 * Turns a numeric text into decimal-comma form: commas inside ( and [ become
 * ";" (unless they are a TeX "{,}"), and each "." between two digits becomes
 * "," (or "{,}" in TeX).
 */
export function toDecimalComma(text: string, tex = false): string {
  let depth = 0;
  let out = '';
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (c === '(' || c === '[') depth++;
    else if ((c === ')' || c === ']') && depth > 0) depth--;
    if (c === ',' && depth > 0 && text[i - 1] !== '{' && text[i + 1] !== '}') out += ';';
    else out += c;
  }
  return out.replace(/(?<=\d)\.(?=\d)/g, tex ? '{,}' : ',');
}

/** Reduces a catalogue value to one text by the plural rules of `language`. */
function chooseForm(language: string, value: CatalogueText, params: WordParams | undefined, by: string): string {
  if (typeof value === 'string') return value;
  const category = rulesFor(language).select(countOf(params, by)) as PluralCategory;
  return value[category] ?? value.other;
}

const PLACEHOLDER = /\{\{|\}\}|\{([A-Za-z][A-Za-z0-9_]*)\}/g;

/**
 * The text of one catalogue value with its parameters filled in: "{{" and
 * "}}" are literal braces, a placeholder without a parameter stays as written,
 * and after a text that ends a sentence the template's own next "." is dropped.
 * The plural form is chosen by the parameter `pluralBy`.
 */
export function formatValue(
  language: string,
  value: CatalogueText,
  params: WordParams | undefined,
  writeNumber: (x: number) => string = plainNumber,
  pluralBy = 'n',
): string {
  const text = chooseForm(language, value, params, pluralBy);
  if (!text.includes('{') && !text.includes('}')) return text;
  let out = '';
  let last = 0;
  let dropStop = false;
  const take = (piece: string): void => {
    out += dropStop && piece.startsWith('.') ? piece.slice(1) : piece;
    dropStop = false;
  };
  for (const m of text.matchAll(PLACEHOLDER)) {
    take(text.slice(last, m.index));
    last = m.index + m[0].length;
    if (m[0] === '{{') take('{');
    else if (m[0] === '}}') take('}');
    else {
      const param = params?.[m[1]];
      if (param === undefined) take(m[0]);
      else if (typeof param === 'number') take(writeNumber(param));
      else {
        take(param);
        dropStop = /[.?!]$/.test(param);
      }
    }
  }
  take(text.slice(last));
  return out;
}
