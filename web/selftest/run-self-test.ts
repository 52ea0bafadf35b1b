// The in-app self-test in two passes: the shell and first-pass book checks, a reload of the
// page with what they learnt kept by the native side, then the second-pass book checks and one
// report over both.
import type { LaunchInfo } from '../shell/host/commands';

import { bookChecks } from './book-checks';
import type { KeptFacts } from './kept-facts';
import type { PackageReader } from './book-facts';
import { environmentFacts, type EnvironmentFacts } from './environment';
import {
  hostCallRecords,
  networkRecord,
  networkSummary,
  type HostCallRecord,
  type NetworkRecord,
  type NetworkSummary,
} from './network';
import { keepReadingMode } from './reading-mode';
import type { Check, CheckResult } from './results';
import { runChecks, type CheckProgress } from './run-checks';
import { settleReader, watchTimings } from './timings';
import type { ViolationRecord } from './violations';

/** How long the first pass waits for the page's work before it reloads. */
export const RELOAD_WAIT_MS = 60_000;

/** Resolves when `work` ends, or after `ms`, whichever comes first; never rejects. */
function within(win: Window, work: Promise<unknown>, ms: number): Promise<void> {
  return new Promise<void>((resolve) => {
    const timer = win.setTimeout(resolve, ms);
    const done = () => {
      win.clearTimeout(timer);
      resolve();
    };
    work.then(done, done);
  });
}

/** What the page gives the self-test: its window, the launch, the shell checks and the native side's commands. */
export interface SelfTestContext {
  win: Window;
  info: LaunchInfo;
  /** The host name of this build. */
  host: string;
  shellChecks: readonly Check[];
  /** The self-test book's bytes and name, read through the host layer. */
  readPackage(): Promise<{ bytes: Uint8Array; name: string }>;
  readProgress(bookId: string): Promise<unknown>;
  readRecords(bookId: string): Promise<unknown>;
  readReviewDraft?(key: string): Promise<string | null>;
  stash(value: unknown): Promise<void>;
  unstash(): Promise<unknown>;
  reload(): void;
  /**
   * Work of the page the first pass lets finish before it reloads (Python's start-up image being
   * made, which the second pass then restores instead of making again); waited for at most
   * `RELOAD_WAIT_MS`, and its failure is not the self-test's.
   */
  beforeReload?(): Promise<void>;
  /** The time limit of a Python step (60 s by default). */
  pythonMs?: number;
  /** The page's policy violations so far. */
  violations(): ViolationRecord[];
  /** Whether the page mounts the app root, the only thing that sets the reader's state on its root element. */
  appRoot?: boolean;
  /** Whether the page shows the reader screen, which the chapter, exercise, prediction and hint checks work. */
  readerScreen?: boolean;
  /** Whether the page runs Python in its code cells and code exercises. */
  pythonInPage?: boolean;
  /** Whether the page has the review mode, which a review copy opens in. */
  reviewMode?: boolean;
  /** Timings known before the run starts (when the page's first script ran). */
  timings?: Record<string, number>;
  /** Reads a package; the reader's own by default. */
  readBook?: PackageReader;
}

/** The host calls of each page of the run. */
export interface HostCallsSummary {
  beforeReload: HostCallRecord[] | null;
  afterReload: HostCallRecord[] | null;
}

/** The summary beside the checks. */
export interface ReportSummary {
  packageStatus: string | null;
  bookId: string | null;
  store: string | null;
  reading: string | null;
  pythonStop: string | null;
  crossOriginIsolated: boolean;
  sharedArrayBuffer: boolean;
  reloaded: boolean;
  servedFrom: string;
  skipped: string[];
  timings: Record<string, number>;
  hostCalls: HostCallsSummary;
  network: NetworkSummary;
}

/** The report the page sends at the end of a self-test. */
export interface SelfTestReport {
  ok: boolean;
  checks: CheckResult[];
  env: EnvironmentFacts;
  summary: ReportSummary;
}

/** What the first pass leaves with the native side across the reload. */
export interface SelfTestStash {
  version: 1;
  checks: CheckResult[];
  timings: Record<string, number>;
  facts: KeptFacts;
  network: NetworkRecord;
}

/** The progress events a run sends: each check's start and result, and the reload. */
export type SelfTestProgress = CheckProgress | { check: 'reload'; phase: 'start' };

function storageOf(win: Window): Pick<Storage, 'getItem' | 'setItem' | 'removeItem'> | null {
  try {
    return win.localStorage;
  } catch {
    return null;
  }
}

function isStash(value: unknown): value is SelfTestStash {
  const v = value as Partial<SelfTestStash> | null;
  return (
    typeof v === 'object' &&
    v !== null &&
    v.version === 1 &&
    Array.isArray(v.checks) &&
    typeof v.timings === 'object' &&
    typeof v.facts === 'object' &&
    typeof v.network === 'object' &&
    v.network !== null
  );
}

function buildReport(
  win: Window,
  run: {
    checks: CheckResult[];
    timings: Record<string, number>;
    facts: KeptFacts;
    networks: NetworkRecord[];
    reloaded: boolean;
    hostCalls: HostCallsSummary;
  },
): SelfTestReport {
  const root = win.document.documentElement;
  const attribute = (name: string) => root.getAttribute(name);
  const env = environmentFacts(win);
  return {
    ok: run.checks.length > 0 && run.checks.every((c) => c.ok),
    checks: run.checks,
    env,
    summary: {
      packageStatus: attribute('data-package-status'),
      bookId: run.facts.bookId ?? attribute('data-book-id'),
      store: attribute('data-store'),
      reading: attribute('data-reading'),
      pythonStop: attribute('data-python-stop'),
      crossOriginIsolated: env.crossOriginIsolated,
      sharedArrayBuffer: env.sharedArrayBuffer,
      reloaded: run.reloaded,
      servedFrom: `${win.location.protocol}//${win.location.host}`,
      skipped: run.checks.filter((c) => c.skipped).map((c) => c.name),
      timings: run.timings,
      hostCalls: run.hostCalls,
      network: networkSummary(run.networks),
    },
  };
}

async function pass(
  context: SelfTestContext,
  suffix: string,
  timings: Record<string, number>,
  run: () => Promise<CheckResult[]>,
): Promise<CheckResult[]> {
  const { win } = context;
  const stop = watchTimings(
    {
      performance: win.performance,
      root: win.document.documentElement,
      setInterval: (fn, ms) => win.setInterval(fn, ms),
      clearInterval: (id) => win.clearInterval(id),
    },
    timings,
    suffix,
  );
  try {
    await settleReader(win.document.documentElement, context.appRoot === true);
    return await run();
  } finally {
    stop();
  }
}

/**
 * Runs the self-test's pass for this page: the first pass, which ends in a reload (answering
 * nothing) when all went well, or the second pass after that reload; answers the report.
 */
export async function runSelfTest(
  context: SelfTestContext,
  progress: (event: SelfTestProgress) => void = () => {},
): Promise<SelfTestReport | undefined> {
  const { win } = context;
  const storage = storageOf(win);
  if (storage) keepReadingMode(storage);
  const stashed = await context.unstash();
  const current = () => networkRecord(win.performance, context.violations());
  const launchedAtMs = context.info.selfTest?.launchedAtMs;
  const { platform } = context.info;

  if (stashed === null || stashed === undefined) {
    const timings: Record<string, number> = { ...context.timings };
    const facts: KeptFacts = {};
    const checks = bookChecks({ ...context, timings, launchedAtMs, platform, networks: () => [current()] }, facts);
    const results = await pass(
      context,
      '',
      timings,
      async () => (await runChecks([...context.shellChecks, ...checks.firstPass], null, progress)).checks,
    );
    const reloading = results.length > 0 && results.every((r) => r.ok);
    if (reloading && context.beforeReload) await within(win, context.beforeReload(), RELOAD_WAIT_MS);
    const network = current();
    const hostCalls = hostCallRecords(win.performance);
    facts.hostCalls = hostCalls;
    if (reloading) {
      const stash: SelfTestStash = { version: 1, checks: results, timings, facts, network };
      await context.stash(stash);
      progress({ check: 'reload', phase: 'start' });
      context.reload();
      return undefined;
    }
    return buildReport(win, {
      checks: results,
      timings,
      facts,
      networks: [network],
      reloaded: false,
      hostCalls: { beforeReload: hostCalls, afterReload: null },
    });
  }

  if (!isStash(stashed)) throw new Error('the value kept across the reload is not a first pass of this self-test');
  const timings = { ...stashed.timings };
  const facts: KeptFacts = { ...stashed.facts };
  const checks = bookChecks(
    { ...context, timings, launchedAtMs, platform, networks: () => [stashed.network, current()] },
    facts,
  );
  const results = await pass(
    context,
    'AfterReload',
    timings,
    async () => (await runChecks(checks.secondPass, null, progress)).checks,
  );
  return buildReport(win, {
    checks: [...stashed.checks, ...results],
    timings,
    facts,
    networks: [stashed.network, current()],
    reloaded: true,
    hostCalls: {
      beforeReload: (stashed.facts.hostCalls as HostCallRecord[] | undefined) ?? null,
      afterReload: hostCallRecords(win.performance),
    },
  });
}
