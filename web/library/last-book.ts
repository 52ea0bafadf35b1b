// The record of the book opened last, so the next visit can open it again:
// its bytes, or a reference to a shelf item. It never fails its callers.
import { bufferCopy, type IdbSource, pageIndexedDb, transact } from './package-db';

/** The book to reopen at start: its bytes kept in the page, or an item on a shelf. */
export type LastBook =
  | { kind: 'bytes'; name: string; bytes: Uint8Array; savedAt: number }
  | { kind: 'item'; shelf: string; key: string; name: string };

const LAST = 'last';

async function put(idb: IdbSource, value: unknown, warning: string, warn: typeof console.warn): Promise<boolean> {
  try {
    await transact(idb, 'packages', 'readwrite', (tx) => void tx.objectStore('packages').put(value, LAST));
    return true;
  } catch {
    warn(warning);
    return false;
  }
}

/** Keeps the bytes of a book that is on no shelf. */
export function saveLastBytes(
  name: string,
  bytes: Uint8Array,
  savedAt: number,
  idb: IdbSource = pageIndexedDb,
  warn = console.warn,
): Promise<boolean> {
  return put(
    idb,
    { name, bytes: bufferCopy(bytes), savedAt },
    'Fennwold: could not keep the opened book for the next visit',
    warn,
  );
}

/** Remembers a shelf item as the book opened last. */
export function saveLastItem(
  shelf: string,
  key: string,
  name: string,
  idb: IdbSource = pageIndexedDb,
  warn = console.warn,
): Promise<boolean> {
  return put(idb, { shelf, key, name }, 'Fennwold: could not remember the opened book for the next visit', warn);
}

/** Forgets the record when it names exactly this shelf item. */
export async function forgetLastItem(
  shelf: string,
  key: string,
  idb: IdbSource = pageIndexedDb,
  warn = console.warn,
): Promise<void> {
  try {
    await transact(idb, 'packages', 'readwrite', (tx) => {
      const store = tx.objectStore('packages');
      const get = store.get(LAST);
      get.onsuccess = () => {
        const r = get.result as { shelf?: unknown; key?: unknown } | undefined;
        if (r && r.shelf === shelf && r.key === key) store.delete(LAST);
      };
    });
  } catch {
    warn('Fennwold: could not forget the last opened book');
  }
}

/** The book opened last, or nothing. */
export async function readLastBook(idb: IdbSource = pageIndexedDb, warn = console.warn): Promise<LastBook | undefined> {
  let value: unknown;
  try {
    value = await transact(idb, 'packages', 'readonly', (tx, result: { value?: unknown }) => {
      const get = tx.objectStore('packages').get(LAST);
      get.onsuccess = () => (result.value = get.result);
    });
  } catch {
    warn('Fennwold: could not read the last opened book');
    return undefined;
  }
  const r = value as Record<string, unknown> | undefined;
  if (!r || typeof r.name !== 'string') return undefined;
  if (r.bytes instanceof ArrayBuffer) {
    return {
      kind: 'bytes',
      name: r.name,
      bytes: new Uint8Array(r.bytes),
      savedAt: typeof r.savedAt === 'number' ? r.savedAt : 0,
    };
  }
  if (typeof r.shelf === 'string' && typeof r.key === 'string')
    return { kind: 'item', shelf: r.shelf, key: r.key, name: r.name };
  return undefined;
}
