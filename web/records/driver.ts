/** What the learner store needs of a SQL database: statements run strictly one after another. */
export interface SqlDriver {
  /** Runs one or more statements without parameters. */
  exec(sql: string): Promise<void>;
  run(sql: string, params?: readonly unknown[]): Promise<{ lastInsertRowid: number }>;
  all(sql: string, params?: readonly unknown[]): Promise<Record<string, unknown>[]>;
  close(): Promise<void>;
}

/** The host's SQL plug-in calls, by command name. */
export type SqlInvoke = (command: string, args: Record<string, unknown>) => Promise<unknown>;

/** The message of every call made on a driver after it was closed. */
export const DRIVER_CLOSED = 'the learner database is closed';

/**
 * Runs a driver's calls one after another (a failure does not break the
 * chain); once closed, every call still waiting or made later fails.
 */
export function driverQueue(): {
  queue: <T>(work: () => T | Promise<T>) => Promise<T>;
  close: (work: () => unknown) => Promise<void>;
} {
  let chain: Promise<unknown> = Promise.resolve();
  let closed = false;
  return {
    queue: <T>(work: () => T | Promise<T>): Promise<T> => {
      const result = chain.then(() => {
        if (closed) throw new Error(DRIVER_CLOSED);
        return work();
      });
      chain = result.catch(() => undefined);
      return result;
    },
    close: (work) => {
      if (closed) return Promise.resolve();
      closed = true;
      const result = chain.then(work).then(() => undefined);
      chain = result.catch(() => undefined);
      return result;
    },
  };
}

/**
 * A driver over the SQL plug-in's database `db`. Each call waits for the one
 * before it (whatever its outcome), so statements and savepoints reach the
 * single native connection in the order the store made them.
 */
export function sqlDriver(invoke: SqlInvoke, db: string): SqlDriver {
  const { queue, close } = driverQueue();
  return {
    exec: (sql) =>
      queue(async () => {
        await invoke('plugin:sql|execute', { db, query: sql, values: [] });
      }),
    run: (sql, params = []) =>
      queue(async () => {
        const answer = await invoke('plugin:sql|execute', { db, query: sql, values: [...params] });
        const id = Array.isArray(answer) ? answer[1] : (answer as { lastInsertId?: unknown } | null)?.lastInsertId;
        return { lastInsertRowid: typeof id === 'number' ? id : Number(id ?? 0) || 0 };
      }),
    all: (sql, params = []) =>
      queue(async () => {
        const rows = await invoke('plugin:sql|select', { db, query: sql, values: [...params] });
        return (rows ?? []) as Record<string, unknown>[];
      }),
    close: () => close(() => invoke('plugin:sql|close', { db })),
  };
}
