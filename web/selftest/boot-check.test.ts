import { describe, expect, it } from 'vitest';
import type { LaunchInfo } from '../shell/host/commands';
import { bootReport } from './boot-check';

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

describe('bootReport', () => {
  it('passes when the page reached launch_info in a self-test with a book under its policy', async () => {
    const report = await bootReport({ win: fakeWindow(true), launch: async () => info, host: 'framework-linux', firstScriptAtMs: 1250 });
    expect(report.ok).toBe(true);
    expect(report.checks).toHaveLength(1);
    expect(report.checks[0]).toMatchObject({ name: 'launch', ok: true, detail: { platform: 'linux', host: 'framework-linux' } });
    expect(report.summary.timings).toEqual({ firstScriptAtMs: 1250, launchToFirstScriptMs: 250 });
    expect(report.summary.servedFrom).toBe('fennwold://localhost');
    expect(report.env).toMatchObject({ secureContext: true, sharedArrayBuffer: false, opfs: false });
  });

  it.each([
    ['not a self-test', { ...info, selfTest: null }, true, 'launch_info says this is not a self-test'],
    ['refused book', { ...info, packagePath: null, packageError: 'x: not a file' }, true, 'no package to open: x: not a file'],
    ['no book', { ...info, packagePath: null }, true, 'no package to open: none was given'],
    ['no policy', info, false, 'the page may evaluate strings as code: its security policy is not in force'],
  ])('fails honestly: %s', async (_name, launch, refused, error) => {
    const report = await bootReport({ win: fakeWindow(refused), launch: async () => launch, host: 'framework-linux', firstScriptAtMs: 0 });
    expect(report.ok).toBe(false);
    expect(report.checks[0]).toMatchObject({ name: 'launch', ok: false, error });
  });

  it('names the kind of an unexpected error and reports a native refusal as sent', async () => {
    const typeError = await bootReport({
      win: fakeWindow(true),
      launch: async () => {
        throw new TypeError('x is undefined');
      },
      host: 'framework-linux',
      firstScriptAtMs: 0,
    });
    expect(typeError.checks[0].error).toBe('TypeError: x is undefined');
    const refused = await bootReport({
      win: fakeWindow(true),
      launch: () => Promise.reject('Command launch_info not allowed by ACL'),
      host: 'framework-linux',
      firstScriptAtMs: 0,
    });
    expect(refused.checks[0].error).toBe('Command launch_info not allowed by ACL');
  });
});
