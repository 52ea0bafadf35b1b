// The shelf backend: one small interface over where books are kept, the
// native shelf of the desktop host or the browser's own IndexedDB.
import { bufferCopy, type IdbSource, pageIndexedDb, transact } from './package-db';
import type { FennHost } from '../shell/host/contract';
import { packageBytes } from '../shell/host/contract';

/** A book on a shelf, as the page sees it. */
export interface ShelfItem {
  key: string;
  name: string;
  addedAt: number;
  /** Host shelf only: the key when it is 64 lowercase hexadecimal characters. */
  sha256?: string;
  /** Host shelf only: the file's size when it is a safe non-negative integer. */
  size?: number;
  /** Browser shelf only. */
  bookId?: string;
}

/** One shelf's storage of packages: listing, reading, adding and removing books, whichever side keeps them. */
export interface ShelfBackend {
  readonly id: 'host' | 'browser';
  list(): Promise<ShelfItem[]>;
  read(key: string): Promise<{ name: string; bytes: Uint8Array }>;
  readRange?(key: string, start: number, length: number): Promise<Uint8Array>;
  add(
    pkg: { name: string; bytes: Uint8Array },
    book: { id: string; language: string },
    replaced: readonly ShelfItem[],
  ): Promise<ShelfItem>;
  remove(key: string): Promise<void>;
  keys(): Promise<Record<string, string>>;
  rememberKey(bookId: string, key: string): Promise<string>;
}

type LibraryHost = Required<
  Pick<FennHost, 'listLibrary' | 'readLibraryPackage' | 'addToLibrary' | 'removeFromLibrary'>
> &
  FennHost;

const SHA256 = /^[0-9a-f]{64}$/;

/** A host's listed item as the page keeps it. */
export function normaliseHostItem(raw: unknown): ShelfItem {
  const r = (raw ?? {}) as Record<string, unknown>;
  const addedAt = Number(r.addedAt);
  const item: ShelfItem = { key: String(r.key), name: String(r.name), addedAt: Number.isFinite(addedAt) ? addedAt : 0 };
  if (typeof r.sha256 === 'string' && SHA256.test(r.sha256)) item.sha256 = r.sha256;
  if (Number.isSafeInteger(r.size) && (r.size as number) >= 0) item.size = r.size as number;
  return item;
}

/** Whether a host keeps a shelf of its own (it offers all four library methods). */
export function hasHostShelf(host: FennHost | undefined): host is LibraryHost {
  return !!host && !!host.listLibrary && !!host.readLibraryPackage && !!host.addToLibrary && !!host.removeFromLibrary;
}

/** The host's shelf, or the browser's when the host keeps none. */
export function chooseShelf(
  host: FennHost | undefined,
  idb: IdbSource = pageIndexedDb,
  warn = console.warn,
): ShelfBackend {
  return hasHostShelf(host) ? hostShelf(host, idb, warn) : browserShelf(idb);
}

/** The signing keys the browser remembers, by book id (for shelves whose host remembers none). */
function browserKeys(idb: IdbSource): Pick<ShelfBackend, 'keys' | 'rememberKey'> {
  return {
    keys: async () =>
      (await transact<Record<string, string>>(idb, 'keys', 'readonly', (tx, result) => {
        const out: Record<string, string> = {};
        const cursor = tx.objectStore('keys').openCursor();
        cursor.onsuccess = () => {
          const c = cursor.result;
          if (!c) {
            result.value = out;
            return;
          }
          if (typeof c.key === 'string' && typeof c.value === 'string') {
            Object.defineProperty(out, c.key, { value: c.value, enumerable: true, writable: true, configurable: true });
          }
          c.continue();
        };
      })) ?? {},
    rememberKey: async (bookId, key) =>
      (await transact<string>(idb, 'keys', 'readwrite', (tx, result) => {
        const store = tx.objectStore('keys');
        const get = store.get(bookId);
        get.onsuccess = () => {
          if (typeof get.result === 'string') result.value = get.result;
          else {
            store.put(key, bookId);
            result.value = key;
          }
        };
      })) ?? key,
  };
}

/** The shelf kept by the native host, with signing keys remembered natively when the host can. */
export function hostShelf(host: LibraryHost, idb: IdbSource = pageIndexedDb, warn = console.warn): ShelfBackend {
  const keys =
    host.libraryKeys && host.rememberLibraryKey
      ? {
          keys: () => host.libraryKeys!(),
          rememberKey: (bookId: string, key: string) => host.rememberLibraryKey!(bookId, key),
        }
      : browserKeys(idb);
  const shelf: ShelfBackend = {
    id: 'host',
    list: async () => (await host.listLibrary()).map(normaliseHostItem),
    read: async (key) => {
      const { name, bytes } = await host.readLibraryPackage(key);
      return { name, bytes: packageBytes(bytes) };
    },
    add: async (pkg, _book, replaced) => {
      const replaces = replaced.map((item) => item.key);
      const item = normaliseHostItem(await host.addToLibrary(pkg, { replaces }));
      // The native shelf took the replaced copies off already; this pass serves hosts that do not.
      const left = replaces.filter((key) => key !== item.key);
      if (left.length > 0) {
        const listed = new Set((await host.listLibrary()).map((i) => String(i.key)));
        for (const key of left.filter((k) => listed.has(k))) {
          try {
            await host.removeFromLibrary(key);
          } catch {
            warn('Fennwold: could not take the older copy of the book off the shelf');
          }
        }
      }
      return item;
    },
    remove: (key) => host.removeFromLibrary(key),
    ...keys,
  };
  if (host.readLibraryRange) {
    const range = host.readLibraryRange.bind(host);
    shelf.readRange = async (key, start, length) => packageBytes(await range(key, start, length));
  }
  return shelf;
}

interface StoredBook {
  key: string;
  name: string;
  bookId: string;
  addedAt: number;
  language: string;
  bytes: ArrayBuffer;
}

/** The shelf kept in the page's IndexedDB, for the reader running in a plain browser. */
export function browserShelf(idb: IdbSource = pageIndexedDb): ShelfBackend {
  return {
    id: 'browser',
    list: async () => {
      const values =
        (await transact<unknown[]>(idb, 'shelf', 'readonly', (tx, result) => {
          const all = tx.objectStore('shelf').getAll();
          all.onsuccess = () => (result.value = all.result);
        })) ?? [];
      return values
        .filter((v): v is StoredBook => {
          const r = v as Partial<StoredBook> | null;
          return !!r && typeof r.key === 'string' && typeof r.name === 'string' && typeof r.bookId === 'string';
        })
        .map((v) => ({
          key: v.key,
          name: v.name,
          bookId: v.bookId,
          addedAt: typeof v.addedAt === 'number' ? v.addedAt : 0,
        }))
        .sort((a, b) => a.addedAt - b.addedAt || a.key.localeCompare(b.key));
    },
    read: async (key) => {
      const value = await transact<Partial<StoredBook> | undefined>(idb, 'shelf', 'readonly', (tx, result) => {
        const get = tx.objectStore('shelf').get(key);
        get.onsuccess = () => (result.value = get.result);
      });
      if (!value || typeof value.name !== 'string' || !(value.bytes instanceof ArrayBuffer)) {
        throw new Error(`the book ${key} is not on this browser's shelf`);
      }
      return { name: value.name, bytes: new Uint8Array(value.bytes) };
    },
    add: async (pkg, { id, language }, replaced) => {
      const key = `${id}@${language}`;
      const copy = bufferCopy(pkg.bytes);
      const item = await transact<ShelfItem>(idb, 'shelf', 'readwrite', (tx, result) => {
        const store = tx.objectStore('shelf');
        const keys = [key, ...replaced.map((r) => r.key).filter((k) => k !== key)];
        let pending = keys.length;
        let earliest: number | undefined;
        for (const k of keys) {
          const get = store.get(k);
          get.onsuccess = () => {
            const at = (get.result as Partial<StoredBook> | undefined)?.addedAt;
            if (typeof at === 'number' && (earliest === undefined || at < earliest)) earliest = at;
            if (--pending > 0) return;
            // A replaced book keeps its place on the shelf.
            const addedAt = earliest ?? Date.now();
            for (const old of keys.slice(1)) store.delete(old);
            store.put({ key, name: pkg.name, bookId: id, addedAt, language, bytes: copy } satisfies StoredBook, key);
            result.value = { key, name: pkg.name, bookId: id, addedAt };
          };
        }
      });
      if (!item) throw new Error('the book was not put on the shelf');
      return item;
    },
    remove: async (key) => {
      await transact(idb, 'shelf', 'readwrite', (tx) => void tx.objectStore('shelf').delete(key));
    },
    ...browserKeys(idb),
  };
}
