import { describe, expect, it } from 'vitest';

import { fakeChannel, nativeError } from '../shell/host/fake-channel';
import { GitError } from './git-ops';
import { sourceGitOps } from './source-git-ops';

const entry = {
  hash: 'a'.repeat(40),
  short: 'aaaaaaa',
  author: 'Ada',
  email: 'ada@example.org',
  date: '2024-03-05T09:07:02-05:30',
  subject: 'Approve',
  body: 'Why.\n\nFenn-Approved: one',
};

describe('sourceGitOps', () => {
  it('sends each operation as one request without the folder, and reads null as undefined', async () => {
    const answers: Record<string, unknown> = {
      workTree: null,
      init: null,
      identity: null,
      setIdentity: null,
      head: 'h'.repeat(40),
      resolve: null,
      changes: ['books/a/x.md'],
      show: null,
      diff: '',
      commit: 'c'.repeat(40),
    };
    const channel = fakeChannel({
      source_git: ({ args }: { args?: Record<string, unknown> }) => answers[(args!.request as { op: string }).op],
    });
    const git = sourceGitOps(channel);
    expect(git.available()).toBe(true);
    expect(await git.workTree('/book')).toBeUndefined();
    expect(await git.init('/book')).toBeUndefined();
    expect(await git.identity('/book')).toBeUndefined();
    await git.setIdentity('/book', { name: 'Ada', email: 'ada@example.org' });
    expect(await git.head('/book')).toBe('h'.repeat(40));
    expect(await git.resolve('/book', 'HEAD~1')).toBeUndefined();
    expect(await git.changes('/book')).toEqual(['books/a/x.md']);
    await git.changes('/book', ['chapters']);
    expect(await git.show('/book', 'HEAD', 'a.md')).toBeUndefined();
    await git.diff('/book', 'HEAD', undefined, 'a.md');
    await git.diff('/book', 'HEAD~1', 'HEAD', 'a.md');
    await git.commit('/book', ['a.md'], 'Message');
    await git.commit('/book', ['a.md'], 'Message', { allowEmpty: true });
    await git.commit('/book', ['a.md'], 'Message', { allowEmpty: 'yes' as unknown as boolean });
    expect(channel.calls.map((c) => c.args)).toEqual([
      { request: { op: 'workTree' } },
      { request: { op: 'init' } },
      { request: { op: 'identity' } },
      { request: { op: 'setIdentity', name: 'Ada', email: 'ada@example.org' } },
      { request: { op: 'head' } },
      { request: { op: 'resolve', rev: 'HEAD~1' } },
      { request: { op: 'changes', paths: ['.'] } },
      { request: { op: 'changes', paths: ['chapters'] } },
      { request: { op: 'show', rev: 'HEAD', path: 'a.md' } },
      { request: { op: 'diff', from: 'HEAD', path: 'a.md' } },
      { request: { op: 'diff', from: 'HEAD~1', to: 'HEAD', path: 'a.md' } },
      { request: { op: 'commit', paths: ['a.md'], message: 'Message', allowEmpty: false } },
      { request: { op: 'commit', paths: ['a.md'], message: 'Message', allowEmpty: true } },
      { request: { op: 'commit', paths: ['a.md'], message: 'Message', allowEmpty: false } },
    ]);
    expect(channel.calls.every((c) => c.command === 'source_git')).toBe(true);
  });

  it('sends only the log options given and adds each entry its trailers', async () => {
    const channel = fakeChannel({ source_git: () => [entry] });
    const git = sourceGitOps(channel);
    const log = await git.log('/book', 'chapters/a.md', { limit: 1, except: ['chapters/b.md'] });
    expect(log).toEqual([{ ...entry, trailers: { 'Fenn-Approved': ['one'] } }]);
    await git.log('/book');
    await git.log('/book', undefined, { grep: 'Fenn', rev: 'main', limit: 0 });
    expect(channel.calls.map((c) => c.args)).toEqual([
      { request: { op: 'log', path: 'chapters/a.md', limit: 1, except: ['chapters/b.md'] } },
      { request: { op: 'log' } },
      { request: { op: 'log', grep: 'Fenn', rev: 'main', limit: 0 } },
    ]);
  });

  it('turns a refusal into a GitError carrying the sentence', async () => {
    const sentence = 'there is nothing to save: no file of the book changed since the last version';
    const git = sourceGitOps(fakeChannel({ source_git: nativeError(sentence) }));
    const error = await git.commit('/book', ['.'], 'm').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(GitError);
    expect(error).toMatchObject({ message: sentence, stderr: sentence, code: undefined });
  });

  it('reads bytes at a revision, with "missing" as undefined and other failures as errors', async () => {
    const bytes = new Uint8Array([0, 255, 7]);
    const channel = fakeChannel({
      source_git_show_bytes: ({ args }: { args?: Record<string, unknown> }) => {
        if (args!.path === 'folder') throw 'missing';
        if (args!.path === 'broken') throw 'this window has no book source open';
        return bytes.buffer;
      },
    });
    const git = sourceGitOps(channel);
    expect(await git.showBytes('/book', 'HEAD', 'a.bin')).toEqual(bytes);
    expect(await git.showBytes('/book', 'HEAD', 'folder')).toBeUndefined();
    await expect(git.showBytes('/book', 'HEAD', 'broken')).rejects.toMatchObject({
      name: 'GitError',
      message: 'this window has no book source open',
    });
    expect(channel.calls[0]).toEqual({ command: 'source_git_show_bytes', args: { rev: 'HEAD', path: 'a.bin' } });
  });
});
