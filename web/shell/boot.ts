// Entry of the page. It marks when the page's first script ran, starts collecting the page's
// policy violations, connects the command channel, mounts the help page or, in the reader window,
// the app root (with the learner's records opened once for the page) and, in a self-test run,
// runs the self-test.
import '../styles/main.css';
import { firstScriptAtMs } from './first-script';
import { h, render } from 'preact';
// The self-test's own code loads only in a self-test run; collecting violations starts at once.
import { collectViolations } from '../selftest/violations';
import { startRecords } from '../records/boot';
import type { ProgressCache } from '../records/progress-cache';
import { MemoryStore } from '../records/store';
import { CardShelf } from '../library/cards';
import { firstListing } from '../library/first-listing';
import { warmPackageDb } from '../library/package-db';
import { chooseShelf, normaliseHostItem } from '../library/shelf';
import { AppRoot } from './app-root';
import { FORMULA_FACES, loadFaces, TEXT_FACES } from './chapter-faces';
import { beforeFirstFrame, loadFirstFaces } from './first-frame';
import { installBridge } from './bridge';
import { startSource } from '../editor/source-start';
import { checkHost } from './host/contract';
import { hostCommands, type LaunchInfo, type LibraryItem } from './host/commands';
import { hostName, libraryItems, pageHost } from './host/hosts';
import { installFlushHook } from './pending-saves';
import type { OpenSession } from './session-status';
import { pageStorage } from './use-settings';

/** The mark set when the editor window's code had loaded (the opening benchmark reads it). */
const EDITOR_CODE = 'fennwold:editor-code';

// Before anything else, so no refusal of the page's own start goes unrecorded.
const violations = collectViolations(window);

// The help page: the desktop's help window, or the help of a page without a host.
async function showHelp(): Promise<void> {
  const { mountHelp } = await import('../documents/help/mount');
  mountHelp(document.getElementById('app')!);
}

/**
 * Opens the reader session of a book on the store the screen gives it, loading its progress
 * through the profile's saved replays (a session in memory has nothing worth saving).
 */
function sessionOpener(cache: () => Promise<ProgressCache>): OpenSession {
  return async ({ words, codeGraders, ...options }) => {
    // Loaded with the reader screen, apart from the shelf.
    const { ReaderSession } = await import('../reader/session');
    const progressCache = options.store instanceof MemoryStore ? undefined : await cache();
    return ReaderSession.open({
      ...options,
      ...(progressCache ? { progressCache } : {}),
      ...(codeGraders !== undefined ? { codeGraders: codeGraders as never } : {}),
      ...(words ? { words: words() } : {}),
    });
  };
}

/** The profile's saved replays, made on first use and shared by the reader session and the shelf's cards. */
function progressCacheOf(profile: string): () => Promise<ProgressCache> {
  let cache: Promise<ProgressCache> | undefined;
  return () =>
    (cache ??= Promise.all([import('../records/progress-cache'), import('../records/progress-cache-shelf')]).then(
      ([{ ProgressCache }, { pageCacheShelf }]) => new ProgressCache(pageCacheShelf(profile)),
    ));
}

/** Whether the page's address names a book to open. */
const addressNamesBook = (query: URLSearchParams): boolean => query.has('package') || query.get('book') === 'last';

/** Whether the start ends on the shelf: no book named by the address or handed over by the program. */
function startsOnShelf(info: LaunchInfo | undefined, query: URLSearchParams): boolean {
  if (addressNamesBook(query)) return false;
  return (info?.packagePath ?? null) === null && (info?.packageError ?? null) === null;
}

/** What the page asked for before it knew its start: the first frame's faces, and the native shelf's listing. */
interface EarlyAsks {
  faces: Promise<void>;
  listed?: Promise<LibraryItem[]>;
}

/**
 * Mounts the app root once the first frame's faces (and, on the shelf, the books with their
 * cards) are in; answers false when the page showed the help page instead.
 */
async function mountReader(info: LaunchInfo | undefined, query: URLSearchParams, early: EarlyAsks): Promise<boolean> {
  const host = await checkHost(pageHost().catch(() => undefined));
  if (query.has('help')) {
    if (!host?.openHelp) {
      await showHelp();
      return false;
    }
    // Asked for from the page's address: the host's help window shows it, this one the library.
    query.delete('help');
    query.delete('library');
    const rest = query.toString();
    history.replaceState(history.state, '', `${location.pathname}?library${rest ? `&${rest}` : ''}`);
    host.openHelp().catch((e) => console.error('Fennwold: the host could not show the help window', e));
  }
  // The app root starts opening the store once its first screen is on screen.
  const records = startRecords({
    host,
    launchProfile: info?.profile,
    storage: pageStorage(),
    page: document,
    deferred: true,
  });
  const app = document.getElementById('app');
  const progressCache = progressCacheOf(info?.profile ?? records.opener.profile);
  const openSession = sessionOpener(progressCache);
  const shelf = chooseShelf(host);
  const cards = new CardShelf();
  // A start that ends on the shelf asks for its books and their cached cards before the first
  // render, so the shelf is drawn once, with its covers, in the first frame.
  const onShelf = startsOnShelf(info, query);
  // A start that opens a book loads the package reader, the reader screen and the chapter's faces
  // while the book's bytes are on their way; the app root takes the same modules when it needs them.
  if (!onShelf) {
    void import('../reader/package/open').catch(() => undefined);
    void import('./reader-screen').catch(() => undefined);
    loadFaces(document, TEXT_FACES);
  }
  const listed =
    shelf.id === 'host' ? early.listed?.then((items) => libraryItems(items).map(normaliseHostItem)) : undefined;
  const listing = onShelf ? firstListing(shelf, cards, listed) : undefined;
  await beforeFirstFrame(listing ? [early.faces, listing.items] : [early.faces]);
  if (app)
    render(
      h(AppRoot, { host, records, openSession, progressCache, shelf, cards, ...(listing ? { listing } : {}) }),
      app,
    );
  return true;
}

/**
 * The book source window: the editor reads and compiles its folder, the app root shows the book
 * on the preview's store and clock, and the editor mounts its own parts around it. The editor's
 * code loads only here, so the reader's start-up carries no more of it than its first reads.
 */
async function mountSourceWindow(): Promise<void> {
  const channel = installBridge();
  const app = document.getElementById('app');
  if (!app) return;
  // The folder is read and its chapters compiled in workers while the editor's code, the reader
  // screen and the chapter's faces load.
  const start = startSource(channel);
  loadFaces(document, TEXT_FACES);
  // The formula faces' rules come with the reader screen's style sheet.
  void import('./reader-screen').then(
    () => loadFaces(document, FORMULA_FACES),
    () => undefined,
  );
  void import('../reader/session').catch(() => undefined);
  try {
    const [{ openSourceEditor }, { bookFromDev }] = await Promise.all([
      import('../editor/open-source-editor'),
      import('../reader/package/open'),
    ]);
    performance.mark(EDITOR_CODE);
    const editor = await openSourceEditor(start);
    if (!editor.book) {
      editor.showProblem(app);
      return;
    }
    const embedded = bookFromDev(editor.book as never);
    const records = { opener: editor.state, dispose: () => undefined };
    const openSession = sessionOpener(progressCacheOf(editor.state.profile));
    render(h(AppRoot, { embedded, records, openSession, preview: editor.preview }), app);
    editor.mount();
    if (new URLSearchParams(location.search).has('compile-anchor')) {
      void import('../editor/compile-anchor').then(({ measureCompileAnchor }) => measureCompileAnchor(editor.host));
    }
  } catch (e) {
    console.error('Fennwold: the book source could not be opened', e);
    app.textContent = `The book source could not be opened: ${e instanceof Error ? e.message : String(e)}`;
  }
}

async function boot(): Promise<void> {
  const query = new URLSearchParams(location.search);
  // The help window may call no command, so it is told apart before the first one.
  if (query.get('help') === 'window') return showHelp();
  // A book source window shows its book through the app root, with the editor around it.
  if (!query.has('help') && query.has('source')) return mountSourceWindow();
  installBridge();
  installFlushHook(window);
  // The faces load, the card cache opens and, unless the address names a book, the shelf is
  // listed while the launch information is on its way.
  const faces = loadFirstFaces(document.fonts);
  const listed = addressNamesBook(query) ? undefined : hostCommands.libraryList();
  listed?.catch(() => undefined);
  warmPackageDb();
  let info: LaunchInfo | undefined;
  try {
    info = await hostCommands.launchInfo();
  } catch (e) {
    // No commands answer: the page has no host, so help is shown here.
    if (query.has('help')) return showHelp();
    console.error('Fennwold: launch_info failed', e);
  }
  const host = hostName(info?.platform);
  document.documentElement.setAttribute('data-host', host);
  if (!(await mountReader(info, query, { faces, ...(listed ? { listed } : {}) }))) return;
  if (!info?.selfTest || !violations) return;
  const launch = info;
  const { startSelfTest } = await import('../selftest/start');
  setTimeout(
    () =>
      void startSelfTest({
        win: window,
        info: launch,
        host,
        commands: hostCommands,
        violations,
        firstScriptAtMs,
        // The app root and its reader screen are mounted above, run Python in the page and mount
        // the review mode for a review copy.
        appRoot: true,
        readerScreen: true,
        pythonInPage: true,
        reviewMode: true,
        // Python's start-up image begun in the first pass is kept before the reload, so the
        // second pass's workers restore it instead of starting the interpreter again.
        beforeReload: async () => (await import('../runtime/page-workers')).pageMemorySnapshots().settled(),
      }),
    0,
  );
}

void boot();
