// @vitest-environment happy-dom
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { startRecords } from './boot';
import { openNodeSqlite } from './node-sqlite';
import { openLearnerStore } from './opener';
import { attempt } from './testing/records';
import { settingsKey } from '../shell/settings-store';

const dir = mkdtempSync(join(tmpdir(), 'fenn-boot-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

describe('the records at page start', () => {
  it("opens the host database and backs up for the launch profile, with the default profile's reader part", async () => {
    const asked: string[] = [];
    const written: { profile: string; text: string }[] = [];
    const host = {
      name: 'framework-linux',
      openSqlDriver: async (profile: string) => {
        asked.push(profile);
        return Object.assign(openNodeSqlite(join(dir, 'year-2.sqlite3')), {
          db: 'sqlite:profiles/year-2.sqlite3',
          path: '',
        });
      },
      backupFolder: async () => ({ name: 'Cloud', path: '/c', file: 'fennwold-progress-year-2.json' }),
      chooseBackupFolder: async () => null,
      stopBackup: async () => undefined,
      writeBackup: async (profile: string, bytes: unknown) => {
        written.push({ profile, text: new TextDecoder().decode(bytes as Uint8Array) });
        return { name: 'Cloud', path: '/c', file: 'fennwold-progress-year-2.json', writtenAt: 5 };
      },
    };
    localStorage.setItem(settingsKey('default'), JSON.stringify({ language: 'uk' }));
    localStorage.setItem(settingsKey('year-2'), JSON.stringify({ language: 'ru' }));
    const boot = startRecords({
      host,
      launchProfile: 'year-2',
      storage: localStorage,
      page: document,
      makeOpener: (options) => openLearnerStore({ ...options, page: { root: document.documentElement } }),
    });
    const state = await boot.opener.ready;
    expect(state).toMatchObject({ kind: 'open', backend: 'sqlite-native' });
    expect(asked).toEqual(['default']);
    expect(boot.opener.profile).toBe('default');
    await expect.poll(() => boot.backups?.state().folder).toBeTruthy();
    if (state.kind === 'open') await state.store.addAttempt(attempt());
    await boot.backups!.write();
    expect(written.map((w) => w.profile)).toEqual(['year-2']);
    expect(JSON.parse(written[0].text).reader.settings).toEqual({ language: 'uk' });
    boot.dispose();
  });

  it('without backup methods there is no schedule; without a host the database worker is asked for', async () => {
    let made = 0;
    const boot = startRecords({
      host: { name: 'browser' },
      makeOpener: (options) => openLearnerStore({ ...options, page: { root: null, hasWorkers: true } }),
      createWorker: () => {
        made += 1;
        throw new Error('no worker in this test');
      },
    });
    expect(boot.backups).toBeUndefined();
    expect(await boot.opener.ready).toMatchObject({
      kind: 'open',
      backend: 'memory',
      error: 'Error: no worker in this test',
    });
    expect(made).toBe(1);
  });
});
