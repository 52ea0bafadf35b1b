// The settings dialog: the library's language, how the reader speaks inside
// books, the one experiment, and the learner's progress with its backup.
import { useEffect, useRef, useState } from 'preact/hooks';
import { firstSupportedLanguage, LANGUAGES, type Language } from '../i18n/languages';
import { BackupView } from '../records/backup-view';
import { useAnnouncer } from './announcer';
import { bookLevel, languageChoice, preferredLanguages, screenWords } from './language-choice';
import { useProgress } from './progress-context';
import { writeSettings, type ReaderSettings } from './settings-store';
import { pageStorage, useSettings } from './use-settings';

/** What the settings dialog needs: the profile, the book shown (if any) and its opening button's class. */
export interface SettingsDialogProps {
  profile: string;
  book?: { id: string; audience?: string };
  class?: string;
  storage?: Storage;
  preferred?: readonly string[];
}

const STEPS = [
  { step: -1, key: 'settings.simpler', changed: 'settings.changedSimpler' },
  { step: 0, key: 'settings.asBook', changed: 'settings.changedAsBook' },
  { step: 1, key: 'settings.richer', changed: 'settings.changedRicher' },
] as const;

/** The settings button and its modal dialog, worded in the screen words of the profile's record. */
export function SettingsDialog({
  profile,
  book,
  class: buttonClass,
  storage = pageStorage(),
  preferred = preferredLanguages(),
}: SettingsDialogProps) {
  const record = useSettings(profile, storage);
  const progress = useProgress();
  const words = screenWords(record, preferred);
  const dialog = useRef<HTMLDialogElement>(null);
  const [open, setOpen] = useState(false);
  const [said, announce] = useAnnouncer();
  const systemLanguage = firstSupportedLanguage(preferred);
  // The progress file's panel loads when the dialog first opens, apart from the shelf's first paint.
  const [panel, setPanel] = useState<typeof import('../records/profile-panel') | undefined>(undefined);
  useEffect(() => {
    if (!open || panel || !progress) return;
    import('../records/profile-panel').then(setPanel, (error) =>
      console.error('Fennwold: the progress file panel could not be loaded', error),
    );
  }, [open]);

  const save = (change: Partial<ReaderSettings>, drop: (keyof ReaderSettings)[] = []) => {
    const next: ReaderSettings = { ...record, ...change };
    for (const key of drop) delete next[key];
    writeSettings(storage, profile, next);
    return next;
  };

  const chooseLanguage = (value: string) => {
    const next = (LANGUAGES as readonly string[]).includes(value)
      ? save({ language: value as Language })
      : save({}, ['language']);
    const choice = languageChoice(next, preferred);
    announce(screenWords(next, preferred).t('settings.languageChanged', { language: words.t(`language.${choice}`) }));
  };

  const chooseStep = (step: number) => {
    const next = save({ levelStep: step });
    const row = STEPS.find((s) => s.step === step) ?? STEPS[1];
    announce(
      book
        ? words.t('settings.wordsChanged', { level: words.t(`level.${bookLevel(book.audience, next)}`) })
        : words.t(row.changed),
    );
  };

  const choosePress = (on: boolean) => {
    if (on) save({ pressExamples: true });
    else save({}, ['pressExamples']);
    announce(words.t(on ? 'settings.pressExamplesOn' : 'settings.pressExamplesOff'));
  };

  const step = record.levelStep ?? 0;
  const levelNow = book ? bookLevel(book.audience, record) : undefined;
  return (
    <>
      <button
        type="button"
        aria-haspopup="dialog"
        class={buttonClass ?? 'open-book settings-button'}
        onClick={() => {
          announce('');
          setOpen(true);
          dialog.current?.showModal?.();
        }}
      >
        {words.t('settings.open')}
      </button>
      <dialog
        ref={dialog}
        class="settings-dialog"
        aria-labelledby={`settings-title-${profile}`}
        lang={languageChoice(record, preferred)}
        onClose={() => setOpen(false)}
      >
        <form
          method="dialog"
          class="settings-form"
          onSubmit={(e) => {
            e.preventDefault();
            dialog.current?.close();
            setOpen(false);
          }}
        >
          <h2 class="settings-title" id={`settings-title-${profile}`}>
            {words.t('settings.title')}
          </h2>
          <div class="settings-group">
            <label class="settings-label" for={`settings-language-${profile}`}>
              {words.t('settings.language')}
            </label>
            <select
              id={`settings-language-${profile}`}
              class="settings-select"
              aria-describedby={`settings-language-help-${profile}`}
              value={record.language ?? ''}
              onChange={(e) => chooseLanguage((e.currentTarget as HTMLSelectElement).value)}
            >
              <option value="">
                {words.t('settings.languageSystem', { language: words.t(`language.${systemLanguage}`) })}
              </option>
              {LANGUAGES.map((code) => (
                <option key={code} value={code} lang={code}>
                  {words.t(`language.${code}`)}
                </option>
              ))}
            </select>
            <p class="settings-help" id={`settings-language-help-${profile}`}>
              {words.t('settings.languageHelp')}
            </p>
          </div>
          <fieldset class="settings-group">
            <legend class="settings-label">{words.t('settings.words')}</legend>
            <div class="settings-steps">
              {STEPS.map((row) => (
                <label class="settings-step" key={row.step}>
                  <input
                    type="radio"
                    name="settings-step"
                    value={String(row.step)}
                    checked={step === row.step}
                    onChange={() => chooseStep(row.step)}
                  />
                  {words.t(row.key)}
                </label>
              ))}
            </div>
            <p class="settings-help">{words.t('settings.wordsHelp')}</p>
            {book && levelNow && (
              <p class="settings-help settings-help--current" data-level-now={levelNow}>
                {words.t('settings.wordsNow', {
                  book: words.t(`level.${bookLevel(book.audience, {})}`),
                  level: words.t(`level.${levelNow}`),
                })}
              </p>
            )}
          </fieldset>
          <fieldset class="settings-group">
            <legend class="settings-label">{words.t('settings.experiments')}</legend>
            <label class="settings-check">
              <input
                type="checkbox"
                checked={record.pressExamples === true}
                onChange={(e) => choosePress((e.currentTarget as HTMLInputElement).checked)}
              />
              {words.t('settings.pressExamples')}
            </label>
            <p class="settings-help">{words.t('settings.experimentsHelp')}</p>
          </fieldset>
          {open && progress && (
            <fieldset class="settings-group settings-progress" data-settings-progress="">
              <legend class="settings-label">{words.t('settings.progress')}</legend>
              <p class="settings-help">{words.t('settings.progressKept', { place: progress.place })}</p>
              {panel && (
                <panel.ProfilePanel
                  state={progress.state}
                  compact
                  inApp={progress.inApp}
                  host={progress.host}
                  now={progress.now}
                  announce={announce}
                  words={words}
                  profile={profile}
                  storage={storage}
                  {...(book ? { bookId: book.id } : {})}
                />
              )}
              {progress.backup && <BackupView schedule={progress.backup} words={words} announce={announce} />}
            </fieldset>
          )}
          <div class="settings-actions">
            <button type="submit">{words.t('settings.close')}</button>
          </div>
          <p class="fenn-visually-hidden" role="status" aria-live="polite">
            {said}
          </p>
        </form>
      </dialog>
    </>
  );
}
