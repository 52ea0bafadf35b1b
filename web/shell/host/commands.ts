// The reader window's one door to the native side: a small wrapper per command
// the main window may call, the three events the native side sends to it, and
// the support they share (byte bodies with a name header, error objects,
// timing of calls that move bytes, and which bytes came from which path).

import { toHex } from '../../reader/package/encoding';
import { hostChannel, type HostChannel, type CommandHeaders, type Unlisten } from './channel';
import { sqlDriver } from '../../records/driver';
import type { TitledFileKind } from './book-file-kind';
import type { AnchorRect, BackupRecord, OpenFileKind, ProfileDriver, SaveLabels } from './contract';

/** Sent when the desktop hands books to the running program. */
export const EVENT_OPEN_PACKAGE = 'fenn://open-package';
/** Sent by the menu's Open item. */
export const EVENT_MENU_OPEN = 'fenn://menu-open';
/** Sent by the menu's Library item. */
export const EVENT_MENU_LIBRARY = 'fenn://menu-library';
/** The header that names a file sent as a raw body (percent-encoded). */
export const HEADER_NAME = 'fenn-name';
/** The header that lists the shelf keys a new package replaces. */
export const HEADER_REPLACES = 'fenn-replaces';
/** The header that gives the type of a file sent to be saved. */
export const HEADER_TYPE = 'fenn-type';
/** The header that gives the rectangle (x,y,width,height) a save sheet is attached to. */
export const HEADER_FROM = 'fenn-from';
/** The header that gives the save panel's title (percent-encoded). */
export const HEADER_TITLE = 'fenn-title';
/** The header that gives the save panel's name for the file type (percent-encoded). */
export const HEADER_FILTER = 'fenn-filter';
/** The prefix of the performance measures of host calls. */
export const MEASURE_PREFIX = 'fennwold:host:';

/** The self-test part of the launch information. */
export interface SelfTestInfo {
  timeoutMs: number;
  launchedAtMs: number;
}

/** What launch_info answers: platform, launch book, profile, self-test and decimal mark. */
export interface LaunchInfo {
  platform: string;
  packagePath: string | null;
  packageError: string | null;
  profile: string;
  selfTest: SelfTestInfo | null;
  decimalMark: string | null;
}

/** One book handed to the reader: accepted (with its path) or refused (with its sentence). */
export interface OpenedEntry {
  path: string | null;
  name: string;
  error: string | null;
}

/** One book on the shelf. */
export interface LibraryItem {
  key: string;
  name: string;
  addedAt: number;
  size?: number;
}

/** A file handed over by the program and read by the page. */
export interface HandedPackage {
  bytes: Uint8Array;
  name: string;
  path: string;
}

/** The error a busy profile (held by another window or process) is thrown as. */
export class ProfileBusyError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'ProfileBusy';
  }
}

/** Where measures go and digests come from; the page's own by default. */
export interface HostEnvironment {
  performance?: Pick<Performance, 'now' | 'measure'>;
  subtle?: Pick<SubtleCrypto, 'digest'>;
  console?: Pick<Console, 'warn' | 'error'>;
}

/** The error object of a failure: an error passes as it is, anything else becomes one. */
export function hostError(value: unknown): Error {
  return value instanceof Error ? value : new Error(String(value));
}

/** The last component of a path, split at "/" and "\"; the whole path when that is empty. */
export function lastPathComponent(path: string): string {
  const pieces = path.split(/[/\\]/);
  const last = pieces[pieces.length - 1];
  return last === '' ? path : last;
}

/** x, y, width and height rounded to two decimals, in shortest form, joined by ",". */
export function anchorHeader(rect: AnchorRect): string {
  return [rect.x, rect.y, rect.width, rect.height].map((v) => String(Math.round(v * 100) / 100 + 0)).join(',');
}

function toBytes(answer: unknown): Uint8Array {
  if (answer instanceof Uint8Array) return answer;
  if (answer instanceof ArrayBuffer) return new Uint8Array(answer);
  if (ArrayBuffer.isView(answer)) return new Uint8Array(answer.buffer, answer.byteOffset, answer.byteLength);
  if (Array.isArray(answer)) return Uint8Array.from(answer as number[]);
  throw new TypeError('the native side answered no bytes');
}

function backupRecord(answer: unknown): BackupRecord | null {
  if (answer == null) return null;
  const r = answer as { name: string; path: string; file: string; writtenAt?: number | null };
  const out: BackupRecord = { name: r.name, path: r.path, file: r.file };
  if (r.writtenAt != null) out.writtenAt = r.writtenAt;
  return out;
}

/** The typed wrappers of the native commands. */
export type HostCommands = ReturnType<typeof createHostCommands>;

/**
 * Builds the command layer over a channel. The page has one (`hostCommands`);
 * tests build their own over a recording channel.
 */
export function createHostCommands(channelOf: () => HostChannel = hostChannel, env: HostEnvironment = {}) {
  const perf = (): HostEnvironment['performance'] =>
    env.performance ?? (globalThis as { performance?: Performance }).performance;
  const subtle = (): HostEnvironment['subtle'] => env.subtle ?? (globalThis as { crypto?: Crypto }).crypto?.subtle;
  const log = (): Pick<Console, 'warn' | 'error'> => env.console ?? console;

  let launchCache: Promise<LaunchInfo> | undefined;
  // Which path a byte array was read from; copies and slices are other objects.
  const pathMemory = new WeakMap<Uint8Array, string>();

  const invoke = (command: string, args?: Record<string, unknown> | Uint8Array, headers?: CommandHeaders) =>
    channelOf().invoke(command, args, headers ? { headers } : undefined);

  /** `invoke` whose failures become error objects. */
  async function call(command: string, args?: Record<string, unknown>): Promise<unknown> {
    try {
      return await invoke(command, args);
    } catch (e) {
      throw hostError(e);
    }
  }

  async function timedHostCall<T>(measure: string, size: (result: T) => number, run: () => Promise<T>): Promise<T> {
    let start = 0;
    try {
      start = perf()?.now() ?? 0;
    } catch {
      start = 0;
    }
    const result = await run();
    try {
      perf()?.measure(MEASURE_PREFIX + measure, { start, detail: { bytes: size(result) } });
    } catch {
      // Timing is a diagnostic; a page without it works the same.
    }
    return result;
  }

  async function invokeWithBytes(
    command: string,
    name: string,
    bytes: Uint8Array,
    extra: CommandHeaders = {},
  ): Promise<unknown> {
    try {
      const headers: CommandHeaders = { ...extra };
      headers[HEADER_NAME] = encodeURIComponent(name);
      return await invoke(command, bytes, headers);
    } catch (e) {
      throw hostError(e);
    }
  }

  async function readHandedFile(path: string): Promise<HandedPackage> {
    const bytes = await timedHostCall(
      'readFile',
      (b: Uint8Array) => b.length,
      async () => toBytes(await invoke('plugin:fs|read_file', { path })),
    );
    pathMemory.set(bytes, path);
    return { bytes, name: lastPathComponent(path), path };
  }

  async function openDialog(options: Record<string, unknown>): Promise<string | null> {
    const answer = await call('plugin:dialog|open', { options: Object.freeze(options) });
    if (answer == null) return null;
    return String(answer);
  }

  async function digestHex(bytes: Uint8Array): Promise<string | undefined> {
    const service = subtle();
    if (!service) return undefined;
    try {
      return toHex(new Uint8Array(await service.digest('SHA-256', bytes as BufferSource)));
    } catch {
      return undefined;
    }
  }

  const commands = {
    hostError,
    timedHostCall,
    invokeWithBytes,
    readHandedFile,

    /** The launch information, asked for once per page (a failure stays cached too). */
    launchInfo(): Promise<LaunchInfo> {
      launchCache ??= invoke('launch_info') as Promise<LaunchInfo>;
      return launchCache;
    },

    async takeOpenedPackages(): Promise<OpenedEntry[]> {
      return (await call('take_opened_packages')) as OpenedEntry[];
    },

    async openHelp(): Promise<void> {
      await call('open_help');
    },

    libraryList(): Promise<LibraryItem[]> {
      return timedHostCall(
        'libraryList',
        () => 0,
        async () => (await call('library_list')) as LibraryItem[],
      );
    },

    libraryRead(key: string): Promise<Uint8Array> {
      return timedHostCall(
        'libraryRead',
        (b: Uint8Array) => b.length,
        async () => toBytes(await call('library_read', { key })),
      );
    },

    libraryReadRange(key: string, start: number, length: number): Promise<Uint8Array> {
      return timedHostCall(
        'libraryReadRange',
        (b: Uint8Array) => b.length,
        async () => toBytes(await call('library_read_range', { key, start, length })),
      );
    },

    libraryAddFile(path: string, name: string, sha256: string, replaces: readonly string[]): Promise<LibraryItem> {
      return timedHostCall(
        'libraryAdd:file',
        () => 0,
        async () => (await call('library_add_file', { path, name, sha256, replaces: [...replaces] })) as LibraryItem,
      );
    },

    libraryAdd(name: string, bytes: Uint8Array, replaces: readonly string[] = []): Promise<LibraryItem> {
      const extra: CommandHeaders = {};
      if (replaces.length > 0) extra[HEADER_REPLACES] = replaces.join(',');
      return timedHostCall(
        'libraryAdd:upload',
        () => bytes.length,
        async () => (await invokeWithBytes('library_add', name, bytes, extra)) as LibraryItem,
      );
    },

    async libraryKeys(): Promise<Record<string, string>> {
      return (await call('library_keys')) as Record<string, string>;
    },

    async libraryRememberKey(bookId: string, key: string): Promise<string> {
      return (await call('library_remember_key', { bookId, key })) as string;
    },

    async libraryRemove(key: string): Promise<void> {
      await call('library_remove', { key });
    },

    async reviewDraftRead(key: string): Promise<string | null> {
      return (await call('review_draft_read', { key })) as string | null;
    },

    async reviewDraftWrite(key: string, text: string): Promise<void> {
      await call('review_draft_write', { key, text });
    },

    async saveFile(
      name: string,
      type: string,
      bytes: Uint8Array,
      anchor?: AnchorRect,
      labels?: SaveLabels,
    ): Promise<boolean> {
      const extra: CommandHeaders = { [HEADER_TYPE]: type };
      if (anchor) extra[HEADER_FROM] = anchorHeader(anchor);
      if (labels) {
        extra[HEADER_TITLE] = encodeURIComponent(labels.title);
        extra[HEADER_FILTER] = encodeURIComponent(labels.filter);
      }
      return (await invokeWithBytes('save_file', name, bytes, extra)) === true;
    },

    async printPdf(name: string, bytes: Uint8Array): Promise<void> {
      await invokeWithBytes('print_pdf', name, bytes);
    },

    async showPdf(name: string, bytes: Uint8Array): Promise<void> {
      await invokeWithBytes('show_pdf', name, bytes);
    },

    async openProfileDb(profile: string): Promise<ProfileDriver> {
      let answer: { db: string; path: string };
      try {
        answer = (await invoke('open_profile_db', { profile })) as { db: string; path: string };
      } catch (e) {
        const message = e instanceof Error ? e.message : String(e);
        if (message.startsWith('profile-busy:')) throw new ProfileBusyError(message.slice(13).trim());
        throw hostError(e);
      }
      const driver = sqlDriver((command, args) => channelOf().invoke(command, args), answer.db) as ProfileDriver;
      driver.db = answer.db;
      driver.path = answer.path;
      return driver;
    },

    async backupFolder(profile: string): Promise<BackupRecord | null> {
      return backupRecord(await call('backup_folder', { profile }));
    },

    async backupChoose(profile: string): Promise<BackupRecord | null> {
      return backupRecord(await call('backup_choose', { profile }));
    },

    async backupStop(profile: string): Promise<void> {
      await call('backup_stop', { profile });
    },

    async backupWrite(profile: string, bytes: Uint8Array): Promise<BackupRecord> {
      return backupRecord(await invokeWithBytes('backup_write', profile, bytes)) as BackupRecord;
    },

    selfTestEndSheet(): Promise<unknown> {
      return invoke('self_test_end_sheet');
    },

    selfTestHelp(): Promise<unknown> {
      return invoke('self_test_help');
    },

    /** Fire and forget: a lost progress line must never disturb the check that sent it. */
    selfTestProgress(event: unknown): void {
      try {
        invoke('self_test_progress', { event }).catch(() => undefined);
      } catch {
        // ignored like a rejected call
      }
    },

    async selfTestReport(result: unknown): Promise<void> {
      await invoke('self_test_report', { result });
    },

    async selfTestStash(value: unknown): Promise<void> {
      await invoke('self_test_stash', { value });
    },

    selfTestUnstash(): Promise<unknown> {
      return invoke('self_test_unstash');
    },

    selfTestReadProgress(bookId: string): Promise<unknown> {
      return invoke('self_test_read_progress', { bookId });
    },

    selfTestReadRecords(bookId: string): Promise<unknown> {
      return invoke('self_test_read_records', { bookId });
    },

    /** The Open dialog for one book, titled and its file kind named in the learner's words; null when cancelled. */
    async pickBook(kind: TitledFileKind): Promise<HandedPackage | null> {
      const path = await openDialog({
        title: kind.title,
        multiple: false,
        directory: false,
        filters: [{ name: kind.name, extensions: [...kind.extensions] }],
      });
      return path === null ? null : readHandedFile(path);
    },

    /** The Open dialog for one file of the given kind; null when cancelled. */
    async pickFile(kind: OpenFileKind): Promise<{ bytes: Uint8Array; name: string } | null> {
      const path = await openDialog({
        title: kind.title ?? 'Open ' + kind.name,
        multiple: false,
        directory: false,
        filters: [{ name: kind.name, extensions: [...kind.extensions] }],
      });
      if (path === null) return null;
      const bytes = toBytes(await invoke('plugin:fs|read_file', { path }));
      return { bytes, name: lastPathComponent(path) };
    },

    /**
     * Adds a package to the shelf: by its path when the page read it from a
     * handed-over file (the native side reads it again and checks the digest),
     * otherwise by sending the bytes.
     */
    async addPackage(name: string, bytes: Uint8Array, replaces: readonly string[] = []): Promise<LibraryItem> {
      const path = pathMemory.get(bytes);
      if (path !== undefined) {
        const sha256 = await digestHex(bytes);
        if (sha256 !== undefined) {
          try {
            return await commands.libraryAddFile(path, name, sha256, replaces);
          } catch (e) {
            log().warn('Fennwold: ' + name + ' could not be added from its file; sending its bytes instead', e);
          }
        }
      }
      return commands.libraryAdd(name, bytes, replaces);
    },

    onPackagesOpened(callback: (count: unknown) => void): Promise<Unlisten> {
      return channelOf().listen(EVENT_OPEN_PACKAGE, (e) => callback(e.payload));
    },

    onMenuOpen(callback: () => void): Promise<Unlisten> {
      return channelOf().listen(EVENT_MENU_OPEN, () => callback());
    },

    onMenuLibrary(callback: () => void): Promise<Unlisten> {
      return channelOf().listen(EVENT_MENU_LIBRARY, () => callback());
    },
  };
  return commands;
}

/** The page's command layer. */
export const hostCommands: HostCommands = createHostCommands();
