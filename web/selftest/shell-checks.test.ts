import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { toHex } from '../reader/package/encoding';
import { tempDir } from '../reader/package/fixtures/build';
import { openNodeSqlite } from '../records/node-sqlite';
import type { LibraryItem } from '../shell/host/commands';
import type { ProfileDriver } from '../shell/host/contract';
import { SelfTestFailure, type Check } from './results';
import { runChecks } from './run-checks';
import { SHELL_PROFILE } from './reserved-ids';
import { parentFolder, shellChecks, type ShellCommands } from './shell-checks';
import { selfTestLaunch } from './test-launch';

const PACKAGE = '/books/first-steps.fenn';
const BOOK = new TextEncoder().encode('PK\u0003\u0004 a book');

const info = selfTestLaunch(PACKAGE);

const sha = async (bytes: Uint8Array) =>
  toHex(new Uint8Array(await crypto.subtle.digest('SHA-256', bytes as BufferSource)));

interface Faults {
  /** The host layer sends the handed package's bytes instead of naming its file. */
  uploadsHandedPackage?: boolean;
  /** The shelf adds any file it is named. */
  addsAnyFile?: boolean;
  /** The shelf keeps the last signing key named. */
  keepsLastKey?: boolean;
  /** The file plug-in reads folders. */
  readsFolders?: boolean;
}

/**
 * A page window and the host commands over an in-memory shelf that keeps the native side's
 * promises, unless told to break one.
 */
function fakeHost(faults: Faults = {}) {
  const measures: string[] = [];
  const win = {
    crypto,
    Function: function () {
      throw new EvalError('refused');
    },
    performance: { getEntriesByName: (name: string) => measures.filter((m) => m === name) },
  } as unknown as Window;
  const shelf: LibraryItem[] = [];
  const blobs = new Map<string, Uint8Array>();
  const keys: Record<string, string> = {};
  const handed = new WeakSet<Uint8Array>();
  let clock = 1000;
  const put = async (name: string, bytes: Uint8Array, replaces: readonly string[]) => {
    const key = await sha(bytes);
    const existing = shelf.find((i) => i.key === key);
    if (existing) return { ...existing };
    for (const old of replaces) shelf.splice(shelf.findIndex((i) => i.key === old) >>> 0, 1);
    const item = { key, name, addedAt: (clock += 1), size: bytes.length };
    shelf.push(item);
    blobs.set(key, bytes);
    return { ...item };
  };
  const commands: ShellCommands = {
    readHandedFile: async (path) => {
      if (path === PACKAGE || (faults.readsFolders && path.endsWith('/'))) {
        const bytes = BOOK.slice();
        handed.add(bytes);
        return { bytes, name: 'first-steps.fenn', path };
      }
      throw `${path}: not a file Fennwold was handed`;
    },
    addPackage: async (name, bytes, replaces = []) => {
      if (handed.has(bytes) && !faults.uploadsHandedPackage) return put(name, bytes, replaces);
      return commands.libraryAdd(name, bytes, replaces);
    },
    libraryAdd: async (name, bytes, replaces = []) => {
      measures.push('fennwold:host:libraryAdd:upload');
      return put(name, bytes, replaces);
    },
    libraryAddFile: async (path, name, digest, replaces) => {
      if (path !== PACKAGE && !faults.addsAnyFile)
        throw new Error(`${path}: not a book Fennwold was handed; nothing was added to the library`);
      if (digest !== (await sha(BOOK)) && !faults.addsAnyFile)
        throw new Error(`${path}: the file changed after it was opened; nothing was added to the library from it`);
      return put(name, BOOK, replaces);
    },
    libraryRead: async (key) => {
      const bytes = blobs.get(key);
      if (!bytes || !shelf.some((i) => i.key === key)) throw new Error('This book is no longer in the library.');
      return bytes;
    },
    libraryList: async () => shelf.map((i) => ({ ...i })),
    libraryRemove: async (key) => {
      const at = shelf.findIndex((i) => i.key === key);
      if (at >= 0) shelf.splice(at, 1);
    },
    libraryKeys: async () => ({ ...keys }),
    libraryRememberKey: async (bookId, key) => {
      if (faults.keepsLastKey || !(bookId in keys)) keys[bookId] = key;
      return keys[bookId];
    },
    openProfileDb: async () => {
      throw new Error('not in this test');
    },
    saveFile: async () => false,
    printPdf: async () => undefined,
    selfTestEndSheet: async () => ({ sheet: false }),
    selfTestHelp: async () => ({}),
  };
  return { win, commands };
}

function check(checks: Check[], name: string): Check {
  return checks.find((c) => c.name === name)!;
}

async function outcome(run: () => Promise<unknown>): Promise<unknown> {
  try {
    return await run();
  } catch (error) {
    return error instanceof SelfTestFailure ? `failed: ${error.message}` : error;
  }
}

describe('shellChecks', () => {
  it('lists the eleven checks in order, launch and package-read fatal', () => {
    const { win, commands } = fakeHost();
    const checks = shellChecks(info, { win, host: 'framework-linux', commands });
    expect(checks.map((c) => [c.name, c.fatal === true])).toEqual([
      ['launch', true],
      ['package-read', true],
      ['fs-scope', false],
      ['library', false],
      ['print-dialog', false],
      ['pdf-frame', false],
      ['save-dialog', false],
      ['review-save-dialog', false],
      ['help-window', false],
      ['profile-db', false],
      ['profile-db-confined', false],
    ]);
  });

  it('fails the launch without a package, and every later check is not run', async () => {
    const { win, commands } = fakeHost();
    const noBook = { ...info, packagePath: null, packageError: 'gone.fenn: no such file' };
    const run = await runChecks(shellChecks(noBook, { win, host: 'framework-linux', commands }), null);
    expect(run.checks[0]).toMatchObject({ ok: false, error: 'no package to open: gone.fenn: no such file' });
    expect(run.checks.slice(1).map((c) => c.error)).toEqual(Array(10).fill('not run: launch failed'));
  });

  it.each<[string, Faults, string | RegExp]>([
    ['keeps every promise', {}, /^ok /],
    [
      'sends the handed package back over IPC',
      { uploadsHandedPackage: true },
      'failed: the package the shell handed over was sent back over IPC, not added from its file',
    ],
    [
      'adds a file it was not handed',
      { addsAnyFile: true },
      'failed: a file the shell did not hand over was not refused: it was added',
    ],
    [
      'keeps the last signing key',
      { keepsLastKey: true },
      'failed: the shelf did not keep the first signing key of a book',
    ],
  ])('library: a shelf that %s', async (_, faults, expected) => {
    const { win, commands } = fakeHost(faults);
    const result = await outcome(() =>
      check(shellChecks(info, { win, host: 'framework-linux', commands }), 'library').run(),
    );
    if (typeof expected === 'string') expect(result).toBe(expected);
    else {
      expect(result).toMatchObject({ items: 1, keys: 1, bytes: BOOK.length });
      expect((result as { outside: string }).outside).toContain('not a book Fennwold was handed');
      expect((result as { changed: string }).changed).toContain('changed after it was opened');
    }
  });

  it('fs-scope: reports both refusals, and fails when the package folder can be read', async () => {
    const closed = fakeHost();
    expect(await check(shellChecks(info, { ...closed, host: 'h' }), 'fs-scope').run()).toEqual({
      '/etc/hosts': '/etc/hosts: not a file Fennwold was handed',
      '/books/': '/books/: not a file Fennwold was handed',
    });
    const open = fakeHost({ readsFolders: true });
    expect(await outcome(() => check(shellChecks(info, { ...open, host: 'h' }), 'fs-scope').run())).toBe(
      'failed: the webview could read /books/, outside the package it was handed',
    );
  });

  it.each([
    ['/books/a.fenn', '/books/'],
    ['C:\\Books\\a.fenn', 'C:\\Books\\'],
    ['a.fenn', ''],
  ])('parentFolder(%s) is %s', (path, folder) => {
    expect(parentFolder(path)).toBe(folder);
  });
});

describe('profile-db checks on a real SQLite file', () => {
  function withDatabase(refuseAttach: boolean) {
    const { dir, remove } = tempDir('fenn-shell-db-');
    const path = join(dir, `${SHELL_PROFILE}.sqlite3`);
    const { win, commands } = fakeHost();
    commands.openProfileDb = async (profile) => {
      expect(profile).toBe(SHELL_PROFILE);
      const driver = openNodeSqlite(path) as unknown as ProfileDriver;
      if (refuseAttach) {
        // What the program's confined connection does: no other file may be opened through it.
        const exec = driver.exec.bind(driver);
        driver.exec = (sql) =>
          /^(ATTACH|VACUUM INTO)/.test(sql) ? Promise.reject(`${sql.split(' ')[0]}: not authorized`) : exec(sql);
      }
      driver.path = path;
      driver.db = 'db1';
      return driver;
    };
    return { checks: shellChecks(info, { win, host: 'h', commands }), path, remove };
  }

  it('writes one attempt, rolls the second back and reads back exactly the first', async () => {
    const { checks, path, remove } = withDatabase(true);
    try {
      expect(await check(checks, 'profile-db').run()).toEqual({ path, attempts: 1, books: 1 });
      const rows = execFileSync('sqlite3', [path, 'SELECT exercise_id, variant, duration_ms FROM attempts'], {
        encoding: 'utf8',
      });
      expect(rows).toBe('ex|2|1234\n');
      expect(await check(checks, 'profile-db-confined').run()).toEqual({
        ATTACH: 'ATTACH: not authorized',
        VACUUM: 'VACUUM: not authorized',
      });
    } finally {
      remove();
    }
  });

  it('profile-db-confined fails on a connection that may attach another file', async () => {
    const { checks, path, remove } = withDatabase(false);
    try {
      expect(await outcome(() => check(checks, 'profile-db-confined').run())).toBe(
        `failed: the profile's connection ran ATTACH on another file (${path}.attach-probe)`,
      );
    } finally {
      remove();
    }
  });
});
