// Shelves for the derived progress cache: in memory, and in the page's IndexedDB,
// one database per learner profile so that two profiles never share saved replays.
import type { ProgressCacheShelf } from './progress-cache';

/** A shelf in process memory (tests, and pages without IndexedDB). */
export function memoryCacheShelf(): ProgressCacheShelf & { readonly texts: Map<string, string> } {
  const texts = new Map<string, string>();
  return {
    texts,
    read: async (bookId) => texts.get(bookId),
    write: async (bookId, text) => {
      texts.set(bookId, text);
    },
  };
}

const STORE = 'replays';

function request<T>(req: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

/** A shelf in an IndexedDB database named for the profile; it opens on first use. */
export function indexedDbCacheShelf(profile: string, factory: IDBFactory = indexedDB): ProgressCacheShelf {
  let opened: Promise<IDBDatabase> | undefined;
  const database = () => {
    opened ??= new Promise<IDBDatabase>((resolve, reject) => {
      const req = factory.open(`fennwold-progress-cache:${profile}`, 1);
      req.onupgradeneeded = () => req.result.createObjectStore(STORE);
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => reject(req.error);
    });
    return opened;
  };
  return {
    async read(bookId) {
      const db = await database();
      const value = await request(db.transaction(STORE, 'readonly').objectStore(STORE).get(bookId));
      return typeof value === 'string' ? value : undefined;
    },
    async write(bookId, text) {
      const db = await database();
      const tx = db.transaction(STORE, 'readwrite');
      tx.objectStore(STORE).put(text, bookId);
      await new Promise<void>((resolve, reject) => {
        tx.oncomplete = () => resolve();
        tx.onerror = () => reject(tx.error);
        tx.onabort = () => reject(tx.error);
      });
    },
  };
}

/** The page's shelf for a profile: IndexedDB where the page has it, else memory. */
export function pageCacheShelf(
  profile: string,
  page: { readonly indexedDB?: IDBFactory } = globalThis as { indexedDB?: IDBFactory },
): ProgressCacheShelf {
  return page.indexedDB ? indexedDbCacheShelf(profile, page.indexedDB) : memoryCacheShelf();
}
