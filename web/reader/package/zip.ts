// The archive layer of the package reader: checks a whole ZIP archive held in
// memory before anything is inflated, reads single entries with exact size and
// CRC checks, and reads one named entry of a package through ranged reads.
import { Inflate } from 'fflate';
import { PackageError, corrupt } from './errors';
import { pathProblem } from './rules.mjs';

/** The whole-archive checks' limits; a caller may override any of them. */
export interface ZipLimits {
  /** Sum of the declared uncompressed sizes. */
  maxTotalSize: number;
  /** Central directory records, folders included. */
  maxEntries: number;
  /** Largest expansion ratio of an entry and of the whole archive. */
  maxRatio: number;
  /** Ratios count only above this many expanded bytes. */
  ratioFloor: number;
}

/** The limits every package is opened with. */
export const DEFAULT_ZIP_LIMITS: Readonly<ZipLimits> = Object.freeze({
  maxTotalSize: 536870912,
  maxEntries: 10000,
  maxRatio: 100,
  ratioFloor: 1048576,
});

/** The limits of reading one entry of a package through ranged reads. */
export interface PeekLimits {
  /** Bytes of central directory a ranged read accepts. */
  maxDirectory: number;
  /** Compressed and uncompressed size of the entry a ranged read returns. */
  maxFile: number;
}

/** The limits of a ranged read of one entry. */
export const DEFAULT_PEEK_LIMITS: Readonly<PeekLimits> = Object.freeze({ maxDirectory: 4194304, maxFile: 8388608 });

/** The end record plus the longest possible comment. */
export const TAIL_LENGTH = 65557;

/** One regular file of an archive, as its central record and local header agree on it. */
export interface ZipFile {
  path: string;
  method: 0 | 8;
  crc: number;
  compressedSize: number;
  size: number;
  dataStart: number;
}

/** A checked archive: its bytes and its regular files. */
export interface ZipArchive {
  bytes: Uint8Array;
  /** The regular files, in the order their data lies in the archive. */
  files: ZipFile[];
}

interface CentralRecord {
  name: string;
  path: string;
  nameBytes: Uint8Array;
  flags: number;
  method: number;
  crc: number;
  compressedSize: number;
  size: number;
  localOffset: number;
  isDirectory: boolean;
}

const SIG_END = 0x06054b50;
const SIG_ZIP64_LOCATOR = 0x07064b50;
const SIG_CENTRAL = 0x02014b50;
const SIG_LOCAL = 0x04034b50;

const FLAG_ENCRYPTED = 0x41;
const FLAG_DESCRIPTOR = 0x08;
const FLAG_UTF8 = 0x800;

const MODE_TYPE = 0o170000;
const MODE_LINK = 0o120000;
const MODE_FILE = 0o100000;
const MODE_DIR = 0o040000;

const MSG_ZIP64 = 'The package uses zip64, which .fenn packages do not support.';
const MSG_MULTI_DISK = 'The package is a multi-disk zip, which .fenn packages do not support.';
const MSG_NOT_UTF8 = 'An entry name is not valid UTF-8; .fenn packages name files in UTF-8.';

const utf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });
const encoder = new TextEncoder();

const u16 = (b: Uint8Array, o: number): number => b[o] | (b[o + 1] << 8);
const u32 = (b: Uint8Array, o: number): number => (b[o] | (b[o + 1] << 8) | (b[o + 2] << 16) | (b[o + 3] << 24)) >>> 0;

/** The size wording of messages: "512 MB", "1.5 KB", "12 bytes". */
export function sizeText(n: number): string {
  const scaled = (value: number, unit: string) => `${value.toFixed(1).replace(/\.0$/, '')} ${unit}`;
  if (n >= 1048576) return scaled(n / 1048576, 'MB');
  if (n >= 1024) return scaled(n / 1024, 'KB');
  return `${n} bytes`;
}

/** The package path rule: the first reason a path breaks it, or undefined. */
export const unsafePathReason: (path: string) => string | undefined = pathProblem;

/** Two paths with the same key name the same file on most systems. */
export function pathKey(path: string): string {
  return path.normalize('NFC').toLowerCase();
}

let crcTable: Uint32Array | undefined;

function makeCrcTable(): Uint32Array {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
}

/** The CRC-32 of ZIP, as an unsigned 32-bit number. */
export function crc32(bytes: Uint8Array): number {
  const table = (crcTable ??= makeCrcTable());
  let c = 0xffffffff;
  for (let i = 0; i < bytes.length; i++) c = table[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

/** Throws the corruption refusal when the bytes do not match the entry's CRC-32 and size. */
export function checkCrc(file: ZipFile, bytes: Uint8Array): void {
  if (crc32(bytes) !== file.crc) throw corrupt(`"${file.path}" fails its CRC check.`, file.path);
}

/** Finds the end record in `b`, searching back from 22 bytes before its end; -1 when none. */
function findEndRecord(b: Uint8Array): number {
  const last = b.length - 22;
  const first = Math.max(0, last - 65535);
  for (let pos = last; pos >= first; pos--) {
    if (b[pos] === 0x50 && u32(b, pos) === SIG_END && u16(b, pos + 20) === b.length - pos - 22) return pos;
  }
  return -1;
}

function decodeName(nameBytes: Uint8Array, flags: number): string {
  if (!(flags & FLAG_UTF8)) {
    for (let i = 0; i < nameBytes.length; i++) {
      if (nameBytes[i] >= 128) throw new PackageError('zip-unsupported', MSG_NOT_UTF8);
    }
  }
  try {
    return utf8.decode(nameBytes);
  } catch {
    throw new PackageError('zip-unsupported', MSG_NOT_UTF8);
  }
}

function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

/** Reads and checks one central directory record at `p`; returns it and where the next begins. */
function readCentralRecord(b: Uint8Array, p: number, end: number): { record: CentralRecord; next: number } {
  if (p + 46 > end || u32(b, p) !== SIG_CENTRAL) throw corrupt('a central directory record is broken.');
  const nameLength = u16(b, p + 28);
  const extraLength = u16(b, p + 30);
  const commentLength = u16(b, p + 32);
  const next = p + 46 + nameLength + extraLength + commentLength;
  if (next > end) throw corrupt('a central directory record runs past its end.');
  const madeBy = u16(b, p + 4);
  const flags = u16(b, p + 8);
  const method = u16(b, p + 10);
  const crc = u32(b, p + 16);
  const compressedSize = u32(b, p + 20);
  const size = u32(b, p + 24);
  const diskStart = u16(b, p + 34);
  const external = u32(b, p + 38);
  const localOffset = u32(b, p + 42);
  const nameBytes = b.subarray(p + 46, p + 46 + nameLength);
  const name = decodeName(nameBytes, flags);
  const path = name.endsWith('/') ? name.slice(0, -1) : name;
  if (flags & FLAG_ENCRYPTED) {
    throw new PackageError('zip-unsupported', `"${name}" is encrypted; .fenn packages are never encrypted.`, { path });
  }
  if (diskStart !== 0) throw new PackageError('zip-unsupported', MSG_MULTI_DISK);
  if (compressedSize === 0xffffffff || size === 0xffffffff || localOffset === 0xffffffff) {
    throw new PackageError('zip-unsupported', MSG_ZIP64, { path });
  }
  const host = madeBy >>> 8;
  const mode = host === 3 || host === 19 ? external >>> 16 : 0;
  const type = mode & MODE_TYPE;
  if (type === MODE_LINK) {
    throw new PackageError('zip-symlink', `"${name}" is a symbolic link; packages may hold only regular files.`, {
      path,
    });
  }
  if (type !== 0 && type !== MODE_FILE && type !== MODE_DIR) {
    throw new PackageError('zip-symlink', `"${name}" is not a regular file (mode ${mode.toString(8)}).`, { path });
  }
  const isDirectory = name.endsWith('/') || type === MODE_DIR || (host === 0 && (external & 0x10) !== 0);
  const reason = unsafePathReason(path);
  if (reason !== undefined) {
    throw new PackageError('zip-unsafe-path', `The package contains an unsafe path "${name}": ${reason}.`, { path });
  }
  if (isDirectory && size !== 0) throw corrupt(`directory entry "${name}" has content.`, path);
  if (method !== 0 && method !== 8) {
    throw new PackageError(
      'zip-unsupported',
      `"${name}" uses compression method ${method}; only stored and deflate are allowed.`,
      { path },
    );
  }
  if (method === 0 && compressedSize !== size) throw corrupt(`stored entry "${name}" has two sizes.`, path);
  return {
    record: { name, path, nameBytes, flags, method, crc, compressedSize, size, localOffset, isDirectory },
    next,
  };
}

function checkDuplicates(records: CentralRecord[]): void {
  const files = new Map<string, string>();
  const folders = new Map<string, string>();
  for (const r of records) {
    const key = pathKey(r.path);
    const earlier = files.get(key) ?? folders.get(key);
    if (earlier !== undefined) {
      const message =
        earlier === r.path
          ? `The package lists "${r.path}" more than once.`
          : `The package holds both "${earlier}" and "${r.path}", which name the same file on most systems.`;
      throw new PackageError('zip-duplicate', message, { path: r.path });
    }
    (r.isDirectory ? folders : files).set(key, r.path);
  }
  for (const r of records) {
    if (r.isDirectory) continue;
    const segments = pathKey(r.path).split('/');
    for (let n = 1; n < segments.length; n++) {
      const shorter = files.get(segments.slice(0, n).join('/'));
      if (shorter !== undefined) {
        throw new PackageError('zip-duplicate', `"${shorter}" is a file, yet "${r.path}" uses it as a folder.`, {
          path: r.path,
        });
      }
    }
  }
}

function checkSizes(records: CentralRecord[], archiveLength: number, limits: ZipLimits): void {
  let total = 0;
  for (const r of records) {
    total += r.size;
    if (total > limits.maxTotalSize) {
      throw new PackageError(
        'zip-too-large',
        `The package expands to more than ${sizeText(limits.maxTotalSize)}, the limit for opening a package.`,
        { path: r.path },
      );
    }
    if (r.size > limits.ratioFloor) {
      const ratio = r.size / Math.max(r.compressedSize, 1);
      if (ratio > limits.maxRatio) {
        throw new PackageError(
          'zip-ratio',
          `"${r.path}" expands ${Math.round(ratio)} times, more than the limit of ${limits.maxRatio}; it looks like a zip bomb.`,
          { path: r.path },
        );
      }
    }
  }
  if (total > limits.ratioFloor && total / archiveLength > limits.maxRatio) {
    const ratio = Math.round(total / archiveLength);
    throw new PackageError(
      'zip-ratio',
      `The package expands ${ratio} times (${sizeText(archiveLength)} to ${sizeText(total)}), more than the limit of ${limits.maxRatio}; it looks like a zip bomb.`,
    );
  }
}

/** Checks a local header against its central record; returns where the entry's data starts. */
function checkLocalHeader(b: Uint8Array, r: CentralRecord, cdOffset: number): number {
  const h = r.localOffset;
  if (h + 30 > cdOffset || u32(b, h) !== SIG_LOCAL)
    throw corrupt(`the local header of "${r.path}" is missing.`, r.path);
  const flags = u16(b, h + 6);
  const method = u16(b, h + 8);
  const crc = u32(b, h + 14);
  const compressedSize = u32(b, h + 18);
  const size = u32(b, h + 22);
  const nameLength = u16(b, h + 26);
  const extraLength = u16(b, h + 28);
  if (h + 30 + nameLength + extraLength > cdOffset)
    throw corrupt(`the local header of "${r.path}" is missing.`, r.path);
  const deferred = (flags & FLAG_DESCRIPTOR) !== 0;
  const agrees = (local: number, central: number) => local === central || (deferred && local === 0);
  if (
    !agrees(crc, r.crc) ||
    !agrees(compressedSize, r.compressedSize) ||
    !agrees(size, r.size) ||
    method !== r.method ||
    (flags & 1) !== (r.flags & 1) ||
    !sameBytes(b.subarray(h + 30, h + 30 + nameLength), r.nameBytes)
  ) {
    throw corrupt(`the local header of "${r.path}" disagrees with the central directory.`, r.path);
  }
  const dataStart = h + 30 + nameLength + extraLength;
  if (dataStart + r.compressedSize > cdOffset) throw corrupt(`"${r.path}" runs into the central directory.`, r.path);
  return dataStart;
}

/** Checks a whole archive held in memory; throws a PackageError at the first fault. */
export function parseZip(bytes: Uint8Array, limits: Partial<ZipLimits> = {}): ZipArchive {
  const lim: ZipLimits = { ...DEFAULT_ZIP_LIMITS, ...limits };
  const b = bytes;
  if (b.length < 22) throw corrupt('it is too short to be a zip archive.');
  const end = findEndRecord(b);
  if (end < 0) throw corrupt('it is not a zip archive (no end of central directory record).');
  if (end >= 20 && u32(b, end - 20) === SIG_ZIP64_LOCATOR) throw new PackageError('zip-unsupported', MSG_ZIP64);
  if (u16(b, end + 4) !== 0 || u16(b, end + 6) !== 0 || u16(b, end + 8) !== u16(b, end + 10)) {
    throw new PackageError('zip-unsupported', MSG_MULTI_DISK);
  }
  const total = u16(b, end + 10);
  const cdSize = u32(b, end + 12);
  const cdOffset = u32(b, end + 16);
  if (total === 0xffff || cdSize === 0xffffffff || cdOffset === 0xffffffff) {
    throw new PackageError('zip-unsupported', MSG_ZIP64);
  }
  if (total > lim.maxEntries) {
    throw new PackageError(
      'zip-too-many-entries',
      `The package has ${total} entries, more than the limit of ${lim.maxEntries}.`,
    );
  }
  if (cdOffset + cdSize !== end) throw corrupt('the central directory does not end where the archive says.');

  const records: CentralRecord[] = [];
  let p = cdOffset;
  for (let i = 0; i < total; i++) {
    const { record, next } = readCentralRecord(b, p, end);
    records.push(record);
    p = next;
  }
  if (p !== end) throw corrupt('the central directory has trailing bytes.');

  checkDuplicates(records);
  checkSizes(records, b.length, lim);

  const spans = records.map((r) => {
    const dataStart = checkLocalHeader(b, r, cdOffset);
    return { r, start: r.localOffset, end: dataStart + r.compressedSize, dataStart };
  });
  spans.sort((x, y) => x.start - y.start);
  for (let i = 1; i < spans.length; i++) {
    if (spans[i].start < spans[i - 1].end) {
      throw corrupt(`"${spans[i].r.path}" overlaps "${spans[i - 1].r.path}".`, spans[i].r.path);
    }
  }
  const files: ZipFile[] = [];
  for (const s of spans) {
    if (s.r.isDirectory) continue;
    files.push({
      path: s.r.path,
      method: s.r.method as 0 | 8,
      crc: s.r.crc,
      compressedSize: s.r.compressedSize,
      size: s.r.size,
      dataStart: s.dataStart,
    });
  }
  return { bytes, files };
}

const INFLATE_CHUNK = 16384;

/**
 * Inflates raw DEFLATE data into a buffer of exactly `file.size` bytes with the
 * JavaScript inflater, whose verdicts and messages are the reference for all others.
 */
export function inflateEntry(file: ZipFile, data: Uint8Array): Uint8Array {
  const out = new Uint8Array(file.size);
  let written = 0;
  let overflow = false;
  const inflater = new Inflate((chunk: Uint8Array) => {
    if (overflow) return;
    if (written + chunk.length > out.length) {
      overflow = true;
      return;
    }
    out.set(chunk, written);
    written += chunk.length;
  });
  // fflate keeps its stream state in `s`: `f` is set once the final block has begun
  // and `l` (its code table) is cleared when that block ends, so both together mean
  // the stream is complete and whatever follows it is not deflate data of this entry.
  const state = (inflater as unknown as { s: { f?: number; l?: unknown } }).s;
  const ended = () => !!state.f && !state.l;
  try {
    if (data.length === 0) inflater.push(data, true);
    for (let at = 0; at < data.length && !ended(); at += INFLATE_CHUNK) {
      const last = at + INFLATE_CHUNK >= data.length;
      inflater.push(data.subarray(at, Math.min(at + INFLATE_CHUNK, data.length)), last);
      if (overflow) break;
    }
  } catch (err) {
    if (err instanceof PackageError) throw err;
    const message = err instanceof Error ? err.message : String(err);
    throw corrupt(`"${file.path}" is not valid deflate data (${message}).`, file.path);
  }
  if (overflow) throw corrupt(`"${file.path}" expands beyond its declared size of ${file.size} bytes.`, file.path);
  if (written < file.size) throw corrupt(`"${file.path}" is shorter than its declared size.`, file.path);
  return out;
}

/** The entry's data as it lies in the archive (a view, not a copy). */
export function entryData(archive: ZipArchive, file: ZipFile): Uint8Array {
  const data = archive.bytes.subarray(file.dataStart, file.dataStart + file.compressedSize);
  if (data.length !== file.compressedSize) throw corrupt(`"${file.path}" runs past the end of the archive.`, file.path);
  return data;
}

/** The bytes of one entry of an accepted archive, in a fresh buffer; `crc: false` skips the CRC test. */
export function readEntry(archive: ZipArchive, file: ZipFile, options: { crc?: boolean } = {}): Uint8Array {
  const data = entryData(archive, file);
  const bytes = file.method === 0 ? data.slice() : inflateEntry(file, data);
  if (options.crc !== false) checkCrc(file, bytes);
  return bytes;
}

/** Reads `length` bytes at `start`; resolves to fewer when the source is shorter. */
export type RangeReader = (start: number, length: number) => Promise<Uint8Array>;

/**
 * Reads one entry of a package that is not in memory, by its exact name, through
 * ranged reads of the tail, the central directory and the entry. Resolves to
 * undefined when the archive does not list the name.
 */
export async function peekZipFile(
  size: number,
  readAt: RangeReader,
  path: string,
  limits: Partial<PeekLimits> = {},
): Promise<Uint8Array | undefined> {
  const lim: PeekLimits = { ...DEFAULT_PEEK_LIMITS, ...limits };
  // Reads of the entry's own header and data name the entry; the others do not.
  const read = async (start: number, length: number, what: string, ofEntry = false): Promise<Uint8Array> => {
    const got = await readAt(start, length);
    if (got.length !== length) throw corrupt(`${what} runs past the end of the archive.`, ofEntry ? path : undefined);
    return got;
  };
  if (!Number.isSafeInteger(size) || size < 22) throw corrupt('it is too short to be a zip archive.');
  const tailLength = Math.min(size, TAIL_LENGTH);
  const tailStart = size - tailLength;
  const tail = await read(tailStart, tailLength, 'the end of the archive');
  const endInTail = findEndRecord(tail);
  if (endInTail < 0) throw corrupt('it is not a zip archive (no end of central directory record).');
  const end = tailStart + endInTail;
  if (end >= 20) {
    const locator =
      endInTail >= 20
        ? tail.subarray(endInTail - 20, endInTail - 16)
        : await read(end - 20, 4, 'the end of the archive');
    if (u32(locator, 0) === SIG_ZIP64_LOCATOR) throw new PackageError('zip-unsupported', MSG_ZIP64);
  }
  if (
    u16(tail, endInTail + 4) !== 0 ||
    u16(tail, endInTail + 6) !== 0 ||
    u16(tail, endInTail + 8) !== u16(tail, endInTail + 10)
  ) {
    throw new PackageError('zip-unsupported', MSG_MULTI_DISK);
  }
  const total = u16(tail, endInTail + 10);
  const cdSize = u32(tail, endInTail + 12);
  const cdOffset = u32(tail, endInTail + 16);
  if (cdOffset + cdSize !== end) throw corrupt('the central directory does not end where the archive says.');
  if (cdSize > lim.maxDirectory) {
    throw new PackageError(
      'zip-too-large',
      `The package's central directory is ${cdSize} bytes, more than the ${lim.maxDirectory} read to find one file.`,
    );
  }
  const directory =
    cdOffset >= tailStart
      ? tail.subarray(cdOffset - tailStart, cdOffset - tailStart + cdSize)
      : await read(cdOffset, cdSize, 'the central directory');
  const wanted = encoder.encode(path);
  let p = 0;
  for (let i = 0; i < total; i++) {
    if (p + 46 > cdSize || u32(directory, p) !== SIG_CENTRAL) throw corrupt('a central directory record is broken.');
    const nameLength = u16(directory, p + 28);
    const next = p + 46 + nameLength + u16(directory, p + 30) + u16(directory, p + 32);
    if (next > cdSize) throw corrupt('a central directory record runs past its end.');
    if (sameBytes(directory.subarray(p + 46, p + 46 + nameLength), wanted)) {
      const flags = u16(directory, p + 8);
      const method = u16(directory, p + 10);
      const compressedSize = u32(directory, p + 20);
      const entrySize = u32(directory, p + 24);
      const localOffset = u32(directory, p + 42);
      if (flags & FLAG_ENCRYPTED) {
        throw new PackageError('zip-unsupported', `"${path}" is encrypted, which .fenn packages never are.`, { path });
      }
      if (method !== 0 && method !== 8) {
        throw new PackageError(
          'zip-unsupported',
          `"${path}" uses compression method ${method}; .fenn packages use stored or deflate.`,
          { path },
        );
      }
      if (compressedSize > lim.maxFile || entrySize > lim.maxFile) {
        throw new PackageError('zip-too-large', `"${path}" is larger than the ${lim.maxFile} bytes read of it.`, {
          path,
        });
      }
      const header = await read(localOffset, 30, `the local header of "${path}"`, true);
      if (u32(header, 0) !== SIG_LOCAL) throw corrupt(`the local header of "${path}" is broken.`, path);
      const dataStart = localOffset + 30 + u16(header, 26) + u16(header, 28);
      if (dataStart + compressedSize > cdOffset) throw corrupt(`"${path}" runs into the central directory.`, path);
      const data = await read(dataStart, compressedSize, `"${path}"`, true);
      const file: ZipFile = {
        path,
        method: method as 0 | 8,
        crc: u32(directory, p + 16),
        compressedSize,
        size: entrySize,
        dataStart: 0,
      };
      return readEntry({ bytes: data, files: [file] }, file);
    }
    p = next;
  }
  return undefined;
}
