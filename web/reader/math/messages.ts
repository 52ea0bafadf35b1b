// Learner messages (a key with parameters, possibly nested) turned into text,
// and the small helpers that tidy English sentences.

import { DEFAULT_WORDS, isCatalogueKey, type WordParams, type Words } from '../../i18n';
import type { LearnerMessage } from '../expr';

/** The text of a learner message in the words' language, nested messages rendered first. */
export function renderMessage(words: Words, message: LearnerMessage): string {
  const params: Record<string, string | number> = {};
  for (const [name, value] of Object.entries(message.params ?? {})) {
    params[name] = typeof value === 'object' ? renderMessage(words, value) : value;
  }
  if (message.key === 'working.reason.exprFix') {
    if (typeof params.message === 'string') params.message = params.message.replace(/[.!?]\s*$/, '');
    if (typeof params.fix === 'string') params.fix = lowerFirst(params.fix);
  }
  return words.t(message.key, params as WordParams);
}

/** Whether a message and every message nested in it have English texts. */
export function isKnownMessage(message: LearnerMessage): boolean {
  if (!isCatalogueKey(message.key)) return false;
  return Object.values(message.params ?? {}).every((v) => typeof v !== 'object' || isKnownMessage(v));
}

const isLower = (c: string): boolean => c !== c.toUpperCase() && c === c.toLowerCase();
const isUpper = (c: string): boolean => c !== c.toLowerCase() && c === c.toUpperCase();

/**
 * The text with its first letter lowered when it starts a capitalised word
 * ("Write e.g. m^2" becomes "write e.g. m^2"); a word with further capitals
 * ("NaN") or a lone capital ("A") stays as it is.
 */
export function lowerFirst(text: string): string {
  const chars = [...text];
  if (chars.length < 2 || isLower(chars[0]) || !isLower(chars[1])) return text;
  const word =
    chars
      .slice(1)
      .join('')
      .match(/^\p{L}+/u)?.[0] ?? '';
  if ([...word].some(isUpper)) return text;
  return chars[0].toLowerCase() + chars.slice(1).join('');
}

/** The text with its first character in upper case. */
export function upperFirst(text: string): string {
  const [first = '', ...rest] = [...text];
  return first.toUpperCase() + rest.join('');
}

/** The text as a sentence: trimmed, capitalised, ending with a full stop unless it ends with . ! or ?. */
export function sentence(text: string): string {
  const t = text.trim();
  if (!t) return t;
  return upperFirst(/[.!?]$/.test(t) ? t : `${t}.`);
}

/** Whether the words are English. */
export function isEnglish(words: Words): boolean {
  return words.language === 'en';
}

/** The words of a context, or the default English words. */
export function wordsOf(context: { readonly words?: Words } | null | undefined): Words {
  return context?.words ?? DEFAULT_WORDS;
}
