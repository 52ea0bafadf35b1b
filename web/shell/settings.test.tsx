// @vitest-environment happy-dom
import { cleanup, fireEvent, render } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { firstSupportedLanguage, wordsFor } from '../i18n';
import { bookWords, languageChoice, preferredLanguages, screenWords } from './language-choice';
import { pushPresentation } from './presentation';
import { SettingsDialog } from './settings-dialog';
import { readSettings, settingsKey, writeSettings } from './settings-store';

afterEach(cleanup);
beforeEach(() => localStorage.clear());

const stored = (value: unknown) => {
  localStorage.setItem(settingsKey('default'), typeof value === 'string' ? value : JSON.stringify(value));
  return readSettings(localStorage, 'default');
};

describe('settings read back', () => {
  it.each([
    ['levelStep 2 is dropped', { levelStep: 2 }, {}],
    ['levelStep 0.5 is dropped', { levelStep: 0.5 }, {}],
    ['levelStep 0 reads as absent', { levelStep: 0 }, {}],
    ['levelStep -1 is kept', { levelStep: -1 }, { levelStep: -1 }],
    ['an unknown language is dropped', { language: 'de' }, {}],
    ['a known language is kept', { language: 'uk' }, { language: 'uk' }],
    ['a blank reviewer is dropped', { reviewer: '   ' }, {}],
    ['pressExamples must be true', { pressExamples: 'yes' }, {}],
    ['fields not in the record are not read', { other: 1, pressExamples: true }, { pressExamples: true }],
    ['text that is not JSON gives an empty record', '{oops', {}],
  ])('%s', (_name, value, expected) => {
    expect(stored(value)).toEqual(expected);
  });

  it('trims a reviewer and cuts it to 120 characters', () => {
    const name = '  ' + 'ab'.repeat(100) + '  ';
    expect(stored({ reviewer: name }).reviewer).toBe('ab'.repeat(60));
  });

  it('keeps a refused write in memory for the rest of the page', () => {
    const refusing = {
      getItem: () => null,
      setItem: () => {
        throw new Error('full');
      },
    } as unknown as Storage;
    writeSettings(refusing, 'p-refused', { language: 'ru' });
    expect(readSettings(refusing, 'p-refused')).toEqual({ language: 'ru' });
  });
});

describe('words in force', () => {
  it('takes the first supported browser language after an unsupported one', () => {
    const preferred = preferredLanguages({ language: 'de-CH', languages: ['de-CH', 'uk-UA'] });
    expect(languageChoice({}, preferred)).toBe('uk');
    const words = screenWords({}, preferred);
    expect(words.language).toBe('uk');
    expect(words.decimalComma).toBe(true);
  });

  it('prefers the stored language', () => {
    expect(languageChoice({ language: 'ru' }, ['en-GB'])).toBe('ru');
  });

  it.each([
    ['teen', 1, 'adult'],
    ['adult', 1, 'adult'],
    [undefined, -1, 'teen'],
    ['child', -1, 'young'],
  ])('a book for %s stepped by %i speaks for %s', (audience, levelStep, level) => {
    expect(bookWords({ language: 'en', audience }, { levelStep }).level).toBe(level);
  });

  it('applies the top of the presentation stack and restores the page when emptied', () => {
    const root = document.createElement('html');
    root.setAttribute('lang', 'x-before');
    const a = pushPresentation(wordsFor('en', 'young'), 'en', root);
    const b = pushPresentation(wordsFor('uk', 'adult'), 'uk-UA', root);
    a();
    expect(root.getAttribute('lang')).toBe('uk-UA');
    expect(root.getAttribute('data-level')).toBe('adult');
    expect(root.style.getPropertyValue('--fenn-target')).toMatch(/px$/);
    b();
    expect(root.getAttribute('lang')).toBe('x-before');
    expect(root.hasAttribute('data-level')).toBe(false);
    expect(root.style.getPropertyValue('--fenn-type-scale')).toBe('');
    expect(root.style.getPropertyValue('--fenn-target')).toBe('');
  });
});

describe('settings dialog', () => {
  const open = (props: Parameters<typeof SettingsDialog>[0]) => {
    const view = render(<SettingsDialog {...props} />);
    // The button speaks the learner's language, which these tests take from the preferred list.
    const words = wordsFor(firstSupportedLanguage(props.preferred ?? []));
    fireEvent.click(view.getByRole('button', { name: words.t('settings.open') }));
    return view;
  };

  it('stores a language and announces it in the new language', async () => {
    const view = open({ profile: 'default', storage: localStorage, preferred: ['en'] });
    const select = view.container.ownerDocument.querySelector('select')!;
    fireEvent.change(select, { target: { value: 'uk' } });
    expect(readSettings(localStorage, 'default').language).toBe('uk');
    await new Promise((r) => setTimeout(r, 80));
    const status = view.container.ownerDocument.querySelector('[role="status"]')!;
    expect(status.textContent).toContain('Українська');
    expect(view.container.ownerDocument.querySelector('dialog')!.getAttribute('lang')).toBe('uk');
  });

  it('choosing "As the book says" leaves no step, and says the stepped level with a book', async () => {
    writeSettings(localStorage, 'default', { levelStep: 1 });
    const view = open({
      profile: 'default',
      book: { id: 'b', audience: 'teen' },
      storage: localStorage,
      preferred: ['en'],
    });
    const doc = view.container.ownerDocument;
    expect(doc.querySelector('[data-level-now]')!.getAttribute('data-level-now')).toBe('adult');
    fireEvent.click(view.getByLabelText('As the book says'));
    expect(readSettings(localStorage, 'default')).toEqual({});
    expect(doc.querySelector('[data-level-now]')!.getAttribute('data-level-now')).toBe('teen');
    await new Promise((r) => setTimeout(r, 80));
    expect(doc.querySelector('[role="status"]')!.textContent).toBe('Inside books the reader now speaks for teenagers.');
  });

  it('the experiment switch stores pressExamples and removes it again', () => {
    const view = open({ profile: 'default', storage: localStorage, preferred: ['en'] });
    const box = view.getByLabelText('Press an example to add it to your rows');
    fireEvent.click(box);
    expect(readSettings(localStorage, 'default')).toEqual({ pressExamples: true });
    fireEvent.click(box);
    expect(readSettings(localStorage, 'default')).toEqual({});
  });

  it('names the system language in itself in the first option', () => {
    const view = open({ profile: 'default', storage: localStorage, preferred: ['de-CH', 'uk'] });
    const first = view.container.ownerDocument.querySelector('option')!;
    expect(first.value).toBe('');
    expect(first.textContent).toContain('Українська');
  });
});
