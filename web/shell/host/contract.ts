// The host contract: the one object through which the front end reaches the
// platform. Every method is optional; callers fall back when one is missing.

import type { SqlDriver } from '../../records/driver';

/** A package handed over by the host. */
export interface HostPackage {
  bytes: Uint8Array;
  name: string;
  path: string;
}

/** A file a host could not read, and why. */
export interface HostProblem {
  name: string;
  reason: string;
}

/** What one hand-over brings: the packages in queue order and the files that failed to read. */
export interface OpenBatch {
  packages: HostPackage[];
  problems: HostProblem[];
}

/** A shelf item as a host reports it. */
export interface HostLibraryItem {
  key: string;
  sha256: string;
  name: string;
  addedAt: number;
  size?: number;
}

/** A kind of file the open dialog offers: its name in the type list, its extensions and the dialog's title ("Open " and the name by default). */
export interface OpenFileKind {
  readonly name: string;
  readonly extensions: readonly string[];
  readonly title?: string;
}

/** The progress backup's folder and file, as the native side keeps them. */
export interface BackupRecord {
  name: string;
  path: string;
  file: string;
  writtenAt?: number;
}

/** A rectangle of the page that a save sheet is attached to. */
export interface AnchorRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The save panel's title and file-type name in the learner's language. */
export interface SaveLabels {
  title: string;
  filter: string;
}

/** The SQL driver of a profile database, with the file it opened. */
export interface ProfileDriver extends SqlDriver {
  db: string;
  path: string;
}

/** What a host (desktop, browser, mobile) offers the reader; every method is optional. */
export interface FennHost {
  name: string;
  decimalMark?: string;
  initialPackage?(): Promise<HostPackage | null>;
  pickPackage?(): Promise<HostPackage | null>;
  rememberPackage?(pkg: HostPackage): Promise<void> | void;
  onOpenPackage?(callback: (pkg: HostPackage) => void): () => void;
  onOpenPackages?(callback: (batch: OpenBatch) => void): () => void;
  openSqlDriver?(profile: string): Promise<ProfileDriver>;
  listLibrary?(): Promise<HostLibraryItem[]>;
  readLibraryPackage?(key: string): Promise<{ bytes: Uint8Array; name: string }>;
  readLibraryRange?(key: string, start: number, length: number): Promise<Uint8Array>;
  addToLibrary?(
    pkg: { name: string; bytes: PackageBytes },
    options?: { replaces?: readonly string[] },
  ): Promise<HostLibraryItem>;
  removeFromLibrary?(key: string): Promise<void>;
  libraryKeys?(): Promise<Record<string, string>>;
  rememberLibraryKey?(bookId: string, key: string): Promise<string>;
  openHelp?(): Promise<void>;
  printPdf?(name: string, bytes: PackageBytes): Promise<void>;
  showPdf?(name: string, bytes: PackageBytes): Promise<void>;
  saveFile?(
    name: string,
    type: string,
    bytes: PackageBytes,
    anchor?: AnchorRect,
    labels?: SaveLabels,
  ): Promise<boolean>;
  openFile?(kind: OpenFileKind): Promise<{ bytes: Uint8Array; name: string } | null>;
  backupFolder?(profile: string): Promise<BackupRecord | null>;
  chooseBackupFolder?(profile: string): Promise<BackupRecord | null>;
  stopBackup?(profile: string): Promise<void>;
  writeBackup?(profile: string, bytes: PackageBytes): Promise<BackupRecord>;
  /** Not part of the contract check; the review mode uses them when present. */
  readReviewDraft?(key: string): Promise<string | null>;
  writeReviewDraft?(key: string, text: string): Promise<void>;
}

/** The 22 optional methods, in the order the contract check looks at them. */
export const HOST_METHODS = [
  'initialPackage',
  'pickPackage',
  'rememberPackage',
  'onOpenPackage',
  'onOpenPackages',
  'openSqlDriver',
  'listLibrary',
  'readLibraryPackage',
  'readLibraryRange',
  'addToLibrary',
  'removeFromLibrary',
  'libraryKeys',
  'rememberLibraryKey',
  'openHelp',
  'printPdf',
  'showPdf',
  'saveFile',
  'openFile',
  'backupFolder',
  'chooseBackupFolder',
  'stopBackup',
  'writeBackup',
] as const;

/** The message of a host whose methods do not match the contract. */
export const CONTRACT_MISMATCH =
  'Fennwold: the host does not match the FennHost contract (@fennwold/host); starting without it';

function matchesContract(value: unknown): value is FennHost {
  if (typeof value !== 'object' || value === null) return false;
  const v = value as Record<string, unknown>;
  if (typeof v.name !== 'string') return false;
  if (v.decimalMark !== undefined && typeof v.decimalMark !== 'string') return false;
  for (const method of HOST_METHODS) {
    if (v[method] !== undefined && typeof v[method] !== 'function') return false;
  }
  return true;
}

/**
 * The host when the value (or what its promise gives) keeps the contract;
 * nothing otherwise. A mismatch is logged and rejects the whole object.
 */
export async function checkHost(value: unknown, log: Pick<Console, 'error'> = console): Promise<FennHost | undefined> {
  const resolved = await value;
  if (resolved === null || resolved === undefined) return undefined;
  if (matchesContract(resolved)) return resolved;
  log.error(CONTRACT_MISMATCH, resolved);
  return undefined;
}

/** The forms a host may give a package's bytes in. */
export type PackageBytes = Uint8Array | ArrayBuffer | ArrayBufferView | readonly number[];

/** The message of a package given in none of those forms. */
export const BYTES_TYPE_ERROR = "a package's bytes must be a Uint8Array, an ArrayBuffer or an array of numbers";

/**
 * A package's bytes as one byte array. A byte array is kept as the same object
 * (the host remembers which file it came from); a typed view gives its viewed
 * range only.
 */
export function packageBytes(value: unknown): Uint8Array {
  if (value instanceof Uint8Array) return value;
  if (value instanceof ArrayBuffer) return new Uint8Array(value);
  if (ArrayBuffer.isView(value)) return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
  if (Array.isArray(value) && value.every((n) => typeof n === 'number')) return Uint8Array.from(value);
  throw new TypeError(BYTES_TYPE_ERROR);
}
