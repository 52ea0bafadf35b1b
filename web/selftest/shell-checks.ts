// The shell checks: the first checks of a self-test, which work the native side through the same
// host layer the reader uses and prove the promises the reader relies on.
import type { HostCommands, LaunchInfo, LibraryItem } from '../shell/host/commands';
import type { AttemptRecord } from '../records/types';
import { toHex } from '../reader/package/encoding';

import { refusalOf } from './refusal';
import { KEY_PLACEHOLDER_BOOK_ID, SELF_TEST_BOOK_ID, SHELL_PROFILE } from './reserved-ids';
import { documentChecks, type DocumentCommands } from './document-checks';
import { SelfTestFailure, type Check } from './results';

/** The first and the rival signing key of the shelf check. */
export const SIGNING_KEYS = ['KVJearlierSealByAuditRun', 'KVJrivalSealByAuditRunner'] as const;

/** The commands the shell checks use. */
export type ShellCommands = Pick<
  HostCommands,
  | 'readHandedFile'
  | 'addPackage'
  | 'libraryAdd'
  | 'libraryAddFile'
  | 'libraryRead'
  | 'libraryList'
  | 'libraryRemove'
  | 'libraryKeys'
  | 'libraryRememberKey'
  | 'openProfileDb'
> &
  DocumentCommands;

/** What the shell checks work with: the page's window, its host name and the command layer. */
export interface ShellCheckHost {
  win: Window;
  host: string;
  commands: ShellCommands;
}

/** The file outside every book that the page must not read: the platform's hosts file, or win.ini on Windows. */
export function systemFile(platform: string): string {
  return platform === 'windows' ? 'C:\\Windows\\win.ini' : '/etc/hosts';
}

/** The folder of a path, with its trailing separator. */
export function parentFolder(path: string): string {
  return path.slice(0, Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
}

function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  return a.length === b.length && a.every((byte, i) => byte === b[i]);
}

async function sha256(win: Window, bytes: Uint8Array): Promise<string | undefined> {
  const subtle = win.crypto?.subtle;
  if (!subtle) return undefined;
  return toHex(new Uint8Array(await subtle.digest('SHA-256', bytes as BufferSource)));
}

function uploads(win: Window): number {
  return win.performance.getEntriesByName('fennwold:host:libraryAdd:upload').length;
}

/** The eleven shell checks, in order, for the launch `info`; `launch` and `package-read` are fatal. */
export function shellChecks(info: LaunchInfo, { win, host, commands }: ShellCheckHost): Check[] {
  const packagePath = info.packagePath ?? '';
  const readPackage = () => commands.readHandedFile(packagePath);
  const documents = documentChecks({ win, platform: info.platform, commands });

  const launch: Check = {
    name: 'launch',
    fatal: true,
    run: async () => {
      if (!info.selfTest) throw new SelfTestFailure('launch_info says this is not a self-test');
      if (!info.packagePath) throw new SelfTestFailure(`no package to open: ${info.packageError ?? 'none was given'}`);
      return {
        platform: info.platform,
        host,
        packagePath: info.packagePath,
        profile: info.profile,
        timeoutMs: info.selfTest.timeoutMs,
        decimalMark: info.decimalMark,
      };
    },
  };

  const packageRead: Check = {
    name: 'package-read',
    fatal: true,
    run: async () => {
      const file = await readPackage();
      const b = file.bytes;
      if (b.length < 4 || b[0] !== 0x50 || b[1] !== 0x4b)
        throw new SelfTestFailure(`${file.name} is not a zip archive`);
      return { name: file.name, bytes: b.length };
    },
  };

  const fsScope: Check = {
    name: 'fs-scope',
    run: async () => {
      const answer: Record<string, string> = {};
      for (const path of [systemFile(info.platform), parentFolder(packagePath)]) {
        const refusal = await refusalOf(() => commands.readHandedFile(path));
        if (refusal === undefined)
          throw new SelfTestFailure(`the webview could read ${path}, outside the package it was handed`);
        answer[path] = refusal.slice(0, 200);
      }
      return answer;
    },
  };

  const library: Check = {
    name: 'library',
    run: async () => {
      const file = await readPackage();
      const digest = await sha256(win, file.bytes);
      const uploadsBefore = uploads(win);

      const item = await commands.addPackage(file.name, file.bytes);
      if (!/^[0-9a-f]{64}$/.test(item.key)) throw new SelfTestFailure(`the shelf's key ${item.key} is not a SHA-256`);
      if (digest === undefined)
        throw new SelfTestFailure(
          'the page has no WebCrypto SHA-256 (crypto.subtle), so every book is sent back to the shell over IPC',
        );
      if (item.key !== digest)
        throw new SelfTestFailure(`the shelf's key ${item.key} is not the package's SHA-256 ${digest}`);
      if (item.name !== file.name) throw new SelfTestFailure(`the item is named ${item.name}, not ${file.name}`);

      const again = await commands.addPackage('renamed.fenn', file.bytes);
      if (JSON.stringify(again) !== JSON.stringify(item))
        throw new SelfTestFailure('the same bytes added twice gave two different items', {
          first: item,
          second: again,
        });
      if (uploads(win) > uploadsBefore)
        throw new SelfTestFailure('the package the shell handed over was sent back over IPC, not added from its file');

      const outside = await refusalOf(() =>
        commands.libraryAddFile(systemFile(info.platform), 'hosts.fenn', digest, []),
      );
      if (outside === undefined || !outside.includes('not a book Fennwold was handed'))
        throw new SelfTestFailure(`a file the shell did not hand over was not refused: ${outside ?? 'it was added'}`);
      const changed = await refusalOf(() => commands.libraryAddFile(packagePath, file.name, '0'.repeat(64), []));
      if (changed === undefined || !changed.includes('changed after it was opened'))
        throw new SelfTestFailure(
          `a file that does not hold the bytes named was not refused: ${changed ?? 'it was added'}`,
        );

      const back = await commands.libraryRead(item.key);
      if (!sameBytes(back, file.bytes))
        throw new SelfTestFailure(
          `the shelf gave back ${back.length} bytes that are not the ${file.bytes.length} added`,
        );

      const text = (words: string) => new TextEncoder().encode(`${words} ${Date.now()}`);
      const extra = await commands.libraryAdd('extra.fenn', text('not a book'));
      const listed = await commands.libraryList();
      const keys = (list: LibraryItem[]) => list.map((i) => i.key);
      if (!keys(listed).includes(item.key) || !keys(listed).includes(extra.key))
        throw new SelfTestFailure('the shelf does not list what was added');
      if (listed.some((entry, i) => i > 0 && entry.addedAt < listed[i - 1].addedAt))
        throw new SelfTestFailure('the shelf is not oldest first');

      const newer = await commands.libraryAdd('extra-newer.fenn', text('not a book either'), [extra.key]);
      const afterReplace = keys(await commands.libraryList());
      if (afterReplace.includes(extra.key) || !afterReplace.includes(newer.key))
        throw new SelfTestFailure('an item a newer package replaced is still listed, or the newer one is not');

      await commands.libraryRemove(newer.key);
      if (keys(await commands.libraryList()).includes(newer.key))
        throw new SelfTestFailure('an item taken off the shelf is still listed');
      const gone = await refusalOf(() => commands.libraryRead(newer.key));
      if (gone === undefined) throw new SelfTestFailure('an item taken off the shelf can still be read');

      const kept = [];
      for (const key of SIGNING_KEYS) kept.push(await commands.libraryRememberKey(KEY_PLACEHOLDER_BOOK_ID, key));
      const remembered = await commands.libraryKeys();
      if (kept.some((k) => k !== SIGNING_KEYS[0]) || remembered[KEY_PLACEHOLDER_BOOK_ID] !== SIGNING_KEYS[0])
        throw new SelfTestFailure('the shelf did not keep the first signing key of a book', { kept, keys: remembered });

      return {
        key: item.key,
        items: (await commands.libraryList()).length,
        bytes: back.length,
        gone,
        outside,
        changed,
        keys: Object.keys(remembered).length,
      };
    },
  };

  const profileDb: Check = {
    name: 'profile-db',
    run: async () => {
      const driver = await commands.openProfileDb(SHELL_PROFILE);
      try {
        // The learner store is loaded here, not with the page's start, which does not need it.
        const { LearnerStore } = await import('../records/store');
        const store = await LearnerStore.open(driver);
        const t0 = Date.now();
        await store.installBook({ bookId: SELF_TEST_BOOK_ID, version: '1.0.0', installedAt: t0 });
        const attempt: AttemptRecord = {
          bookId: SELF_TEST_BOOK_ID,
          exerciseId: 'ex',
          variant: 2,
          ts: t0 + 1,
          status: 'pass',
          parts: [{ part: 'a', status: 'pass' }],
          hintsUsed: 0,
          revealed: false,
          review: false,
          durationMs: 1234,
        };
        const id = await store.addAttempt(attempt);
        const onPurpose = new Error('rolled back on purpose');
        let rejected: unknown = null;
        try {
          await store.transaction(async (tx) => {
            await tx.addAttempt({ ...attempt, ts: t0 + 2 });
            throw onPurpose;
          });
        } catch (error) {
          rejected = error;
        }
        if (rejected !== onPurpose)
          throw new SelfTestFailure('the failing transaction did not reject with its own error', {
            rejected: rejected === null ? null : String(rejected),
          });
        const attempts = await store.listAttempts(SELF_TEST_BOOK_ID);
        const [first] = attempts;
        if (attempts.length !== 1 || first.id !== id || first.variant !== 2 || first.durationMs !== 1234)
          throw new SelfTestFailure('the attempts read back are not the ones written', attempts);
        const last = await store.lastTimestamp();
        if (last !== t0 + 1) throw new SelfTestFailure(`lastTimestamp is ${last}, expected ${t0 + 1}`);
        const exported = await store.exportProfile();
        return { path: driver.path, attempts: exported.attempts.length, books: exported.books.length };
      } finally {
        await driver.close().catch(() => undefined);
      }
    },
  };

  const profileDbConfined: Check = {
    name: 'profile-db-confined',
    run: async () => {
      const driver = await commands.openProfileDb(SHELL_PROFILE);
      try {
        const probe = `${driver.path}.attach-probe`;
        const quoted = probe.replace(/'/g, "''");
        const answer: Record<string, string> = {};
        for (const sql of [`ATTACH DATABASE '${quoted}' AS probe`, `VACUUM INTO '${quoted}'`]) {
          const word = sql.split(' ')[0];
          const refusal = await refusalOf(() => driver.exec(sql));
          if (refusal === undefined)
            throw new SelfTestFailure(`the profile's connection ran ${word} on another file (${probe})`);
          answer[word] = refusal.slice(0, 160);
        }
        return answer;
      } finally {
        await driver.close().catch(() => undefined);
      }
    },
  };

  return [
    launch,
    packageRead,
    fsScope,
    library,
    documents.printDialog,
    documents.pdfFrame,
    documents.saveDialog,
    documents.reviewSaveDialog,
    documents.helpWindow,
    profileDb,
    profileDbConfined,
  ];
}
