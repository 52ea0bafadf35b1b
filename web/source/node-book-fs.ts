// The command-line BookFs over Node's file calls, with the same path rules as the
// program's source commands: a path cannot leave the folder, and a file that resolves
// outside it (through a link) is not read, so a cloned book cannot pull in the user's files.
// A file is opened first and its real place read from what was opened, never waiting on a
// FIFO and refusing a file larger than the editor reads by its size; a write makes and opens its
// folders one level at a time from the book folder, each through the one opened before it and
// checked once open, so a link out is refused before anything is made outside, and a folder
// swapped for a link after it was checked cannot take the write elsewhere. Node has no calls
// relative to an open folder: the system's own name for an open folder (/proc/self/fd/N) stands
// in for them.
// Its calls are synchronous under the promise interface: a command-line read of a whole
// folder is quicker without a round trip through the thread pool per file. The editor
// window never loads this module.
import {
  closeSync,
  constants,
  fstatSync,
  lstatSync,
  mkdirSync,
  openSync,
  readSync,
  readdirSync,
  readlinkSync,
  realpathSync,
  statSync,
} from 'node:fs';
import { rename, rm, writeFile } from 'node:fs/promises';
import { join, relative, resolve, sep, isAbsolute } from 'node:path';
import type { BookFs, EntryKind, FolderEntry } from './book-fs';

const quoted = (path: string) => JSON.stringify(path);

function isMissing(e: unknown): boolean {
  const code = (e as { code?: string }).code;
  return code === 'ENOENT' || code === 'ENOTDIR';
}

function failure(path: string, e: unknown): Error {
  return new Error(`${path}: ${e instanceof Error ? e.message : String(e)}`);
}

function liesInside(path: string, base: string): boolean {
  const rel = relative(base, path);
  return rel === '' || (!rel.startsWith('..') && !isAbsolute(rel) && !rel.startsWith(`..${sep}`));
}

function kindOf(stats: { isDirectory(): boolean; isFile(): boolean; isSymbolicLink(): boolean }): EntryKind {
  if (stats.isSymbolicLink()) return 'link';
  if (stats.isDirectory()) return 'dir';
  if (stats.isFile()) return 'file';
  return 'other';
}

let tempCounter = 0;

/** The most a text file may hold, as in the program's own reads. */
export const MAX_TEXT_BYTES = 16 * 2 ** 20;
/** The most any other file may hold. */
export const MAX_FILE_BYTES = 64 * 2 ** 20;

const tooLarge = (path: string, cap: number) =>
  new Error(`${quoted(path)} is larger than ${cap / 2 ** 20} MiB, more than the editor reads`);

/** Where an open file really is, read from the descriptor itself where the system says. */
function realPathOf(fd: number, opened: string): string {
  try {
    return readlinkSync(`/proc/self/fd/${fd}`);
  } catch {
    return realpathSync(opened);
  }
}

/** The path that names an open folder itself, whatever its path in the tree leads to by now. */
const openFolder = (fd: number): string => `/proc/self/fd/${fd}`;

/** Reads an open file up to `cap` bytes; a FIFO or device with nothing to give ends the read. */
function readOpen(fd: number, path: string, cap: number): Buffer {
  const stats = fstatSync(fd);
  if (stats.isFile() && stats.size > cap) throw tooLarge(path, cap);
  const chunks: Buffer[] = [];
  let total = 0;
  for (;;) {
    const chunk = Buffer.allocUnsafe(65536);
    let n: number;
    try {
      n = readSync(fd, chunk, 0, chunk.length, null);
    } catch (e) {
      if ((e as { code?: string }).code === 'EAGAIN') break;
      throw failure(path, e);
    }
    if (n === 0) break;
    total += n;
    // A file that grows while read, a FIFO or a device has no size to check beforehand.
    if (total > cap) throw tooLarge(path, cap);
    chunks.push(chunk.subarray(0, n));
  }
  return Buffer.concat(chunks, total);
}

/** The named pieces of a book-relative path, refusing one that is absolute or climbs out. */
function piecesOf(path: string): string[] {
  if (path.includes('\0') || path.includes('\\') || path.startsWith('/'))
    throw new Error(`${quoted(path)} is not a path inside the book folder`);
  const pieces = path.split('/').filter((p) => p !== '' && p !== '.');
  if (pieces.includes('..')) throw new Error(`${quoted(path)} leaves the book folder`);
  return pieces;
}

/** A BookFs for the folder `dir` on this machine. */
export function nodeBookFs(dir: string): BookFs {
  const base = resolve(dir);
  let canonicalBase: string | undefined;
  const canonical = async () => (canonicalBase ??= realpathSync(base));

  /** The joined path of a book-relative path, refusing one that leaves the folder. */
  async function inside(path: string): Promise<string> {
    const pieces = piecesOf(path);
    if (pieces.length === 0) return base;
    const out = join(base, ...pieces);
    let parent: string | undefined;
    try {
      parent = realpathSync(join(base, ...pieces.slice(0, -1)));
    } catch {
      // A folder that does not exist yet is no error here; writing checks what it creates.
    }
    if (parent !== undefined && !liesInside(parent, await canonical()))
      throw new Error(`${quoted(path)} leads out of the book folder`);
    return out;
  }

  async function read(path: string, cap: number): Promise<Buffer | undefined> {
    const target = join(base, ...piecesOf(path));
    let fd: number;
    try {
      fd = openSync(target, constants.O_RDONLY | constants.O_NONBLOCK);
    } catch (e) {
      if (!isMissing(e)) throw failure(path, e);
      // A missing file gets the parent check, so a path through a link out is refused, not missing.
      await inside(path);
      return undefined;
    }
    try {
      if (!liesInside(realPathOf(fd, target), await canonical()))
        throw new Error(`${quoted(path)} is a link out of the book folder`);
      return readOpen(fd, path, cap);
    } finally {
      closeSync(fd);
    }
  }

  /**
   * Makes and opens the folders of `pieces` one level at a time, each through the folder opened
   * before it, refusing any that is or leads out once it is open; answers the last one open.
   */
  async function foldersOpened(path: string, pieces: string[]): Promise<number> {
    const root = await canonical();
    let fd = openSync(root, constants.O_RDONLY | constants.O_DIRECTORY);
    try {
      for (const piece of pieces) {
        const next = `${openFolder(fd)}/${piece}`;
        try {
          mkdirSync(next);
        } catch (e) {
          if ((e as { code?: string }).code !== 'EEXIST') throw failure(path, e);
        }
        let opened: number;
        try {
          opened = openSync(next, constants.O_RDONLY | constants.O_DIRECTORY);
        } catch (e) {
          const code = (e as { code?: string }).code;
          throw failure(path, code === 'ENOTDIR' ? new Error(`${piece} is not a folder`) : e);
        }
        closeSync(fd);
        fd = opened;
        // A link is followed as any path is, and what was opened is checked: a link inside stays usable.
        if (!liesInside(realPathOf(fd, next), root)) throw new Error(`${quoted(path)} leads out of the book folder`);
      }
      return fd;
    } catch (e) {
      closeSync(fd);
      throw e;
    }
  }

  return {
    dir: base,
    readText: async (path) => {
      const bytes = await read(path, MAX_TEXT_BYTES);
      return bytes === undefined ? undefined : new TextDecoder().decode(bytes);
    },
    readBytes: async (path) => {
      const bytes = await read(path, MAX_FILE_BYTES);
      return bytes === undefined ? undefined : new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    },
    list: async (path) => {
      const folder = await inside(path);
      try {
        if (!liesInside(realpathSync(folder), await canonical()))
          throw new Error(`${quoted(path)} is a link out of the book folder`);
      } catch (e) {
        if (!isMissing(e)) throw e;
      }
      let dirents;
      try {
        dirents = readdirSync(folder, { withFileTypes: true });
      } catch (e) {
        if (isMissing(e)) return undefined;
        throw failure(path, e);
      }
      const entries: FolderEntry[] = [];
      for (const dirent of dirents) {
        const name = dirent.name;
        // The listing's own type saves a call per entry; links are followed to tell their target.
        const kind = kindOf(dirent);
        if (kind !== 'link') {
          entries.push({ name, kind });
          continue;
        }
        let target: FolderEntry['target'] = 'missing';
        try {
          const followed = statSync(join(folder, name));
          target = followed.isDirectory() ? 'dir' : followed.isFile() ? 'file' : 'other';
        } catch {
          // A link that cannot be followed points nowhere.
        }
        entries.push({ name, kind, target });
      }
      return entries;
    },
    kind: async (path) => {
      const target = await inside(path);
      try {
        return kindOf(lstatSync(target));
      } catch (e) {
        if (isMissing(e)) return undefined;
        throw failure(path, e);
      }
    },
    writeText: async (path, text) => {
      const pieces = piecesOf(path);
      if (pieces.length === 0) throw new Error('the book folder itself is not a file');
      const parent = await foldersOpened(path, pieces.slice(0, -1));
      // Named through the open folder: wherever its path leads by now, the file goes where it was checked.
      const target = `${openFolder(parent)}/${pieces[pieces.length - 1]}`;
      tempCounter += 1;
      const temp = `${target}.${process.pid}.${tempCounter}.tmp`;
      try {
        // A new file only: a link or anything else already at the temporary name is not written through.
        await writeFile(temp, text, { encoding: 'utf8', flag: 'wx' });
        await rename(temp, target);
      } catch (e) {
        await rm(temp, { force: true });
        throw failure(path, e);
      } finally {
        closeSync(parent);
      }
    },
  };
}

/** The sibling editions beside a book folder: visible sub-folders of its parent holding a book.yml file. */
export async function nodeSiblings(dir: string): Promise<BookFs[]> {
  const own = resolve(dir);
  const parent = resolve(own, '..');
  let names: string[];
  try {
    names = readdirSync(parent).sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  } catch {
    return [];
  }
  const out: BookFs[] = [];
  for (const name of names) {
    const path = join(parent, name);
    if (name.startsWith('.') || path === own) continue;
    try {
      if (statSync(join(path, 'book.yml')).isFile()) out.push(nodeBookFs(path));
    } catch {
      // Not a book.
    }
  }
  return out;
}
