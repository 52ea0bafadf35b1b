// Opening the learner store on the browser's database worker: the worker is
// made, the channel opens the profile's file in the origin-private file
// system, and the store's migrations run over it. A file still held by a tab
// that is closing is tried again a few times.
import { type LearnerStore, openSqlStore } from './store';
import { channelClient } from './worker-channel';

/** How many times opening retries while another tab still holds the database's file handles. */
export const OPEN_RETRIES = 6;
/** The wait between those retries. */
export const RETRY_DELAY_MS = 250;
const HELD = /NoModificationAllowed|InvalidState|Access Handle/i;

/** How the page opens a profile's database in a worker: the profile, its folder and the worker to start. */
export interface WorkerStoreOptions {
  profile: string;
  directory: string;
  createWorker?: () => Worker;
  hasWorkers: boolean;
  timeoutMs: number;
  /** Called once when the worker fails after the store opened. */
  onLost: (error: Error) => void;
}

/** One attempt: the open store, or the first failure (the worker is terminated then). */
async function attemptOpen(options: WorkerStoreOptions): Promise<LearnerStore> {
  if (!options.hasWorkers) throw new Error('This browser has no Web Workers');
  if (!options.createWorker) throw new Error('This page has no database worker');
  const worker = options.createWorker();
  const client = channelClient(worker);
  let opened = false;
  let rejectOpening!: (error: Error) => void;
  const workerFailed = new Promise<never>((_, reject) => (rejectOpening = reject));
  worker.addEventListener('error', (event: ErrorEvent) => {
    const error = new Error(
      event.message ? `The database worker failed: ${event.message}` : 'The database worker failed to start',
    );
    client.fail(error);
    if (opened) options.onLost(error);
    else rejectOpening(error);
  });
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(
      () => reject(new Error(`The learner database did not open within ${options.timeoutMs} ms`)),
      options.timeoutMs,
    );
  });
  try {
    const store = await Promise.race([
      (async () => {
        await client.open({ filename: `/profiles/${options.profile}.sqlite3`, directory: options.directory });
        return openSqlStore(client);
      })(),
      workerFailed,
      timeout,
    ]);
    opened = true;
    return store;
  } catch (error) {
    worker.terminate();
    throw error;
  } finally {
    clearTimeout(timer);
    workerFailed.catch(() => undefined);
  }
}

/** Opens the store on a new database worker, retrying while the file is still held elsewhere. */
export async function openWorkerStore(options: WorkerStoreOptions): Promise<LearnerStore> {
  for (let retries = 0; ; retries++) {
    try {
      return await attemptOpen(options);
    } catch (error) {
      const e = error as { name?: unknown; message?: unknown };
      const held = HELD.test(String(e?.name ?? '')) || HELD.test(String(e?.message ?? ''));
      if (!held || retries >= OPEN_RETRIES) throw error;
      await new Promise((resolve) => setTimeout(resolve, RETRY_DELAY_MS));
    }
  }
}
