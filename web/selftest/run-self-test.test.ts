import { describe, expect, it, vi } from 'vitest';
import { packageFiles, rawZip, sampleFiles, stored, zipFiles } from '../reader/package/fixtures/build';
import { NETWORK_PROBE } from './network';
import { SelfTestFailure, SelfTestSkip, type Check } from './results';
import { runSelfTest, type SelfTestContext, type SelfTestProgress, type SelfTestStash } from './run-self-test';
import { ViolationCollector } from './violations';
import { selfTestLaunch } from './test-launch';

const sampleBytes = zipFiles(packageFiles(sampleFiles()));

const info = selfTestLaunch('/books/first-steps.fenn');

/** A page as the runner sees it: its root, clock, entries, storage, and a fetch the policy refuses. */
function fakePage(options: { requests?: string[]; calls?: string[]; root?: Record<string, string> } = {}) {
  const attributes = new Map<string, string>(Object.entries(options.root ?? {}));
  const storage = new Map<string, string>();
  const violations = new ViolationCollector();
  const entries = [
    { entryType: 'navigation', name: 'fennwold://localhost/index.html', startTime: 0, duration: 5 },
    ...(options.requests ?? []).map((name) => ({ entryType: 'resource', name, startTime: 1, duration: 1 })),
    ...(options.calls ?? []).map((call, i) => ({
      entryType: 'measure',
      name: `fennwold:host:${call}`,
      startTime: 30 - i,
      duration: 2.4,
      detail: { bytes: 10 },
    })),
  ];
  const win = {
    document: {
      readyState: 'complete',
      documentElement: {
        getAttribute: (name: string) => attributes.get(name) ?? null,
        hasAttribute: (name: string) => attributes.has(name),
      },
      getElementById: () => null,
    },
    location: { href: 'fennwold://localhost/index.html', protocol: 'fennwold:', host: 'localhost', search: '' },
    navigator: { userAgent: 'test', storage: {} },
    crossOriginIsolated: false,
    isSecureContext: true,
    performance: {
      now: () => performance.now(),
      getEntriesByType: (type: string) => entries.filter((e) => e.entryType === type),
      getEntriesByName: (name: string, type?: string) =>
        entries.filter((e) => e.name === name && (!type || e.entryType === type)),
    },
    setInterval: (fn: () => void, ms: number) => setInterval(fn, ms),
    setTimeout: (fn: () => void, ms: number) => setTimeout(fn, ms),
    clearTimeout: (id: ReturnType<typeof setTimeout>) => clearTimeout(id),
    clearInterval: (id: ReturnType<typeof setInterval>) => clearInterval(id),
    localStorage: {
      getItem: (k: string) => storage.get(k) ?? null,
      setItem: (k: string, v: string) => void storage.set(k, v),
      removeItem: (k: string) => void storage.delete(k),
    },
    // The policy refuses the probe and says so, as the real page's does.
    fetch: async (url: string) => {
      violations.add({ blockedURI: url, effectiveDirective: 'connect-src' });
      throw new TypeError('Load failed');
    },
  } as unknown as Window;
  return { win, violations, storage };
}

const ok = (name: string, fatal = false): Check => ({ name, fatal, run: async () => ({ fine: true }) });

/** A context over a fake page whose stash and reload behave like the native side's. */
function context(page: ReturnType<typeof fakePage>, overrides: Partial<SelfTestContext> = {}) {
  let stashed: unknown = null;
  const reload = vi.fn();
  const ctx: SelfTestContext = {
    win: page.win,
    info,
    host: 'framework-linux',
    shellChecks: [ok('launch', true), ok('package-read', true)],
    readPackage: async () => ({ bytes: sampleBytes, name: 'first-steps.fenn' }),
    readProgress: async () => [],
    readRecords: async () => ({ predictions: [], hints: [] }),
    stash: async (value) => {
      stashed = JSON.parse(JSON.stringify(value));
    },
    unstash: async () => {
      const value = stashed;
      stashed = null;
      return value;
    },
    reload,
    violations: () => page.violations.records(),
    timings: { firstScriptAtMs: 5 },
    ...overrides,
  };
  return { ctx, reload, stash: () => stashed as SelfTestStash | null };
}

const FIRST_BOOK_CHECKS = [
  'app-origin',
  'book-opened',
  'store',
  'session',
  'book-read',
  'chapter-1-katex',
  'chapter-1-interactive',
  'exercise-pass',
  'progress-written',
  'prediction-committed',
  'hint-requested',
  'review-mode',
  'network-refused',
];
const SECOND_BOOK_CHECKS = [
  'book-read-after-reload',
  'book-opened-after-reload',
  'store-after-reload',
  'session-after-reload',
  'progress-read-back',
  'prediction-read-back',
  'hint-read-back',
  'python-cell',
  'python-stop',
  'code-exercise-graded',
  'network',
];
const NOT_BUILT = [
  'book-opened',
  'store',
  'session',
  'chapter-1-katex',
  'chapter-1-interactive',
  'exercise-pass',
  'progress-written',
  'prediction-committed',
  'hint-requested',
  'book-opened-after-reload',
  'store-after-reload',
  'session-after-reload',
  'progress-read-back',
  'prediction-read-back',
  'hint-read-back',
  'python-cell',
  'python-stop',
  'code-exercise-graded',
];

describe('runSelfTest', () => {
  it('runs the first pass, stashes it and reloads; the second pass reports both', async () => {
    const first = fakePage({ calls: ['readFile', 'libraryAdd:file'] });
    const events: SelfTestProgress[] = [];
    const { ctx, reload, stash } = context(first);
    expect(await runSelfTest(ctx, (e) => events.push(e))).toBeUndefined();
    expect(reload).toHaveBeenCalledOnce();
    expect(events.at(-1)).toEqual({ check: 'reload', phase: 'start' });
    expect(events.filter((e) => e.phase === 'start')).toHaveLength(2 + 13 + 1);
    const kept = stash()!;
    expect(kept).toMatchObject({ version: 1, facts: { bookId: 'first-steps' }, timings: { firstScriptAtMs: 5 } });
    expect(kept.checks.map((c) => c.name)).toEqual(['launch', 'package-read', ...FIRST_BOOK_CHECKS]);

    // The reloaded page: a new window, the same native stash.
    const second = fakePage({ calls: ['readFile'] });
    const { ctx: after, reload: reloadAgain } = context(second, { unstash: async () => kept });
    const report = (await runSelfTest(after))!;
    expect(reloadAgain).not.toHaveBeenCalled();
    expect(report.ok).toBe(true);
    expect(report.checks.map((c) => c.name)).toEqual([
      'launch',
      'package-read',
      ...FIRST_BOOK_CHECKS,
      ...SECOND_BOOK_CHECKS,
    ]);
    expect(report.summary.reloaded).toBe(true);
    expect(report.summary.skipped).toEqual(NOT_BUILT);
    for (const name of NOT_BUILT) {
      expect(report.checks.find((c) => c.name === name)!.detail).toEqual({
        reason: expect.stringMatching(/^not built yet: /),
      });
    }
    expect(report.summary.bookId).toBe('first-steps');
    expect(report.summary.hostCalls.beforeReload!.map((c) => c.call)).toEqual(['libraryAdd:file', 'readFile']);
    expect(report.summary.hostCalls.afterReload).toEqual([{ call: 'readFile', at: 30, ms: 2, bytes: 10 }]);
    expect(report.summary.network).toEqual({ nonLocalRequests: [], refusedAttempts: [] });
    expect(report.checks.find((c) => c.name === 'network-refused')!.detail).toEqual({
      probe: NETWORK_PROBE,
      fetch: 'refused (TypeError)',
      directive: 'connect-src',
    });
    expect(report.summary.servedFrom).toBe('fennwold://localhost');
  });

  it('checks the app root state once the page mounts one', async () => {
    const root = {
      'data-book-source': 'package',
      'data-host': 'framework-linux',
      'data-package-status': 'unsigned',
      'data-store': 'sqlite-native',
      'data-session': 'ready',
    };
    const { ctx, stash } = context(fakePage({ root }), { appRoot: true });
    await runSelfTest(ctx);
    const { ctx: after } = context(fakePage({ root }), { appRoot: true, unstash: async () => stash() });
    const report = (await runSelfTest(after))!;
    expect(report.ok).toBe(true);
    const appRootChecks = ['book-opened', 'store', 'session'].flatMap((n) => [n, `${n}-after-reload`]);
    expect(report.summary.skipped.filter((n) => appRootChecks.includes(n))).toEqual([]);
    expect(report.checks.find((c) => c.name === 'store-after-reload')!.detail).toEqual({
      store: 'sqlite-native',
      error: null,
    });
    expect(Object.keys(report.summary.timings)).toEqual(
      expect.arrayContaining(['pageToSessionReadyMs', 'pageReloadToSessionReadyMs']),
    );
  });

  it("lets the page's work finish before the reload, and reloads when that work fails", async () => {
    let finish!: () => void;
    const work = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
    const { ctx, reload, stash } = context(fakePage(), { beforeReload: work });
    const run = runSelfTest(ctx);
    await vi.waitFor(() => expect(work).toHaveBeenCalledOnce());
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(reload).not.toHaveBeenCalled();
    expect(stash()).toBeNull();
    finish();
    expect(await run).toBeUndefined();
    expect(reload).toHaveBeenCalledOnce();
    expect(stash()).not.toBeNull();

    const failing = context(fakePage(), { beforeReload: () => Promise.reject(new Error('no room')) });
    expect(await runSelfTest(failing.ctx)).toBeUndefined();
    expect(failing.reload).toHaveBeenCalledOnce();
  });

  it('reports at once, without a reload, when a fatal shell check fails', async () => {
    const page = fakePage();
    const failing: Check = {
      name: 'package-read',
      fatal: true,
      run: async () => Promise.reject(new SelfTestFailure('x.fenn is not a zip archive')),
    };
    const work = vi.fn(async () => {});
    const { ctx, reload, stash } = context(page, {
      shellChecks: [ok('launch', true), failing, ok('fs-scope')],
      beforeReload: work,
    });
    const report = (await runSelfTest(ctx))!;
    expect(reload).not.toHaveBeenCalled();
    expect(work).not.toHaveBeenCalled();
    expect(stash()).toBeNull();
    expect(report.ok).toBe(false);
    expect(report.summary.reloaded).toBe(false);
    expect(report.summary.hostCalls.afterReload).toBeNull();
    const later = report.checks.slice(2);
    expect(later).toHaveLength(1 + 13);
    expect(later.every((c) => c.error === 'not run: package-read failed' && c.ms === 0)).toBe(true);
  });

  it('stops at book-read for a ZIP that is not a book', async () => {
    const { ctx, reload } = context(fakePage(), {
      readPackage: async () => ({ bytes: rawZip([stored('notes.txt', 'hello')]), name: 'notes.fenn' }),
    });
    const report = (await runSelfTest(ctx))!;
    expect(reload).not.toHaveBeenCalled();
    const names = report.checks.map((c) => c.name);
    const at = names.indexOf('book-read');
    expect(report.checks[at]).toMatchObject({
      ok: false,
      error: expect.stringMatching(/^the package does not open: /),
    });
    expect(report.checks.slice(0, at).every((c) => c.ok)).toBe(true);
    expect(report.checks.slice(at + 1).map((c) => c.error)).toEqual(
      FIRST_BOOK_CHECKS.slice(FIRST_BOOK_CHECKS.indexOf('book-read') + 1).map(() => 'not run: book-read failed'),
    );
  });

  it('fails the network check when either page reached beyond its own files', async () => {
    const first = fakePage({ requests: ['https://fonts.example.com/a.woff2', 'fennwold://localhost/a.js'] });
    const { ctx, stash } = context(first);
    await runSelfTest(ctx);
    const { ctx: after } = context(fakePage(), { unstash: async () => stash() });
    const report = (await runSelfTest(after))!;
    expect(report.ok).toBe(false);
    expect(report.checks.at(-1)).toMatchObject({
      name: 'network',
      ok: false,
      error: 'the app tried to reach something other than its own files',
      detail: { nonLocalRequests: ['https://fonts.example.com/a.woff2'] },
    });
    expect(report.summary.network.nonLocalRequests).toEqual(['https://fonts.example.com/a.woff2']);
  });

  it('fails network-refused when the probe is answered at all', async () => {
    const page = fakePage();
    (page.win as unknown as { fetch: () => Promise<unknown> }).fetch = async () => ({ status: 404 });
    const report = (await runSelfTest(context(page, { shellChecks: [] }).ctx))!;
    expect(report.checks.at(-1)).toMatchObject({
      name: 'network-refused',
      ok: false,
      error: `a request to ${NETWORK_PROBE} was answered with HTTP 404`,
    });
  });

  it('throws on a stash that is not its own, for the page to report', async () => {
    const { ctx } = context(fakePage(), { unstash: async () => ({ version: 7 }) });
    await expect(runSelfTest(ctx)).rejects.toThrow('not a first pass of this self-test');
  });

  it('keeps a skip that a shell check answers as ok and lists it', async () => {
    const skip: Check = { name: 'print-dialog', run: async () => new SelfTestSkip({ reason: 'no printer' }) };
    const failing: Check = {
      name: 'fs-scope',
      run: async () => Promise.reject(new SelfTestFailure('read /etc/hosts')),
    };
    const report = (await runSelfTest(context(fakePage(), { shellChecks: [skip, failing] }).ctx))!;
    expect(report.ok).toBe(false);
    expect(report.summary.skipped[0]).toBe('print-dialog');
    expect(report.checks[0]).toMatchObject({ ok: true, skipped: true, detail: { reason: 'no printer' } });
  });
});
