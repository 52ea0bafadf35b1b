// The page's self-test until the whole in-app self-test arrives: the page booted in the
// program's window under its security policy and reached the native side, the book it was
// handed can be read, and the package reader opens it. The checks not built yet are listed as
// skipped, by name, so a report never passes for more than was checked.

import type { OpenResult } from '../reader/package/open';
import type { LaunchInfo } from '../shell/host/commands';

import type { CheckResult } from './results';

export type { CheckResult } from './results';

/** Facts about the page's environment, reported beside the checks. */
export interface EnvironmentFacts {
  url: string;
  userAgent: string;
  crossOriginIsolated: boolean;
  sharedArrayBuffer: boolean;
  secureContext: boolean;
  opfs: boolean;
}

/** The report the page sends to the native side at the end of a self-test. */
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

/** Reads the environment facts of a window. */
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

/**
 * The checks of the whole self-test that this build does not run yet, in their order; each is
 * reported as skipped with the reason, and the list shrinks as they are built.
 */
export const NOT_BUILT_CHECKS: readonly string[] = [
  'fs-scope',
  'library',
  'print-dialog',
  'pdf-frame',
  'save-dialog',
  'review-save-dialog',
  'help-window',
  'profile-db',
  'profile-db-confined',
  'app-origin',
  'book-opened',
  'store',
  'session',
  'chapter-1-katex',
  'chapter-1-interactive',
  'exercise-pass',
  'progress-written',
  'prediction-committed',
  'hint-requested',
  'review-mode',
  'network-refused',
];

/** A handed-over book file as the host layer reads it. */
export interface PackageFile {
  bytes: Uint8Array;
  name: string;
}

/** What the self-test needs from the page around it. */
export interface BootCheckInput {
  win: Window;
  /** The launch information, or the error asking for it gave. */
  launch: () => Promise<LaunchInfo>;
  /** Reads the launch book's file through the host layer. */
  readPackage: (path: string) => Promise<PackageFile>;
  /** Opens a package's bytes with the package reader. */
  openBook: (bytes: Uint8Array, name: string) => Promise<OpenResult>;
  /** The host name this page built. */
  host: string;
  /** Milliseconds since the epoch when the page's first script ran. */
  firstScriptAtMs: number;
  now?: () => number;
}

class CheckFailure extends Error {}

interface Check {
  name: string;
  /** A failed fatal check leaves every later check not run. */
  fatal: boolean;
  run: () => Promise<unknown>;
}

function errorText(e: unknown): string {
  if (e instanceof CheckFailure || (e instanceof Error && e.name === 'Error')) return e.message;
  return e instanceof Error ? `${e.name}: ${e.message}` : String(e);
}

function countExercises(nodes: readonly unknown[]): number {
  // Iterative: how deep a book nests is up to its author.
  let count = 0;
  const stack: unknown[] = [...nodes];
  while (stack.length > 0) {
    const node = stack.pop() as { type?: unknown; children?: unknown } | null;
    if (!node || typeof node !== 'object') continue;
    if (node.type === 'fenn:exercise') count += 1;
    if (Array.isArray(node.children)) for (const child of node.children) stack.push(child);
  }
  return count;
}

/** Runs the self-test's checks in order and builds the report. */
export async function bootReport(input: BootCheckInput): Promise<BootReport> {
  const { win } = input;
  const now = input.now ?? (() => win.performance.now());
  const timings: Record<string, number> = { firstScriptAtMs: Math.round(input.firstScriptAtMs) };
  let info: LaunchInfo | undefined;
  let file: PackageFile | undefined;

  const checks: Check[] = [
    {
      name: 'launch',
      fatal: true,
      run: async () => {
        info = await input.launch();
        if (!info.selfTest) throw new CheckFailure('launch_info says this is not a self-test');
        if (!info.packagePath) throw new CheckFailure('no package to open: ' + (info.packageError ?? 'none was given'));
        if (!stringEvalRefused(win))
          throw new CheckFailure('the page may evaluate strings as code: its security policy is not in force');
        timings.launchToFirstScriptMs = Math.round(input.firstScriptAtMs - info.selfTest.launchedAtMs);
        return {
          platform: info.platform,
          host: input.host,
          packagePath: info.packagePath,
          profile: info.profile,
          timeoutMs: info.selfTest.timeoutMs,
          decimalMark: info.decimalMark,
          policyInForce: true,
        };
      },
    },
    {
      name: 'package-read',
      fatal: true,
      run: async () => {
        file = await input.readPackage(info!.packagePath!);
        const b = file.bytes;
        if (b.length < 4 || b[0] !== 0x50 || b[1] !== 0x4b) throw new CheckFailure(`${file.name} is not a zip archive`);
        return { name: file.name, bytes: b.length };
      },
    },
    {
      name: 'book-read',
      fatal: true,
      run: async () => {
        const opened = await input.openBook(file!.bytes, file!.name);
        if (!opened.ok) {
          const { refusal } = opened;
          throw new CheckFailure(`the package reader refused ${refusal.name} (${refusal.code}): ${refusal.detail}`);
        }
        const { book } = opened.opened;
        return {
          bookId: book.manifest.id,
          exercises: book.chapters.reduce((n, chapter) => n + countExercises(chapter.children), 0),
        };
      },
    },
  ];

  const results: CheckResult[] = [];
  let fatalFailure: string | undefined;
  for (const check of checks) {
    if (fatalFailure !== undefined) {
      results.push({ name: check.name, ok: false, ms: 0, error: `not run: ${fatalFailure} failed` });
      continue;
    }
    const started = now();
    let result: CheckResult;
    try {
      const detail = await check.run();
      result = { name: check.name, ok: true, ms: 0, ...(detail === undefined ? {} : { detail }) };
    } catch (e) {
      result = { name: check.name, ok: false, ms: 0, error: errorText(e) };
      if (check.fatal) fatalFailure = check.name;
    }
    result.ms = Math.round(now() - started);
    results.push(result);
  }
  for (const name of NOT_BUILT_CHECKS) {
    results.push({ name, ok: true, ms: 0, skipped: true, detail: { reason: 'not built yet' } });
  }

  const env = environmentFacts(win);
  return {
    ok: results.length > 0 && results.every((r) => r.ok),
    checks: results,
    env,
    summary: {
      servedFrom: win.location.protocol + '//' + win.location.host,
      crossOriginIsolated: env.crossOriginIsolated,
      sharedArrayBuffer: env.sharedArrayBuffer,
      reloaded: false,
      skipped: results.filter((r) => r.skipped).map((r) => r.name),
      timings,
    },
  };
}
