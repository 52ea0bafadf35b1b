import { describe, expect, it } from 'vitest';
import { isReaderPage, progressEvent, startSelfTest, type SelfTestStart } from './start';
import { ViolationCollector } from './violations';
import { selfTestLaunch } from './test-launch';

const info = selfTestLaunch('/books/a.fenn');

describe('isReaderPage', () => {
  it.each([
    ['', true],
    ['?library', true],
    ['?help=window', false],
    ['?source=%2Fbooks%2Fa', false],
    ['?help=other', true],
  ])('%s → %s', (search, reader) => {
    expect(isReaderPage(search)).toBe(reader);
  });
});

describe('progressEvent', () => {
  it('passes a start on and cuts a result down to its name, outcome, time and error', () => {
    expect(progressEvent({ check: 'launch', phase: 'start' })).toEqual({ check: 'launch', phase: 'start' });
    expect(
      progressEvent({ phase: 'end', name: 'library', ok: false, ms: 12, error: 'no', detail: { big: 1 } }),
    ).toEqual({
      check: 'library',
      phase: 'end',
      ok: false,
      ms: 12,
      error: 'no',
    });
    expect(progressEvent({ phase: 'end', name: 'x', ok: true, ms: 1, skipped: true, detail: {} })).toEqual({
      check: 'x',
      phase: 'end',
      ok: true,
      ms: 1,
    });
  });
});

describe('startSelfTest', () => {
  function page(reading: string | null) {
    const storage = new Map<string, string>(reading === null ? [] : [['fennwold:reading', reading]]);
    const reports: unknown[] = [];
    const seenDuringRun: (string | undefined)[] = [];
    const win = {
      document: { readyState: 'complete' },
      localStorage: {
        getItem: (k: string) => storage.get(k) ?? null,
        setItem: (k: string, v: string) => void storage.set(k, v),
        removeItem: (k: string) => void storage.delete(k),
      },
    } as unknown as Window;
    const commands = {
      // The run breaks where it starts: the stash cannot be read.
      selfTestUnstash: async () => {
        seenDuringRun.push(storage.get('fennwold:reading'));
        throw 'the stash is gone';
      },
      selfTestReport: async (report: unknown) => void reports.push(report),
      selfTestProgress: () => undefined,
    } as unknown as SelfTestStart['commands'];
    const start: SelfTestStart = {
      win,
      info,
      host: 'framework-linux',
      commands,
      violations: new ViolationCollector(),
      firstScriptAtMs: 2000,
      appRoot: false,
      readerScreen: false,
      pythonInPage: false,
      reviewMode: false,
    };
    return { start, storage, reports, seenDuringRun };
  }

  it.each([
    ['pages', 'pages'],
    [null, undefined],
  ])('reports an exception as the self-test failing, and puts the reading mode %s back', async (reading, after) => {
    const { start, storage, reports, seenDuringRun } = page(reading);
    await startSelfTest(start);
    expect(reports).toEqual([{ ok: false, error: 'the self-test itself failed: the stash is gone' }]);
    expect(seenDuringRun).toEqual(['scroll']);
    expect(storage.get('fennwold:reading')).toBe(after);
    expect(storage.has('fennwold:reading:before-self-test')).toBe(false);
  });

  it('sends a failure of its own when the report itself cannot be sent', async () => {
    const { start, reports } = page(null);
    let first = true;
    start.commands.selfTestReport = async (report: unknown) => {
      if (first) {
        first = false;
        throw 'the report is too large';
      }
      reports.push(report);
    };
    await startSelfTest(start);
    expect(reports).toEqual([
      { ok: false, error: 'the self-test itself failed: its report could not be sent: the report is too large' },
    ]);
  });
});
