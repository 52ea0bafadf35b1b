// A GitOps over the git program, for tests that need a real repository.
import { execFileSync } from 'node:child_process';
import type { GitOps, LogEntry } from '../history/git-ops';

const run = (dir: string, args: string[]): string => execFileSync('git', args, { cwd: dir, encoding: 'utf8' });

const tryRun = (dir: string, args: string[]): string | undefined => {
  try {
    return run(dir, args);
  } catch {
    return undefined;
  }
};

/** The operations the editor's tests use, over `git` in the folder. */
export function cliGitOps(): GitOps {
  return {
    available: () => true,
    workTree: async (dir) => tryRun(dir, ['rev-parse', '--show-toplevel'])?.trim(),
    init: async (dir) => void run(dir, ['init', '-q']),
    identity: async (dir) => {
      const name = tryRun(dir, ['config', 'user.name'])?.trim();
      const email = tryRun(dir, ['config', 'user.email'])?.trim();
      return name && email ? { name, email } : undefined;
    },
    setIdentity: async (dir, who) => {
      run(dir, ['config', 'user.name', who.name]);
      run(dir, ['config', 'user.email', who.email]);
    },
    head: async (dir) => tryRun(dir, ['rev-parse', 'HEAD'])?.trim(),
    resolve: async (dir, rev) => tryRun(dir, ['rev-parse', '--verify', '--quiet', `${rev}^{commit}`])?.trim(),
    changes: async (dir) =>
      run(dir, ['status', '--porcelain'])
        .split('\n')
        .filter(Boolean)
        .map((l) => l.slice(3)),
    log: async (dir, path, options = {}) => {
      const args = ['log', '--format=%H%x00%h%x00%an%x00%ae%x00%aI%x00%s%x00%b%x1e'];
      if (options.limit) args.push(`-n${options.limit}`);
      args.push(options.rev ?? 'HEAD');
      if (path) args.push('--', path);
      const out = tryRun(dir, args) ?? '';
      return out
        .split('\x1e')
        .map((r) => r.replace(/^\n/, ''))
        .filter(Boolean)
        .map((r): LogEntry => {
          const [hash, short, author, email, date, subject, body] = r.split('\0');
          return { hash, short, author, email, date, subject, body, trailers: {} };
        });
    },
    show: async (dir, rev, path) => tryRun(dir, ['show', `${rev}:${path}`]),
    showBytes: async (dir, rev, path) => {
      try {
        return new Uint8Array(execFileSync('git', ['show', `${rev}:${path}`], { cwd: dir }));
      } catch {
        return undefined;
      }
    },
    diff: async (dir, from, to, path) => run(dir, ['diff', from, ...(to ? [to] : []), '--', path]),
    commit: async (dir, paths, message) => {
      run(dir, ['add', '--', ...paths]);
      run(dir, ['commit', '-q', '-m', message]);
      return run(dir, ['rev-parse', 'HEAD']).trim();
    },
  };
}
