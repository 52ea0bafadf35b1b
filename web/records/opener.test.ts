import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Window } from 'happy-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DRIVER_CLOSED, type SqlDriver, sqlDriver } from './driver';
import { errorReason } from './errors';
import { openNodeSqlite } from './node-sqlite';
import { openLearnerStore, type OpenerPage, type StoreState } from './opener';
import { CHANNEL, channelClient, channelServer, type ChannelPort, type ServerEngine } from './worker-channel';

let dir: string;
beforeEach(() => {
  dir = mkdtempSync(join(tmpdir(), 'fenn-opener-'));
});
afterEach(() => {
  vi.useRealTimers();
  rmSync(dir, { recursive: true, force: true });
});

/** A page with a real root element and, when asked, Web Locks shared by every page made from `locks`. */
function page(locks?: FakeLocks): OpenerPage & { warnings: unknown[][] } {
  const warnings: unknown[][] = [];
  return {
    root: new Window().document.documentElement as unknown as HTMLElement,
    locks,
    hasWorkers: true,
    console: { warn: (...args: unknown[]) => void warnings.push(args) },
    warnings,
  };
}

/** Exclusive Web Locks between pages of one test. */
class FakeLocks {
  held = new Set<string>();
  waiting = new Map<string, (() => void)[]>();
  request(name: string, options: LockOptions, callback: (lock: Lock | null) => unknown): Promise<unknown> {
    const grant = async () => {
      this.held.add(name);
      try {
        return await callback({ name, mode: 'exclusive' } as Lock);
      } finally {
        this.held.delete(name);
        this.waiting.get(name)?.shift()?.();
      }
    };
    if (!this.held.has(name)) return grant();
    if (options.ifAvailable) return Promise.resolve(callback(null));
    return new Promise((resolve) => {
      const queue = this.waiting.get(name) ?? [];
      queue.push(() => resolve(grant()));
      this.waiting.set(name, queue);
    });
  }
}

const states = (opener: ReturnType<typeof openLearnerStore>): StoreState['kind'][] => {
  const seen: StoreState['kind'][] = [];
  opener.subscribe((s) => seen.push(s.kind));
  return seen;
};

const busyError = () => Object.assign(new Error('another Fennwold window uses this profile'), { name: 'ProfileBusy' });

describe('the opener on the desktop driver', () => {
  it('opens the profile database and marks the page', async () => {
    const p = page();
    const opener = openLearnerStore({ openDriver: async () => openNodeSqlite(join(dir, 'p.sqlite3')), page: p });
    expect(p.root!.getAttribute('data-store')).toBe('pending');
    const state = await opener.ready;
    expect(state.kind === 'open' && state.backend).toBe('sqlite-native');
    expect(p.root!.getAttribute('data-store')).toBe('sqlite-native');
    expect(p.root!.hasAttribute('data-store-error')).toBe(false);
    expect(opener.profile).toBe('default');
    // A late subscriber hears the current state at once.
    const late: string[] = [];
    opener.subscribe((s) => late.push(s.kind));
    expect(late).toEqual(['open']);
    if (state.kind === 'open') expect(await state.store.exportProfile()).toMatchObject({ format: 'fennwold-profile' });
  });

  it('polls a busy profile every two seconds until the other window lets go', async () => {
    vi.useFakeTimers();
    const p = page();
    let holder = true;
    const asked: string[] = [];
    const opener = openLearnerStore({
      page: p,
      openDriver: async (profile) => {
        asked.push(profile);
        if (holder) throw busyError();
        return openNodeSqlite(join(dir, 'p.sqlite3'));
      },
    });
    const seen = states(opener);
    expect((await opener.ready).kind).toBe('busy');
    expect(p.root!.getAttribute('data-store')).toBe('busy');
    await vi.advanceTimersByTimeAsync(2000);
    expect(asked).toHaveLength(2);
    holder = false;
    await vi.advanceTimersByTimeAsync(1999);
    expect(asked).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(1);
    await vi.waitFor(() => expect(p.root!.getAttribute('data-store')).toBe('sqlite-native'));
    expect(seen).toEqual(['busy', 'busy', 'open']);
  });

  it('falls back to memory with the schema-too-new message and leaves the newer database alone', async () => {
    const file = join(dir, 'new.sqlite3');
    const setup = openNodeSqlite(file);
    await setup.exec(
      "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL); INSERT INTO meta VALUES ('schema_version', '5')",
    );
    await setup.close();
    const p = page();
    const state = await openLearnerStore({ page: p, openDriver: async () => openNodeSqlite(file) }).ready;
    expect(state.kind).toBe('open');
    if (state.kind !== 'open') return;
    expect(state.backend).toBe('memory');
    expect(state.notice).toEqual({ key: 'store.schemaTooNew', params: { schema: 5, known: 4 } });
    expect(state.error).toBe(
      'StoreError: This learner profile was saved by a newer Fennwold (database schema 5); ' +
        'this version knows schema 4. Update Fennwold to open it.',
    );
    expect(p.root!.getAttribute('data-store')).toBe('memory');
    expect(p.root!.getAttribute('data-store-error')).toBe(state.error!.slice(0, 300));
    expect(p.warnings[0][0]).toBe(`Fennwold: learner progress is kept in memory only (${state.error})`);
    const after = openNodeSqlite(file);
    expect(await after.all('SELECT key, value FROM meta')).toEqual([{ key: 'schema_version', value: '5' }]);
    await after.close();
  });

  it('gives up on a driver that does not open within the time-out', async () => {
    vi.useFakeTimers();
    const p = page();
    const opener = openLearnerStore({ page: p, openDriver: () => new Promise<SqlDriver>(() => undefined) });
    await vi.advanceTimersByTimeAsync(10000);
    const state = await opener.ready;
    expect(state).toMatchObject({
      kind: 'open',
      backend: 'memory',
      error: 'Error: The learner database did not open within 10000 ms',
    });
  });

  it('a deferred opener opens nothing before start, then opens once however often it is started', async () => {
    const p = page();
    let asked = 0;
    const opener = openLearnerStore({
      openDriver: async () => (asked++, openNodeSqlite(join(dir, 'p.sqlite3'))),
      page: p,
      deferred: true,
    });
    const seen = states(opener);
    await new Promise((r) => setTimeout(r, 20));
    expect(asked).toBe(0);
    expect(seen).toEqual([]);
    expect(p.root!.getAttribute('data-store')).toBe('pending');
    opener.start();
    opener.start();
    expect(await opener.ready).toMatchObject({ kind: 'open', backend: 'sqlite-native' });
    opener.start();
    expect(asked).toBe(1);
    expect(seen).toEqual(['open']);
    expect(p.root!.getAttribute('data-store')).toBe('sqlite-native');
  });

  it('opens in memory at once when asked to', async () => {
    const p = page();
    const state = await openLearnerStore({ page: p, memory: true }).ready;
    expect(state).toMatchObject({ kind: 'open', backend: 'memory' });
    expect(state.kind === 'open' && state.error).toBeUndefined();
    expect(p.warnings).toEqual([]);
  });
});

describe('the Web Lock', () => {
  it('keeps a second page of the profile busy until the first lets go', async () => {
    const locks = new FakeLocks();
    let release!: () => void;
    const first = page(locks);
    first.events = {
      addEventListener: (type: string, fn: (e: Event) => void) => {
        if (type === 'pagehide') release = () => fn(Object.assign(new Event('pagehide'), { persisted: true }));
      },
    } as unknown as OpenerPage['events'];
    const a = await openLearnerStore({
      page: first,
      memory: false,
      openDriver: async () => openNodeSqlite(join(dir, 'a.sqlite3')),
    }).ready;
    expect(a.kind).toBe('open');
    expect(locks.held.has('fennwold-store-default')).toBe(true);

    const second = page(locks);
    const opener = openLearnerStore({ page: second, openDriver: async () => openNodeSqlite(join(dir, 'b.sqlite3')) });
    expect((await opener.ready).kind).toBe('busy');
    // Another profile has a lock of its own.
    const other = await openLearnerStore({
      page: page(locks),
      profile: 'year-2',
      openDriver: async () => openNodeSqlite(join(dir, 'c.sqlite3')),
    }).ready;
    expect(other.kind).toBe('open');

    release();
    await vi.waitFor(() => expect(second.root!.getAttribute('data-store')).toBe('sqlite-native'));
  });
});

describe('the worker road', () => {
  it.each([
    ['no worker support', { hasWorkers: false }, 'Error: This browser has no Web Workers'],
    ['no worker factory', { hasWorkers: true }, 'Error: This page has no database worker'],
  ])('%s ends in memory', async (_, env, error) => {
    const p = { ...page(), ...env };
    const state = await openLearnerStore({ page: p }).ready;
    expect(state).toMatchObject({ kind: 'open', backend: 'memory', error });
  });

  it('a worker that fails to start leaves its message on the page', async () => {
    const p = page();
    const worker = new FakeWorker(null);
    const opener = openLearnerStore({
      page: p,
      createWorker: () => {
        queueMicrotask(() => worker.crash(''));
        return worker.asWorker();
      },
    });
    const state = await opener.ready;
    expect(state).toMatchObject({
      kind: 'open',
      backend: 'memory',
      error: 'Error: The database worker failed to start',
    });
    expect(worker.terminated).toBe(true);
  });

  it('retries a file still held by a closing tab, then opens; a later worker failure makes the store lost', async () => {
    vi.useFakeTimers();
    const p = page();
    let made = 0;
    let last!: FakeWorker;
    const opener = openLearnerStore({
      page: p,
      createWorker: () => {
        made += 1;
        last = new FakeWorker(made < 3 ? 'NoModificationAllowedError' : join(dir, 'opfs.sqlite3'));
        return last.asWorker();
      },
    });
    await vi.advanceTimersByTimeAsync(600);
    const state = await opener.ready;
    expect(made).toBe(3);
    expect(state).toMatchObject({ kind: 'open', backend: 'sqlite-opfs' });
    last.crash('out of memory');
    expect(p.root!.getAttribute('data-store')).toBe('failed');
    expect(p.root!.getAttribute('data-store-error')).toBe('Error: The database worker failed: out of memory');
    if (state.kind === 'open') await expect(state.store.exportProfile()).rejects.toThrow('out of memory');
  });
});

/** A database worker in this thread: the real channel server over better-sqlite3. */
class FakeWorker {
  terminated = false;
  private listeners: Record<string, ((e: unknown) => void)[]> = {};
  private serve: (data: unknown) => void;

  /** `file`: the SQLite file to open; a name ending in "Error" makes every open fail with that name; null never answers. */
  constructor(file: string | null) {
    const engine: ServerEngine = {
      installPool: async () => undefined,
      openDatabase: () => {
        if (file?.endsWith('Error')) throw Object.assign(new Error('the file is held'), { name: file });
        return nodeDatabase(file!);
      },
    };
    this.serve =
      file === null
        ? () => undefined
        : channelServer(engine, (reply) => {
            queueMicrotask(() => this.emit('message', { data: reply }));
          });
  }
  emit(type: string, event: unknown) {
    for (const l of this.listeners[type] ?? []) l(event);
  }
  crash(message: string) {
    this.emit('error', { message });
  }
  asWorker(): Worker {
    return {
      postMessage: (m: unknown) => this.serve(structuredClone(m)),
      addEventListener: (type: string, l: (e: unknown) => void) => {
        (this.listeners[type] ??= []).push(l);
      },
      terminate: () => {
        this.terminated = true;
      },
    } as unknown as Worker;
  }
}

function nodeDatabase(file: string) {
  const db = openNodeSqlite(file).database as unknown as {
    exec(sql: string): void;
    prepare(sql: string): {
      reader: boolean;
      run(...p: unknown[]): unknown;
      all(...p: unknown[]): Record<string, unknown>[];
    };
    close(): void;
  };
  return {
    exec: (sql: string) => db.exec(sql),
    run: (sql: string, params: unknown[]) => {
      db.prepare(sql).run(...params);
      return {
        lastInsertRowid: Number((db.prepare('SELECT last_insert_rowid() AS id').all()[0] as { id: number }).id),
      };
    },
    all: (sql: string, params: unknown[]) => db.prepare(sql).all(...params),
    close: () => db.close(),
  };
}

/** Two ends of an in-thread channel; replies are delivered as messages. */
function pair(engine: ServerEngine, post?: (reply: unknown, deliver: (r: unknown) => void) => void) {
  const listeners: ((e: MessageEvent) => void)[] = [];
  const deliver = (r: unknown) => queueMicrotask(() => listeners.forEach((l) => l({ data: r } as MessageEvent)));
  const serve = channelServer(engine, (reply) => (post ? post(reply, deliver) : deliver(reply)));
  const port: ChannelPort = {
    postMessage: (m) => serve(structuredClone(m)),
    addEventListener: (_, l) => listeners.push(l),
  };
  return { client: channelClient(port), deliver };
}

describe('the worker channel', () => {
  const engine = (): ServerEngine & { pools: (string | undefined)[] } => {
    const pools: (string | undefined)[] = [];
    return {
      pools,
      installPool: async (d) => {
        pools.push(d);
      },
      openDatabase: () => nodeDatabase(join(dir, 'w.sqlite3')),
    };
  };

  it('runs statements in order and answers rows and ids', async () => {
    const { client } = pair(engine());
    await client.open({ filename: '/profiles/default.sqlite3', directory: '.fennwold' });
    await client.exec('CREATE TABLE t (id INTEGER PRIMARY KEY, x TEXT); CREATE TABLE u (y)');
    expect(await client.run('INSERT INTO t (x) VALUES (?)', ['a'])).toEqual({ lastInsertRowid: 1 });
    expect(await client.run('INSERT INTO t (x) VALUES (?)', ['b'])).toEqual({ lastInsertRowid: 2 });
    expect(await client.all('SELECT x FROM t WHERE id > ?', [0])).toEqual([{ x: 'a' }, { x: 'b' }]);
    await client.close();
  });

  it('refuses what the worker cannot do, with the reasons the page shows', async () => {
    const e = engine();
    const { client } = pair(e);
    await expect(client.all('SELECT 1')).rejects.toThrow(
      'The learner database is not open; send an open request first',
    );
    await client.open({ filename: '/profiles/default.sqlite3', directory: '.fennwold' });
    expect(await client.exec('SELEC 1').catch((error: Error) => error)).toMatchObject({ name: 'SqliteError' });
    await expect(client.open({ filename: '/profiles/x.sqlite3', directory: '.fennwold' })).rejects.toThrow(
      'The learner database is already open in this worker',
    );
    await client.close();
    await expect(client.open({ filename: '/profiles/x.sqlite3', directory: '.other' })).rejects.toThrow(
      'This worker\'s database pool is in ".fennwold"; it cannot open a file in ".other". Use one directory per worker.',
    );
    await expect(client.open({ filename: '/profiles/x.sqlite3' })).rejects.toThrow(
      'This worker\'s database pool is in ".fennwold"; it cannot open a file in the default directory. Use one directory per worker.',
    );
    expect(e.pools).toEqual(['.fennwold']);
  });

  it('says when a result cannot be sent, and ignores replies of other channels', async () => {
    let first = true;
    const { client, deliver } = pair(engine(), (reply, send) => {
      if (first) {
        first = false;
        throw new DOMException('could not be cloned', 'DataCloneError');
      }
      send(reply);
    });
    deliver({ channel: 'other', id: 1, ok: true });
    deliver({ channel: CHANNEL, id: 'x', ok: true });
    await expect(client.open({ filename: '/p.sqlite3' })).rejects.toThrow(
      'The worker could not send the result: could not be cloned',
    );
  });

  it('fails pending and later requests once the client is failed', async () => {
    const { client } = pair({
      installPool: () => new Promise(() => undefined),
      openDatabase: () => {
        throw new Error('x');
      },
    });
    const pending = client.open({ filename: '/p.sqlite3' });
    client.fail(new Error('The database worker failed: gone'));
    await expect(pending).rejects.toThrow('gone');
    await expect(client.exec('SELECT 1')).rejects.toThrow('gone');
  });
});

describe('the driver over the host', () => {
  it('fails calls still queued at close, and later ones, with the closed sentence', async () => {
    const calls: string[] = [];
    const driver = sqlDriver(async (command) => {
      calls.push(command);
      return [];
    }, 'sqlite:profiles/default.sqlite3');
    const queued = driver.all('SELECT 1');
    const closing = driver.close();
    const after = driver.all('SELECT 2');
    await expect(queued).rejects.toThrow(DRIVER_CLOSED);
    await closing;
    await expect(after).rejects.toThrow(DRIVER_CLOSED);
    expect(calls).toEqual(['plugin:sql|close']);
  });
});

describe('errorReason', () => {
  it.each([
    [new Error('No such file.'), 'No such file'],
    ['Failed ... ', 'Failed'],
    [{ message: 'not an error' }, ''],
    [42, ''],
  ])('%o gives %o', (value, text) => {
    expect(errorReason(value)).toBe(text);
  });
});
