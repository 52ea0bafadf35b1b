// @vitest-environment happy-dom
import { cleanup, fireEvent, render, waitFor } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_WORDS } from '../i18n';
import { type BackupFolder, type BackupHost, BackupSchedule } from './backup-schedule';
import { BackupView, backupTime } from './backup-view';
import type { StoreBackend, StoreOpener, StoreState } from './opener';
import { progressFileOf } from './progress-file';
import { MemoryStore } from './store';
import { attempt } from './testing/records';
import { settledOpener } from './testing/open-opener';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const folderOf = (writtenAt?: number): BackupFolder => ({
  name: 'Cloud',
  path: '/home/l/Cloud',
  file: 'fennwold-progress.json',
  ...(writtenAt === undefined ? {} : { writtenAt }),
});

/** A host that records its calls; writes answer after `delay` ms of fake time. */
function fakeHost(initial: BackupFolder | null | Error, delay = 0) {
  const calls: string[] = [];
  const written: string[] = [];
  let running = 0;
  let overlapped = false;
  let clock = 1000;
  const host: BackupHost & { chosen: BackupFolder | null; failWrites?: string } = {
    chosen: null,
    backupFolder: async (profile) => {
      calls.push(`folder ${profile}`);
      if (initial instanceof Error) throw initial;
      return initial;
    },
    chooseBackupFolder: async (profile) => {
      calls.push(`choose ${profile}`);
      return host.chosen;
    },
    stopBackup: async (profile) => {
      calls.push(`stop ${profile}`);
    },
    writeBackup: async (profile, bytes) => {
      calls.push(`write ${profile}`);
      running += 1;
      if (running > 1) overlapped = true;
      if (delay > 0) await new Promise((r) => setTimeout(r, delay));
      running -= 1;
      if (host.failWrites) throw new Error(host.failWrites);
      written.push(new TextDecoder().decode(bytes));
      clock += 1000;
      return folderOf(clock);
    },
  };
  return { host, calls, written, overlapped: () => overlapped };
}

/** An opener already open on a store. */
function openerOn(store: MemoryStore, backend: StoreBackend = 'sqlite-native'): StoreOpener {
  return settledOpener({ kind: 'open', store, backend });
}

const exportText = (store: MemoryStore) => progressFileOf(store, { storage: undefined }, 'default');

async function withBook(): Promise<MemoryStore> {
  const store = new MemoryStore();
  await store.installBook({ bookId: 'b', version: '1', installedAt: 1 });
  return store;
}

function page() {
  const listeners = new Set<() => void>();
  return {
    visibilityState: 'visible' as DocumentVisibilityState,
    addEventListener: (_: 'visibilitychange', l: () => void) => void listeners.add(l),
    removeEventListener: (_: 'visibilitychange', l: () => void) => void listeners.delete(l),
    hide() {
      this.visibilityState = 'hidden';
      listeners.forEach((l) => l());
    },
  };
}

describe('the backup schedule', () => {
  it('writes once there is progress, within a minute, and not again without a change', async () => {
    vi.useFakeTimers();
    const store = await withBook();
    const { host, written } = fakeHost(folderOf());
    const schedule = new BackupSchedule(host, openerOn(store), { exportText });
    await vi.advanceTimersByTimeAsync(60000);
    expect(written).toEqual([]); // a book row alone is no progress
    await store.addAttempt(attempt());
    await vi.advanceTimersByTimeAsync(60000);
    expect(written).toHaveLength(1);
    expect(written[0]).toBe((await exportText(store)).text);
    expect(schedule.state().folder?.writtenAt).toBe(2000);
    await vi.advanceTimersByTimeAsync(120000);
    expect(written).toHaveLength(1);
    schedule.dispose();
  });

  it('writes when the page is hidden, and chains writes so that two never overlap', async () => {
    vi.useFakeTimers();
    const store = await withBook();
    await store.addAttempt(attempt());
    const p = page();
    const fake = fakeHost(folderOf(), 500);
    const schedule = new BackupSchedule(fake.host, openerOn(store), { exportText, page: p });
    await vi.advanceTimersByTimeAsync(0);
    p.hide();
    await vi.advanceTimersByTimeAsync(100);
    expect(fake.calls.at(-1)).toBe('write default');
    // Asked while the first write is still running: each waits for the one before.
    await store.addAttempt(attempt({ ts: 11 }));
    void schedule.write();
    void schedule.write();
    await vi.advanceTimersByTimeAsync(2000);
    expect(fake.written).toHaveLength(2);
    expect(fake.overlapped()).toBe(false);
    schedule.dispose();
  });

  it.each([
    ['a store in memory', 'memory' as StoreBackend, folderOf()],
    ['backup off', 'sqlite-native' as StoreBackend, null],
  ])('never writes with %s', async (_, backend, folder) => {
    const store = await withBook();
    await store.addAttempt(attempt());
    const fake = fakeHost(folder);
    const schedule = new BackupSchedule(fake.host, openerOn(store, backend), { exportText });
    await schedule.write();
    expect(fake.written).toEqual([]);
  });

  it('asks about the profile it is given, and a failed first question turns backup off with the problem', async () => {
    const fake = fakeHost(new Error('the main thread did not answer'));
    const schedule = new BackupSchedule(fake.host, openerOn(new MemoryStore()), { exportText, profile: 'year-2' });
    await vi.waitFor(() => expect(schedule.state().folder).toBeNull());
    expect(schedule.state().problem).toBe('the main thread did not answer');
    expect(fake.calls).toEqual(['folder year-2']);
  });

  it('choosing: cancel changes nothing, an empty folder is written at once, a folder with a backup waits for Replace', async () => {
    const store = await withBook();
    await store.addAttempt(attempt());
    const fake = fakeHost(null);
    const schedule = new BackupSchedule(fake.host, openerOn(store), { exportText });
    await vi.waitFor(() => expect(schedule.state().folder).toBeNull());
    expect(await schedule.choose()).toBeNull();
    expect(schedule.state()).toEqual({ folder: null });

    fake.host.chosen = folderOf();
    await schedule.choose();
    expect(fake.written).toHaveLength(1);

    fake.host.chosen = folderOf(500);
    await schedule.choose();
    expect(schedule.state()).toEqual({ folder: folderOf(500), existing: true });
    await schedule.write();
    expect(fake.written).toHaveLength(1);
    // Replace writes even though the text did not change since the last write.
    await schedule.replace();
    expect(fake.written).toHaveLength(2);
    expect(schedule.state().existing).toBeUndefined();

    await schedule.stop();
    expect(schedule.state()).toEqual({ folder: null });
    expect(fake.calls.at(-1)).toBe('stop default');
  });

  it('a failed write keeps the folder and shows the problem; the next write tries again', async () => {
    const store = await withBook();
    await store.addAttempt(attempt());
    const fake = fakeHost(folderOf());
    fake.host.failWrites = 'the folder /home/l/Cloud is not there any more: choose a folder again in Settings';
    const schedule = new BackupSchedule(fake.host, openerOn(store), { exportText });
    await vi.waitFor(() => expect(schedule.state().folder).toBeTruthy());
    await schedule.write();
    expect(schedule.state()).toEqual({ folder: folderOf(), problem: fake.host.failWrites });
    fake.host.failWrites = undefined;
    await schedule.write();
    expect(fake.written).toHaveLength(1);
    expect(schedule.state().problem).toBeUndefined();
  });

  it('after a reload, a file it wrote itself is replaced as progress changes; any other file waits for Replace', async () => {
    const store = await withBook();
    await store.addAttempt(attempt());
    const memory = new Map<string, string>();
    const kept = {
      getItem: (k: string) => memory.get(k) ?? null,
      setItem: (k: string, v: string) => void memory.set(k, v),
      removeItem: (k: string) => void memory.delete(k),
    };
    const first = fakeHost(folderOf());
    const before = new BackupSchedule(first.host, openerOn(store), { exportText, memory: kept });
    await vi.waitFor(() => expect(before.state().folder).toBeTruthy());
    await before.write();
    expect(memory.get('fennwold:backup-written:default')).toBe('2000');
    before.dispose();

    const mine = fakeHost(folderOf(2000));
    const reloaded = new BackupSchedule(mine.host, openerOn(store), { exportText, memory: kept });
    await vi.waitFor(() => expect(reloaded.state().folder).toBeTruthy());
    expect(reloaded.state().existing).toBeUndefined();
    await reloaded.write();
    expect(mine.written).toHaveLength(1);

    const theirs = fakeHost(folderOf(7));
    const other = new BackupSchedule(theirs.host, openerOn(store), { exportText, memory: kept });
    await vi.waitFor(() => expect(other.state().folder).toBeTruthy());
    expect(other.state().existing).toBe(true);
    await other.write();
    expect(theirs.written).toEqual([]);
  });
});

describe('the backup view', () => {
  async function view(initial: BackupFolder | null) {
    const store = await withBook();
    await store.addAttempt(attempt());
    const fake = fakeHost(initial);
    const schedule = new BackupSchedule(fake.host, openerOn(store), { exportText });
    const announced: string[] = [];
    const v = render(<BackupView schedule={schedule} words={DEFAULT_WORDS} announce={(t) => announced.push(t)} />);
    const root = () => v.container.querySelector('[data-backup]') as HTMLElement;
    return { fake, schedule, announced, root, v };
  }
  const buttons = (root: HTMLElement) => [...root.querySelectorAll('button')].map((b) => b.textContent);

  it('says it is off and offers a folder; choosing one announces where the progress goes', async () => {
    const { fake, root, announced } = await view(null);
    await waitFor(() => expect(root().dataset.backup).toBe('off'));
    expect(root().textContent).toContain(
      'Off. Choose a folder, such as one that Nextcloud, Syncthing or Dropbox keeps in sync',
    );
    expect(buttons(root())).toEqual(['Choose a folder…']);
    fake.host.chosen = folderOf();
    fireEvent.click(root().querySelector('button')!);
    await waitFor(() => expect(announced).toEqual(['Your progress is backed up to the folder Cloud.']));
    expect(root().dataset.backup).toBe('on');
    expect(root().dataset.backupFolder).toBe('/home/l/Cloud');
    expect(root().querySelector('[data-backup-written]')?.textContent).toBe(`Last written ${backupTime(2000, 'en')}.`);
    expect(buttons(root())).toEqual(['Change the folder…', 'Turn off']);
  });

  it('an existing file offers Replace; every button is disabled while an action runs', async () => {
    const { fake, root, announced } = await view(null);
    await waitFor(() => expect(root().dataset.backup).toBe('off'));
    fake.host.chosen = folderOf(5000);
    fireEvent.click(root().querySelector('button')!);
    await waitFor(() => expect(root().dataset.backup).toBe('existing'));
    expect(root().textContent).toContain(
      `The folder already holds fennwold-progress.json, written ${backupTime(5000, 'en')}.`,
    );
    expect(buttons(root())).toEqual(['Replace it with the progress here', 'Change the folder…', 'Turn off']);
    let release: (() => void) | undefined;
    const write = fake.host.writeBackup;
    fake.host.writeBackup = (p, b) => new Promise((r) => (release = () => r(write(p, b))));
    fireEvent.click(root().querySelector('button')!);
    await waitFor(() => expect([...root().querySelectorAll('button')].every((b) => b.disabled)).toBe(true));
    fireEvent.click([...root().querySelectorAll('button')].find((b) => b.textContent === 'Turn off')!);
    expect(fake.calls.filter((c) => c.startsWith('stop'))).toEqual([]);
    await waitFor(() => expect(release).toBeDefined());
    release!();
    await waitFor(() => expect(announced.at(-1)).toBe('Your progress is backed up to the folder Cloud.'));
    expect(root().dataset.backup).toBe('on');
    await waitFor(() => expect([...root().querySelectorAll('button')].some((b) => b.disabled)).toBe(false));
  });

  it('a write that fails shows an alert; turning off announces that the file stays', async () => {
    const { fake, schedule, root, announced } = await view(folderOf());
    await waitFor(() => expect(root().dataset.backup).toBe('on'));
    expect(root().textContent).toContain('On: fennwold-progress.json in the folder Cloud, written again as you study.');
    expect(root().textContent).toContain('Not written yet: it is written once there is progress to keep.');
    fake.host.failWrites = 'disk full';
    await schedule.write();
    await waitFor(() =>
      expect(root().querySelector('[role="alert"]')?.textContent).toBe(
        'Your progress could not be written to the folder Cloud: disk full',
      ),
    );
    fireEvent.click([...root().querySelectorAll('button')].find((b) => b.textContent === 'Turn off')!);
    await waitFor(() => expect(root().dataset.backup).toBe('off'));
    expect(announced).toEqual(['Automatic backup is off. The file already in the folder stays.']);
  });

  it('asks first, with no buttons', async () => {
    const { root } = await view(null);
    expect(root().dataset.backup).toBe('asking');
    expect(root().querySelectorAll('button')).toHaveLength(0);
  });

  it('writes times as UTC when the platform cannot format them in the language', () => {
    expect(backupTime(Date.UTC(2026, 2, 5, 9, 7), 'not a language tag!')).toBe('2026-03-05 09:07');
  });
});
