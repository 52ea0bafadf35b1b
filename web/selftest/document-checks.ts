// The shell checks of the document tools: printing and saving go through real sheets that the
// self-test can cancel, saving refuses what the reader never saves, and the help window and its
// menu item are right.
import type { HostCommands } from '../shell/host/commands';

import { APP_ORIGIN } from './local-address';
import { minimalPdf } from './minimal-pdf';
import { refusalOf } from './refusal';
import { SELF_TEST_BOOK_ID } from './reserved-ids';
import { SelfTestFailure, type Check } from './results';

/** The commands these checks use. */
export type DocumentCommands = Pick<HostCommands, 'printPdf' | 'saveFile' | 'selfTestEndSheet' | 'selfTestHelp'>;

/** What these checks work with: the launch platform, the command layer and a clock. */
export interface DocumentCheckHost {
  win: Window;
  platform: string;
  commands: DocumentCommands;
  now?: () => number;
  sleep?: (ms: number) => Promise<void>;
}

/** What `self_test_end_sheet` reports. */
export interface SheetReport {
  sheet: boolean;
  class?: string;
  printOperationKept?: boolean;
  closed?: boolean;
}

/** The version line the help report must carry. */
export const VERSION_LINE = /^Fennwold \d+\.\d+\.\d+ \(build \d+, commit [0-9a-f]{7,}, SPEC \d+(\.\d+)+\)$/;
/** The help menu item's title. */
export const HELP_TITLE = 'Fennwold Help';

const NOT_PDF_BYTES = Uint8Array.from([0x50, 0x4b, 3, 4]);
const PNG_START = Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0]);
const text = (s: string) => new TextEncoder().encode(s);

/** The files the save check offers and cancels, one of each kind the reader saves most. */
export const SAVE_SAMPLES: readonly { name: string; type: string; bytes: Uint8Array }[] = [
  { name: 'self-test.pdf', type: 'application/pdf', bytes: minimalPdf() },
  { name: 'self-test.png', type: 'image/png', bytes: PNG_START },
  {
    name: 'fennwold-progress-2026-10-17.json',
    type: 'application/json',
    bytes: text(`${JSON.stringify({ format: 'fennwold-profile' })}\n`),
  },
];

/** The reviewer's file the review save check offers. */
export const REVIEW_SAMPLE = {
  name: 'self-test.fennreview',
  type: 'application/vnd.fennwold.review+json',
  bytes: text(
    `${JSON.stringify({
      format: 'fennreview',
      formatVersion: 1,
      book: { id: SELF_TEST_BOOK_ID, version: '1.0.0' },
      reviewer: 'Self-test',
      saved: '2026-10-17T10:00',
      comments: [],
      replies: [],
    })}\n`,
  ),
};

/** A call started now whose outcome can be looked at later without waiting. */
function watched<T>(call: Promise<T>) {
  const state: { settled: boolean; value?: T; error?: string; at?: number } = { settled: false };
  const done = call.then(
    (value) => Object.assign(state, { settled: true, value, at: performance.now() }),
    (error: unknown) =>
      Object.assign(state, {
        settled: true,
        error: error instanceof Error ? error.message : String(error),
        at: performance.now(),
      }),
  );
  return { state, done };
}

/** The help report's problems, each one text; none when all is right. */
export function helpProblems(answer: Record<string, unknown>, platform: string): string[] {
  const problems: string[] = [];
  const n = (key: string) => Number(answer[key]);
  if (n('windowsAfterFirst') !== n('windowsBefore') + 1)
    problems.push(`Fennwold Help opened ${n('windowsAfterFirst') - n('windowsBefore')} windows, not one`);
  if (n('windowsAfterSecond') !== n('windowsAfterFirst'))
    problems.push('choosing Fennwold Help again opened another window instead of bringing the open one forward');
  const url = String(answer.url);
  let parsed: URL | null = null;
  try {
    parsed = new URL(url);
  } catch {
    problems.push(`the help window's address ${JSON.stringify(answer.url)} is not a URL`);
  }
  if (parsed && (`${parsed.protocol}//${parsed.host}` !== APP_ORIGIN || parsed.searchParams.get('help') !== 'window'))
    problems.push(`the help window loaded ${url}, not the app's own index.html?help=window`);
  const item = (answer.menuItem ?? {}) as Record<string, unknown>;
  if (typeof item.error === 'string') problems.push(`the menu: ${item.error}`);
  else if (platform === 'macos') {
    if (
      item.title !== HELP_TITLE ||
      item.keyEquivalent !== '?' ||
      item.command !== true ||
      item.otherModifiers !== false
    )
      problems.push(`Help > Fennwold Help is not ⌘?: ${JSON.stringify(item)}`);
  } else if (item.title !== HELP_TITLE || item.keyEquivalent !== 'F1') {
    // Linux and Windows share the Help key F1.
    problems.push(`Help > Fennwold Help is not F1: ${JSON.stringify(item)}`);
  }
  if (typeof answer.version !== 'string' || !VERSION_LINE.test(answer.version))
    problems.push(
      `the version line ${JSON.stringify(answer.version)} does not name the version, build, commit and SPEC`,
    );
  return problems;
}

/** The frame title of the PDF frame check. */
export const PDF_FRAME_TITLE = 'Fennwold self-test: a print edition';

// A PDF shown in a blob: frame, as Read as PDF shows the print edition, must load under the
// page's policy. This engine hands such a frame to its own PDF viewer without a load event, but
// the frame's document (the page's own origin) turns from an empty HTML document into the PDF
// once it is shown: either sign counts.
function pdfFrame(win: Window, clock: () => number, pause: (ms: number) => Promise<void>): Check {
  return {
    name: 'pdf-frame',
    run: async () => {
      const doc = win.document;
      const urls = (win as unknown as { URL: typeof URL }).URL;
      const url = urls.createObjectURL(new Blob([minimalPdf() as BlobPart], { type: 'application/pdf' }));
      const frame = doc.createElement('iframe');
      frame.title = PDF_FRAME_TITLE;
      Object.assign(frame.style, {
        position: 'fixed',
        left: '-10000px',
        top: '0',
        width: '420px',
        height: '594px',
        border: '0',
      });
      const refused: string[] = [];
      const onViolation = (event: SecurityPolicyViolationEvent) => {
        if (event.blockedURI === 'blob' || event.blockedURI.startsWith('blob:'))
          refused.push(event.effectiveDirective || event.violatedDirective);
      };
      doc.addEventListener('securitypolicyviolation', onViolation);
      let loadEvent = false;
      frame.addEventListener('load', () => (loadEvent = true), { once: true });
      const shownAsPdf = () => {
        try {
          return frame.contentDocument?.contentType === 'application/pdf';
        } catch {
          return false;
        }
      };
      try {
        frame.src = url;
        doc.body.appendChild(frame);
        // The viewer takes a few seconds on a busy machine; the bound is for a frame that never shows.
        const started = clock();
        let shown = false;
        while (!(shown = loadEvent || shownAsPdf()) && refused.length === 0) {
          if (clock() - started > PDF_FRAME_WAIT_MS) break;
          await pause(100);
        }
        await pause(200);
        if (refused.length > 0)
          throw new SelfTestFailure(
            `the content security policy refused a blob: frame (${refused[0]}), so Read as PDF would show nothing: allow blob: in frame-src of the configuration's content security policy`,
          );
        if (!shown)
          throw new SelfTestFailure(
            `a PDF in a blob: frame was not shown within ${PDF_FRAME_WAIT_MS / 1000} s: neither a load event nor a PDF document in the frame`,
          );
        return { loaded: true, by: loadEvent ? 'load-event' : 'pdf-document' };
      } finally {
        doc.removeEventListener('securitypolicyviolation', onViolation);
        frame.remove();
        urls.revokeObjectURL(url);
      }
    },
  };
}

/** How long the PDF frame check waits for the frame to show its PDF. */
export const PDF_FRAME_WAIT_MS = 20_000;

/** The document tools' shell checks, by name. */
export interface DocumentChecks {
  printDialog: Check;
  pdfFrame: Check;
  saveDialog: Check;
  reviewSaveDialog: Check;
  helpWindow: Check;
}

/** `print-dialog`, `pdf-frame`, `save-dialog`, `review-save-dialog` and `help-window`. */
export function documentChecks({ win, platform, commands, now, sleep }: DocumentCheckHost): DocumentChecks {
  const clock = now ?? (() => performance.now());
  const pause = sleep ?? ((ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms)));
  const endSheet = async () => ((await commands.selfTestEndSheet()) ?? { sheet: false }) as SheetReport;

  const closedSheet = (label: string, report: SheetReport) => {
    if (!report.closed)
      throw new SelfTestFailure(`the ${label} sheet (${report.class ?? '?'}) did not close when cancelled`, report);
    return report;
  };

  /** Ends the sheet the window shows as soon as one shows, and answers its report. */
  const waitForSheet = async (label: string, limitMs = 10_000) => {
    const start = clock();
    for (;;) {
      const report = await endSheet();
      if (report.sheet) return closedSheet(label, report);
      if (clock() - start >= limitMs)
        throw new SelfTestFailure(`no ${label} sheet appeared on the window within ${limitMs / 1000} s`);
      await pause(100);
    }
  };

  /** A save that must be refused: its refusal, or what happened instead. */
  const refusedSave = async (name: string, type: string, bytes: Uint8Array) => {
    const save = watched(commands.saveFile(name, type, bytes));
    const start = clock();
    while (!save.state.settled && clock() - start < 10_000) {
      if ((await endSheet()).sheet) return { refused: false, outcome: 'a sheet came up' };
      await pause(100);
    }
    await save.done;
    if (save.state.error !== undefined) return { refused: true, outcome: save.state.error };
    return { refused: false, outcome: `it answered ${String(save.state.value)}` };
  };

  const printDialog: Check = {
    name: 'print-dialog',
    run: async () => {
      const notPdf = await refusalOf(() => commands.printPdf('book.fenn', NOT_PDF_BYTES));
      if (notPdf === undefined || !notPdf.includes('not a PDF'))
        throw new SelfTestFailure(
          `a zip handed over as a print edition was not refused as one: ${notPdf ?? 'it printed'}`,
        );
      const print = watched(commands.printPdf('self-test.pdf', minimalPdf()));
      const start = clock();
      let report: SheetReport | null = null;
      while (report === null) {
        // GTK always offers Print to File, so there is no machine without a printer to skip on.
        if (print.state.error !== undefined) throw new SelfTestFailure(`printPdf was refused: ${print.state.error}`);
        const askedAt = performance.now();
        const answer = await endSheet();
        if (answer.sheet) {
          if (print.state.at !== undefined && print.state.at < askedAt)
            throw new SelfTestFailure('printPdf resolved while the Print sheet was still up, not when printing ended');
          report = closedSheet('Print', answer);
        } else if (print.state.settled) {
          throw new SelfTestFailure('printPdf resolved before its Print sheet came up');
        } else if (clock() - start >= 20_000) {
          throw new SelfTestFailure('no Print sheet appeared on the window within 20 s');
        } else {
          await pause(100);
        }
      }
      if (report.printOperationKept !== true)
        throw new SelfTestFailure('the print operation was not kept while its sheet was up', report);
      const ended = clock();
      while (!print.state.settled && clock() - ended < 10_000) await pause(50);
      if (!print.state.settled)
        throw new SelfTestFailure('printPdf did not resolve within 10 s of the Print sheet being cancelled');
      if (print.state.error !== undefined) throw new SelfTestFailure(`printPdf was refused: ${print.state.error}`);
      return { sheet: report.class, notPdf };
    },
  };

  const saveDialog: Check = {
    name: 'save-dialog',
    run: async () => {
      const sheets: (string | undefined)[] = [];
      for (const sample of SAVE_SAMPLES) {
        const save = watched(commands.saveFile(sample.name, sample.type, sample.bytes));
        const report = await waitForSheet(`Save (${sample.type})`);
        await save.done;
        const answer = save.state.error ?? save.state.value;
        if (answer !== false)
          throw new SelfTestFailure(
            `cancelling the Save sheet for ${sample.name} resolved ${String(answer)}, not false`,
          );
        sheets.push(report.class);
      }
      const otherType = await refusedSave('x.sh', 'application/x-sh', text('echo'));
      if (!otherType.refused || !otherType.outcome.includes('does not save'))
        throw new SelfTestFailure(`a file of a type the reader never saves was not refused: ${otherType.outcome}`);
      const notPdf = await refusedSave('book.pdf', 'application/pdf', NOT_PDF_BYTES);
      if (!notPdf.refused || !notPdf.outcome.includes('not a PDF'))
        throw new SelfTestFailure(`a zip saved as a PDF was not refused: ${notPdf.outcome}`);
      return { sheets, otherType: otherType.outcome, notPdf: notPdf.outcome };
    },
  };

  const reviewSaveDialog: Check = {
    name: 'review-save-dialog',
    run: async () => {
      const save = watched(commands.saveFile(REVIEW_SAMPLE.name, REVIEW_SAMPLE.type, REVIEW_SAMPLE.bytes));
      const report = await waitForSheet('Save');
      await save.done;
      const answer = save.state.error ?? save.state.value;
      if (answer !== false)
        throw new SelfTestFailure(`cancelling the review's Save sheet resolved ${String(answer)}, not false`);
      return { sheet: report.class };
    },
  };

  const helpWindow: Check = {
    name: 'help-window',
    run: async () => {
      const answer = (await commands.selfTestHelp()) as Record<string, unknown>;
      const problems = helpProblems(answer, platform);
      if (problems.length > 0) throw new SelfTestFailure(problems.join('; '), answer);
      return { url: answer.url, menuItem: answer.menuItem, version: answer.version };
    },
  };

  return { printDialog, pdfFrame: pdfFrame(win, clock, pause), saveDialog, reviewSaveDialog, helpWindow };
}
