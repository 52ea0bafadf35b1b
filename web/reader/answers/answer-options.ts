// Option rules several answer types share: refused options, true-or-false
// flags and comma lists of ids.
import { answerError, type AuthorPlace } from './author-error';
import type { AnswerPart } from './answer-part';

/** The options a type does not take, each refused with the same words. */
export function refuseOptions(part: AnswerPart, type: string, names: readonly ('tolerance' | 'units' | 'mistakes')[]) {
  for (const name of names) {
    const given = name === 'mistakes' ? part.mistakes.length > 0 : part[name] !== undefined;
    if (given) throw answerError(part, name, `does not apply to ${type} answers`, `remove ":${name}:"`);
  }
}

/** A true-or-false option: absent is false. */
export function flagOption(place: AuthorPlace, name: string, text: string | undefined, fix: string): boolean {
  if (text === undefined) return false;
  const t = text.trim();
  if (t === 'true') return true;
  if (t === 'false') return false;
  throw answerError(place, name, `"${text}" is not true or false`, fix);
}

/** The entries of a comma list, trimmed, empty ones left out. */
export function commaList(text: string): string[] {
  return text
    .split(',')
    .map((s) => s.trim())
    .filter((s) => s !== '');
}
