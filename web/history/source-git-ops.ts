// The editor window's Git: every operation is a request to the program, which knows the
// window's book folder itself, so the folder argument is not sent.

import { hostChannel, type HostChannel } from '../shell/host/channel';
import { GitError, type GitOps, type LogEntry, type CommitInfo } from './git-ops';
import { parseTrailers } from './trailers';

/** The error text of a refused command, whatever shape the rejection takes. */
function rejectionText(e: unknown): string {
  if (typeof e === 'string') return e;
  if (e instanceof Error) return e.message;
  return String(e);
}

/** Sends one history request; any failure becomes a GitError carrying the native sentence. */
export async function callSourceGit(
  request: Record<string, unknown>,
  channel: HostChannel = hostChannel(),
): Promise<unknown> {
  try {
    return await channel.invoke('source_git', { request });
  } catch (e) {
    const text = rejectionText(e);
    throw new GitError(text, text);
  }
}

const orUndefined = <T>(value: T | null): T | undefined => (value === null ? undefined : value);

/** GitOps over the program's source_git and source_git_show_bytes commands. */
export function sourceGitOps(channel: HostChannel = hostChannel()): GitOps {
  const git = (request: Record<string, unknown>) => callSourceGit(request, channel);
  return {
    available: () => true,
    workTree: async () => orUndefined((await git({ op: 'workTree' })) as string | null),
    init: async () => {
      await git({ op: 'init' });
    },
    identity: async () => orUndefined((await git({ op: 'identity' })) as { name: string; email: string } | null),
    setIdentity: async (_dir, { name, email }) => {
      await git({ op: 'setIdentity', name, email });
    },
    head: async () => orUndefined((await git({ op: 'head' })) as string | null),
    resolve: async (_dir, rev) => orUndefined((await git({ op: 'resolve', rev })) as string | null),
    changes: async (_dir, paths = ['.']) => (await git({ op: 'changes', paths })) as string[],
    log: async (_dir, path, options = {}) => {
      const request: Record<string, unknown> = { op: 'log' };
      if (path !== undefined) request.path = path;
      for (const key of ['grep', 'limit', 'rev', 'except'] as const)
        if (options[key] !== undefined) request[key] = options[key];
      const entries = (await git(request)) as CommitInfo[];
      return entries.map((entry): LogEntry => ({ ...entry, trailers: parseTrailers(entry.body) }));
    },
    markedLog: async (_dir, path, marks) => {
      const entries = (await git({ op: 'log', path, marks })) as (CommitInfo & { changed: boolean; marked: boolean })[];
      const changed: LogEntry[] = [];
      const marked: LogEntry[] = [];
      for (const { changed: isChanged, marked: isMarked, ...info } of entries) {
        const entry: LogEntry = { ...info, trailers: parseTrailers(info.body) };
        if (isChanged) changed.push(entry);
        if (isMarked) marked.push(entry);
      }
      return { changed, marked };
    },
    show: async (_dir, rev, path) => orUndefined((await git({ op: 'show', rev, path })) as string | null),
    showBytes: async (_dir, rev, path) => {
      try {
        const answer = await channel.invoke('source_git_show_bytes', { rev, path });
        return answer instanceof Uint8Array ? answer : new Uint8Array(answer as ArrayBuffer);
      } catch (e) {
        const text = rejectionText(e);
        if (text === 'missing') return undefined;
        throw new GitError(text, text);
      }
    },
    diff: async (_dir, from, to, path) => {
      const request: Record<string, unknown> = { op: 'diff', from };
      if (to !== undefined) request.to = to;
      request.path = path;
      return (await git(request)) as string;
    },
    commit: async (_dir, paths, message, options = {}) =>
      (await git({ op: 'commit', paths, message, allowEmpty: options.allowEmpty === true })) as string,
  };
}
