// Saving editorial files as versions and syncing them with a real remote: a bare repository on
// this file system, a second clone that pushes meanwhile, and the program's own Git beside the
// git program's remote operations (the program's Git reaches no remote itself).
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { nodeBookFs } from '../source/node-book-fs';
import type { EditorialContext } from './editorial-context';
import { saveAndSync, syncNow, syncState, syncStateText, syncText } from './editorial-sync';
import { type NativeGit, gitProgram, nativeGit, programRemoteOps, tempFolder } from './native-git-testing';

interface Desk {
  dir: string;
  git: (...args: string[]) => string;
}

let remote: string;
let here: Desk;
let there: Desk;
let native: NativeGit;
let context: EditorialContext;

function clone(name: string, who: string): Desk {
  const dir = join(tempFolder(name), 'book');
  gitProgram(join(dir, '..'), 'clone', '-q', remote, 'book');
  const git = (...args: string[]) => gitProgram(dir, ...args);
  git('config', 'user.name', who);
  git('config', 'user.email', `${who.toLowerCase()}@example.org`);
  return { dir, git };
}

const write = (desk: Desk, path: string, text: string) => {
  mkdirSync(join(desk.dir, path, '..'), { recursive: true });
  writeFileSync(join(desk.dir, path), text);
};
const commitThere = (path: string, text: string, message: string) => {
  write(there, path, text);
  there.git('add', '.');
  there.git('commit', '-q', '-m', message);
  there.git('push', '-q');
};

beforeEach(() => {
  remote = join(tempFolder('remote'), 'book.git');
  gitProgram(join(remote, '..'), 'init', '-q', '--bare', '-b', 'main', 'book.git');
  const seed = clone('seed', 'Seed');
  write(seed, 'book.yml', 'id: org.example.tide\ntitle: Tide\n');
  write(seed, 'chapters/01-a.md', '# A\n\nOne line.\n');
  write(seed, 'editorial/.gitattributes', '*.yml merge=fenn-editorial\n');
  seed.git('add', '.');
  seed.git('commit', '-q', '-m', 'Start');
  seed.git('push', '-q', '-u', 'origin', 'main');
  here = clone('here', 'Ann');
  there = clone('there', 'Bob');
  native = nativeGit(here.dir);
  context = { dir: here.dir, git: { ...native.git, ...programRemoteOps() }, fs: nodeBookFs(here.dir) };
});
afterEach(() => native.close());

describe('sync with a remote', () => {
  it('saves an editorial change as a version and pushes it at once', async () => {
    write(here, 'editorial/status.yml', 'chapters:\n  01-a: planned\n');
    const done = await saveAndSync(context, ['editorial/status.yml'], '01-a is planned');
    expect(done.version?.commit).toBe(here.git('rev-parse', 'HEAD'));
    expect(syncText(done.sync)).toBe('Pushed it to origin. In step with origin.');
    expect(gitProgram(remote, 'log', '-1', '--format=%an %s', 'main')).toBe('Ann 01-a is planned');
    expect(here.git('status', '--porcelain')).toBe('');
  });

  it.each([
    ['in step', async () => undefined, 'In step with origin.', 'In step with origin (origin/main).'],
    [
      'behind: takes what the remote has',
      async () => commitThere('chapters/01-a.md', '# A\n\nTheir line.\n', 'Theirs'),
      'Took what origin had. In step with origin.',
      '1 version on origin (origin/main) is not here yet.',
    ],
    [
      'diverged without a conflict: merges, then pushes both',
      async () => {
        commitThere('chapters/02-b.md', '# B\n', 'Theirs');
        write(here, 'chapters/01-a.md', '# A\n\nMy line.\n');
        here.git('commit', '-qam', 'Mine');
      },
      'Took and merged what origin had. Pushed 2 versions to origin. In step with origin.',
      '1 version saved here is not on origin (origin/main) yet, and 1 version there is not here.',
    ],
    [
      'diverged with a conflict: merges nothing and says how to go on',
      async () => {
        commitThere('chapters/01-a.md', '# A\n\nTheir line.\n', 'Theirs');
        write(here, 'chapters/01-a.md', '# A\n\nMy line.\n');
        here.git('commit', '-qam', 'Mine');
      },
      'Not in step with origin: the version from origin could not be merged: chapters/01-a.md changed on both sides. ' +
        'Fix: merge in a terminal (git merge, then fix each file it names and commit), or ask the other desk what it changed.',
      '1 version saved here is not on origin (origin/main) yet, and 1 version there is not here.',
    ],
  ])('%s', async (_what, arrange, after, before) => {
    await arrange();
    expect(syncStateText(await syncState(context))).toBe(before);
    const state = await syncNow(context);
    expect(syncText(state)).toBe(after);
    if (state.problem === undefined) {
      expect(here.git('rev-parse', 'HEAD')).toBe(gitProgram(remote, 'rev-parse', 'main'));
      expect(here.git('status', '--porcelain')).toBe('');
    } else {
      expect(state.kind).toBe('diverged');
      expect(here.git('status', '--porcelain')).toBe('');
    }
  });

  it('says the remote cannot be reached, and keeps what was saved here', async () => {
    here.git('remote', 'set-url', 'origin', join(remote, '..', 'gone.git'));
    const state = await syncNow(context);
    expect(state.kind).toBe('unreachable');
    expect(syncStateText(state)).toMatch(
      /^origin could not be reached: .+\. Fix: check the network, or the key that opens the remote; what was saved here goes out with the next sync that can reach it\.$/,
    );
  });

  it("tells a branch that follows no remote, and the program's own Git that has no network", async () => {
    here.git('checkout', '-q', '-b', 'alone');
    expect(syncStateText(await syncState(context))).toBe(
      'The branch follows no remote: versions stay on this computer.',
    );
    const app = { dir: here.dir, git: native.git, fs: nodeBookFs(here.dir) };
    expect(syncStateText(await syncState(app))).toBe(
      'This git has no network: sync with fenn sync, or git, in a terminal.',
    );
    write(here, 'editorial/status.yml', 'chapters:\n  01-a: drafted\n');
    const done = await saveAndSync(app, ['editorial/status.yml'], '01-a is drafted');
    expect(done.sync?.kind).toBe('no-network');
    expect(syncText(done.sync)).toBe('This git has no network: sync with fenn sync, or git, in a terminal.');
    // The same state set again records nothing and raises nothing.
    expect(await saveAndSync(app, ['editorial/status.yml'], '01-a is drafted')).toEqual({});
  });
});
