// Where the page keeps its memory image of a started interpreter between launches: one record in
// the page's own IndexedDB, under the name of the runtime that made it. A record under another
// name (another Pyodide, another recipe) is deleted when read, never handed out.

/** The IndexedDB database that holds the image. */
export const SNAPSHOT_DB = 'fennwold-python';
const STORE = 'memory-snapshots';
const RECORD = 'interpreter';

/** Where an image is kept: read by the name it must have, written, forgotten. */
export interface SnapshotStorage {
  /** The kept image if it was kept under `key`; an image under another name is deleted. */
  read(key: string): Promise<ArrayBuffer | undefined>;
  write(key: string, bytes: ArrayBuffer): Promise<void>;
  clear(): Promise<void>;
}

interface Kept {
  readonly key: string;
  readonly bytes: ArrayBuffer;
}

const done = <T>(request: IDBRequest<T>) =>
  new Promise<T>((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error('IndexedDB request failed'));
  });

/** The image kept in the page's IndexedDB (`factory` gives the engine's, none where it has none). */
export function indexedDbSnapshotStorage(
  factory: () => IDBFactory | undefined = () => (typeof indexedDB === 'undefined' ? undefined : indexedDB),
): SnapshotStorage {
  let opened: Promise<IDBDatabase> | null = null;
  const open = () => {
    opened ??= new Promise<IDBDatabase>((resolve, reject) => {
      const idb = factory();
      if (!idb) return reject(new Error('This browser has no IndexedDB'));
      const request = idb.open(SNAPSHOT_DB, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(STORE);
      request.onsuccess = () => {
        const db = request.result;
        db.onversionchange = () => {
          db.close();
          opened = null;
        };
        resolve(db);
      };
      request.onerror = () => reject(request.error ?? new Error('IndexedDB did not open'));
    });
    opened.catch(() => (opened = null));
    return opened;
  };
  const store = async (mode: IDBTransactionMode) => (await open()).transaction(STORE, mode).objectStore(STORE);
  return {
    async read(key) {
      const kept = (await done((await store('readonly')).get(RECORD))) as Kept | undefined;
      if (!kept) return undefined;
      if (kept.key === key && kept.bytes instanceof ArrayBuffer) return kept.bytes;
      await done((await store('readwrite')).delete(RECORD));
      return undefined;
    },
    async write(key, bytes) {
      await done((await store('readwrite')).put({ key, bytes } satisfies Kept, RECORD));
    },
    async clear() {
      await done((await store('readwrite')).delete(RECORD));
    },
  };
}
