// The profile panel: the learner saves the profile's whole progress as a file and loads such a
// file back, after a question when it would replace progress that exists.
import { useEffect, useRef, useState } from 'preact/hooks';
import { useWords } from '../i18n/context';
import type { Words } from '../i18n/words';
import type { FennHost, OpenFileKind } from '../shell/host/contract';
import { pageSaveFile, type PageSaveFile } from '../shell/save-file';
import { pageStorage } from '../shell/use-settings';
import { addStyleSheet } from '../styles/sheets';
import { addExerciseStyles } from '../styles/reader-sheets';
import { isStoreError } from './errors';
import type { StoreOpener, StoreState } from './opener';
import { parseProfile, PROGRESS_LISTS, profileVersion, type ProfileDocument } from './profile';
import { applyReaderPart, EXPORT_TYPE, progressFileOf, exportFileName } from './progress-file';

/** The kind of file the open dialog offers, in the learner's words. */
export function progressFileKind(words: Words): OpenFileKind {
  return { name: words.t('profile.fileKind'), extensions: ['json'], title: words.t('profile.openTitle') };
}

/** The books a document holds progress for: the distinct book ids of its progress records. */
export function booksWithProgress(document: Pick<ProfileDocument, (typeof PROGRESS_LISTS)[number]>): Set<string> {
  const books = new Set<string>();
  for (const list of PROGRESS_LISTS) for (const record of document[list]) books.add(record.bookId);
  return books;
}

/** What the panel says after an action. */
export interface PanelStatus {
  readonly tone: 'done' | 'error';
  readonly text: string;
  readonly detail?: string;
}

/** What an import failure tells the learner, by the kind of failure. */
export function importErrorStatus(error: unknown, words: Words): PanelStatus {
  const message = error instanceof Error ? error.message : String(error);
  if (isStoreError(error, 'unsupported-profile'))
    return words.language.startsWith('en')
      ? { tone: 'error', text: message }
      : { tone: 'error', text: words.t('profile.newer'), detail: message };
  if (isStoreError(error, 'invalid-profile') && error.issues.length === 0)
    return { tone: 'error', text: words.t('profile.notProfile'), detail: message };
  if (isStoreError(error))
    return {
      tone: 'error',
      text: words.t('profile.damaged'),
      detail: error.issues.length > 0 ? error.issues.slice(0, 20).join('\n') : message,
    };
  return { tone: 'error', text: words.t('profile.importFailed'), detail: message };
}

/** A file read and checked, waiting for the learner to say whether it replaces their progress. */
interface PendingImport {
  readonly document: ProfileDocument;
  readonly withReader: boolean;
  readonly file: string;
  readonly books: number;
  readonly here: boolean;
}

const PANEL_CSS = `.profile-data{border-top:1px solid var(--fenn-rule);margin-top:3rem;padding-top:1.25rem}
.profile-data--compact{border-top:0;margin-top:.5rem;padding-top:0}
.profile-data>.fenn-h2{margin-top:0}
.profile-data-lede{font-family:var(--fenn-font-ui);color:var(--fenn-ink-muted);font-size:.9rem}
.profile-data-actions{display:flex;flex-wrap:wrap;gap:.6rem;margin-top:.75rem}
.profile-data-actions [aria-disabled="true"]{cursor:progress;opacity:.55}
.profile-data-file{display:none}
.profile-data-confirm{border:1px solid var(--fenn-rule);border-left:3px solid var(--fenn-warn);background:var(--fenn-surface);border-radius:6px;margin-top:1rem;padding:.9rem 1rem}
.profile-data-confirm h3{margin-top:0}
.profile-data-status:empty{display:none}
.profile-data-status{margin-top:.75rem}
.profile-data-detail{white-space:pre-wrap;overflow-wrap:anywhere;font-size:.78rem}`;

/** What the panel is given. */
export interface ProfilePanelProps {
  /** The learner store opener; the panel shows once it has an open store. */
  readonly state: StoreOpener;
  /** The book on screen, if any. */
  readonly bookId?: string;
  readonly now?: () => number;
  /** Reloads the page after an import. */
  readonly reload?: () => void;
  /** Inside the desktop program, where only the host's save dialog may save. */
  readonly inApp?: boolean;
  readonly compact?: boolean;
  /** Speaks each new status text instead of a live region. */
  readonly announce?: (text: string) => void;
  /** The host's save and open dialogs, when it has them. */
  readonly host?: Pick<FennHost, 'saveFile' | 'openFile'>;
  /** The settings profile whose reader part travels with the file. */
  readonly profile?: string;
  readonly storage?: Storage | undefined;
  /** The words to speak in; the page's words by default. */
  readonly words?: Words;
}

/** The store of the opener's latest state while it is open. */
function useOpenState(opener: StoreOpener): Extract<StoreState, { kind: 'open' }> | undefined {
  const [state, setState] = useState<StoreState | undefined>(undefined);
  useEffect(() => opener.subscribe(setState), [opener]);
  return state?.kind === 'open' ? state : undefined;
}

/** The profile panel: export and import of the whole progress, full or compact. */
export function ProfilePanel(props: ProfilePanelProps) {
  const pageWords = useWords();
  const words = props.words ?? pageWords;
  const {
    now = Date.now,
    reload = () => location.reload(),
    inApp = false,
    compact = false,
    profile = 'default',
    storage = pageStorage(),
  } = props;
  const open = useOpenState(props.state);
  const [busy, setBusy] = useState(false);
  const [status, setStatus] = useState<PanelStatus | undefined>(undefined);
  const [pending, setPending] = useState<PendingImport | undefined>(undefined);
  const root = useRef<HTMLElement>(null);
  const exportButton = useRef<HTMLButtonElement>(null);
  const importButton = useRef<HTMLButtonElement>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const confirmTitle = useRef<HTMLHeadingElement>(null);
  // One action at a time, even between a click and the re-render that marks the buttons.
  const running = useRef(false);

  useEffect(() => {
    const doc = root.current?.ownerDocument;
    if (!doc) return;
    addStyleSheet(doc, 'fenn-profile-styles', PANEL_CSS);
    addExerciseStyles(doc);
  }, [open !== undefined]);
  useEffect(() => {
    if (pending) confirmTitle.current?.focus();
  }, [pending]);

  const show = (next: PanelStatus | undefined) => {
    setStatus(next);
    if (next && props.announce) props.announce(next.text);
  };

  // In the program only the host's save dialog may write a file.
  const canSave = props.host?.saveFile !== undefined || !inApp;
  if (!open || !canSave) return null;
  const store = open.store;
  const canImport = open.backend !== 'memory';

  const run = async (action: () => Promise<void>) => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    try {
      await action();
    } finally {
      running.current = false;
      setBusy(false);
    }
  };

  const exportProgress = () =>
    run(async () => {
      try {
        const { document, text } = await progressFileOf(store, { storage }, profile);
        const save: PageSaveFile = pageSaveFile(props.host, root.current?.ownerDocument, words);
        const answer = await save(
          exportFileName(new Date(now())),
          EXPORT_TYPE,
          new TextEncoder().encode(text),
          exportButton.current ?? undefined,
        );
        if (answer === 'cancelled') return;
        const books = booksWithProgress(document).size;
        show({
          tone: 'done',
          text:
            books === 0
              ? words.t('profile.savedEmpty')
              : words.t('profile.saved', { books: words.t('profile.books', { n: books }) }),
        });
      } catch (error) {
        show({
          tone: 'error',
          text: words.t('profile.exportFailed'),
          detail: error instanceof Error ? error.message : String(error),
        });
      }
    });

  const replaceWith = async (document: ProfileDocument, withReader: boolean) => {
    await store.importProfile(document, { replace: true });
    if (withReader) applyReaderPart({ storage }, profile, document.reader);
    setPending(undefined);
    show({ tone: 'done', text: words.t('profile.imported') });
    reload();
  };

  // Reads a chosen file: imports at once into an empty profile, else asks first.
  const readImport = async (file: () => Promise<{ name: string; text: string } | null>) => {
    try {
      const picked = await file();
      if (!picked) return;
      show(undefined);
      const document = parseProfile(picked.text);
      const withReader = profileVersion(picked.text) >= 4;
      if ((await store.countProgress()) === 0) {
        await replaceWith(document, withReader);
        return;
      }
      const books = booksWithProgress(document);
      setPending({
        document,
        withReader,
        file: picked.name,
        books: books.size,
        here: props.bookId !== undefined && books.has(props.bookId),
      });
    } catch (error) {
      setPending(undefined);
      show(importErrorStatus(error, words));
    }
  };

  const chooseFile = () => {
    if (running.current) return;
    const openFile = props.host?.openFile;
    if (!openFile) {
      fileInput.current?.click();
      return;
    }
    void run(() =>
      readImport(async () => {
        const picked = await openFile(progressFileKind(words));
        return picked ? { name: picked.name, text: new TextDecoder().decode(picked.bytes) } : null;
      }),
    );
  };

  const keep = () => {
    setPending(undefined);
    show({ tone: 'done', text: words.t('profile.nothingImported') });
    importButton.current?.focus();
  };

  const which =
    !pending || pending.books === 0 || props.bookId === undefined
      ? ''
      : words.t(pending.here ? 'profile.thisAmong' : 'profile.noneHere');
  return (
    <section
      ref={root}
      class={compact ? 'profile-data profile-data--compact' : 'profile-data'}
      data-profile-data="true"
      {...(compact ? { 'aria-label': words.t('profile.title') } : { 'aria-labelledby': 'profile-data-title' })}
    >
      {compact ? null : (
        <>
          <h2 class="fenn-h fenn-h2" id="profile-data-title">
            {words.t('profile.title')}
          </h2>
          <p class="profile-data-lede">{words.t('profile.lede')}</p>
        </>
      )}
      <div class="profile-data-actions">
        <button
          type="button"
          class="fenn-btn"
          ref={exportButton}
          data-profile-export=""
          aria-disabled={busy ? 'true' : undefined}
          onClick={() => void exportProgress()}
        >
          {words.t('profile.export')}
        </button>
        {canImport ? (
          <button
            type="button"
            class="fenn-btn"
            ref={importButton}
            data-profile-import=""
            aria-disabled={busy ? 'true' : undefined}
            onClick={chooseFile}
          >
            {words.t('profile.import')}
          </button>
        ) : null}
        <input
          ref={fileInput}
          type="file"
          class="profile-data-file"
          accept=".json,application/json"
          tabIndex={-1}
          aria-hidden="true"
          data-profile-import-file=""
          onChange={(e) => {
            const input = e.currentTarget as HTMLInputElement;
            const file = input.files?.[0];
            input.value = '';
            if (!file) return;
            void run(() => readImport(async () => ({ name: file.name, text: await file.text() })));
          }}
        />
      </div>
      {canImport ? null : <p class="fenn-ex-note">{words.t('profile.cannotImport')}</p>}
      {pending ? (
        <div
          class="profile-data-confirm"
          onKeyDown={(e) => {
            if (e.key !== 'Escape') return;
            e.preventDefault();
            e.stopPropagation();
            keep();
          }}
        >
          <h3 class="fenn-h fenn-h3" tabIndex={-1} ref={confirmTitle}>
            {words.t('profile.replaceTitle')}
          </h3>
          <p>
            {words.t('profile.replaceText', {
              file: pending.file,
              books: words.t('profile.books', { n: pending.books }),
              which,
            })}
          </p>
          <div class="profile-data-actions">
            <button
              type="button"
              class="fenn-btn fenn-btn--primary"
              data-profile-replace=""
              aria-disabled={busy ? 'true' : undefined}
              onClick={() =>
                void run(async () => {
                  try {
                    await replaceWith(pending.document, pending.withReader);
                  } catch (error) {
                    setPending(undefined);
                    show(importErrorStatus(error, words));
                  }
                })
              }
            >
              {words.t('profile.replace')}
            </button>
            <button type="button" class="fenn-btn" data-profile-keep="" onClick={keep}>
              {words.t('profile.keep')}
            </button>
          </div>
        </div>
      ) : null}
      <div
        class="profile-data-status"
        data-profile-status={status?.tone ?? ''}
        {...(props.announce ? {} : { role: 'status', 'aria-live': 'polite' })}
      >
        {status ? (
          <>
            <p class={status.tone === 'error' ? 'fenn-ex-note fenn-ex-note--error' : 'fenn-ex-note'}>{status.text}</p>
            {status.detail ? (
              <details>
                <summary>{words.t('profile.details')}</summary>
                <pre class="profile-data-detail">{status.detail}</pre>
              </details>
            ) : null}
          </>
        ) : null}
      </div>
    </section>
  );
}
