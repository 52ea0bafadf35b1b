import { describe, expect, it } from 'vitest';
import {
  EVENT_HOOK,
  fetchChannel,
  DIRECT_FILE_HEADER,
  SECRET_PROPERTY,
  TAKE_FILE_PROPERTY,
  takeFileFunction,
  takeSecret,
} from './bridge';

interface Sent {
  url: string;
  method?: string;
  headers: Record<string, string>;
  body: unknown;
}

function fakeFetch(answer: (sent: Sent) => Response) {
  const sent: Sent[] = [];
  const fn = async (url: string, init: RequestInit) => {
    const s: Sent = { url, method: init.method, headers: init.headers as Record<string, string>, body: init.body };
    sent.push(s);
    return answer(s);
  };
  return { fn, sent };
}

const json = (value: unknown) =>
  new Response(JSON.stringify(value), { status: 200, headers: { 'content-type': 'application/json' } });

describe('fetchChannel', () => {
  it('posts JSON arguments to the command origin and resolves the JSON answer', async () => {
    const f = fakeFetch(() => json({ platform: 'linux' }));
    const channel = fetchChannel(f.fn, {});
    await expect(channel.invoke('launch_info')).resolves.toEqual({ platform: 'linux' });
    await channel.invoke('plugin:sql|select', { db: 'x' });
    expect(f.sent[0]).toMatchObject({ url: 'fennwold://ipc/launch_info', method: 'POST', body: '{}' });
    expect(f.sent[0].headers['content-type']).toBe('application/json');
    expect(f.sent[1].url).toBe('fennwold://ipc/plugin%3Asql%7Cselect');
    expect(f.sent[1].body).toBe('{"db":"x"}');
  });

  it('sends bytes as the raw body with the headers given, and answers raw bytes as an ArrayBuffer', async () => {
    const f = fakeFetch(
      () => new Response(new Uint8Array([7, 8]), { headers: { 'content-type': 'application/octet-stream' } }),
    );
    const channel = fetchChannel(f.fn, {});
    const bytes = new Uint8Array([1, 2, 250]);
    const answer = await channel.invoke('library_add', bytes, { headers: { 'fenn-name': 'a%20b.fenn' } });
    expect(new Uint8Array(answer as ArrayBuffer)).toEqual(new Uint8Array([7, 8]));
    expect(f.sent[0].body).toBe(bytes);
    expect(f.sent[0].headers).toEqual({ 'fenn-name': 'a%20b.fenn', 'content-type': 'application/octet-stream' });
  });

  it('sends the secret taken off the window with every command, and leaves none there', async () => {
    const f = fakeFetch(() => json(null));
    const win: Record<string, unknown> = {};
    Object.defineProperty(win, SECRET_PROPERTY, { value: 'ab12', configurable: true });
    const channel = fetchChannel(f.fn, {}, takeSecret(win));
    expect(SECRET_PROPERTY in win).toBe(false);
    expect(takeSecret(win)).toBeUndefined();
    await channel.invoke('launch_info');
    await channel.invoke('library_add', new Uint8Array([1]), { headers: { 'fenn-secret': 'forged' } });
    expect(f.sent.map((s) => s.headers['fenn-secret'])).toEqual(['ab12', 'ab12']);
  });

  it('takes a handed-over file once by its token, and says it can only when it holds the take function', async () => {
    const handed = new Map([['t1', new Uint8Array([9, 8, 7]).buffer]]);
    const take = (token: string) => {
      const bytes = handed.get(token) ?? null;
      handed.delete(token);
      return bytes;
    };
    const win: Record<string, unknown> = {};
    Object.defineProperty(win, TAKE_FILE_PROPERTY, { value: take, configurable: true });
    const answers = [{ fennwoldFile: 't1', size: 3 }, { fennwoldFile: 't1', size: 3 }, { path: '/a' }];
    const f = fakeFetch(() => json(answers.shift()));
    const channel = fetchChannel(f.fn, {}, undefined, takeFileFunction(win));
    expect(TAKE_FILE_PROPERTY in win).toBe(false);
    expect(new Uint8Array((await channel.invoke('plugin:fs|read_file', { path: '/a' })) as ArrayBuffer)).toEqual(
      new Uint8Array([9, 8, 7]),
    );
    // A token already taken (or never sent to this page) is a failed call, not empty bytes.
    await expect(channel.invoke('plugin:fs|read_file', { path: '/a' })).rejects.toBe(
      'the file handed over could not be taken',
    );
    await expect(channel.invoke('launch_info')).resolves.toEqual({ path: '/a' });
    expect(f.sent.every((s) => s.headers[DIRECT_FILE_HEADER] === 'file-descriptor')).toBe(true);

    const plain = fakeFetch(() => json({ fennwoldFile: 't2', size: 1 }));
    const without = fetchChannel(plain.fn, {}, undefined, takeFileFunction({}));
    // Without the function no file is asked for by descriptor, and an answer is left as it came.
    await expect(without.invoke('launch_info')).resolves.toEqual({ fennwoldFile: 't2', size: 1 });
    expect(DIRECT_FILE_HEADER in plain.sent[0].headers).toBe(false);
  });

  it('rejects with the native sentence as a plain string', async () => {
    const f = fakeFetch(() => new Response('Command source_list not allowed by ACL', { status: 400 }));
    const channel = fetchChannel(f.fn, {});
    await expect(channel.invoke('source_list', { path: 'x' })).rejects.toBe('Command source_list not allowed by ACL');
  });

  it('registers an event once natively, delivers it to every handler and unregisters after the last', async () => {
    const f = fakeFetch(() => json(null));
    const target: Record<string, unknown> = {};
    const channel = fetchChannel(f.fn, target);
    const seen: unknown[] = [];
    const stopA = await channel.listen('fenn://open-package', (e) => seen.push(['a', e.payload]));
    const stopB = await channel.listen('fenn://open-package', (e) => seen.push(['b', e.payload]));
    const hook = target[EVENT_HOOK] as (event: string, payload: unknown) => void;
    hook('fenn://open-package', 2);
    hook('fenn://menu-open', null);
    expect(seen).toEqual([
      ['a', 2],
      ['b', 2],
    ]);
    stopA();
    stopB();
    stopB();
    await Promise.resolve();
    expect(f.sent.map((s) => [s.url, s.body])).toEqual([
      ['fennwold://ipc/plugin%3Aevent%7Clisten', '{"event":"fenn://open-package"}'],
      ['fennwold://ipc/plugin%3Aevent%7Cunlisten', '{"event":"fenn://open-package"}'],
    ]);
  });

  it('drops a handler whose native registration was refused', async () => {
    const f = fakeFetch(() => new Response('Command plugin:event|listen not allowed by ACL', { status: 400 }));
    const target: Record<string, unknown> = {};
    const channel = fetchChannel(f.fn, target);
    const seen: unknown[] = [];
    await expect(channel.listen('fenn://menu-open', () => seen.push(1))).rejects.toMatch(/not allowed/);
    (target[EVENT_HOOK] as (e: string, p: unknown) => void)('fenn://menu-open', null);
    expect(seen).toEqual([]);
  });
});
