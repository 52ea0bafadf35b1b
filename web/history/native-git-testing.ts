// Test support under Node: the window's GitOps with the program's own history operations behind
// it (the native tool git_requests, one JSON request a line), and the git program to make and
// read repositories the way an author's would look.
import { type ChildProcess, execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import type { HostChannel } from '../shell/host/channel';
import type { RemoteGitOps } from './editorial-context';
import { type GitOps, MergeConflict } from './git-ops';
import { sourceGitOps } from './source-git-ops';

/** Where the native request tool is: FENN_GIT_REQUESTS, else the developer build's. */
export function gitRequestsTool(): string {
  const tool = process.env.FENN_GIT_REQUESTS ?? resolve(__dirname, '../../build/app/history/git_requests');
  if (!existsSync(tool))
    throw new Error(`the native history tool is not built (${tool}): cmake --build build --target git_requests`);
  return tool;
}

/** A running request tool: a host channel over it that answers for one book folder, and its end. */
export interface NativeGit {
  readonly git: GitOps;
  readonly channel: HostChannel;
  close(): void;
}

/** Starts the native tool and builds the window's own GitOps over it for `folder`. */
export function nativeGit(folder: string, home = tempFolder('home')): NativeGit {
  // A home of its own: no user's global name or e-mail leaks into what the tests see.
  const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: home, GIT_CONFIG_NOSYSTEM: '1' };
  const child: ChildProcess = spawn(gitRequestsTool(), [], { stdio: ['pipe', 'pipe', 'inherit'], env });
  const waiting: ((line: string) => void)[] = [];
  createInterface({ input: child.stdout! }).on('line', (line) => waiting.shift()?.(line));
  const ask = (message: Record<string, unknown>) =>
    new Promise<{ ok?: unknown; error?: string }>((done) => {
      // A request still under way when the test ends meets a closed tool, not a broken pipe.
      if (child.stdin!.writableEnded) return done({ error: 'the native history tool was closed' });
      waiting.push((line) => done(JSON.parse(line)));
      child.stdin!.write(`${JSON.stringify({ folder, ...message })}\n`);
    });
  const channel: HostChannel = {
    invoke: async (name: string, args: Record<string, unknown>) => {
      const answer =
        name === 'source_git'
          ? await ask({ request: args.request })
          : name === 'source_git_show_bytes'
            ? await ask({ show: { rev: args.rev, path: args.path } })
            : { error: `no command ${name} here` };
      if (answer.error !== undefined) throw new Error(answer.error);
      return name === 'source_git_show_bytes' ? new Uint8Array(Buffer.from(String(answer.ok), 'base64')) : answer.ok;
    },
    listen: async () => () => undefined,
  };
  return { git: sourceGitOps(channel), channel, close: () => child.stdin!.end() };
}

/** Runs the git program in a folder and answers its output, trimmed at the end. */
export function gitProgram(cwd: string, ...args: string[]): string {
  return execFileSync('git', args, {
    cwd,
    encoding: 'utf8',
    env: { ...process.env, GIT_CONFIG_GLOBAL: '/dev/null', GIT_CONFIG_NOSYSTEM: '1' },
  }).replace(/\s+$/, '');
}

/** A new empty folder under the system's temporary folder. */
export const tempFolder = (name: string): string => mkdtempSync(join(tmpdir(), `fenn-${name}-`));

/** What the git program said on failing, on one line. */
const oneLine = (e: unknown): string =>
  ((e as { stderr?: Buffer }).stderr?.toString() ?? String(e)).replace(/\s*\n\s*/g, ' ').trim();

/**
 * The remote operations over the git program, for the sync tests only: the program's own Git
 * reaches no remote, and the sync module is tested against a real one all the same.
 */
export function programRemoteOps(): RemoteGitOps {
  const run = (dir: string, ...args: string[]) => gitProgram(dir, ...args);
  return {
    remote: async (dir) => {
      let upstream: string;
      try {
        upstream = run(dir, 'rev-parse', '--abbrev-ref', '--symbolic-full-name', '@{u}');
      } catch {
        return undefined;
      }
      const branch = run(dir, 'rev-parse', '--abbrev-ref', 'HEAD');
      const name = run(dir, 'config', `branch.${branch}.remote`);
      return { name, url: run(dir, 'remote', 'get-url', name), branch, upstream };
    },
    fetch: async (dir) => {
      try {
        run(dir, 'fetch', '--quiet');
      } catch (e) {
        throw new Error(`git fetch failed: ${oneLine(e)}`);
      }
    },
    counts: async (dir) => {
      const [ahead, behind] = run(dir, 'rev-list', '--left-right', '--count', 'HEAD...@{u}').split(/\s+/).map(Number);
      return { ahead, behind };
    },
    merge: async (dir, message) => {
      const before = run(dir, 'rev-parse', 'HEAD');
      try {
        run(dir, 'merge', '--no-edit', '-m', message, '@{u}');
      } catch {
        const files = run(dir, 'diff', '--name-only', '--diff-filter=U').split('\n').filter(Boolean);
        run(dir, 'merge', '--abort');
        if (files.length > 0) throw new MergeConflict(`${files.join(', ')} changed on both sides`, files);
        throw new Error('git merge failed');
      }
      const after = run(dir, 'rev-parse', 'HEAD');
      if (after === before) return 'up-to-date';
      return run(dir, 'rev-list', '--parents', '-n', '1', 'HEAD').split(' ').length > 2 ? 'merged' : 'fast-forward';
    },
    push: async (dir) => {
      try {
        run(dir, 'push', '--quiet');
      } catch (e) {
        throw new Error(`git push failed: ${oneLine(e)}`);
      }
    },
  };
}
