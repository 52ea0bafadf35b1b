// Test support: what a grammar gives, with an option error turned into a comparable value.
import { OptionError } from './split';

/** The value `read` gives, or its option error as [message, fix]; any other error is rethrown. */
export function optionResult<T>(read: () => T): T | [string, string | undefined] {
  try {
    return read();
  } catch (error) {
    if (error instanceof OptionError) return [error.message, error.fix];
    throw error;
  }
}

import type { BookFs, EntryKind, FolderEntry } from './book-fs';

/** An in-memory book folder: files by path, texts or bytes; folders are implied by the paths. */
export function memoryBookFs(
  files: Record<string, string | Uint8Array>,
  dir = '/book',
): BookFs & { files: Record<string, string | Uint8Array> } {
  const store = { ...files };
  const isDir = (path: string) => path === '' || Object.keys(store).some((p) => p.startsWith(`${path}/`));
  const norm = (path: string) => (path === '.' ? '' : path.replace(/\/$/, ''));
  return {
    dir,
    files: store,
    readText: async (path) => {
      const v = store[path];
      return v === undefined ? undefined : typeof v === 'string' ? v : new TextDecoder().decode(v);
    },
    readBytes: async (path) => {
      const v = store[path];
      return v === undefined ? undefined : typeof v === 'string' ? new TextEncoder().encode(v) : v;
    },
    list: async (path) => {
      const folder = norm(path);
      if (!isDir(folder)) return undefined;
      const prefix = folder === '' ? '' : `${folder}/`;
      const names = new Map<string, EntryKind>();
      for (const p of Object.keys(store)) {
        if (!p.startsWith(prefix)) continue;
        const rest = p.slice(prefix.length);
        const slash = rest.indexOf('/');
        names.set(slash < 0 ? rest : rest.slice(0, slash), slash < 0 ? 'file' : 'dir');
      }
      return [...names].map(([name, kind]): FolderEntry => ({ name, kind }));
    },
    kind: async (path) => (store[path] !== undefined ? 'file' : isDir(norm(path)) ? 'dir' : undefined),
    writeText: async (path, text) => {
      store[path] = text;
    },
  };
}
