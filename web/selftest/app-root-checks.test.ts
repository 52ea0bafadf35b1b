// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import { appRootChecks } from './app-root-checks';
import { SelfTestFailure } from './results';

const root = document.documentElement;

afterEach(() => {
  for (const name of root.getAttributeNames()) if (name.startsWith('data-')) root.removeAttribute(name);
  document.body.innerHTML = '';
});

function run(name: string, attributes: Record<string, string>, suffix = '') {
  for (const [k, v] of Object.entries(attributes)) root.setAttribute(k, v);
  const timings: Record<string, number> = {};
  const checks = appRootChecks(
    { win: window as unknown as Window, host: 'framework-linux', timings },
    suffix,
    'pageToSessionReadyMs',
  );
  const check = checks.find((c) => c.name === name)!;
  return {
    timings,
    outcome: check.run().then(
      (answer) => ({ answer }),
      (error: unknown) => ({ error: error instanceof SelfTestFailure ? error.message : String(error) }),
    ),
  };
}

const opened = {
  'data-book-source': 'package',
  'data-host': 'framework-linux',
  'data-package-status': 'unsigned',
  'data-book-id': 'b',
};

describe('appRootChecks', () => {
  it('names the second pass twins and makes all three fatal', () => {
    const checks = appRootChecks({ win: window as unknown as Window, host: 'h', timings: {} }, '-after-reload', 't');
    expect(checks.map((c) => [c.name, c.fatal])).toEqual([
      ['book-opened-after-reload', true],
      ['store-after-reload', true],
      ['session-after-reload', true],
    ]);
  });

  it.each<[string, string, Record<string, string>, unknown]>([
    [
      'book-opened',
      'an opened package',
      opened,
      { answer: { source: 'package', packageStatus: 'unsigned', bookId: 'b', host: 'framework-linux' } },
    ],
    [
      'book-opened',
      'another host',
      { ...opened, 'data-host': 'framework-macos' },
      { error: 'the reader runs with host "framework-macos", not "framework-linux"' },
    ],
    [
      'book-opened',
      'no verify status',
      { ...opened, 'data-package-status': '' },
      { answer: expect.objectContaining({ packageStatus: '' }) },
    ],
    [
      'store',
      'the native database',
      { 'data-store': 'sqlite-native' },
      { answer: { store: 'sqlite-native', error: null } },
    ],
    [
      'store',
      'memory',
      { 'data-store': 'memory', 'data-store-error': 'disk full' },
      { error: 'progress is not kept durably (data-store=memory)' },
    ],
    [
      'store',
      'the browser database',
      { 'data-store': 'sqlite-opfs' },
      { error: "progress is kept in sqlite-opfs, not the app's native SQLite database" },
    ],
    [
      'session',
      'a failed session',
      { 'data-session': 'failed', 'data-session-error': 'the book has no chapters' },
      { error: 'the session is failed: the book has no chapters' },
    ],
    [
      'session',
      'a failed session without detail',
      { 'data-session': 'failed' },
      { error: 'the session is failed: no detail' },
    ],
  ])('%s: %s', async (name, _, attributes, expected) => {
    expect(await run(name, attributes).outcome).toEqual(expected);
  });

  it('book-opened quotes the page when the package did not open', async () => {
    document.body.innerHTML = '<main>  This book   cannot be opened:\n the file is damaged. </main>';
    expect(await run('book-opened', { 'data-book-source': 'error', 'data-host': 'framework-linux' }).outcome).toEqual({
      error: 'the package did not open (data-book-source=error): This book cannot be opened: the file is damaged.',
    });
  });

  it('book-opened fails without a verify status', async () => {
    const { 'data-package-status': _, ...rest } = opened;
    expect(await run('book-opened', rest).outcome).toEqual({
      error: 'the reader reports no verify status for the package',
    });
  });

  it('session records when it became ready', async () => {
    const { timings, outcome } = run('session', { 'data-session': 'ready' });
    expect(await outcome).toEqual({ answer: 'ready' });
    expect(timings.pageToSessionReadyMs).toBeGreaterThanOrEqual(0);
  });

  it('waits while the store is pending', async () => {
    const { outcome } = run('store', { 'data-store': 'pending' });
    setTimeout(() => root.setAttribute('data-store', 'sqlite-native'), 100);
    expect(await outcome).toEqual({ answer: { store: 'sqlite-native', error: null } });
  });
});
