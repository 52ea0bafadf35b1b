// The page's IndexedDB database "fennwold-packages": the browser shelf, the
// card cache of every shelf, the signing keys the browser remembers and the
// record of the book opened last. Each operation opens it, runs one
// transaction and closes it.

/** The name of the page's IndexedDB database for packages, shelf, cards and keys. */
export const PACKAGE_DB = 'fennwold-packages';
/** The database's schema version; raising it runs the upgrade that creates missing stores. */
export const PACKAGE_DB_VERSION = 3;
/** The object stores the database holds. */
export const STORES = ['packages', 'shelf', 'cards', 'keys'] as const;
/** One of the database's object store names. */
export type StoreName = (typeof STORES)[number];

/** Where the database comes from; the page's own IndexedDB by default. */
export type IdbSource = () => IDBFactory | undefined;
/** The page's own IndexedDB, or nothing where the engine has none. */
export const pageIndexedDb: IdbSource = () => (typeof indexedDB === 'undefined' ? undefined : indexedDB);

function open(source: IdbSource): Promise<IDBDatabase> {
  const factory = source();
  if (!factory) return Promise.reject(new Error('This browser has no IndexedDB'));
  return new Promise((resolve, reject) => {
    let request: IDBOpenDBRequest;
    try {
      request = factory.open(PACKAGE_DB, PACKAGE_DB_VERSION);
    } catch (error) {
      reject(error);
      return;
    }
    request.onupgradeneeded = () => {
      // Only missing stores are made: the shelf, cards and keys of older versions stay.
      for (const name of STORES)
        if (!request.result.objectStoreNames.contains(name)) request.result.createObjectStore(name);
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error('IndexedDB did not open'));
    request.onblocked = () => reject(new Error('IndexedDB is blocked by another tab'));
  });
}

/**
 * Runs `work` in one transaction over the stores and answers what it leaves
 * in its result holder once the transaction completes.
 */
export async function transact<T>(
  source: IdbSource,
  stores: StoreName | StoreName[],
  mode: IDBTransactionMode,
  work: (tx: IDBTransaction, result: { value?: T }) => void,
): Promise<T | undefined> {
  const db = await open(source);
  try {
    return await new Promise<T | undefined>((resolve, reject) => {
      const result: { value?: T } = {};
      const tx = db.transaction(stores, mode);
      tx.oncomplete = () => resolve(result.value);
      tx.onerror = () => reject(tx.error ?? new Error('IndexedDB transaction failed'));
      tx.onabort = () => reject(tx.error ?? new Error('IndexedDB transaction aborted'));
      try {
        work(tx, result);
      } catch (error) {
        tx.abort();
        reject(error);
      }
    });
  } finally {
    db.close();
  }
}

/** A copy of bytes as a plain ArrayBuffer of their own, as the database keeps them. */
export function bufferCopy(bytes: Uint8Array): ArrayBuffer {
  return bytes.slice().buffer as ArrayBuffer;
}
