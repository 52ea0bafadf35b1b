// The platform hosts: one builder over the command layer, shaped by the
// platform the program reports. The desktop hosts (Linux, macOS, Windows)
// share one set of methods; the iOS host has no help window and no backups but
// shows PDFs itself.

import { DEFAULT_WORDS } from '../../i18n/catalogues';
import { screenWords } from '../language-choice';
import { readSettings } from '../settings-store';
import { pageStorage } from '../use-settings';
import { bookFileKind, type TitledFileKind } from './book-file-kind';
import { hostCommands, type HostCommands, type LibraryItem, type OpenedEntry } from './commands';
import {
  packageBytes,
  type FennHost,
  type HostLibraryItem,
  type HostPackage,
  type OpenBatch,
  type HostProblem,
} from './contract';

/** The host name of the desktop program on Linux. */
export const HOST_LINUX = 'framework-linux';
/** The host name of the desktop program on macOS. */
export const HOST_MACOS = 'framework-macos';
/** The host name of the desktop program on Windows. */
export const HOST_WINDOWS = 'framework-windows';
/** The host name of the iOS program. */
export const HOST_IOS = 'framework-ios';

/** The message for a shelf book that is gone. */
export const NOT_IN_LIBRARY = 'This book is no longer in the library. Add it again from its .fenn file.';

/** What building a host needs to know: the platform, its decimal mark, how to show the library. */
export interface HostOptions {
  platform?: string;
  decimalMark?: string;
  /** Shows the library screen; by default the page reloads on it. */
  showLibrary?: () => void;
  /** The book picker's title and file kind as the learner reads them now; English by default. */
  bookKind?: () => TitledFileKind;
}

/** The name of the host for a platform the program reports. */
export function hostName(platform: string | undefined): string {
  switch (platform) {
    case 'linux':
      return HOST_LINUX;
    case 'ios':
      return HOST_IOS;
    case 'windows':
      return HOST_WINDOWS;
    default:
      return HOST_MACOS;
  }
}

/** Reloads the page on the library screen unless it already shows it. */
export function showLibraryByReload(win: Window = globalThis as unknown as Window): void {
  if (win.document.documentElement.getAttribute('data-screen') === 'library') return;
  win.location.replace(win.location.pathname + '?library');
}

function errorMessage(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

/**
 * Reads a queue of opened entries into one batch, in queue order. Refused
 * entries and files that fail to read become problems.
 */
export async function readOpenedEntries(
  commands: HostCommands,
  entries: readonly OpenedEntry[],
  log: Pick<Console, 'error'> = console,
): Promise<OpenBatch> {
  const packages: HostPackage[] = [];
  const problems: HostProblem[] = [];
  for (const entry of entries) {
    if (entry.path === null || entry.error !== null) {
      problems.push({ name: entry.name, reason: entry.error ?? entry.name + ': it cannot be opened' });
      continue;
    }
    try {
      packages.push(await commands.readHandedFile(entry.path));
    } catch (e) {
      log.error('Fennwold: could not read a book handed to the program', entry.path, e);
      problems.push({ name: entry.name, reason: entry.path + ': ' + errorMessage(e) });
    }
  }
  return { packages, problems };
}

/** The native shelf's listed items as the host gives them: each one's key is its file's SHA-256. */
export function libraryItems(listed: readonly LibraryItem[]): HostLibraryItem[] {
  return listed.map((item) => ({ ...item, sha256: item.key }));
}

/** Builds the reader's host over the native commands for this platform. */
export function buildHost(
  options: HostOptions = {},
  commands: HostCommands = hostCommands,
  log: Pick<Console, 'error'> = console,
): FennHost {
  const name = hostName(options.platform);
  const ios = name === HOST_IOS;
  const showLibrary = options.showLibrary ?? (() => showLibraryByReload());

  const host: FennHost = { name };
  if (options.decimalMark !== undefined) host.decimalMark = options.decimalMark;

  host.initialPackage = async () => {
    const info = await commands.launchInfo().catch((e: unknown) => {
      throw commands.hostError(e);
    });
    if (info.packageError !== null && info.packageError !== undefined) throw new Error(info.packageError);
    if (info.packagePath === null || info.packagePath === undefined) return null;
    return commands.readHandedFile(info.packagePath);
  };

  const bookKind = options.bookKind ?? (() => bookFileKind(DEFAULT_WORDS));
  host.pickPackage = () => commands.pickBook(bookKind());

  host.onOpenPackages = (callback) => {
    let stopped = false;

    const take = async () => {
      let entries: OpenedEntry[];
      try {
        entries = await commands.takeOpenedPackages();
      } catch (e) {
        log.error('Fennwold: could not take the books handed to the program', e);
        return;
      }
      if (entries.length === 0) return;
      const batch = await readOpenedEntries(commands, entries, log);
      callback(batch);
    };

    const pick = async () => {
      let pkg: HostPackage | null;
      try {
        pkg = await commands.pickBook(bookKind());
      } catch (e) {
        log.error('Fennwold: the Open dialog failed', e);
        return;
      }
      if (pkg) callback({ packages: [pkg], problems: [] });
    };

    // Each listener is removed once its registration has finished; one that
    // failed to register has nothing to remove.
    const register = (subscribe: () => Promise<() => void>, after?: () => void) => {
      void subscribe().then(
        (unlisten) => {
          if (stopped) unlisten();
          else {
            unlisteners.push(unlisten);
            after?.();
          }
        },
        (e: unknown) => {
          log.error('Fennwold: could not listen to the program', e);
        },
      );
    };
    const unlisteners: (() => void)[] = [];

    // Files handed over before the page listened wait in the queue: take it
    // once as soon as the listener stands.
    register(
      () => commands.onPackagesOpened(() => void take()),
      () => void take(),
    );
    register(() => commands.onMenuOpen(() => void pick()));
    register(() => commands.onMenuLibrary(() => showLibrary()));

    return () => {
      if (stopped) return;
      stopped = true;
      for (const unlisten of unlisteners.splice(0)) unlisten();
    };
  };

  host.openSqlDriver = async (profile) => {
    let info: Awaited<ReturnType<HostCommands['launchInfo']>>;
    try {
      info = await commands.launchInfo();
    } catch (e) {
      throw commands.hostError(e);
    }
    return commands.openProfileDb(info.profile !== 'default' ? info.profile : profile);
  };

  host.listLibrary = async () => libraryItems(await commands.libraryList());

  host.readLibraryPackage = async (key) => {
    const [listed, read] = await Promise.allSettled([commands.libraryList(), commands.libraryRead(key)]);
    if (read.status === 'rejected') throw read.reason;
    if (listed.status === 'rejected') throw listed.reason;
    const item = listed.value.find((i) => i.key === key);
    if (!item) throw new Error(NOT_IN_LIBRARY);
    return { bytes: read.value, name: item.name };
  };

  host.readLibraryRange = (key, start, length) => commands.libraryReadRange(key, start, length);

  host.addToLibrary = async (pkg, opts) => {
    const item = await commands.addPackage(pkg.name, packageBytes(pkg.bytes), opts?.replaces ?? []);
    return { ...item, sha256: item.key };
  };

  host.removeFromLibrary = (key) => commands.libraryRemove(key);
  host.libraryKeys = () => commands.libraryKeys();
  host.rememberLibraryKey = (bookId, key) => commands.libraryRememberKey(bookId, key);
  if (!ios) host.openHelp = () => commands.openHelp();
  // The methods are asynchronous: bytes of the wrong kind reject like any other failure.
  host.printPdf = async (name, bytes) => commands.printPdf(name, packageBytes(bytes));
  if (ios) host.showPdf = async (name, bytes) => commands.showPdf(name, packageBytes(bytes));
  host.saveFile = async (name, type, bytes, anchor, labels) =>
    commands.saveFile(name, type, packageBytes(bytes), anchor, labels);
  host.openFile = (kind) => commands.pickFile(kind);
  if (!ios) {
    host.backupFolder = (profile) => commands.backupFolder(profile);
    host.chooseBackupFolder = (profile) => commands.backupChoose(profile);
    host.stopBackup = (profile) => commands.backupStop(profile);
    host.writeBackup = async (profile, bytes) => commands.backupWrite(profile, packageBytes(bytes));
  }
  host.readReviewDraft = (key) => commands.reviewDraftRead(key);
  host.writeReviewDraft = (key, text) => commands.reviewDraftWrite(key, text);
  return host;
}

/**
 * The host of this page. The help window and the book source window get a
 * host without asking the program for the launch information; the reader
 * window's host takes the platform and decimal mark from it. The book picker speaks the
 * language of the reader's own screens, as the settings say when it opens.
 */
export async function createPageHost(
  search: string,
  commands: HostCommands = hostCommands,
  showLibrary?: () => void,
  bookKind: () => TitledFileKind = () => bookFileKind(screenWords(readSettings(pageStorage()))),
): Promise<FennHost> {
  const query = new URLSearchParams(search);
  if (query.get('help') === 'window' || query.has('source')) return buildHost({}, commands);
  try {
    const info = await commands.launchInfo();
    const options: HostOptions = { showLibrary, bookKind };
    if (info.platform !== undefined && info.platform !== null) options.platform = info.platform;
    if (typeof info.decimalMark === 'string' && info.decimalMark !== '') options.decimalMark = info.decimalMark;
    return buildHost(options, commands);
  } catch {
    return buildHost({ showLibrary, bookKind }, commands);
  }
}

let pageHostPromise: Promise<FennHost> | undefined;

/** The page's one host, built the first time it is asked for. */
export function pageHost(): Promise<FennHost> {
  pageHostPromise ??= createPageHost(globalThis.location?.search ?? '');
  return pageHostPromise;
}
