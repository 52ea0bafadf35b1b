// The browser build's database worker, made from its own bundled script.
import dbWorkerUrl from './db-worker.ts?worker&url';

/**
 * A module worker running the database worker script. Its address carries
 * "opfs-disable", which keeps the SQLite library from installing its other
 * origin-private file system: only the pool of access handles is used.
 */
export function createDatabaseWorker(): Worker {
  const url = new URL(dbWorkerUrl, location.href);
  url.searchParams.set('opfs-disable', '1');
  return new Worker(url, { type: 'module', name: 'fennwold-sqlite' });
}
