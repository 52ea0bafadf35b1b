// The Russian catalogue's plural texts as a learner reads them: the form the
// platform's plural rules pick for each count, across the counts where Russian
// grammar turns (1, 2–4, 5–20, 21, 22, 25, 101, a fraction), in the real
// catalogue, the informal texts and the child wording.

import { describe, expect, it } from 'vitest';
import { wordsFor } from '../catalogues';
import { ru, ruInformal } from '.';
import { child } from './level-words';

const adult = wordsFor('ru', 'adult');

describe('Russian plural tables', () => {
  it.each([
    [0, '0 вопросов', 'через 0 дней', 'Повторение: 0 вопросов'],
    [1, '1 вопрос', 'через 1 день', 'Повторение: 1 вопрос'],
    [2, '2 вопроса', 'через 2 дня', 'Повторение: 2 вопроса'],
    [4, '4 вопроса', 'через 4 дня', 'Повторение: 4 вопроса'],
    [5, '5 вопросов', 'через 5 дней', 'Повторение: 5 вопросов'],
    [11, '11 вопросов', 'через 11 дней', 'Повторение: 11 вопросов'],
    [12, '12 вопросов', 'через 12 дней', 'Повторение: 12 вопросов'],
    [14, '14 вопросов', 'через 14 дней', 'Повторение: 14 вопросов'],
    [21, '21 вопрос', 'через 21 день', 'Повторение: 21 вопрос'],
    [22, '22 вопроса', 'через 22 дня', 'Повторение: 22 вопроса'],
    [25, '25 вопросов', 'через 25 дней', 'Повторение: 25 вопросов'],
    [101, '101 вопрос', 'через 101 день', 'Повторение: 101 вопрос'],
    [1.5, '1,5 вопроса', 'через 1,5 дня', 'Повторение: 1,5 вопроса'],
  ])('%s: %s, %s, %s', (n, questions, days, entry) => {
    expect(adult.t('review.questions', { n })).toBe(questions);
    expect(adult.t('days.in', { n })).toBe(days);
    expect(adult.t('review.entry', { n })).toBe(entry);
  });

  it.each([
    [1, 'Решите ещё 1 упражнение (пока засчитано 3 из 5).'],
    [3, 'Решите ещё 3 упражнения (пока засчитано 3 из 5).'],
    [12, 'Решите ещё 12 упражнений (пока засчитано 3 из 5).'],
    [21, 'Решите ещё 21 упражнение (пока засчитано 3 из 5).'],
    [2.5, 'Решите ещё 2,5 упражнения (пока засчитано 3 из 5).'],
  ])('a long text with two more placeholders beside the count: %s', (n, text) => {
    expect(adult.t('gate.passMore', { n, counted: 3, required: 5 })).toBe(text);
  });

  it('fills a long text whose plural form comes from a nested text', () => {
    const books = adult.t('profile.books', { n: 3 });
    expect(adult.t('profile.saved', { books })).toBe(
      'Файл сохранён: в нём ваш прогресс в 3 книгах. Храните его в надёжном месте; «Импортировать прогресс» загрузит его обратно, здесь или на другом устройстве.',
    );
  });

  it('speaks to a teenager as «ты» and to a child in the child wording, keeping the plural forms', () => {
    expect(wordsFor('ru', 'teen').t('answer.precisionDigits', { n: 3 })).toBe(
      'Близко, но недостаточно точно. Дай хотя бы 3 значащие цифры и округляй только в конце.',
    );
    expect(wordsFor('ru', 'child').t('answer.needVector', { n: 5 })).toBe(
      'Напиши 5 чисел в скобках через запятую, вот так: (x, y).',
    );
    expect(wordsFor('ru', 'young').t('exercise.check')).toBe('Проверить');
  });

  it('gives every plural text all four forms, and each form the same placeholders', () => {
    const placeholders = (text: string): string =>
      [...new Set([...text.matchAll(/\{([A-Za-z][A-Za-z0-9_]*)\}/g)].map((m) => m[1]))].sort().join(',');
    for (const catalogue of [ru, ruInformal, child]) {
      for (const [key, value] of Object.entries(catalogue)) {
        if (typeof value === 'string') continue;
        expect(Object.keys(value).sort(), key).toEqual(['few', 'many', 'one', 'other']);
        const names = new Set(Object.values(value).map((v) => placeholders(v as string)));
        expect(names.size, key).toBe(1);
      }
    }
  });
});
