// The command-line BookFs over Node's file calls, with the same path rules as the
// program's source commands: a path cannot leave the folder, and a file that resolves
// outside it (through a link) is not read, so a cloned book cannot pull in the user's files.
// Its calls are synchronous under the promise interface: a command-line read of a whole
// folder is quicker without a round trip through the thread pool per file. The editor
// window never loads this module.
import { lstatSync, readFileSync, readdirSync, realpathSync, statSync } from 'node:fs';
import { mkdir, rename, rm, writeFile } from 'node:fs/promises';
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

  /** Refuses a file whose real place is outside the folder. */
  async function readable(path: string): Promise<string> {
    const pieces = piecesOf(path);
    const target = join(base, ...pieces);
    let real: string | undefined;
    try {
      real = realpathSync(target);
    } catch {
      // A target that cannot be resolved gets the parent check, then is found missing below.
      return inside(path);
    }
    // A file whose real place is inside the folder needs no separate check of its parent.
    if (!liesInside(real, await canonical())) throw new Error(`${quoted(path)} is a link out of the book folder`);
    return target;
  }

  async function read(path: string): Promise<Buffer | undefined> {
    const target = await readable(path);
    try {
      return readFileSync(target);
    } catch (e) {
      if (isMissing(e)) return undefined;
      throw failure(path, e);
    }
  }

  return {
    dir: base,
    readText: async (path) => {
      const bytes = await read(path);
      return bytes === undefined ? undefined : new TextDecoder().decode(bytes);
    },
    readBytes: async (path) => {
      const bytes = await read(path);
      return bytes === undefined ? undefined : new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    },
    list: async (path) => {
      const folder = await inside(path);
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
      const target = await inside(path);
      if (target === base) throw new Error('the book folder itself is not a file');
      const parent = join(target, '..');
      await mkdir(parent, { recursive: true });
      if (!liesInside(realpathSync(parent), await canonical()))
        throw new Error(`${quoted(path)} leads out of the book folder`);
      tempCounter += 1;
      const temp = `${target}.${process.pid}.${tempCounter}.tmp`;
      try {
        await writeFile(temp, text, 'utf8');
        await rename(temp, target);
      } catch (e) {
        await rm(temp, { force: true });
        throw failure(path, e);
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
