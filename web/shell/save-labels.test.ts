// @vitest-environment happy-dom
// The save panel's title and file-type name from the learner's catalogue, and their way to the host.
import { describe, expect, it, vi } from 'vitest';
import { wordsFor } from '../i18n';
import { pageSaveFile } from './save-file';
import { saveLabels } from './save-labels';

describe('the save panel words', () => {
  it.each([
    ['en', 'application/pdf', 'Export the print edition', 'PDF'],
    ['uk', 'image/png', 'Зберегти зображення', 'Зображення PNG'],
    ['ru', 'Application/Vnd.Fennwold.Review+JSON; x=1', 'Сохранить рецензию', 'Рецензия Fennwold'],
    ['uk', 'text/html;charset=utf-8', 'Зберегти сторінку', 'Вебсторінка'],
  ])('%s %s', (language, type, title, filter) => {
    expect(saveLabels(wordsFor(language), type)).toEqual({ title, filter });
  });

  it('has none for a type the program does not save', () => {
    expect(saveLabels(wordsFor('en'), 'image/jpeg')).toBeUndefined();
  });

  it("reach the host's save with the page's words, and none without them", async () => {
    const saveFile = vi.fn(async () => true);
    const bytes = new Uint8Array([1]);
    await pageSaveFile({ saveFile }, document, wordsFor('ru'))('p.json', 'application/json', bytes);
    await pageSaveFile({ saveFile }, document)('p.json', 'application/json', bytes);
    expect(saveFile.mock.calls.map((c) => (c as unknown[])[4])).toEqual([
      { title: 'Сохранить файл', filter: 'JSON' },
      undefined,
    ]);
  });
});
