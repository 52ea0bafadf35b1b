// The card cache in IndexedDB: cards of every shelf's books across visits.
// Reads fail silently; a failed write only warns.
import { type IdbSource, pageIndexedDb, transact } from './package-db';

/** The cached value under a key, or nothing (on any failure too). */
export async function getCachedCard(key: string, idb: IdbSource = pageIndexedDb): Promise<unknown> {
  try {
    return await transact(idb, 'cards', 'readonly', (tx, result: { value?: unknown }) => {
      const get = tx.objectStore('cards').get(key);
      get.onsuccess = () => (result.value = get.result);
    });
  } catch {
    return undefined;
  }
}

/** Caches a card under a key; a failed write only warns, since the card can be rebuilt from the book. */
export async function putCachedCard(
  key: string,
  value: unknown,
  idb: IdbSource = pageIndexedDb,
  warn = console.warn,
): Promise<void> {
  try {
    await transact(idb, 'cards', 'readwrite', (tx) => void tx.objectStore('cards').put(value, key));
  } catch {
    warn("Fennwold: could not cache a book's card for the library");
  }
}

/** Deletes the cached cards of a backend whose keys are not among the live ones. */
export async function pruneCachedCards(
  backendId: string,
  live: readonly string[],
  idb: IdbSource = pageIndexedDb,
): Promise<void> {
  const keep = new Set(live);
  try {
    await transact(idb, 'cards', 'readwrite', (tx) => {
      const store = tx.objectStore('cards');
      const keys = store.getAllKeys();
      keys.onsuccess = () => {
        for (const k of keys.result) {
          if (typeof k === 'string' && k.startsWith(`${backendId}:`) && !keep.has(k)) store.delete(k);
        }
      };
    });
  } catch {
    // Pruning is housekeeping; the next listing tries again.
  }
}
