// The sentences about a run: the summary announced after it and the note a stop leaves.
import type { Words } from '../../i18n/words';
import type { StopResult } from '../../runtime/outcomes';

/** The language name every runtime is shown with. */
export const LANGUAGE_NAME = 'Python';

/** A run as the output view and the summary read it. */
export interface ShownRun {
  readonly status?: 'ok' | 'error' | 'timeout' | 'stopped';
  readonly stdout: string;
  readonly stderr: string;
  readonly durationMs?: number;
  readonly error?: {
    readonly type: string;
    readonly message: string;
    readonly traceback?: string;
    readonly line?: number;
  };
  readonly trace?: unknown;
  readonly charts?: readonly unknown[];
  readonly calls?: unknown;
  readonly outputTruncated?: boolean;
}

/** Whether a run left anything to show: printed text, errors, a drawing, charts or the checker's calls. */
export function producedAnything(run: ShownRun): boolean {
  const calls = run.calls as { stdout?: string; stderr?: string } | undefined;
  return (
    run.stdout !== '' ||
    run.stderr !== '' ||
    run.error !== undefined ||
    run.trace !== undefined ||
    (run.charts?.length ?? 0) > 0 ||
    !!calls?.stdout ||
    !!calls?.stderr
  );
}

/** The printed part of a summary ("" when nothing was printed). */
export function printedPart(stdout: string, words: Words): string {
  const text = stdout.endsWith('\n') ? stdout.slice(0, -1) : stdout;
  if (text === '') return '';
  const lines = text.split('\n');
  const shorten = (line: string) => {
    const flat = line.trim().replace(/\s+/g, ' ');
    return [...flat].length > 160 ? [...flat].slice(0, 159).join('') + '…' : flat;
  };
  return lines.length === 1
    ? words.t('code.printedOne', { text: shorten(lines[0]) })
    : words.t('code.printedMany', { n: lines.length, text: shorten(lines[0]) });
}

/** The error text of a run: "{type}: {message}" or with its line. */
export function runErrorText(error: NonNullable<ShownRun['error']>, words: Words): string {
  return error.line !== undefined
    ? words.t('code.errorOnLine', { type: error.type, line: error.line, message: error.message })
    : words.t('code.errorPlain', { type: error.type, message: error.message });
}

const chartTitle = (chart: unknown) =>
  typeof chart === 'object' && chart !== null && typeof (chart as { title?: unknown }).title === 'string'
    ? ((chart as { title: string }).title.trim() as string)
    : '';

/** The sentence announced after a run; `drawing` when a turtle drawing is to be mentioned. */
export function runSummary(
  run: ShownRun,
  words: Words,
  options: { stopNote?: string; drawing?: boolean } = {},
): string {
  switch (run.status ?? 'ok') {
    case 'ok': {
      const charts = run.charts ?? [];
      const titles = charts.map(chartTitle).filter((t) => t !== '');
      const named = titles.length > 0 ? `: ${titles.join('; ')}` : '';
      const chartPart =
        charts.length === 0
          ? ''
          : charts.length === 1
            ? words.t('code.chart', { named })
            : words.t('code.charts', { n: charts.length, named });
      const turtle = run.trace !== undefined && options.drawing !== false ? words.t('code.turtleDrawing') : '';
      return words.t('code.ranOk') + printedPart(run.stdout, words) + chartPart + turtle;
    }
    case 'error':
      return `${words.t('code.stoppedWithError')} ${run.error ? runErrorText(run.error, words) : ''}`.trimEnd();
    case 'timeout':
      return run.error?.message || words.t('code.timeout');
    case 'stopped':
      return options.stopNote ?? words.t('code.stopped');
  }
}

/** The note a stop leaves under the output. */
export function stopNote(outcome: StopResult, words: Words): string {
  switch (outcome.path) {
    case 'interrupt':
      return words.t('code.stoppedInterrupt');
    case 'idle':
      return words.t('code.stopped');
    case 'terminate':
      if (outcome.restoreFailed)
        return words.t('code.stoppedRestoreFailed', {
          n: outcome.restoreFailed.index + 1,
          what: words.t(outcome.restoreFailed.status === 'timeout' ? 'code.aTimeout' : 'code.anError'),
        });
      return outcome.restoredCells === 0
        ? words.t('code.stoppedFresh')
        : words.t('code.stoppedRestored', { n: outcome.restoredCells });
  }
}
