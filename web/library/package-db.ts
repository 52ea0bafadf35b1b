// The page's IndexedDB database "fennwold-packages": the browser shelf, the
// card cache of every shelf, the signing keys the browser remembers and the
// record of the book opened last. The page keeps one connection open and runs
// each operation as one transaction on it.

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

function openDatabase(factory: IDBFactory): Promise<IDBDatabase> {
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

// One connection per factory for the page's life: opening the database is the slow part of
// every read at start-up, and the shelf, its cards and the last book all read at once.
const connections = new WeakMap<IDBFactory, Promise<IDBDatabase>>();

function open(source: IdbSource): Promise<IDBDatabase> {
  const factory = source();
  if (!factory) return Promise.reject(new Error('This browser has no IndexedDB'));
  let connection = connections.get(factory);
  if (!connection) {
    connection = openDatabase(factory).then(
      (db) => {
        const forget = () => {
          if (connections.get(factory) === connection) connections.delete(factory);
        };
        // A newer page asking to upgrade (or deleting the database) gets it: this one lets go
        // and opens again on its next operation.
        db.onversionchange = () => {
          forget();
          db.close();
        };
        db.onclose = forget;
        return db;
      },
      (error) => {
        connections.delete(factory);
        throw error;
      },
    );
    connections.set(factory, connection);
  }
  return connection;
}

/** Opens the page's connection ahead of its first use, so the first read does not wait for it. */
export function warmPackageDb(source: IdbSource = pageIndexedDb): void {
  open(source).catch(() => undefined);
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
  return new Promise<T | undefined>((resolve, reject) => {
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
}

/** A copy of bytes as a plain ArrayBuffer of their own, as the database keeps them. */
export function bufferCopy(bytes: Uint8Array): ArrayBuffer {
  return bytes.slice().buffer as ArrayBuffer;
}
