// How the reader page starts its self-test: it collects policy violations from its first moment,
// and in a self-test run keeps the learner's reading mode, runs the pass due and sends the
// report (or lets the page reload into the second pass).
import type { HostCommands, LaunchInfo } from '../shell/host/commands';

import { restoreReadingMode, keepReadingMode } from './reading-mode';
import { runSelfTest, type SelfTestProgress } from './run-self-test';
import { shellChecks, type ShellCommands } from './shell-checks';
import type { ViolationCollector } from './violations';

export { collectViolations, isReaderPage } from './violations';

/** What the page's self-test start needs. */
export interface SelfTestStart {
  win: Window;
  info: LaunchInfo;
  host: string;
  commands: ShellCommands &
    Pick<
      HostCommands,
      | 'selfTestProgress'
      | 'selfTestReport'
      | 'selfTestStash'
      | 'selfTestUnstash'
      | 'selfTestReadProgress'
      | 'selfTestReadRecords'
      | 'reviewDraftRead'
    >;
  violations: ViolationCollector;
  /** Milliseconds since the epoch when the page's first script ran. */
  firstScriptAtMs: number;
  /** Whether the page mounts the app root. */
  appRoot: boolean;
  /** Whether the page shows the reader screen. */
  readerScreen: boolean;
  /** Whether the page runs Python in its code cells and code exercises. */
  pythonInPage: boolean;
  /** Whether the page has the review mode. */
  reviewMode: boolean;
  /** Work the first pass lets finish before it reloads the page. */
  beforeReload?: () => Promise<void>;
}

type Storage = Pick<globalThis.Storage, 'getItem' | 'setItem' | 'removeItem'>;

function storageOf(win: Window): Storage | null {
  try {
    return win.localStorage;
  } catch {
    return null;
  }
}

function documentLoaded(win: Window): Promise<void> {
  if (win.document.readyState === 'complete') return Promise.resolve();
  return new Promise((resolve) => win.addEventListener('load', () => resolve(), { once: true }));
}

function message(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** The progress event as the native log keeps it: a result is cut down to its name, outcome, time and error. */
export function progressEvent(event: SelfTestProgress): unknown {
  if (event.phase === 'start') return event;
  const reduced: Record<string, unknown> = { check: event.name, phase: 'end', ok: event.ok, ms: event.ms };
  if (event.error !== undefined) reduced.error = event.error;
  return reduced;
}

/**
 * Runs this page's pass of the self-test and reports it; answers once the report is sent, or at
 * once when the page is about to reload into the second pass. Every ending sends a report: an
 * exception is reported as the self-test itself failing.
 */
export async function startSelfTest(start: SelfTestStart): Promise<void> {
  const { win, info, commands } = start;
  const storage = storageOf(win);
  if (storage) keepReadingMode(storage);
  let report: unknown;
  try {
    await documentLoaded(win);
    const timings: Record<string, number> = { firstScriptAtMs: Math.round(start.firstScriptAtMs) };
    if (info.selfTest) timings.launchToFirstScriptMs = Math.round(start.firstScriptAtMs - info.selfTest.launchedAtMs);
    report = await runSelfTest(
      {
        win,
        info,
        host: start.host,
        shellChecks: shellChecks(info, { win, host: start.host, commands }),
        readPackage: async () => {
          if (!info.packagePath) throw new Error(info.packageError ?? 'no package was given');
          return commands.readHandedFile(info.packagePath);
        },
        readProgress: (bookId) => commands.selfTestReadProgress(bookId),
        readRecords: (bookId) => commands.selfTestReadRecords(bookId),
        readReviewDraft: (key) => commands.reviewDraftRead(key),
        stash: (value) => commands.selfTestStash(value),
        unstash: () => commands.selfTestUnstash(),
        reload: () => win.location.reload(),
        violations: () => start.violations.records(),
        appRoot: start.appRoot,
        readerScreen: start.readerScreen,
        pythonInPage: start.pythonInPage,
        reviewMode: start.reviewMode,
        ...(start.beforeReload ? { beforeReload: start.beforeReload } : {}),
        timings,
      },
      (event) => commands.selfTestProgress(progressEvent(event)),
    );
    if (report === undefined) return;
  } catch (error) {
    report = { ok: false, error: `the self-test itself failed: ${message(error)}` };
  }
  if (storage) restoreReadingMode(storage);
  try {
    await commands.selfTestReport(report);
  } catch (error) {
    await commands.selfTestReport({
      ok: false,
      error: `the self-test itself failed: its report could not be sent: ${message(error)}`,
    });
  }
}
