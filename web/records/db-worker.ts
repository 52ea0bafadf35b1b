// The browser build's database worker: SQLite in WebAssembly with its pool of
// origin-private file handles, answering the page over the SQL channel. The
// library's other origin-private file system is switched off by the
// "opfs-disable" parameter of this script's address (see `createDatabaseWorker`).
import sqlite3InitModule from '@sqlite.org/sqlite-wasm';
import { type ChannelReply, channelServer, type ServerDatabase, type ServerEngine } from './worker-channel';

type Sqlite = Awaited<ReturnType<typeof sqlite3InitModule>>;
type Pool = Awaited<ReturnType<Sqlite['installOpfsSAHPoolVfs']>>;

const sqlite = sqlite3InitModule();
let pool: Pool | undefined;

const engine: ServerEngine = {
  async installPool(directory) {
    const lib = await sqlite;
    pool = await lib.installOpfsSAHPoolVfs(directory === undefined ? {} : { directory });
  },
  openDatabase(filename): ServerDatabase {
    if (!pool) throw new Error('The database pool is not installed');
    const db = new pool.OpfsSAHPoolDb(filename);
    return {
      exec: (sql) => {
        db.exec(sql);
      },
      run: (sql, params) => {
        db.exec({ sql, bind: params.length > 0 ? (params as never) : undefined });
        return { lastInsertRowid: Number(db.selectValue('SELECT last_insert_rowid()') ?? 0) };
      },
      all: (sql, params) =>
        db.exec({
          sql,
          bind: params.length > 0 ? (params as never) : undefined,
          rowMode: 'object',
          returnValue: 'resultRows',
        }) as Record<string, unknown>[],
      close: () => db.close(),
    };
  },
};

const scope = self as unknown as {
  postMessage(m: unknown): void;
  addEventListener(t: 'message', l: (e: MessageEvent) => void): void;
};
const serve = channelServer(engine, (reply: ChannelReply) => scope.postMessage(reply));
scope.addEventListener('message', (event) => serve(event.data));
