import { describe, expect, it, vi } from 'vitest';
import { wordsFor } from '../../i18n/catalogues';
import { settingsKey } from '../settings-store';
import { bookFileKind } from './book-file-kind';
import { createHostCommands } from './commands';
import {
  BYTES_TYPE_ERROR,
  checkHost,
  CONTRACT_MISMATCH,
  HOST_METHODS,
  packageBytes,
  type FennHost,
  type OpenBatch,
} from './contract';
import { fakeChannel, nativeError, settle, type Answer } from './fake-channel';
import { buildHost, createPageHost, NOT_IN_LIBRARY, showLibraryByReload } from './hosts';

const quiet = { error: () => undefined, warn: () => undefined };

function setup(answers: Record<string, Answer | unknown> = {}) {
  const channel = fakeChannel(answers);
  const commands = createHostCommands(() => channel, { console: quiet });
  return { channel, commands };
}

const launch = (over: Record<string, unknown> = {}) => ({
  platform: 'linux',
  packagePath: null,
  packageError: null,
  profile: 'default',
  selfTest: null,
  decimalMark: '.',
  ...over,
});

describe('contract check', () => {
  const fn = () => undefined;
  const full = Object.fromEntries(HOST_METHODS.map((m) => [m, fn]));
  const cases: [string, unknown, boolean][] = [
    ['a name alone', { name: 'framework-linux' }, true],
    ['every method and a decimal mark', { name: 'x', decimalMark: ',', ...full }, true],
    ['openHelp as a number', { name: 'x', openHelp: 1 }, false],
    ['no name', { openHelp: fn }, false],
    ['a numeric decimal mark', { name: 'x', decimalMark: 0 }, false],
    ['the last method of the wrong type', { name: 'x', writeBackup: 'yes' }, false],
    ['a string', 'framework-linux', false],
  ];
  it.each(cases)('%s', async (_label, value, passes) => {
    const log = { error: vi.fn() };
    const got = await checkHost(value, log);
    expect(got).toBe(passes ? value : undefined);
    if (passes) expect(log.error).not.toHaveBeenCalled();
    else expect(log.error).toHaveBeenCalledWith(CONTRACT_MISMATCH, value);
  });

  it('waits for a promise and treats null as no host without a message', async () => {
    const log = { error: vi.fn() };
    const host = { name: 'h' };
    expect(await checkHost(Promise.resolve(host), log)).toBe(host);
    expect(await checkHost(null, log)).toBeUndefined();
    expect(await checkHost(Promise.resolve(undefined), log)).toBeUndefined();
    expect(log.error).not.toHaveBeenCalled();
  });

  it('has 22 methods', () => {
    expect(HOST_METHODS).toHaveLength(22);
  });

  it('every built host keeps the contract', async () => {
    for (const platform of ['linux', 'ios', 'windows', undefined]) {
      const host = buildHost({ platform }, setup().commands);
      expect(await checkHost(host, quiet)).toBe(host);
    }
  });
});

describe('package bytes', () => {
  it('keeps a byte array as the same object', () => {
    const b = new Uint8Array([1, 2]);
    expect(packageBytes(b)).toBe(b);
  });

  it.each([
    ['an array buffer', new Uint8Array([1, 2, 3]).buffer, [1, 2, 3]],
    ['a view of part of a buffer', new DataView(new Uint8Array([9, 1, 2, 9]).buffer, 1, 2), [1, 2]],
    ['a 16-bit view', new Uint16Array([0x0201]), [1, 2]],
    ['an array of numbers', [7, 8], [7, 8]],
  ])('accepts %s (viewed range only)', (_label, value, expected) => {
    expect([...packageBytes(value)]).toEqual(expected);
  });

  it.each([
    ['a string', 'PK'],
    ['an object', { length: 2 }],
    ['an array of strings', ['1']],
    ['null', null],
  ])('refuses %s', (_label, value) => {
    expect(() => packageBytes(value)).toThrow(new TypeError(BYTES_TYPE_ERROR));
  });
});

describe('host builder', () => {
  const iosOnly = ['showPdf'];
  const desktopOnly = ['openHelp', 'backupFolder', 'chooseBackupFolder', 'stopBackup', 'writeBackup'];
  it.each([
    ['linux', 'framework-linux'],
    ['windows', 'framework-windows'],
    ['ios', 'framework-ios'],
    ['macos', 'framework-macos'],
    ['haiku', 'framework-macos'],
    [undefined, 'framework-macos'],
  ])('platform %s gives %s with its methods', (platform, name) => {
    const host = buildHost({ platform }, setup().commands) as unknown as Record<string, unknown>;
    expect(host.name).toBe(name);
    const ios = name === 'framework-ios';
    for (const m of iosOnly) expect(typeof host[m]).toBe(ios ? 'function' : 'undefined');
    for (const m of desktopOnly) expect(typeof host[m]).toBe(ios ? 'undefined' : 'function');
    expect(host.rememberPackage).toBeUndefined();
    expect(host.onOpenPackage).toBeUndefined();
    expect(typeof host.readReviewDraft).toBe('function');
    expect(typeof host.writeReviewDraft).toBe('function');
  });

  it('copies the decimal mark when given', () => {
    expect(buildHost({ decimalMark: ',' }, setup().commands).decimalMark).toBe(',');
    expect('decimalMark' in buildHost({}, setup().commands)).toBe(false);
  });
});

describe('page host', () => {
  it('takes platform and decimal mark from the launch information', async () => {
    const { channel, commands } = setup({ launch_info: launch({ platform: 'windows', decimalMark: ',' }) });
    const host = await createPageHost('', commands);
    expect(host.name).toBe('framework-windows');
    expect(host.decimalMark).toBe(',');
    expect(channel.calls.map((c) => c.command)).toEqual(['launch_info']);
  });

  it('an empty or null decimal mark gives none', async () => {
    for (const decimalMark of ['', null]) {
      const host = await createPageHost('', setup({ launch_info: launch({ decimalMark }) }).commands);
      expect(host.name).toBe('framework-linux');
      expect('decimalMark' in host).toBe(false);
    }
  });

  it('without launch information the host has the defaults', async () => {
    const host = await createPageHost(
      '',
      setup({ launch_info: nativeError('Command launch_info not allowed by ACL') }).commands,
    );
    expect(host.name).toBe('framework-macos');
    expect(host.decimalMark).toBeUndefined();
  });

  it.each(['?help=window', '?source=/books/optics', '?source'])('%s builds its host without asking', async (search) => {
    const { channel, commands } = setup({ launch_info: launch() });
    const host = await createPageHost(search, commands);
    expect(host.name).toBe('framework-macos');
    expect(channel.calls).toEqual([]);
  });
});

describe('host methods over the commands', () => {
  it('initialPackage: the refusal is thrown, no path gives null, a path is read', async () => {
    const refused = buildHost(
      {},
      setup({ launch_info: launch({ packageError: '/tmp/x.txt: not a .fenn package' }) }).commands,
    );
    await expect(refused.initialPackage!()).rejects.toThrow('/tmp/x.txt: not a .fenn package');

    const none = buildHost({}, setup({ launch_info: launch() }).commands);
    expect(await none.initialPackage!()).toBeNull();

    const { channel, commands } = setup({
      launch_info: launch({ packagePath: '/b/a.fenn' }),
      'plugin:fs|read_file': [1],
    });
    const pkg = await buildHost({}, commands).initialPackage!();
    expect(pkg).toEqual({ bytes: new Uint8Array([1]), name: 'a.fenn', path: '/b/a.fenn' });
    expect(channel.calls.map((c) => c.command)).toEqual(['launch_info', 'plugin:fs|read_file']);
  });

  it('initialPackage fails when the launch information cannot be had', async () => {
    const host = buildHost({}, setup({ launch_info: nativeError('no main thread') }).commands);
    await expect(host.initialPackage!()).rejects.toThrow('no main thread');
  });

  it.each([
    ['default', 'ann', 'ann'],
    ['self-test', 'ann', 'self-test'],
  ])('openSqlDriver with launch profile %s and argument %s opens %s', async (launchProfile, arg, opened) => {
    const { channel, commands } = setup({
      launch_info: launch({ profile: launchProfile }),
      open_profile_db: { db: `sqlite:profiles/${opened}.sqlite3`, path: '/p' },
    });
    const driver = await buildHost({}, commands).openSqlDriver!(arg);
    expect(channel.calls[1]).toEqual({ command: 'open_profile_db', args: { profile: opened } });
    expect(driver.db).toBe(`sqlite:profiles/${opened}.sqlite3`);
  });

  it('listLibrary and addToLibrary add sha256 equal to the key', async () => {
    const item = { key: 'ab', name: 'a.fenn', addedAt: 1 };
    const { channel, commands } = setup({ library_list: [item], library_add: item });
    const host = buildHost({}, commands);
    expect(await host.listLibrary!()).toEqual([{ ...item, sha256: 'ab' }]);
    expect(await host.addToLibrary!({ name: 'a.fenn', bytes: [1, 2] }, { replaces: ['old'] })).toEqual({
      ...item,
      sha256: 'ab',
    });
    expect(channel.calls[1].headers).toEqual({ 'fenn-replaces': 'old', 'fenn-name': 'a.fenn' });
  });

  it('a package the host read is added by its path', async () => {
    const { channel, commands } = setup({
      'plugin:dialog|open': '/b/a.fenn',
      'plugin:fs|read_file': [1, 2],
      library_add_file: { key: 'k', name: 'a.fenn', addedAt: 1 },
    });
    const host = buildHost({}, commands);
    const pkg = (await host.pickPackage!())!;
    await host.addToLibrary!({ name: pkg.name, bytes: pkg.bytes });
    expect(channel.calls.map((c) => c.command)).toEqual([
      'plugin:dialog|open',
      'plugin:fs|read_file',
      'library_add_file',
    ]);
  });

  it.each([
    ['printPdf', (h: FennHost) => h.printPdf!('p.pdf', 'PK' as unknown as Uint8Array)],
    ['saveFile', (h: FennHost) => h.saveFile!('n.json', 'application/json', 'PK' as unknown as Uint8Array)],
    ['writeBackup', (h: FennHost) => h.writeBackup!('ann', { length: 1 } as unknown as Uint8Array)],
    ['addToLibrary', (h: FennHost) => h.addToLibrary!({ name: 'a.fenn', bytes: 'PK' as unknown as Uint8Array })],
  ])('%s with bytes of the wrong kind rejects instead of throwing, and sends nothing', async (_label, call) => {
    const { channel, commands } = setup();
    let result: Promise<unknown> | undefined;
    expect(() => {
      result = call(buildHost({}, commands));
    }).not.toThrow();
    await expect(result).rejects.toThrow(new TypeError(BYTES_TYPE_ERROR));
    expect(channel.calls).toEqual([]);
  });

  describe('readLibraryPackage', () => {
    const listed = [{ key: 'k1', name: 'Optics.fenn', addedAt: 1 }];
    it('answers the bytes with the listed name', async () => {
      const host = buildHost({}, setup({ library_list: listed, library_read: [5] }).commands);
      expect(await host.readLibraryPackage!('k1')).toEqual({ bytes: new Uint8Array([5]), name: 'Optics.fenn' });
    });
    it('a key the list no longer holds fails although the read succeeded', async () => {
      const host = buildHost({}, setup({ library_list: [], library_read: [5] }).commands);
      await expect(host.readLibraryPackage!('k1')).rejects.toThrow(NOT_IN_LIBRARY);
    });
    it('a failed read passes its own error on', async () => {
      const host = buildHost({}, setup({ library_list: [], library_read: nativeError('k1: no such book') }).commands);
      await expect(host.readLibraryPackage!('k1')).rejects.toThrow('k1: no such book');
    });
  });
});

describe('books handed over', () => {
  function handOver(queue: unknown[], files: Record<string, number[] | string>) {
    const answers: Record<string, Answer | unknown> = {
      take_opened_packages: () => queue.splice(0),
      'plugin:fs|read_file': ({ args }: { args?: Record<string, unknown> }) => {
        const f = files[args!.path as string];
        if (typeof f === 'string') throw f;
        return f;
      },
    };
    const errors: unknown[][] = [];
    const channel = fakeChannel(answers);
    const commands = createHostCommands(() => channel, { console: quiet });
    const batches: OpenBatch[] = [];
    const showLibrary = vi.fn();
    const host = buildHost({ showLibrary }, commands, { error: (...a: unknown[]) => errors.push(a) });
    const stop = host.onOpenPackages!((b) => batches.push(b));
    return { channel, batches, stop, showLibrary, errors, queue };
  }

  it('takes the queue once as soon as it listens; entries become packages and problems in order', async () => {
    const queue = [
      { path: '/b/one.fenn', name: 'one.fenn', error: null },
      { path: '/b/two.fenn', name: 'two.fenn', error: null },
      { path: '/b/three.fenn', name: 'three.fenn', error: null },
      { path: '/b/four.fenn', name: 'four.fenn', error: 'four.fenn: refused' },
      { path: null, name: 'five.fenn', error: null },
      { path: null, name: 'notes.txt', error: '/b/notes.txt: not a .fenn package' },
    ];
    const { batches, errors } = handOver(queue, {
      '/b/one.fenn': [1],
      '/b/two.fenn': 'forbidden path',
      '/b/three.fenn': [3],
    });
    await settle();
    expect(batches).toHaveLength(1);
    expect(batches[0].packages.map((p) => [p.name, p.path, [...p.bytes]])).toEqual([
      ['one.fenn', '/b/one.fenn', [1]],
      ['three.fenn', '/b/three.fenn', [3]],
    ]);
    expect(batches[0].problems).toEqual([
      { name: 'two.fenn', reason: '/b/two.fenn: forbidden path' },
      { name: 'four.fenn', reason: 'four.fenn: refused' },
      { name: 'five.fenn', reason: 'five.fenn: it cannot be opened' },
      { name: 'notes.txt', reason: '/b/notes.txt: not a .fenn package' },
    ]);
    expect(errors).toHaveLength(1);
  });

  it('an empty take calls nothing; each event takes the queue again', async () => {
    const { channel, batches, queue } = handOver([], { '/b/a.fenn': [1], '/b/b.fenn': [2] });
    await settle();
    expect(batches).toEqual([]);
    queue.push({ path: '/b/a.fenn', name: 'a.fenn', error: null }, { path: '/b/b.fenn', name: 'b.fenn', error: null });
    channel.emit('fenn://open-package', 2);
    await settle();
    expect(batches).toHaveLength(1);
    expect(batches[0].packages.map((p) => p.name)).toEqual(['a.fenn', 'b.fenn']);
    expect(channel.calls.filter((c) => c.command === 'take_opened_packages')).toHaveLength(2);
  });

  it('a failing take is logged and calls nothing', async () => {
    const { channel, batches, errors } = handOver([], {});
    channel.answers.set('take_opened_packages', nativeError('no main thread'));
    channel.emit('fenn://open-package', 1);
    await settle();
    expect(batches).toEqual([]);
    expect(errors.length).toBeGreaterThan(0);
  });

  it('the Open menu item runs the dialog and hands over the chosen book alone', async () => {
    const { channel, batches } = handOver([], { '/b/c.fenn': [4] });
    await settle();
    channel.answers.set('plugin:dialog|open', () => '/b/c.fenn');
    channel.emit('fenn://menu-open', null);
    await settle();
    expect(batches).toEqual([
      { packages: [{ bytes: new Uint8Array([4]), name: 'c.fenn', path: '/b/c.fenn' }], problems: [] },
    ]);
    channel.answers.set('plugin:dialog|open', () => null);
    channel.emit('fenn://menu-open', null);
    await settle();
    expect(batches).toHaveLength(1);
  });

  it('the Library menu item shows the library', async () => {
    const { channel, showLibrary } = handOver([], {});
    await settle();
    channel.emit('fenn://menu-library', null);
    expect(showLibrary).toHaveBeenCalledTimes(1);
  });

  it('unsubscribing removes all three listeners, also those still registering', async () => {
    const { channel, stop } = handOver([], {});
    stop();
    await settle();
    for (const e of ['fenn://open-package', 'fenn://menu-open', 'fenn://menu-library'])
      expect(channel.listenerCount(e)).toBe(0);
    // After the stop no initial take was made either.
    expect(channel.calls).toEqual([]);
  });

  it('a listener that fails to register is ignored', async () => {
    const channel = fakeChannel({ take_opened_packages: [] });
    channel.failListen.add('fenn://menu-open');
    const errors: unknown[] = [];
    const host = buildHost(
      { showLibrary: () => undefined },
      createHostCommands(() => channel),
      { error: (m: unknown) => errors.push(m) },
    );
    const stop = host.onOpenPackages!(() => undefined);
    await settle();
    expect(channel.listenerCount('fenn://open-package')).toBe(1);
    expect(channel.listenerCount('fenn://menu-library')).toBe(1);
    stop();
    expect(channel.listenerCount('fenn://open-package')).toBe(0);
    expect(errors).toHaveLength(1);
  });
});

describe('default library screen', () => {
  function fakeWindow(screen: string | null) {
    const replace = vi.fn();
    const win = {
      document: { documentElement: { getAttribute: (n: string) => (n === 'data-screen' ? screen : null) } },
      location: { pathname: '/index.html', search: '?book=x', replace },
    } as unknown as Window;
    return { win, replace };
  }
  it('reloads the page on the library screen', () => {
    const { win, replace } = fakeWindow('reader');
    showLibraryByReload(win);
    expect(replace).toHaveBeenCalledWith('/index.html?library');
  });
  it('does nothing while the library is shown', () => {
    const { win, replace } = fakeWindow('library');
    showLibraryByReload(win);
    expect(replace).not.toHaveBeenCalled();
  });
});

describe("the book picker in the learner's words", () => {
  /** The title and file kind the open dialog was asked with, for each call. */
  const asked = (channel: ReturnType<typeof setup>['channel']) =>
    channel.calls
      .filter((c) => c.command === 'plugin:dialog|open')
      .map((c) => {
        const options = c.args!.options as { title: string; filters: { name: string }[] };
        return [options.title, options.filters[0].name];
      });

  it.each([
    ['no language set', undefined, ['Open a book', 'Fennwold book']],
    ['Russian', 'ru', ['Открыть книгу', 'Книга Fennwold']],
    ['Ukrainian', 'uk', ['Відкрити книгу', 'Книга Fennwold']],
  ])("%s: the add button and the Open menu item ask in the settings' language", async (_, language, expected) => {
    const stored = new Map<string, string>();
    if (language) stored.set(settingsKey('default'), JSON.stringify({ language }));
    vi.stubGlobal('localStorage', { getItem: (key: string) => stored.get(key) ?? null });
    try {
      const { channel, commands } = setup({
        launch_info: launch(),
        'plugin:dialog|open': null,
        take_opened_packages: [],
      });
      const host = await createPageHost('', commands);
      host.onOpenPackages!(() => undefined);
      await settle();
      await host.pickPackage!();
      channel.emit('fenn://menu-open', null);
      await settle();
      expect(asked(channel)).toEqual([expected, expected]);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it('follows a change of language between two dialogs', async () => {
    let words = wordsFor('en');
    const { channel, commands } = setup({ 'plugin:dialog|open': null });
    const host = buildHost({ bookKind: () => bookFileKind(words) }, commands);
    await host.pickPackage!();
    words = wordsFor('ru');
    await host.pickPackage!();
    expect(asked(channel)).toEqual([
      ['Open a book', 'Fennwold book'],
      ['Открыть книгу', 'Книга Fennwold'],
    ]);
  });
});
