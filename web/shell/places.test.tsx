// @vitest-environment happy-dom
import { cleanup, fireEvent, render } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { DEFAULT_WORDS, wordsFor } from '../i18n';
import type { Words } from '../i18n/words';
import type { Verification } from '../reader/package/verify';
import { PackageBanner, StoreBanners, WhatsNewBanner } from './banners';
import { PLACES_KEY, placeOf, readPlaces, recordPlace, resumePoint } from './places-store';
import { ReadingModeControl, readReadingMode, READING_MODE_KEY, useReadingMode } from './reading-mode';
import { placeWords } from './place-words';
import { noteSeen } from './seen-versions';

afterEach(cleanup);
beforeEach(() => localStorage.clear());

const place = (chapter: string, at: number) => ({ chapter, title: `T ${chapter}`, at });

describe('reading places', () => {
  it('the 201st place evicts the one with the smallest time', () => {
    for (let i = 0; i < 200; i++) recordPlace(localStorage, `b${i}`, 'en', place('c', 1000 + (i === 7 ? -500 : i)));
    recordPlace(localStorage, 'new', 'en', place('c', 5000));
    const places = readPlaces(localStorage);
    expect(Object.keys(places)).toHaveLength(200);
    expect(places['b7@en']).toBeUndefined();
    expect(places['new@en']).toBeDefined();
  });

  it('recording the same place again keeps its time', () => {
    recordPlace(localStorage, 'b', 'en', { ...place('c', 1), section: 's' });
    recordPlace(localStorage, 'b', 'en', { ...place('c', 99), section: 's' });
    expect(placeOf(localStorage, 'b', 'en')!.at).toBe(1);
    recordPlace(localStorage, 'b', 'en', { ...place('c', 99), section: 't' });
    expect(placeOf(localStorage, 'b', 'en')!.at).toBe(99);
  });

  it('finds a legacy place as the resume point and moves it only with the migrate flag', () => {
    localStorage.setItem(PLACES_KEY, JSON.stringify({ b: { ...place('c2', 5), section: 'x' } }));
    expect(resumePoint(localStorage, 'b', 'uk')).toEqual({ chapter: 'c2', section: 'x' });
    expect(placeOf(localStorage, 'b', 'uk')!.chapter).toBe('c2');
    expect(Object.keys(readPlaces(localStorage))).toEqual(['b']);
    placeOf(localStorage, 'b', 'uk', true);
    expect(Object.keys(readPlaces(localStorage))).toEqual(['b@uk']);
  });

  it('drops invalid records when read', () => {
    localStorage.setItem(PLACES_KEY, JSON.stringify({ a: { chapter: 1, title: 't', at: 1 }, b: place('c', 1) }));
    expect(Object.keys(readPlaces(localStorage))).toEqual(['b']);
  });
});

describe('seen versions', () => {
  const manifest = (version: string) => ({
    id: 'tides',
    language: 'en',
    version,
    whatsNew: [
      { version: '1.3.0', note: 'three' },
      { version: '1.4.0', note: 'four' },
      { version: '1.5.0', note: 'five' },
    ],
  });

  it('says nothing the first time, then the notes since the seen version, newest first, then nothing again', () => {
    expect(noteSeen(localStorage, manifest('1.2.0'), 1)).toBeUndefined();
    expect(noteSeen(localStorage, manifest('1.4.0'), 2)).toEqual({
      since: '1.2.0',
      notes: [
        { version: '1.4.0', note: 'four' },
        { version: '1.3.0', note: 'three' },
      ],
    });
    expect(noteSeen(localStorage, manifest('1.4.0'), 3)).toBeUndefined();
  });
});

describe('reading mode', () => {
  it.each([
    [null, 'pages'],
    ['scroll', 'scroll'],
    ['Scroll', 'pages'],
    ['pages', 'pages'],
    ['other', 'pages'],
  ])('stored %s reads as %s', (value, mode) => {
    if (value !== null) localStorage.setItem(READING_MODE_KEY, value);
    expect(readReadingMode(localStorage)).toBe(mode);
  });

  it('the control sets data-reading and stores the mode; unmounting removes the attribute', () => {
    const root = document.documentElement;
    function Host() {
      const [mode, setMode] = useReadingMode(localStorage, root);
      return <ReadingModeControl mode={mode} onChange={setMode} place="bar" words={DEFAULT_WORDS} />;
    }
    const view = render(<Host />);
    expect(root.getAttribute('data-reading')).toBe('pages');
    fireEvent.click(view.getByLabelText('Scroll'));
    expect(root.getAttribute('data-reading')).toBe('scroll');
    expect(localStorage.getItem(READING_MODE_KEY)).toBe('scroll');
    expect(view.getByRole('radiogroup').getAttribute('aria-labelledby')).toBe('reading-setting-bar-label');
    view.unmount();
    expect(root.hasAttribute('data-reading')).toBe(false);
  });
});

describe('banners', () => {
  const verification = (status: Verification['status'], problems = 0, extra: Partial<Verification> = {}) =>
    ({
      status,
      trusted: false,
      problems: Array.from({ length: problems }, (_, i) => ({ kind: 'modified', message: `problem ${i + 1}` })),
      ...extra,
    }) as Verification;

  it('lists 20 of 23 problems and says how many more', () => {
    const view = render(<PackageBanner verification={verification('modified', 23)} words={DEFAULT_WORDS} />);
    const items = view.container.querySelectorAll('.package-banner-details li');
    expect(items).toHaveLength(21);
    expect(items[20].textContent).toBe('…and 3 more.');
  });

  it.each([
    ['signed', { trusted: true, keyId: 'K' }, null, null],
    ['signed', { keyId: 'ABCD' }, 'self-signed', 'Signed with key ABCD, which'],
    ['unsigned', {}, 'unsigned', 'This book is not signed.'],
    ['modified', {}, 'modified', 'This book was changed after it was built.'],
    ['bad-signature', { keyId: 'EF01' }, 'bad-signature', 'It says it was signed with key EF01, but'],
  ] as const)('status %s %j', (status, extra, marker, text) => {
    const view = render(<PackageBanner verification={verification(status, 0, extra)} words={DEFAULT_WORDS} />);
    const el = view.container.firstElementChild;
    if (marker === null) return expect(el).toBeNull();
    expect(el!.getAttribute(status === 'signed' ? 'data-package-note' : 'data-package-banner')).toBe(marker);
    expect(el!.textContent).toContain(text);
    if (status === 'signed') expect(el!.querySelector('code')!.textContent).toBe('ABCD');
  });

  it("closes the what's-new banner", () => {
    const view = render(
      <WhatsNewBanner whatsNew={{ since: '1.0.0', notes: [{ version: '1.1.0', note: 'n' }] }} words={DEFAULT_WORDS} />,
    );
    expect(view.container.textContent).toContain("What's new since version 1.0.0");
    fireEvent.click(view.getByRole('button', { name: 'Close' }));
    expect(view.container.textContent).toBe('');
  });

  it.each([
    [
      { kind: 'ready', backend: 'memory', lost: 'x' },
      'lost',
      'Progress stopped saving. Quit and reopen Fennwold to continue.',
    ],
    [
      { kind: 'ready', backend: 'memory', message: { key: 'store.schemaTooNew', params: { schema: 5, known: 3 } } },
      'memory',
      'This learner profile was saved by a newer Fennwold (database schema 5); this version knows schema 3. ' +
        "Update Fennwold to open it. Until then, progress won't be saved.",
    ],
    [{ kind: 'ready', backend: 'memory' }, 'memory', "Progress won't be saved in this app."],
    [{ kind: 'busy' }, 'busy', 'This book is open in another Fennwold window'],
    [{ kind: 'failed' }, null, "Exercises can't be answered right now"],
    [{ kind: 'ready', backend: 'sqlite-native' }, undefined, ''],
  ] as const)('store banner for %j', (state, banner, text) => {
    const view = render(
      <StoreBanners state={state} place="in this app" restart="Quit and reopen Fennwold" inApp words={DEFAULT_WORDS} />,
    );
    const el = view.container.firstElementChild;
    if (banner === undefined) return expect(el).toBeNull();
    expect(el!.getAttribute('data-banner')).toBe(banner);
    expect(el!.textContent).toContain(text);
  });

  // The progress store can stop working only in a browser (its database worker fails after it
  // opened); the program's own store cannot, so this banner is read here rather than in the window.
  it.each([
    ['uk', 'adult', 'Прогрес перестав зберігатися. Перезавантажте сторінку, щоб продовжити.'],
    ['ru', 'adult', 'Прогресс перестал сохраняться. Перезагрузите страницу, чтобы продолжить.'],
    ['uk', 'child', 'Прогрес перестав зберігатися. Перезавантаж сторінку, щоб продовжити.'],
    ['ru', 'teen', 'Прогресс перестал сохраняться. Перезагрузи страницу, чтобы продолжить.'],
  ] as const)(
    'says in %s that progress stopped saving, with the way back in the same language',
    (lang, level, text) => {
      const words = wordsFor(lang, level);
      const where = placeWords(undefined, words);
      const view = render(
        <StoreBanners
          state={{ kind: 'ready', lost: 'x' }}
          place={where.place}
          restart={where.restart}
          inApp={false}
          words={words}
        />,
      );
      expect(view.container.querySelector('[data-banner="lost"]')!.textContent).toBe(text);
    },
  );

  it('says why the store is in memory in the book language, at the book level', () => {
    const state = {
      kind: 'ready',
      backend: 'memory',
      message: { key: 'store.schemaTooNew', params: { schema: 5, known: 3 } },
    } as const;
    const say = (words: Words) =>
      render(<StoreBanners state={state} place="" restart="" inApp words={words} />).container.textContent;
    expect(say(wordsFor('uk', 'adult'))).toBe(
      'Цей профіль учня збережено новішою версією Fennwold (схема бази даних 5), а ця версія знає лише схему 3. ' +
        'Оновіть Fennwold, щоб відкрити його. Доти прогрес не зберігатиметься.',
    );
    expect(say(wordsFor('ru', 'teen'))).toContain('Обнови Fennwold, чтобы открыть его. До тех пор');
  });
});
