// @vitest-environment happy-dom
// Screens provide words to everything below them; without a provider the
// default English words apply.
import { afterEach, expect, it } from 'vitest';
import { cleanup, render } from '@testing-library/preact';
import { wordsFor } from './catalogues';
import { WordsContext, useWords } from './context';

afterEach(cleanup);

function Name() {
  const words = useWords();
  return (
    <span>{`${words.t('language.ru')} ${words.language} ${words.number(2.5)} ${words.presentation.targetSize}`}</span>
  );
}

it('gives the nearest words, or English for adults by default', () => {
  expect(render(<Name />).container.textContent).toBe('Русский en 2.5 36');
  cleanup();
  const view = render(
    <WordsContext.Provider value={wordsFor('en')}>
      <WordsContext.Provider value={wordsFor('ru-RU', 'young')}>
        <Name />
      </WordsContext.Provider>
    </WordsContext.Provider>,
  );
  expect(view.container.textContent).toBe('Русский ru 2,5 52');
});
