import { readdirSync, readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS, type CatalogueText } from '../../i18n';
import { en } from '../../i18n/en';
import { ANSWER_PARAMS, answerText } from './answer-words';

/** Every placeholder name in every form of a catalogue text. */
function placeholders(value: CatalogueText): string[] {
  const forms = typeof value === 'string' ? [value] : Object.values(value);
  return [...new Set(forms.flatMap((text) => [...text.matchAll(/\{([A-Za-z]\w*)\}/g)].map((m) => m[1])))].sort();
}

describe('answer words', () => {
  it('has an English text for every key with exactly the placeholders it is given', () => {
    const wrong = Object.entries(ANSWER_PARAMS).flatMap(([key, params]) => {
      if (!Object.hasOwn(en, key)) return [`${key}: missing`];
      // n may choose a plural form without appearing in it
      const given = params.filter((p) => p !== 'n' || placeholders(en[key]).includes('n'));
      const found = placeholders(en[key]);
      return JSON.stringify(found) === JSON.stringify([...given].sort()) ? [] : [`${key}: ${found} vs ${given}`];
    });
    expect(wrong).toEqual([]);
  });

  it('lists every message key the checkers name in their sources', () => {
    const folder = new URL('.', import.meta.url);
    const sources = readdirSync(folder).filter((name) => name.endsWith('.ts') && !name.endsWith('.test.ts'));
    const named = new Set(
      sources.flatMap((name) =>
        [
          ...readFileSync(new URL(name, folder), 'utf8').matchAll(/'((?:answer|input|alphabet|verdict)\.[A-Za-z.]+)'/g),
        ].map((m) => m[1]),
      ),
    );
    expect(named.size).toBeGreaterThan(100);
    expect([...named].filter((key) => !Object.hasOwn(ANSWER_PARAMS, key))).toEqual([]);
  });

  it.each([
    [{ count: 1, n: 4 }, '1 of 4 is in the right place.'],
    [{ count: 3, n: 4 }, '3 of 4 are in the right place.'],
    [{ count: 0, n: 1 }, '0 of 1 are in the right place.'],
  ])('words the items in place by the count in place: %j', (params, text) => {
    expect(answerText(DEFAULT_WORDS, { key: 'answer.order.inPlace', params })).toBe(text);
  });

  it('chooses other plural forms by n and fills list parameters', () => {
    const names = DEFAULT_WORDS.list(['x', 'y']);
    expect(answerText(DEFAULT_WORDS, { key: 'input.nameOnlyVariables', params: { name: 'z', names, n: 2 } })).toBe(
      '"z" cannot be used in this answer. The only variables here are x and y.',
    );
    expect(answerText(DEFAULT_WORDS, { key: 'answer.table.wrong', params: { n: 1, of: 5 } })).toBe(
      'Not right yet: 1 of 5 cells is wrong. It is marked in the table.',
    );
    expect(answerText(DEFAULT_WORDS, { key: 'answer.blank' })).toBe('Enter an answer before checking.');
  });
});
