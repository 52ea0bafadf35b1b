// The page's self-test until the in-app checks arrive: one honest check that the page booted
// in the program's window under its security policy and reached the native side.

import type { LaunchInfo } from '../shell/host/commands';

export interface CheckResult {
  name: string;
  ok: boolean;
  ms: number;
  detail?: unknown;
  error?: string;
}

export interface EnvironmentFacts {
  url: string;
  userAgent: string;
  crossOriginIsolated: boolean;
  sharedArrayBuffer: boolean;
  secureContext: boolean;
  opfs: boolean;
}

export interface BootReport {
  ok: boolean;
  checks: CheckResult[];
  env: EnvironmentFacts;
  summary: {
    servedFrom: string;
    crossOriginIsolated: boolean;
    sharedArrayBuffer: boolean;
    reloaded: boolean;
    skipped: string[];
    timings: Record<string, number>;
  };
}

export function environmentFacts(win: Window): EnvironmentFacts {
  const storage = win.navigator.storage as (StorageManager & { getDirectory?: unknown }) | undefined;
  return {
    url: win.location.href,
    userAgent: win.navigator.userAgent,
    crossOriginIsolated: win.crossOriginIsolated === true,
    sharedArrayBuffer: typeof (win as unknown as { SharedArrayBuffer?: unknown }).SharedArrayBuffer === 'function',
    secureContext: win.isSecureContext === true,
    opfs: typeof storage?.getDirectory === 'function',
  };
}

/** True when the page may not turn strings into code: its security policy is in force. */
export function stringEvalRefused(win: Window): boolean {
  const Fn = (win as unknown as { Function: FunctionConstructor }).Function;
  try {
    Fn('return 1')();
    return false;
  } catch {
    return true;
  }
}

export interface BootCheckInput {
  win: Window;
  /** The launch information, or the error asking for it gave. */
  launch: () => Promise<LaunchInfo>;
  /** The host name this page built. */
  host: string;
  /** Milliseconds since the epoch when the page's first script ran. */
  firstScriptAtMs: number;
  now?: () => number;
}

class CheckFailure extends Error {}

export async function bootReport(input: BootCheckInput): Promise<BootReport> {
  const { win } = input;
  const now = input.now ?? (() => win.performance.now());
  const started = now();
  const timings: Record<string, number> = { firstScriptAtMs: Math.round(input.firstScriptAtMs) };
  let result: CheckResult;
  try {
    const info = await input.launch();
    if (!info.selfTest) throw new CheckFailure('launch_info says this is not a self-test');
    if (!info.packagePath) throw new CheckFailure('no package to open: ' + (info.packageError ?? 'none was given'));
    if (!stringEvalRefused(win))
      throw new CheckFailure('the page may evaluate strings as code: its security policy is not in force');
    timings.launchToFirstScriptMs = Math.round(input.firstScriptAtMs - info.selfTest.launchedAtMs);
    result = {
      name: 'launch',
      ok: true,
      ms: 0,
      detail: {
        platform: info.platform,
        host: input.host,
        packagePath: info.packagePath,
        profile: info.profile,
        timeoutMs: info.selfTest.timeoutMs,
        decimalMark: info.decimalMark,
        policyInForce: true,
      },
    };
  } catch (e) {
    const error =
      e instanceof CheckFailure || (e instanceof Error && e.name === 'Error')
        ? e.message
        : e instanceof Error
          ? `${e.name}: ${e.message}`
          : String(e);
    result = { name: 'launch', ok: false, ms: 0, error };
  }
  result.ms = Math.round(now() - started);
  const env = environmentFacts(win);
  return {
    ok: result.ok,
    checks: [result],
    env,
    summary: {
      servedFrom: win.location.protocol + '//' + win.location.host,
      crossOriginIsolated: env.crossOriginIsolated,
      sharedArrayBuffer: env.sharedArrayBuffer,
      reloaded: false,
      skipped: [],
      timings,
    },
  };
}
