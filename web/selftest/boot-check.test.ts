import { describe, expect, it } from 'vitest';
import { openPackage } from '../reader/package/opener';
import { packageFiles, sampleFiles, zipFiles } from '../reader/package/fixtures/build';
import type { LaunchInfo } from '../shell/host/commands';
import { bootReport, NOT_BUILT_CHECKS, type BootCheckInput } from './boot-check';

function fakeWindow(evalRefused: boolean): Window {
  const Function = function () {
    if (evalRefused) throw new EvalError('Refused to evaluate a string as JavaScript');
    return () => 1;
  };
  return {
    Function,
    location: { href: 'fennwold://localhost/index.html', protocol: 'fennwold:', host: 'localhost' },
    navigator: { userAgent: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15', storage: {} },
    crossOriginIsolated: false,
    isSecureContext: true,
    performance: { now: () => 0 },
  } as unknown as Window;
}

const info: LaunchInfo = {
  platform: 'linux',
  packagePath: '/books/first-steps.fenn',
  packageError: null,
  profile: 'self-test',
  selfTest: { timeoutMs: 120000, launchedAtMs: 1000 },
  decimalMark: '.',
};

const sampleBytes = zipFiles(packageFiles(sampleFiles()));

/** The self-test around a book file of these bytes, opened by the real package reader. */
function input(overrides: Partial<BootCheckInput> & { bytes?: Uint8Array } = {}): BootCheckInput {
  const bytes = overrides.bytes ?? sampleBytes;
  return {
    win: fakeWindow(true),
    launch: async () => info,
    readPackage: async () => ({ bytes, name: 'first-steps.fenn' }),
    openBook: (b, name) => openPackage(b, name),
    host: 'framework-linux',
    firstScriptAtMs: 0,
    ...overrides,
  };
}

const notRun = (failed: string) => ({ ok: false, ms: 0, error: `not run: ${failed} failed` });

describe('bootReport', () => {
  it('passes when the page reached launch_info in a self-test and the package reader opened the book', async () => {
    const report = await bootReport(input({ firstScriptAtMs: 1250 }));
    expect(report.ok).toBe(true);
    expect(report.checks.slice(0, 3).map((c) => [c.name, c.ok])).toEqual([
      ['launch', true],
      ['package-read', true],
      ['book-read', true],
    ]);
    expect(report.checks[0]).toMatchObject({
      name: 'launch',
      ok: true,
      detail: { platform: 'linux', host: 'framework-linux' },
    });
    expect(report.checks[1].detail).toEqual({ name: 'first-steps.fenn', bytes: sampleBytes.length });
    expect(report.checks[2].detail).toMatchObject({ bookId: expect.any(String), exercises: expect.any(Number) });
    // What is not built yet is listed by name and marked as skipped, never passed off as checked.
    expect(report.summary.skipped).toEqual(NOT_BUILT_CHECKS);
    expect(report.checks.slice(3)).toEqual(
      NOT_BUILT_CHECKS.map((name) => ({ name, ok: true, ms: 0, skipped: true, detail: { reason: 'not built yet' } })),
    );
    expect(report.summary.timings).toEqual({ firstScriptAtMs: 1250, launchToFirstScriptMs: 250 });
    expect(report.summary.servedFrom).toBe('fennwold://localhost');
    expect(report.env).toMatchObject({ secureContext: true, sharedArrayBuffer: false, opfs: false });
  });

  it.each([
    ['not a self-test', { ...info, selfTest: null }, true, 'launch_info says this is not a self-test'],
    [
      'refused book',
      { ...info, packagePath: null, packageError: 'x: not a file' },
      true,
      'no package to open: x: not a file',
    ],
    ['no book', { ...info, packagePath: null }, true, 'no package to open: none was given'],
    ['no policy', info, false, 'the page may evaluate strings as code: its security policy is not in force'],
  ])('fails honestly: %s', async (_name, launch, refused, error) => {
    const report = await bootReport(input({ win: fakeWindow(refused), launch: async () => launch }));
    expect(report.ok).toBe(false);
    expect(report.checks[0]).toMatchObject({ name: 'launch', ok: false, error });
    expect(report.checks[1]).toEqual({ name: 'package-read', ...notRun('launch') });
    expect(report.checks[2]).toEqual({ name: 'book-read', ...notRun('launch') });
  });

  it('fails a file that is not a ZIP archive before the reader sees it', async () => {
    const report = await bootReport(input({ bytes: new TextEncoder().encode('plain notes, not a book') }));
    expect(report.ok).toBe(false);
    expect(report.checks[1]).toMatchObject({
      name: 'package-read',
      ok: false,
      error: 'first-steps.fenn is not a zip archive',
    });
    expect(report.checks[2]).toEqual({ name: 'book-read', ...notRun('package-read') });
  });

  it("fails with the package reader's refusal for random bytes that start like a ZIP archive", async () => {
    const garbage = new Uint8Array(5000);
    for (let i = 0; i < garbage.length; i++) garbage[i] = (i * 7919 + 13) % 251;
    garbage.set([0x50, 0x4b, 0x03, 0x04]);
    const report = await bootReport(input({ bytes: garbage }));
    expect(report.ok).toBe(false);
    expect(report.checks[1].ok).toBe(true);
    expect(report.checks[2]).toMatchObject({ name: 'book-read', ok: false });
    expect(report.checks[2].error).toMatch(
      /^the package reader refused first-steps\.fenn \([\w-]+\): The package is damaged/,
    );
  });

  it('names the kind of an unexpected error and reports a native refusal as sent', async () => {
    const typeError = await bootReport(
      input({
        launch: async () => {
          throw new TypeError('x is undefined');
        },
      }),
    );
    expect(typeError.checks[0].error).toBe('TypeError: x is undefined');
    const refused = await bootReport(input({ launch: () => Promise.reject('Command launch_info not allowed by ACL') }));
    expect(refused.checks[0].error).toBe('Command launch_info not allowed by ACL');
  });
});
