// Opening a package: the bytes of a .fenn file become the opened book the reader
// shows, or a refusal that says why not. Nothing is thrown out of here.
import { base64Decode } from './encoding';
import { layoutProblem } from './rules.mjs';
import { ManifestError, PackageError } from './errors';
import { parseZip, entryData, checkCrc, sizeText, type ZipArchive, type ZipFile } from './zip';
import { platformInflater, type Inflater } from './inflate';
import {
  META_CHECKSUMS,
  compareChecksums,
  readChecksums,
  sha256HexAsync,
  verifyPackage,
  type ChecksumState,
  type ReadFile,
  type Verification,
  type VerificationProblem,
} from './verify';
import {
  CHAPTER_PATH,
  missingCapabilities,
  parseGraph,
  parseManifest,
  readChapters,
  readPrintPages,
  setMember,
  type Book,
  type Chapter,
  type Graph,
  type Manifest,
  type MissingCapability,
} from './book';

/** Where an opened book came from: a package file, or a book compiled from its source. */
export type Origin = { kind: 'package'; name: string; size: number; verification: Verification } | { kind: 'dev' };

/** A file read after opening: its bytes, or the verification fault that withholds them. */
export type DeferredRead = { ok: true; data: Uint8Array } | { ok: false; problem: VerificationProblem };

/** A book the reader opened, with where it came from and how it verified. */
export interface OpenedBook {
  book: Book;
  data: Record<string, Uint8Array>;
  missing: MissingCapability[];
  origin: Origin;
  printEdition?: PrintEdition;
  review?: string;
}

/** Why a package was not opened: the message key for the learner and the detail. */
export interface Refusal {
  name: string;
  code: string;
  say: { key: string; params?: Record<string, unknown> };
  detail: string;
}

/** The result of opening a package: the book, or the refusal. */
export type OpenResult = { ok: true; opened: OpenedBook } | { ok: false; refusal: Refusal };

const strictUtf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });
const PAGES_LIMIT = 16777216;
const PRINT_BOOK = 'print/book.pdf';
const PRINT_PAGES = 'print/pages.json';
const REVIEW_RECORD = 'review/record.json';

/** The package layout rule: the first reason a path is outside the layout, or undefined. */
export const layoutReason: (path: string) => string | undefined = layoutProblem;
/** The package layout rule under the name the packing tool's tests use. */
export const packageLayoutProblem = layoutReason;

/**
 * Files left unread at opening (those under print/): read on request, and handed out
 * only when they match the checksum list, signed or not.
 */
export class DeferredFiles {
  readonly #archive: ZipArchive;
  readonly #files: Map<string, ZipFile>;
  readonly #checksums: ChecksumState;
  readonly #inflate: Inflater;

  readonly #digest: (bytes: Uint8Array) => Promise<string>;

  constructor(
    archive: ZipArchive,
    files: Map<string, ZipFile>,
    checksums: ChecksumState,
    { inflate = platformInflater(), digest = sha256HexAsync }: OpenOptions = {},
  ) {
    this.#archive = archive;
    this.#files = files;
    this.#checksums = checksums;
    this.#inflate = inflate;
    this.#digest = digest;
  }

  has(path: string): boolean {
    return this.#files.has(path);
  }

  size(path: string): number | undefined {
    return this.#files.get(path)?.size;
  }

  async readDeferred(path: string): Promise<DeferredRead> {
    const file = this.#files.get(path);
    if (!file) throw new Error(`${path} is not a file left unread at open.`);
    if (!this.#checksums.ok) return { ok: false, problem: this.#checksums.problem };
    const expected = this.#checksums.list.files.get(path);
    if (expected === undefined) {
      return {
        ok: false,
        problem: {
          kind: 'extra-file',
          path,
          message: `${path} is not listed in the checksums; it was added after the package was built.`,
        },
      };
    }
    // Handed out on request and perhaps transferred elsewhere, so never a view of the package.
    const raw = entryData(this.#archive, file);
    const data = file.method === 0 ? raw.slice() : await this.#inflate(file, raw);
    if ((await this.#digest(data)) === expected) return { ok: true, data };
    checkCrc(file, data);
    return {
      ok: false,
      problem: {
        kind: 'checksum-mismatch',
        path,
        message: `${path} does not match its checksum; it was changed after the package was built.`,
      },
    };
  }
}

/** The print edition's bytes, or why they cannot be given. */
export type PrintRead = { ok: true; bytes: Uint8Array } | { ok: false; reason: string };

/** The print edition of a package, read and checked only when a page asks for it. */
export class PrintEdition {
  readonly #files: DeferredFiles;

  constructor(files: DeferredFiles) {
    this.#files = files;
  }

  async read(): Promise<PrintRead> {
    try {
      const r = await this.#files.readDeferred(PRINT_BOOK);
      return r.ok ? { ok: true, bytes: r.data } : { ok: false, reason: r.problem.message };
    } catch (err) {
      return { ok: false, reason: err instanceof Error ? err.message : String(err) };
    }
  }
}

/** Reads a JSON object of the package (manifest, graph, chapters). */
function readJsonObject(path: string, bytes: Uint8Array): Record<string, unknown> {
  let value: unknown;
  try {
    value = JSON.parse(strictUtf8.decode(bytes));
  } catch (err) {
    const message = err instanceof Error ? err.message : String(err);
    throw new PackageError('json', `${path} is not valid UTF-8 JSON: ${message}`, { path });
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) {
    throw new PackageError('json', `${path} must hold a JSON object.`, { path });
  }
  return value as Record<string, unknown>;
}

/** What a package holds once read: the parsed documents and every file's bytes. */
export interface PackageContents {
  manifest: Record<string, unknown>;
  graph: Record<string, unknown>;
  /** Every `content/<chapter>.json` of the package, by its path. */
  chapters: ReadonlyMap<string, Record<string, unknown>>;
  /** Every file read at opening, by its path. */
  files: ReadonlyMap<string, Uint8Array>;
}

/** The book, its data files and the capabilities this reader lacks. */
export function bookFromContents(contents: PackageContents): {
  book: Book;
  data: Record<string, Uint8Array>;
  missing: MissingCapability[];
} {
  const manifest = parseManifest(contents.manifest);
  const graph = parseGraph(contents.graph);
  const chapters = readChapters(manifest, contents.chapters);
  const graders: Record<string, string> = {};
  const assets: Record<string, Uint8Array> = {};
  const data: Record<string, Uint8Array> = {};
  for (const [path, bytes] of contents.files) {
    if (path.startsWith('graders/') && path.endsWith('.py')) {
      try {
        graders[path] = strictUtf8.decode(bytes);
      } catch {
        throw new ManifestError(`${path} is not UTF-8 text`);
      }
    } else if (path.startsWith('assets/')) assets[path] = bytes;
    else if (path.startsWith('data/')) setMember(data, path.slice('data/'.length), bytes);
  }
  return { book: { manifest, graph, chapters, graders, assets }, data, missing: missingCapabilities(manifest) };
}

/** A book compiled from its source folder, with its binary files in base64. */
export interface DevBook {
  manifest: Manifest;
  graph: Graph;
  chapters: Chapter[];
  graders?: Record<string, string>;
  /** Asset path to base64 text. */
  assets?: Record<string, string>;
  /** Data path (inside data/) to base64 text. */
  data?: Record<string, string>;
}

function fromBase64(text: string): Uint8Array {
  const bytes = base64Decode(text);
  if (!bytes) throw new ManifestError('a file of the compiled book is not valid base64');
  return bytes;
}

const decodeAll = (map: Record<string, string> | undefined) =>
  Object.fromEntries(Object.entries(map ?? {}).map(([k, v]) => [k, fromBase64(v)]));

/** A book compiled from a source folder, as the reader shows it. */
export function bookFromDev(dev: DevBook): OpenedBook {
  return {
    book: {
      manifest: dev.manifest,
      graph: dev.graph,
      chapters: dev.chapters,
      graders: { ...(dev.graders ?? {}) },
      assets: decodeAll(dev.assets),
    },
    data: decodeAll(dev.data),
    missing: [],
    origin: { kind: 'dev' },
  };
}

const REFUSAL_KEYS: Record<string, string> = {
  'zip-unsafe-path': 'refusal.unsafePath',
  'zip-symlink': 'refusal.symlink',
  'zip-duplicate': 'refusal.duplicate',
  'zip-too-large': 'refusal.tooLarge',
  'zip-ratio': 'refusal.tooLarge',
  'zip-too-many-entries': 'refusal.tooLarge',
  'zip-unsupported': 'refusal.unsupported',
  'zip-corrupt': 'refusal.corrupt',
};

/** The refusal for a failure of opening. */
export function refusalFor(name: string, err: unknown): Refusal {
  if (err instanceof PackageError) {
    const detail =
      err.path !== undefined && !err.message.includes(err.path) ? `${err.message} (${err.path})` : err.message;
    return { name, code: err.code, say: { key: REFUSAL_KEYS[err.code] ?? 'refusal.notBook' }, detail };
  }
  if (err instanceof ManifestError) {
    return { name, code: 'book', say: { key: 'refusal.noShowableBook' }, detail: `${err.message}.` };
  }
  const detail = err instanceof Error ? `${err.name}: ${err.message}` : String(err);
  return { name, code: 'book', say: { key: 'refusal.unreadableBook' }, detail };
}

/** A refusal for failures before the package reader runs (addresses, devices, shelf reads). */
export function loadRefusal(name: string, key: string, detail: string): Refusal {
  return { name, code: 'load', say: { key }, detail };
}

/**
 * Digests started and not yet awaited while opening. The page's digest service copies
 * its input, so an unbounded number would hold a second copy of the whole book at
 * once; a few keep it busy while the next entries inflate.
 */
const HASHES_IN_FLIGHT = 8;

/** How a package is opened; the defaults suit the page. */
export interface OpenOptions {
  /** Inflates the deflated entries (the platform's inflater unless given). */
  inflate?: Inflater;
  /** The SHA-256 in hex of a file's bytes (the page's digest service unless given). */
  digest?: (bytes: Uint8Array) => Promise<string>;
}

/** What opening runs on, every choice made. */
type OpenParts = Required<OpenOptions>;

/**
 * The most bytes an open may inflate and hold at once: stored entries stay views of the package
 * and the print edition is read later, but every deflated entry is held expanded. Small entries
 * each inside the expansion rules can still add up to a package that takes gigabytes to open.
 */
export const MAX_INFLATED_BYTES = 268435456;

function checkMemoryBudget(files: readonly ZipFile[]): void {
  let held = 0;
  for (const file of files) {
    if (file.method === 0 || file.path.startsWith('print/')) continue;
    held += file.size;
    if (held > MAX_INFLATED_BYTES) {
      throw new PackageError(
        'zip-too-large',
        `The package's files expand to more than ${sizeText(MAX_INFLATED_BYTES)} in memory, the limit for opening a package.`,
        { path: file.path },
      );
    }
  }
}

async function open(bytes: Uint8Array, name: string, { inflate, digest }: OpenParts): Promise<OpenedBook> {
  const archive = parseZip(bytes);
  checkMemoryBudget(archive.files);
  const read = new Map<string, ReadFile>();
  const deferred = new Map<string, ZipFile>();
  const hashes = new Map<string, string>();
  const inFlight: Promise<void>[] = [];
  for (const file of archive.files) {
    if (file.path.startsWith('print/')) {
      deferred.set(file.path, file);
      read.set(file.path, { file });
      continue;
    }
    // A stored entry stays a view of the package, which the opened book keeps anyway.
    const raw = entryData(archive, file);
    const data = file.method === 0 ? raw : await inflate(file, raw);
    read.set(file.path, { file, bytes: data });
    if (!file.path.startsWith('META/')) {
      inFlight.push(digest(data).then((h) => void hashes.set(file.path, h)));
      if (inFlight.length >= HASHES_IN_FLIGHT) await inFlight.shift();
    }
  }
  await Promise.all(inFlight);
  const checksums = readChecksums(read);
  const mismatches = compareChecksums(read, checksums.ok ? checksums.list : undefined, hashes);
  const verification = verifyPackage(read, checksums, mismatches);

  const need = (path: string): Record<string, unknown> => {
    const entry = read.get(path);
    if (!entry?.bytes) throw new PackageError('layout', `The package has no ${path}.`, { path });
    return readJsonObject(path, entry.bytes);
  };
  const manifestDoc = need('manifest.json');
  const graphDoc = need('graph.json');
  const chapters = new Map<string, Record<string, unknown>>();
  const files = new Map<string, Uint8Array>();
  for (const [path, entry] of read) {
    if (!entry.bytes) continue;
    files.set(path, entry.bytes);
    if (CHAPTER_PATH.test(path)) chapters.set(path, readJsonObject(path, entry.bytes));
  }
  const { book, data, missing } = bookFromContents({ manifest: manifestDoc, graph: graphDoc, chapters, files });

  const later = new DeferredFiles(archive, deferred, checksums, { inflate, digest });
  const opened: OpenedBook = {
    book,
    data,
    missing,
    origin: { kind: 'package', name, size: bytes.length, verification },
  };
  if (later.has(PRINT_BOOK)) opened.printEdition = new PrintEdition(later);
  const pagesSize = later.size(PRINT_PAGES);
  if (pagesSize !== undefined && pagesSize <= PAGES_LIMIT) {
    try {
      const r = await later.readDeferred(PRINT_PAGES);
      if (r.ok) {
        const pages = readPrintPages(JSON.parse(strictUtf8.decode(r.data)));
        if (pages) book.printPages = pages;
      }
    } catch {
      // The page map is optional: one that cannot be read or checked is left out.
    }
  }
  const review = read.get(REVIEW_RECORD)?.bytes;
  if (review) {
    try {
      opened.review = strictUtf8.decode(review);
    } catch {
      opened.review = '';
    }
  }
  return opened;
}

/** Opens the bytes of a package file; never throws. */
export async function readBookPackage(bytes: Uint8Array, name: string, options: OpenOptions = {}): Promise<OpenResult> {
  try {
    const parts: OpenParts = {
      inflate: options.inflate ?? platformInflater(),
      digest: options.digest ?? sha256HexAsync,
    };
    return { ok: true, opened: await open(bytes, name, parts) };
  } catch (err) {
    return { ok: false, refusal: refusalFor(name, err) };
  }
}
