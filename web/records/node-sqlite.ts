// Node only: a SQL driver over a real SQLite file for tests and the benchmark,
// shaped like the driver the program gets from its SQL plug-in.
import { createRequire } from 'node:module';
import { driverQueue, type SqlDriver } from './driver';

interface Statement {
  reader: boolean;
  run(...params: unknown[]): { lastInsertRowid: number | bigint };
  all(...params: unknown[]): Record<string, unknown>[];
}
interface Database {
  exec(sql: string): void;
  prepare(sql: string): Statement;
  pragma(sql: string): unknown;
  close(): void;
}

const require = createRequire(import.meta.url);

/** Opens (creating when missing) a SQLite file with the connection settings of a profile database. */
export function openNodeSqlite(path: string): SqlDriver & { database: Database } {
  const Sqlite = require('better-sqlite3') as new (path: string) => Database;
  const database = new Sqlite(path);
  database.pragma('journal_mode = WAL');
  database.pragma('synchronous = NORMAL');
  database.pragma('busy_timeout = 5000');
  database.pragma('foreign_keys = ON');
  const cache = new Map<string, Statement>();
  const prepared = (sql: string): Statement => {
    let s = cache.get(sql);
    if (!s) {
      s = database.prepare(sql);
      cache.set(sql, s);
    }
    return s;
  };
  const { queue, close } = driverQueue();
  return {
    database,
    exec: (sql) =>
      queue(() => {
        database.exec(sql);
      }),
    run: (sql, params = []) => queue(() => ({ lastInsertRowid: Number(prepared(sql).run(...params).lastInsertRowid) })),
    all: (sql, params = []) => queue(() => prepared(sql).all(...params)),
    close: () => close(() => database.close()),
  };
}
