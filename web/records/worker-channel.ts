// The message channel between the page and the database worker: requests
// {channel, id, op, ...} one way, replies {channel, id, ok, result | error}
// the other. The client is a SQL driver; the server runs in the worker.
import type { SqlDriver } from './driver';

/** The tag on every message of the database worker's channel, so other messages on the port are ignored. */
export const CHANNEL = 'fennwold-sql';

/** One request of the channel. */
export type ChannelRequest = { channel: typeof CHANNEL; id: number } & (
  | { op: 'open'; filename: string; directory?: string }
  | { op: 'exec'; sql: string }
  | { op: 'run' | 'all'; sql: string; params: unknown[] }
  | { op: 'close' }
);

/** One reply of the channel. */
export type ChannelReply =
  | { channel: typeof CHANNEL; id: number; ok: true; result?: unknown }
  | { channel: typeof CHANNEL; id: number; ok: false; error: { name: string; message: string } };

/** What the client needs of the worker (or a message port). */
export interface ChannelPort {
  postMessage(message: unknown): void;
  addEventListener(type: 'message', listener: (event: MessageEvent) => void): void;
}

/** The page's end: a SQL driver whose calls travel to the worker. */
export interface ChannelClient extends SqlDriver {
  open(target: { filename: string; directory?: string }): Promise<void>;
  /** Fails every pending and later request with this error. */
  fail(error: Error): void;
}

/** The page's side of the database worker's channel: sends requests and matches replies by id; after a failure every call fails. */
export function channelClient(port: ChannelPort): ChannelClient {
  let next = 1;
  let failed: Error | undefined;
  const pending = new Map<number, { resolve: (v: unknown) => void; reject: (e: Error) => void }>();
  port.addEventListener('message', (event: MessageEvent) => {
    const reply = event.data as Partial<ChannelReply> | null;
    if (!reply || reply.channel !== CHANNEL || typeof reply.id !== 'number') return;
    const waiting = pending.get(reply.id);
    if (!waiting) return;
    pending.delete(reply.id);
    if (reply.ok) waiting.resolve((reply as { result?: unknown }).result);
    else {
      const e = (reply as { error?: { name?: string; message?: string } }).error ?? {};
      const error = new Error(e.message ?? 'The database worker failed');
      error.name = e.name ?? 'Error';
      waiting.reject(error);
    }
  });
  const send = (request: Record<string, unknown>): Promise<unknown> => {
    if (failed) return Promise.reject(failed);
    const id = next++;
    return new Promise((resolve, reject) => {
      pending.set(id, { resolve, reject });
      port.postMessage({ channel: CHANNEL, id, ...request });
    });
  };
  return {
    open: async ({ filename, directory }) => {
      await send({ op: 'open', filename, directory });
    },
    exec: async (sql) => {
      await send({ op: 'exec', sql });
    },
    run: async (sql, params = []) =>
      (await send({ op: 'run', sql, params: [...params] })) as { lastInsertRowid: number },
    all: async (sql, params = []) => (await send({ op: 'all', sql, params: [...params] })) as Record<string, unknown>[],
    close: async () => {
      await send({ op: 'close' });
    },
    fail(error) {
      failed = error;
      for (const waiting of pending.values()) waiting.reject(error);
      pending.clear();
    },
  };
}

/** One database the server has open. */
export interface ServerDatabase {
  exec(sql: string): void;
  run(sql: string, params: unknown[]): { lastInsertRowid: number };
  all(sql: string, params: unknown[]): Record<string, unknown>[];
  close(): void;
}
/** What the server needs of SQLite: a pool of file handles in a directory, and databases opened from it. */
export interface ServerEngine {
  /** Installs the pool of access handles in the directory (once per worker). */
  installPool(directory: string | undefined): Promise<void>;
  openDatabase(filename: string): ServerDatabase;
}

const quotedDirectory = (d: string | undefined) => (d === undefined ? 'the default directory' : `"${d}"`);

/**
 * The worker's end: answers every request, one at a time in arrival order.
 * `post` sends a reply; a reply that cannot be sent is followed by a failure reply.
 */
export function channelServer(engine: ServerEngine, post: (reply: ChannelReply) => void): (data: unknown) => void {
  let db: ServerDatabase | undefined;
  let pool: { directory: string | undefined } | undefined;
  let chain: Promise<void> = Promise.resolve();

  const handle = async (request: ChannelRequest): Promise<unknown> => {
    const needDb = (): ServerDatabase => {
      if (!db) throw new Error('The learner database is not open; send an open request first');
      return db;
    };
    switch (request.op) {
      case 'open': {
        if (db) throw new Error('The learner database is already open in this worker');
        if (!pool) {
          await engine.installPool(request.directory);
          pool = { directory: request.directory };
        } else if (pool.directory !== request.directory) {
          throw new Error(
            `This worker's database pool is in ${quotedDirectory(pool.directory)}; it cannot open a file in ` +
              `${quotedDirectory(request.directory)}. Use one directory per worker.`,
          );
        }
        db = engine.openDatabase(request.filename);
        return undefined;
      }
      case 'exec':
        needDb().exec(request.sql);
        return undefined;
      case 'run':
        return needDb().run(request.sql, request.params ?? []);
      case 'all':
        return needDb().all(request.sql, request.params ?? []);
      case 'close':
        db?.close();
        db = undefined;
        return undefined;
      default:
        throw new Error(`Unknown request ${JSON.stringify((request as { op?: unknown }).op)}`);
    }
  };

  return (data: unknown) => {
    const request = data as ChannelRequest | null;
    if (!request || request.channel !== CHANNEL || typeof request.id !== 'number') return;
    chain = chain.then(async () => {
      let reply: ChannelReply;
      try {
        reply = { channel: CHANNEL, id: request.id, ok: true, result: await handle(request) };
      } catch (error) {
        reply =
          error instanceof Error
            ? { channel: CHANNEL, id: request.id, ok: false, error: { name: error.name, message: error.message } }
            : { channel: CHANNEL, id: request.id, ok: false, error: { name: 'Error', message: String(error) } };
      }
      try {
        post(reply);
      } catch (error) {
        post({
          channel: CHANNEL,
          id: request.id,
          ok: false,
          error: {
            name: 'Error',
            message: `The worker could not send the result: ${error instanceof Error ? error.message : String(error)}`,
          },
        });
      }
    });
  };
}
