import { createHash, webcrypto } from 'node:crypto';
import { describe, expect, it, vi } from 'vitest';
import { DEFAULT_WORDS } from '../../i18n/catalogues';
import { bookFileKind } from './book-file-kind';
import {
  anchorHeader,
  createHostCommands,
  hostError,
  lastPathComponent,
  ProfileBusyError,
  type HostEnvironment,
} from './commands';
import { fakeChannel, nativeError, settle } from './fake-channel';

interface Measure {
  name: string;
  start: number;
  bytes: number;
}

function setup(answers: Record<string, unknown> = {}, env: Partial<HostEnvironment> = {}) {
  const channel = fakeChannel(answers);
  const measures: Measure[] = [];
  const warnings: unknown[][] = [];
  const performance = {
    now: () => 42,
    measure: (name: string, options?: PerformanceMeasureOptions) => {
      measures.push({ name, start: options?.start as number, bytes: (options?.detail as { bytes: number }).bytes });
      return undefined as unknown as PerformanceMeasure;
    },
  };
  const commands = createHostCommands(() => channel, {
    performance,
    subtle: webcrypto.subtle,
    console: { warn: (...a: unknown[]) => warnings.push(a), error: () => undefined },
    ...env,
  });
  return { channel, commands, measures, warnings };
}

const bytes = (...b: number[]) => new Uint8Array(b);

describe('JSON commands: names, argument keys and answers', () => {
  const item = { key: 'k'.repeat(64), name: 'a.fenn', addedAt: 5 };
  type C = ReturnType<typeof createHostCommands>;
  const cases: [string, (c: C) => Promise<unknown>, string, Record<string, unknown> | undefined, unknown, unknown][] = [
    ['launchInfo', (c) => c.launchInfo(), 'launch_info', undefined, { platform: 'linux' }, { platform: 'linux' }],
    ['takeOpenedPackages', (c) => c.takeOpenedPackages(), 'take_opened_packages', undefined, [], []],
    ['openHelp', (c) => c.openHelp(), 'open_help', undefined, null, undefined],
    ['libraryList', (c) => c.libraryList(), 'library_list', undefined, [item], [item]],
    ['libraryKeys', (c) => c.libraryKeys(), 'library_keys', undefined, { b: 'K' }, { b: 'K' }],
    [
      'libraryRememberKey',
      (c) => c.libraryRememberKey('b', 'K'),
      'library_remember_key',
      { bookId: 'b', key: 'K' },
      'K0',
      'K0',
    ],
    ['libraryRemove', (c) => c.libraryRemove('x'), 'library_remove', { key: 'x' }, null, undefined],
    [
      'libraryAddFile',
      (c) => c.libraryAddFile('/p/a.fenn', 'a.fenn', 'ab', ['r1']),
      'library_add_file',
      { path: '/p/a.fenn', name: 'a.fenn', sha256: 'ab', replaces: ['r1'] },
      item,
      item,
    ],
    ['reviewDraftRead', (c) => c.reviewDraftRead('d'), 'review_draft_read', { key: 'd' }, null, null],
    [
      'reviewDraftWrite',
      (c) => c.reviewDraftWrite('d', 'text'),
      'review_draft_write',
      { key: 'd', text: 'text' },
      null,
      undefined,
    ],
    ['backupStop', (c) => c.backupStop('ann'), 'backup_stop', { profile: 'ann' }, null, undefined],
    ['backupFolder null', (c) => c.backupFolder('ann'), 'backup_folder', { profile: 'ann' }, null, null],
    [
      'backupFolder unwritten',
      (c) => c.backupFolder('ann'),
      'backup_folder',
      { profile: 'ann' },
      { name: 'B', path: '/B', file: 'ann.json', writtenAt: null },
      { name: 'B', path: '/B', file: 'ann.json' },
    ],
    [
      'backupChoose written',
      (c) => c.backupChoose('ann'),
      'backup_choose',
      { profile: 'ann' },
      { name: 'B', path: '/B', file: 'ann.json', writtenAt: 7 },
      { name: 'B', path: '/B', file: 'ann.json', writtenAt: 7 },
    ],
    ['selfTestEndSheet', (c) => c.selfTestEndSheet(), 'self_test_end_sheet', undefined, { ok: true }, { ok: true }],
    ['selfTestHelp', (c) => c.selfTestHelp(), 'self_test_help', undefined, { version: '0.8.0' }, { version: '0.8.0' }],
    [
      'selfTestReport',
      (c) => c.selfTestReport({ ok: true }),
      'self_test_report',
      { result: { ok: true } },
      null,
      undefined,
    ],
    ['selfTestStash', (c) => c.selfTestStash(null), 'self_test_stash', { value: null }, null, undefined],
    ['selfTestUnstash', (c) => c.selfTestUnstash(), 'self_test_unstash', undefined, [1], [1]],
    ['selfTestReadProgress', (c) => c.selfTestReadProgress('b'), 'self_test_read_progress', { bookId: 'b' }, [], []],
    ['selfTestReadRecords', (c) => c.selfTestReadRecords('b'), 'self_test_read_records', { bookId: 'b' }, {}, {}],
  ];

  it.each(cases)('%s', async (_label, run, command, args, answer, result) => {
    const { channel, commands } = setup({ [command]: answer });
    await expect(run(commands)).resolves.toEqual(result);
    expect(channel.calls).toEqual([args === undefined ? { command } : { command, args }]);
  });

  it('sends a copy of the replaced keys, not the caller list', async () => {
    const { channel, commands } = setup({ library_add_file: {} });
    const replaces = ['a'];
    await commands.libraryAddFile('/p', 'n', 'h', replaces);
    expect(channel.calls[0].args!.replaces).toEqual(['a']);
    expect(channel.calls[0].args!.replaces).not.toBe(replaces);
  });

  // The channel delivers a raw answer as an array buffer; the wrappers answer a byte array.
  it.each([
    ['library_read', (c: C) => c.libraryRead('k'), { key: 'k' }, 'libraryRead'],
    [
      'library_read_range',
      (c: C) => c.libraryReadRange('k', 10, 3),
      { key: 'k', start: 10, length: 3 },
      'libraryReadRange',
    ],
  ] as const)('%s answers a byte array and measures its length', async (command, run, args, measure) => {
    const { channel, commands, measures } = setup({ [command]: () => bytes(1, 2, 3).buffer });
    const got = await run(commands);
    expect(got).toBeInstanceOf(Uint8Array);
    expect([...got]).toEqual([1, 2, 3]);
    expect(channel.calls).toEqual([{ command, args }]);
    expect(measures).toEqual([{ name: 'fennwold:host:' + measure, start: 42, bytes: 3 }]);
  });

  it.each([
    ['library_list', (c: C) => c.libraryList(), 'libraryList'],
    ['library_add_file', (c: C) => c.libraryAddFile('/p/a.fenn', 'a.fenn', 'ab', []), 'libraryAdd:file'],
  ] as const)('%s is measured with 0 bytes', async (command, run, measure) => {
    const { commands, measures } = setup({ [command]: [] });
    await run(commands);
    expect(measures).toEqual([{ name: 'fennwold:host:' + measure, start: 42, bytes: 0 }]);
  });
});

describe('commands that carry bytes', () => {
  type C = ReturnType<typeof createHostCommands>;
  const body = bytes(9, 8, 7);
  const cases: [string, (c: C) => Promise<unknown>, string, Record<string, string>, unknown, unknown][] = [
    [
      'library_add without replaced keys',
      (c) => c.libraryAdd('a b.fenn', body),
      'library_add',
      { 'fenn-name': 'a%20b.fenn' },
      { key: 'k' },
      { key: 'k' },
    ],
    [
      'library_add with two keys',
      (c) => c.libraryAdd('a.fenn', body, ['k1', 'k2']),
      'library_add',
      { 'fenn-replaces': 'k1,k2', 'fenn-name': 'a.fenn' },
      { key: 'k' },
      { key: 'k' },
    ],
    [
      'save_file without an anchor',
      (c) => c.saveFile('Notes.json', 'application/json', body),
      'save_file',
      { 'fenn-type': 'application/json', 'fenn-name': 'Notes.json' },
      true,
      true,
    ],
    [
      'save_file cancelled, with an anchor',
      (c) => c.saveFile('p.png', 'image/png', body, { x: 10.456, y: 3, width: 200.004, height: 50.5 }),
      'save_file',
      { 'fenn-type': 'image/png', 'fenn-from': '10.46,3,200,50.5', 'fenn-name': 'p.png' },
      false,
      false,
    ],
    [
      "save_file with the panel's words in the learner's language",
      (c) =>
        c.saveFile('p.svg', 'image/svg+xml', body, undefined, { title: 'Зберегти зображення', filter: 'SVG & co' }),
      'save_file',
      {
        'fenn-type': 'image/svg+xml',
        'fenn-title':
          '%D0%97%D0%B1%D0%B5%D1%80%D0%B5%D0%B3%D1%82%D0%B8%20%D0%B7%D0%BE%D0%B1%D1%80%D0%B0%D0%B6%D0%B5%D0%BD%D0%BD%D1%8F',
        'fenn-filter': 'SVG%20%26%20co',
        'fenn-name': 'p.svg',
      },
      true,
      true,
    ],
    [
      'print_pdf',
      (c) => c.printPdf('Print edition.pdf', body),
      'print_pdf',
      { 'fenn-name': 'Print%20edition.pdf' },
      null,
      undefined,
    ],
    ['show_pdf', (c) => c.showPdf('x.pdf', body), 'show_pdf', { 'fenn-name': 'x.pdf' }, null, undefined],
    [
      'backup_write names the profile',
      (c) => c.backupWrite('ann', body),
      'backup_write',
      { 'fenn-name': 'ann' },
      { name: 'B', path: '/B', file: 'f', writtenAt: null },
      { name: 'B', path: '/B', file: 'f' },
    ],
  ];

  it.each(cases)('%s', async (_label, run, command, headers, answer, result) => {
    const { channel, commands } = setup({ [command]: answer });
    await expect(run(commands)).resolves.toEqual(result);
    expect(channel.calls).toHaveLength(1);
    const call = channel.calls[0];
    expect(call.command).toBe(command);
    expect(call.args).toBeUndefined();
    expect(call.body).toBe(body);
    expect(call.headers).toEqual(headers);
  });

  it('encodes the name as a URI component; fenn-name wins over an extra header', async () => {
    const { channel, commands } = setup({ library_add: {} });
    await commands.invokeWithBytes('library_add', "Über Größe (2)!~*'.fenn", body, { 'fenn-name': 'x', other: 'y' });
    expect(channel.calls[0].headers).toEqual({ other: 'y', 'fenn-name': "%C3%9Cber%20Gr%C3%B6%C3%9Fe%20(2)!~*'.fenn" });
    expect(decodeURIComponent(channel.calls[0].headers!['fenn-name'])).toBe("Über Größe (2)!~*'.fenn");
  });

  it('measures an upload with the package length', async () => {
    const { commands, measures } = setup({ library_add: { key: 'k' } });
    await commands.libraryAdd('a', body);
    expect(measures).toEqual([{ name: 'fennwold:host:libraryAdd:upload', start: 42, bytes: 3 }]);
  });
});

describe('errors', () => {
  type C = ReturnType<typeof createHostCommands>;
  // Wrappers that turn the native sentence into an error object.
  const wrapped: [string, (c: C) => Promise<unknown>][] = [
    ['take_opened_packages', (c) => c.takeOpenedPackages()],
    ['library_list', (c) => c.libraryList()],
    ['library_read', (c) => c.libraryRead('k')],
    ['library_add', (c) => c.libraryAdd('n', bytes(1))],
    ['save_file', (c) => c.saveFile('n', 't', bytes(1))],
    ['backup_write', (c) => c.backupWrite('p', bytes(1))],
    ['review_draft_read', (c) => c.reviewDraftRead('k')],
    ['open_help', (c) => c.openHelp()],
  ];
  it.each(wrapped)('%s rejects with an error carrying the sentence', async (command, run) => {
    const { commands, measures } = setup({ [command]: nativeError('the shelf folder cannot be read') });
    const err = await run(commands).catch((e: unknown) => e);
    expect(err).toBeInstanceOf(Error);
    expect((err as Error).message).toBe('the shelf folder cannot be read');
    expect(measures).toEqual([]);
  });

  // Wrappers that pass the native string through unchanged.
  const raw: [string, (c: C) => Promise<unknown>][] = [
    ['launch_info', (c) => c.launchInfo()],
    ['self_test_report', (c) => c.selfTestReport({})],
    ['self_test_stash', (c) => c.selfTestStash(1)],
    ['self_test_unstash', (c) => c.selfTestUnstash()],
    ['self_test_end_sheet', (c) => c.selfTestEndSheet()],
    ['self_test_read_records', (c) => c.selfTestReadRecords('b')],
  ];
  it.each(raw)('%s rejects with the native string itself', async (command, run) => {
    const { commands } = setup({ [command]: nativeError('no self-test is running') });
    await expect(run(commands)).rejects.toBe('no self-test is running');
  });

  it('hostError keeps error objects and wraps anything else', () => {
    const e = new TypeError('x');
    expect(hostError(e)).toBe(e);
    expect(hostError('sentence').message).toBe('sentence');
    expect(hostError(404).message).toBe('404');
  });

  it('self_test_progress is not awaited and its failure is swallowed', async () => {
    const { channel, commands } = setup({ self_test_progress: nativeError('gone') });
    const unhandled = vi.fn();
    process.on('unhandledRejection', unhandled);
    expect(commands.selfTestProgress({ check: 'boot', phase: 'start' })).toBeUndefined();
    await settle();
    process.off('unhandledRejection', unhandled);
    expect(unhandled).not.toHaveBeenCalled();
    expect(channel.calls).toEqual([
      { command: 'self_test_progress', args: { event: { check: 'boot', phase: 'start' } } },
    ]);
  });
});

describe('timing', () => {
  it('starts at 0 without a clock and answers the result when the measure itself fails', async () => {
    const seen: { name: string; start: unknown }[] = [];
    const noClock = {
      measure: (name: string, o?: PerformanceMeasureOptions) => void seen.push({ name, start: o?.start }),
    };
    const clockOnly = {
      now: () => 1,
      measure: () => {
        throw new DOMException('no such mark', 'SyntaxError');
      },
    };
    for (const performance of [noClock, clockOnly]) {
      const { commands } = setup(
        { library_read: [1, 2] },
        { performance: performance as unknown as HostEnvironment['performance'] },
      );
      expect([...(await commands.libraryRead('k'))]).toEqual([1, 2]);
    }
    expect(seen).toEqual([{ name: 'fennwold:host:libraryRead', start: 0 }]);
  });
});

describe('launch information cache', () => {
  it('two early requests share one native call', async () => {
    const { channel, commands } = setup({ launch_info: { profile: 'default' } });
    const [a, b] = await Promise.all([commands.launchInfo(), commands.launchInfo()]);
    expect(a).toBe(b);
    expect(channel.calls).toHaveLength(1);
  });

  it('a failure stays cached: the page never asks twice', async () => {
    const { channel, commands } = setup({ launch_info: nativeError('no') });
    await expect(commands.launchInfo()).rejects.toBe('no');
    channel.answers.set('launch_info', () => ({ profile: 'x' }));
    await expect(commands.launchInfo()).rejects.toBe('no');
    expect(channel.calls).toHaveLength(1);
  });
});

describe('profile database', () => {
  it('a busy profile becomes a ProfileBusy error with the rest of the sentence', async () => {
    const { commands } = setup({
      open_profile_db: nativeError('profile-busy:  the profile ann is open in another window '),
    });
    const err = await commands.openProfileDb('ann').catch((e: unknown) => e);
    expect(err).toBeInstanceOf(ProfileBusyError);
    expect((err as Error).name).toBe('ProfileBusy');
    expect((err as Error).message).toBe('the profile ann is open in another window');
  });

  it('other failures become plain errors', async () => {
    const { commands } = setup({ open_profile_db: nativeError('profile Ann: use 1 to 64 lower-case letters') });
    const err = (await commands.openProfileDb('Ann').catch((e: unknown) => e)) as Error;
    expect(err.name).toBe('Error');
    expect(err.message).toBe('profile Ann: use 1 to 64 lower-case letters');
  });

  it('answers a driver over the SQL plug-in with db and path', async () => {
    const db = 'sqlite:profiles/ann.sqlite3';
    const { channel, commands } = setup({
      open_profile_db: { db, path: '/d/profiles/ann.sqlite3' },
      'plugin:sql|select': [{ n: 1 }],
    });
    const driver = await commands.openProfileDb('ann');
    expect(driver.db).toBe(db);
    expect(driver.path).toBe('/d/profiles/ann.sqlite3');
    expect(await driver.all('SELECT ? AS n', [1])).toEqual([{ n: 1 }]);
    expect(channel.calls).toEqual([
      { command: 'open_profile_db', args: { profile: 'ann' } },
      { command: 'plugin:sql|select', args: { db, query: 'SELECT ? AS n', values: [1] } },
    ]);
  });
});

describe('handed-over files and adding packages', () => {
  const sha = (b: Uint8Array) => createHash('sha256').update(b).digest('hex');

  it('reads a handed file as a package and measures it', async () => {
    const { channel, commands, measures } = setup({ 'plugin:fs|read_file': [80, 75, 5, 6] });
    const pkg = await commands.readHandedFile('/home/ann/Books/Optics.fenn');
    expect(pkg).toEqual({ bytes: bytes(80, 75, 5, 6), name: 'Optics.fenn', path: '/home/ann/Books/Optics.fenn' });
    expect(channel.calls).toEqual([{ command: 'plugin:fs|read_file', args: { path: '/home/ann/Books/Optics.fenn' } }]);
    expect(measures).toEqual([{ name: 'fennwold:host:readFile', start: 42, bytes: 4 }]);
  });

  it('a failed read passes its rejection through unchanged', async () => {
    const { commands } = setup({ 'plugin:fs|read_file': nativeError('forbidden path: /etc/passwd') });
    await expect(commands.readHandedFile('/etc/passwd')).rejects.toBe('forbidden path: /etc/passwd');
  });

  it.each([
    ['/a/b/c.fenn', 'c.fenn'],
    ['C:\\Books\\c.fenn', 'c.fenn'],
    ['mixed/dir\\c.fenn', 'c.fenn'],
    ['/a/b/', '/a/b/'],
    ['plain.fenn', 'plain.fenn'],
  ])('last component of %s is %s', (path, name) => {
    expect(lastPathComponent(path)).toBe(name);
  });

  it('bytes read from a file are added by path with their SHA-256; a copy goes by upload', async () => {
    const { channel, commands, measures } = setup({
      'plugin:fs|read_file': () => bytes(1, 2, 3, 4).buffer,
      library_add_file: { key: 'by-path' },
      library_add: { key: 'by-upload' },
    });
    const pkg = await commands.readHandedFile('/b/x.fenn');
    expect(await commands.addPackage('x.fenn', pkg.bytes, ['old'])).toEqual({ key: 'by-path' });
    expect(channel.calls[1]).toEqual({
      command: 'library_add_file',
      args: { path: '/b/x.fenn', name: 'x.fenn', sha256: sha(pkg.bytes), replaces: ['old'] },
    });
    expect(await commands.addPackage('x.fenn', pkg.bytes.slice())).toEqual({ key: 'by-upload' });
    expect(channel.calls[2].command).toBe('library_add');
    expect(channel.calls[2].headers).toEqual({ 'fenn-name': 'x.fenn' });
    expect(measures.map((m) => m.name)).toEqual([
      'fennwold:host:readFile',
      'fennwold:host:libraryAdd:file',
      'fennwold:host:libraryAdd:upload',
    ]);
  });

  it('a refused add by path warns and uploads; the caller sees the upload', async () => {
    const { channel, commands, warnings } = setup({
      'plugin:fs|read_file': [1, 2],
      library_add_file: nativeError('/b/x.fenn was not handed over by Fennwold'),
      library_add: { key: 'up' },
    });
    const pkg = await commands.readHandedFile('/b/x.fenn');
    await expect(commands.addPackage('x.fenn', pkg.bytes, ['k1', 'k2'])).resolves.toEqual({ key: 'up' });
    expect(channel.calls.map((c) => c.command)).toEqual(['plugin:fs|read_file', 'library_add_file', 'library_add']);
    expect(channel.calls[2].headers).toEqual({ 'fenn-replaces': 'k1,k2', 'fenn-name': 'x.fenn' });
    expect(warnings).toHaveLength(1);
    expect(warnings[0][0]).toBe('Fennwold: x.fenn could not be added from its file; sending its bytes instead');
    expect((warnings[0][1] as Error).message).toBe('/b/x.fenn was not handed over by Fennwold');
  });

  it.each([
    ['no digest service', undefined],
    ['a failing digest service', { digest: () => Promise.reject(new Error('no')) }],
  ])('with %s the bytes are uploaded', async (_label, subtle) => {
    const { channel, commands } = setup(
      { 'plugin:fs|read_file': [1], library_add: { key: 'up' } },
      { subtle: subtle as HostEnvironment['subtle'] },
    );
    // An explicit undefined must not fall back to the page's own service.
    const noGlobal = vi.spyOn(globalThis, 'crypto', 'get').mockReturnValue(undefined as unknown as Crypto);
    try {
      const pkg = await commands.readHandedFile('/b/x.fenn');
      await commands.addPackage('x.fenn', pkg.bytes);
    } finally {
      noGlobal.mockRestore();
    }
    expect(channel.calls.map((c) => c.command)).toEqual(['plugin:fs|read_file', 'library_add']);
  });
});

describe('Open dialogs', () => {
  function dialog(answer: unknown, file: unknown = [1, 2]) {
    return setup({ 'plugin:dialog|open': answer, 'plugin:fs|read_file': file, library_add: { key: 'u' } });
  }

  it('picking a book sends the frozen options and reads the chosen file', async () => {
    const { channel, commands } = dialog('/home/ann/b.fenn');
    const pkg = await commands.pickBook(bookFileKind(DEFAULT_WORDS));
    expect(pkg).toEqual({ bytes: bytes(1, 2), name: 'b.fenn', path: '/home/ann/b.fenn' });
    const options = channel.calls[0].args!.options as Record<string, unknown>;
    expect(Object.isFrozen(options)).toBe(true);
    expect(options).toEqual({
      title: 'Open a book',
      multiple: false,
      directory: false,
      filters: [{ name: 'Fennwold book', extensions: ['fenn'] }],
    });
  });

  it('a cancelled dialog gives null and reads nothing', async () => {
    const { channel, commands } = dialog(null);
    expect(await commands.pickBook(bookFileKind(DEFAULT_WORDS))).toBeNull();
    expect(await commands.pickFile({ name: 'Progress file', extensions: ['json'] })).toBeNull();
    expect(channel.calls.map((c) => c.command)).toEqual(['plugin:dialog|open', 'plugin:dialog|open']);
  });

  it('picking a file names it in the title and filter; its bytes are not remembered or measured', async () => {
    const { channel, commands, measures } = dialog('C:\\exports\\ann.json', [123, 125]);
    const extensions = ['json'];
    const file = await commands.pickFile({ name: 'Progress file', extensions });
    expect(file).toEqual({ bytes: bytes(123, 125), name: 'ann.json' });
    const options = channel.calls[0].args!.options as { title: string; filters: { extensions: string[] }[] };
    expect(options.title).toBe('Open Progress file');
    expect(options.filters).toEqual([{ name: 'Progress file', extensions: ['json'] }]);
    expect(options.filters[0].extensions).not.toBe(extensions);
    expect(measures).toEqual([]);
    await commands.addPackage('ann.json', file!.bytes);
    expect(channel.calls.at(-1)!.command).toBe('library_add');
  });

  it("a kind with a title of its own, in the learner's words, gives the dialog that title", async () => {
    const { channel, commands } = dialog(null);
    await commands.pickFile({ name: 'Прогресс Fennwold', extensions: ['json'], title: 'Открыть прогресс Fennwold' });
    const options = channel.calls[0].args!.options as { title: string; filters: { name: string }[] };
    expect(options.title).toBe('Открыть прогресс Fennwold');
    expect(options.filters[0].name).toBe('Прогресс Fennwold');
  });
});

describe('events', () => {
  it('delivers the count of handed-over books and the two menu items', async () => {
    const { channel, commands } = setup();
    const counts: unknown[] = [];
    const menu: unknown[][] = [];
    const stop = await commands.onPackagesOpened((n) => counts.push(n));
    await commands.onMenuOpen((...a: unknown[]) => menu.push(['open', ...a]));
    await commands.onMenuLibrary((...a: unknown[]) => menu.push(['library', ...a]));
    channel.emit('fenn://open-package', 2);
    channel.emit('fenn://menu-open', null);
    channel.emit('fenn://menu-library', null);
    expect(counts).toEqual([2]);
    expect(menu).toEqual([['open'], ['library']]);
    stop();
    channel.emit('fenn://open-package', 1);
    expect(counts).toEqual([2]);
  });
});

describe('anchor rectangle', () => {
  it.each([
    [{ x: 10.456, y: 3, width: 200.004, height: 50.5 }, '10.46,3,200,50.5'],
    [{ x: 0.005, y: -0.001, width: 1.005, height: 99.999 }, '0.01,0,1,100'],
  ])('%j is sent as %s', (rect, text) => {
    expect(anchorHeader(rect)).toBe(text);
  });
});
