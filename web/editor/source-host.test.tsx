// @vitest-environment happy-dom
import { render } from '@testing-library/preact';
import { describe, expect, it, vi } from 'vitest';
import { fakeChannel, nativeError } from '../shell/host/fake-channel';
import { EVENT_SOURCE_CHANGED } from '../shell/host/source-commands';
import { useEditorBackend } from './backend-context';
import { devServerClient } from './preview-server';
import { parentFolder, sourceHost } from './source-host';

const INFO = { root: '/books/algebra-en', name: 'Algebra', selfTest: false };

describe('the source host', () => {
  it.each([
    ['/books/algebra-en', '/books'],
    ['/books/algebra-en/', '/books'],
    ['C:\\books\\algebra-en\\', 'C:\\books'],
  ])('the parent of %s is %s', (root, parent) => {
    expect(parentFolder(root)).toBe(parent);
  });

  it('reads the sibling editions beside the root, each read only under its own name', async () => {
    const channel = fakeChannel({
      source_info: () => ({ ...INFO, root: '/books/algebra-en/' }),
      source_siblings: () => ['algebra-fr', 'algebra-uk'],
      source_read_text: (call: { args?: Record<string, unknown> }) => `text of ${String(call.args?.folder)}`,
    });
    const host = await sourceHost({ channel });
    expect(host).toMatchObject({ root: '/books/algebra-en/', name: 'Algebra', selfTest: false });
    const siblings = await host.siblings();
    expect(siblings.map((fs) => fs.dir)).toEqual(['/books/algebra-fr', '/books/algebra-uk']);
    expect(await siblings[1].readText('book.yml')).toBe('text of algebra-uk');
    await expect(siblings[0].writeText('book.yml', 'x')).rejects.toThrow('read only');
  });

  it('binds to the folder the page asked for before, without asking again', async () => {
    const channel = fakeChannel({ source_info: () => INFO });
    const host = await sourceHost({ channel, info: Promise.resolve({ ...INFO, root: '/books/early' }) });
    expect(host.root).toBe('/books/early');
    expect(host.fs.dir).toBe('/books/early');
    expect(channel.calls.map((c) => c.command)).not.toContain('source_info');
  });

  it('hears a batch sent before the watch command answered', async () => {
    const channel = fakeChannel({ source_info: () => INFO });
    channel.answers.set('source_watch', () => {
      // The folder changes while the watch starts.
      channel.emit(EVENT_SOURCE_CHANGED, { paths: ['chapters/a.md'] });
      return null;
    });
    const host = await sourceHost({ channel });
    const batches: string[][] = [];
    const stop = await host.watch((paths) => batches.push(paths));
    expect(batches).toEqual([['chapters/a.md']]);
    stop();
    expect(channel.listenerCount(EVENT_SOURCE_CHANGED)).toBe(0);
  });

  it("fails the watch with the program's sentence, and stops listening", async () => {
    const channel = fakeChannel({
      source_info: () => INFO,
      source_watch: nativeError('the folder cannot be watched: too many watches'),
    });
    const host = await sourceHost({ channel });
    await expect(host.watch(() => undefined)).rejects.toThrow('the folder cannot be watched: too many watches');
    expect(channel.listenerCount(EVENT_SOURCE_CHANGED)).toBe(0);
  });

  it('passes a refused report on as its text', async () => {
    const channel = fakeChannel({
      source_info: () => INFO,
      self_test_report: nativeError('not in self-test mode: start Fennwold with --self-test BOOK.fenn'),
    });
    const host = await sourceHost({ channel });
    await expect(host.report({ ok: true })).rejects.toThrow(
      'not in self-test mode: start Fennwold with --self-test BOOK.fenn',
    );
    expect(channel.calls.at(-1)).toEqual({ command: 'self_test_report', args: { result: { ok: true } } });
  });

  it('fails when the window has no book source', async () => {
    const channel = fakeChannel({ source_info: nativeError('this window has no book source open') });
    await expect(sourceHost({ channel })).rejects.toThrow('this window has no book source open');
  });
});

describe('the editor backend context', () => {
  it('refuses a component outside the editor root', () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    function Asks() {
      useEditorBackend();
      return null;
    }
    expect(() => render(<Asks />)).toThrow('the editor has no backend');
    errors.mockRestore();
  });
});

describe('the development server client', () => {
  const respond = (status: number, body: unknown, headers: Record<string, string> = {}) =>
    vi.fn(async () => new Response(typeof body === 'string' ? body : JSON.stringify(body), { status, headers }));

  it('answers a chapter that cannot be printed with its diagnostics instead of throwing', async () => {
    const diagnostics = [{ severity: 'error', rule: 'r', file: 'chapters/a.md', message: 'm' }];
    const client = devServerClient(respond(422, { diagnostics }) as never);
    expect(await client.print!('a b.md')).toEqual({ ok: false, diagnostics });
    expect(client.printUrl!('a b.md')).toBe('/__fenn/print?chapter=a%20b.md');
  });

  it('gives a printed PDF with its page count', async () => {
    const client = devServerClient(respond(200, '%PDF-1.7', { 'X-Fenn-Pages': '3' }) as never);
    const printed = await client.print!('a.md');
    expect(printed.ok && printed.pages).toBe(3);
  });

  it.each([
    [500, { error: { message: 'the typesetter stopped' } }, 'the typesetter stopped'],
    [500, 'not json', 'HTTP 500'],
  ])('fails a print answered %d with %j', async (status, body, message) => {
    await expect(devServerClient(respond(status, body) as never).print!('a.md')).rejects.toThrow(message);
  });

  it('fails a full check whose body carries an error, and diagnostics on a bad status', async () => {
    await expect(
      devServerClient(respond(200, { error: { message: 'no python' } }) as never).fullCheck(),
    ).rejects.toThrow('no python');
    await expect(devServerClient(respond(503, {}) as never).diagnostics()).rejects.toThrow('HTTP 503');
  });
});
