import { describe, expect, it } from 'vitest';
import { documentChecks, helpProblems, type DocumentCommands, type SheetReport } from './document-checks';
import { SelfTestFailure } from './results';

interface SheetFaults {
  /** The print answers at once instead of when its sheet ends. */
  printResolvesAtOnce?: boolean;
  /** The sheet is gone but the print operation was not kept meanwhile. */
  dropsPrintOperation?: boolean;
  /** A cancelled save answers true. */
  cancelSaves?: boolean;
  /** A shell script gets a Save sheet. */
  savesAnyType?: boolean;
  /** No sheet ever shows. */
  noSheet?: boolean;
}

/**
 * Commands over a window that shows one sheet at a time the way the native side does: a print or
 * save puts a sheet up, `self_test_end_sheet` cancels it, and the call then answers.
 */
function fakeDocuments(faults: SheetFaults = {}) {
  let sheet: { kind: string; end: () => void } | null = null;
  let clock = 0;
  const open = (kind: string) =>
    new Promise<void>((resolve) => {
      if (!faults.noSheet) sheet = { kind, end: resolve };
    });
  const commands: DocumentCommands = {
    printPdf: async (name, bytes) => {
      if (bytes[0] !== 0x25) throw new Error(`${name}: the print edition is not a PDF`);
      if (faults.printResolvesAtOnce) return;
      await open('GtkPrintUnixDialog');
    },
    saveFile: async (name, type, bytes) => {
      if (type === 'application/x-sh' && !faults.savesAnyType)
        throw new Error(`the reader does not save files of type ${type}`);
      if (type === 'application/pdf' && bytes[0] !== 0x25) throw new Error(`${name} is not a PDF`);
      await open('GtkFileChooserDialog');
      return faults.cancelSaves === true;
    },
    selfTestEndSheet: async (): Promise<SheetReport> => {
      const shown = sheet;
      if (!shown) return { sheet: false };
      sheet = null;
      // The call behind the sheet answers once the sheet has ended.
      setTimeout(shown.end, 0);
      return { sheet: true, class: shown.kind, printOperationKept: !faults.dropsPrintOperation, closed: true };
    },
    selfTestHelp: async () => ({}),
  };
  const checks = documentChecks({
    win: globalThis as unknown as Window,
    platform: 'linux',
    commands,
    now: () => clock,
    sleep: async (ms) => {
      clock += ms;
      await new Promise((resolve) => setTimeout(resolve, 0));
    },
  });
  return checks;
}

async function outcome(run: () => Promise<unknown>): Promise<unknown> {
  try {
    return await run();
  } catch (error) {
    return error instanceof SelfTestFailure ? `failed: ${error.message}` : error;
  }
}

describe('print-dialog', () => {
  it.each<[string, SheetFaults, unknown]>([
    [
      'passes when the print waits for its sheet and the sheet can be cancelled',
      {},
      { sheet: 'GtkPrintUnixDialog', notPdf: 'book.fenn: the print edition is not a PDF' },
    ],
    [
      'fails a print that answers before its sheet',
      { printResolvesAtOnce: true },
      'failed: printPdf resolved before its Print sheet came up',
    ],
    [
      'fails a print operation not kept',
      { dropsPrintOperation: true },
      'failed: the print operation was not kept while its sheet was up',
    ],
    [
      'fails when no sheet shows in 20 s',
      { noSheet: true },
      'failed: no Print sheet appeared on the window within 20 s',
    ],
  ])('%s', async (_, faults, expected) => {
    expect(await outcome(() => fakeDocuments(faults).printDialog.run())).toEqual(expected);
  });
});

describe('save-dialog and review-save-dialog', () => {
  it('cancel three saves, and refuse a script and a ZIP named as a PDF', async () => {
    const checks = fakeDocuments();
    expect(await checks.saveDialog.run()).toEqual({
      sheets: ['GtkFileChooserDialog', 'GtkFileChooserDialog', 'GtkFileChooserDialog'],
      otherType: 'the reader does not save files of type application/x-sh',
      notPdf: 'book.pdf is not a PDF',
    });
    expect(await checks.reviewSaveDialog.run()).toEqual({ sheet: 'GtkFileChooserDialog' });
  });

  it.each<[string, SheetFaults, string, string]>([
    [
      'a cancelled save that answers true',
      { cancelSaves: true },
      'saveDialog',
      'failed: cancelling the Save sheet for self-test.pdf resolved true, not false',
    ],
    [
      'a sheet for a script',
      { savesAnyType: true },
      'saveDialog',
      'failed: a file of a type the reader never saves was not refused: a sheet came up',
    ],
    [
      'no sheet at all',
      { noSheet: true },
      'saveDialog',
      'failed: no Save (application/pdf) sheet appeared on the window within 10 s',
    ],
    [
      'a cancelled review save that answers true',
      { cancelSaves: true },
      'reviewSaveDialog',
      "failed: cancelling the review's Save sheet resolved true, not false",
    ],
  ])('fail on %s', async (_, faults, check, expected) => {
    const checks = fakeDocuments(faults) as unknown as Record<string, { run: () => Promise<unknown> }>;
    expect(await outcome(() => checks[check].run())).toBe(expected);
  });
});

describe('helpProblems', () => {
  const good = {
    windowsBefore: 1,
    windowsAfterFirst: 2,
    windowsAfterSecond: 2,
    url: 'fennwold://localhost/index.html?help=window',
    menuItem: { title: 'Fennwold Help', keyEquivalent: 'F1', command: false, otherModifiers: false },
    version: 'Fennwold 0.8.0 (build 441, commit abcdef1, SPEC 0.7)',
  };

  it.each<[string, Record<string, unknown>, string[]]>([
    ['a right report', {}, []],
    ['two new windows', { windowsAfterFirst: 3, windowsAfterSecond: 3 }, ['Fennwold Help opened 2 windows, not one']],
    [
      'a second window on the second choice',
      { windowsAfterSecond: 3 },
      ['choosing Fennwold Help again opened another window instead of bringing the open one forward'],
    ],
    ['an address that is no URL', { url: 'help' }, ['the help window\'s address "help" is not a URL']],
    [
      'another page',
      { url: 'fennwold://localhost.x/index.html?help=window' },
      [
        "the help window loaded fennwold://localhost.x/index.html?help=window, not the app's own index.html?help=window",
      ],
    ],
    ['a menu that cannot be found', { menuItem: { error: 'no Help menu' } }, ['the menu: no Help menu']],
    [
      'a Command key on Linux',
      { menuItem: { title: 'Fennwold Help', keyEquivalent: '?', command: true, otherModifiers: false } },
      [
        'Help > Fennwold Help is not F1: {"title":"Fennwold Help","keyEquivalent":"?","command":true,"otherModifiers":false}',
      ],
    ],
    [
      'a six-digit commit',
      { version: 'Fennwold 0.8.0 (build 441, commit abcdef, SPEC 0.7)' },
      [
        'the version line "Fennwold 0.8.0 (build 441, commit abcdef, SPEC 0.7)" does not name the version, build, commit and SPEC',
      ],
    ],
  ])('%s', (_, change, problems) => {
    expect(helpProblems({ ...good, ...change }, 'linux')).toEqual(problems);
  });

  it('joins every problem into the failure, with the answer as detail', async () => {
    const answer = {
      windowsBefore: 0,
      windowsAfterFirst: 0,
      windowsAfterSecond: 0,
      url: 'x',
      menuItem: { error: 'gone' },
      version: '',
    };
    const withAnswer = documentChecks({
      win: globalThis as unknown as Window,
      platform: 'linux',
      commands: { selfTestHelp: async () => answer } as unknown as DocumentCommands,
    });
    const error = (await withAnswer.helpWindow.run().catch((e: unknown) => e)) as SelfTestFailure;
    expect(error.message.split('; ')).toHaveLength(4);
    expect(error.detail).toBe(answer);
  });
});
