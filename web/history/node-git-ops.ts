// The command-line GitOps over the git program: each operation one git run with its arguments
// as a list (never a shell line), so no path or revision from a book can become a command.
// The editor window never loads this module.
import { execFile, spawnSync } from 'node:child_process';
import { relative } from 'node:path';
import { GitError, type GitOps, type LogEntry } from './git-ops';
import { parseTrailers } from './trailers';

interface Run {
  readonly stdout: Buffer;
  readonly stderr: string;
  readonly code: number;
}

function git(dir: string, args: readonly string[], input?: string): Promise<Run> {
  return new Promise((done, fail) => {
    const child = execFile(
      'git',
      ['-C', dir, '-c', 'core.quotepath=off', ...args],
      { encoding: 'buffer', maxBuffer: 256 * 1024 * 1024, env: { ...process.env, GIT_TERMINAL_PROMPT: '0' } },
      (error, stdout, stderr) => {
        const code = error ? (typeof error.code === 'number' ? error.code : -1) : 0;
        if (error && typeof error.code !== 'number')
          fail(new GitError(`git could not be run: ${error.message}`, '', undefined));
        else done({ stdout, stderr: stderr.toString('utf8'), code });
      },
    );
    if (input !== undefined) child.stdin?.end(input);
  });
}

async function ok(dir: string, args: readonly string[]): Promise<string> {
  const run = await git(dir, args);
  if (run.code !== 0) throw new GitError(`git ${args[0]} failed`, run.stderr, run.code);
  return run.stdout.toString('utf8');
}

const text = (run: Run) => run.stdout.toString('utf8').trim();
const SEP = '\u001f';
const END = '\u001e';

let gitFound: boolean | undefined;

/** Whether a git program can be run here (asked once per process). */
export function gitAvailable(): boolean {
  gitFound ??= spawnSync('git', ['--version'], { stdio: 'ignore' }).status === 0;
  return gitFound;
}

/** A GitOps over the git program; `available` false makes one that acts as if no Git were installed. */
export function nodeGitOps(available = gitAvailable()): GitOps {
  const rootOf = async (dir: string) => {
    const run = await git(dir, ['rev-parse', '--show-toplevel']);
    return run.code === 0 ? text(run) : undefined;
  };
  // The book folder's path inside its work tree, "" at the top.
  const prefix = async (dir: string) => {
    const root = await rootOf(dir);
    return root === undefined ? '' : relative(root, dir).split('\\').join('/');
  };
  const inTree = async (dir: string, path: string) => {
    const p = await prefix(dir);
    return p === '' ? path : `${p}/${path}`;
  };
  return {
    available: () => available,
    workTree: async (dir) => (available ? rootOf(dir) : undefined),
    init: async (dir) => void (await ok(dir, ['init', '--quiet'])),
    identity: async (dir) => {
      const name = text(await git(dir, ['config', 'user.name']));
      const email = text(await git(dir, ['config', 'user.email']));
      return name !== '' && email !== '' ? { name, email } : undefined;
    },
    setIdentity: async (dir, who) => {
      await ok(dir, ['config', 'user.name', who.name]);
      await ok(dir, ['config', 'user.email', who.email]);
    },
    head: async (dir) => {
      const run = await git(dir, ['rev-parse', '--verify', '--quiet', 'HEAD']);
      return run.code === 0 ? text(run) : undefined;
    },
    resolve: async (dir, rev) => {
      const run = await git(dir, ['rev-parse', '--verify', '--quiet', '--end-of-options', `${rev}^{commit}`]);
      return run.code === 0 ? text(run) : undefined;
    },
    changes: async (dir, paths) => {
      const out = await ok(dir, ['status', '--porcelain=v1', '-z', '--untracked-files=all', '--', ...(paths ?? ['.'])]);
      const entries = out.split('\0').filter((e) => e !== '');
      const files: string[] = [];
      for (let i = 0; i < entries.length; i += 1) {
        const entry = entries[i];
        files.push(entry.slice(3));
        if (entry[0] === 'R' || entry[0] === 'C') i += 1;
      }
      return files;
    },
    log: async (dir, path, options = {}) => {
      const args = ['log', `--format=%H${SEP}%h${SEP}%an${SEP}%ae${SEP}%aI${SEP}%s${SEP}%b${END}`];
      if (options.limit !== undefined) args.push(`-n${options.limit}`);
      if (options.grep) args.push(`--grep=${options.grep}`, '--fixed-strings');
      args.push('--end-of-options', options.rev ?? 'HEAD', '--');
      if (path) args.push(path);
      for (const except of options.except ?? []) args.push(`:(exclude)${except}`);
      const run = await git(dir, args);
      if (run.code !== 0) return [];
      return run.stdout
        .toString('utf8')
        .split(END)
        .map((record) => record.replace(/^\n/, ''))
        .filter((record) => record !== '')
        .map((record): LogEntry => {
          const [hash, short, author, email, date, subject, body] = record.split(SEP);
          const trimmedBody = (body ?? '').trim();
          return { hash, short, author, email, date, subject, body: trimmedBody, trailers: parseTrailers(trimmedBody) };
        });
    },
    show: async (dir, rev, path) => {
      const run = await git(dir, ['show', `${rev}:${await inTree(dir, path)}`]);
      return run.code === 0 ? run.stdout.toString('utf8') : undefined;
    },
    showBytes: async (dir, rev, path) => {
      const run = await git(dir, ['show', `${rev}:${await inTree(dir, path)}`]);
      return run.code === 0 ? new Uint8Array(run.stdout) : undefined;
    },
    diff: async (dir, from, to, path) =>
      ok(dir, ['diff', '--no-color', '--end-of-options', from, ...(to ? [to] : []), '--', path]),
    commit: async (dir, paths, message, options = {}) => {
      await ok(dir, ['add', '--all', '--', ...paths]);
      await ok(dir, [
        'commit',
        '--quiet',
        ...(options.allowEmpty ? ['--allow-empty'] : []),
        '-m',
        message,
        '--',
        ...paths,
      ]);
      return text(await git(dir, ['rev-parse', 'HEAD']));
    },
  };
}
