// What a run did: its stop note, printed and error output, the error with its traceback, what
// the checker's calls printed, the line that says the output was cut, its turtle drawing and its
// charts.
import { useWords } from '../../i18n/context';
import { runErrorText, producedAnything, type ShownRun } from './run-texts';
import { CellChartList } from '../cell-charts/cell-chart-view';
import { TurtleHost } from './turtle-host';
import { DrawingExport } from '../export/export-panel';

/** What the output view takes. */
export interface OutputViewProps {
  run: ShownRun;
  title: string;
  id: string;
  stopNote?: string;
  /** Say "It printed nothing" for an empty run (runs, not checks). */
  sayNothing?: boolean;
  /** The accessible name of a turtle drawing. */
  drawingLabel?: string;
  /** Where a drawing starts: animated (the default) or finished. */
  start?: 'final' | 'animate';
  /** Says what the turtle player announces, through the owner's announcer. */
  announce?: (text: string) => void;
  /** The code the run ran: with it a drawing's export offers the project page. */
  source?: string;
  /** The code's language, named on the project page. */
  languageName?: string;
  /** The title a drawing's files start with. */
  exportTitle?: string;
}

interface Calls {
  stdout?: string;
  stderr?: string;
  outputTruncated?: boolean;
}

const callsOf = (run: ShownRun): Calls | undefined =>
  typeof run.calls === 'object' && run.calls !== null ? (run.calls as Calls) : undefined;

/** The output of one run. */
export function OutputView({ run, title, id, stopNote, sayNothing = true, ...more }: OutputViewProps) {
  const words = useWords();
  const status = run.status ?? 'ok';
  const calls = callsOf(run);
  const callsText = `${calls?.stdout ?? ''}${calls?.stderr ?? ''}`;
  const titleId = `${id}-title`;
  const error = status !== 'timeout' ? run.error : undefined;
  const traceback = error?.traceback?.trim() && error.traceback.trim() !== error.message.trim() ? error.traceback : '';
  return (
    <div class="fenn-output" role="group" aria-labelledby={titleId} data-output-status={status} id={id}>
      <p class="fenn-output-title" id={titleId}>
        {title}
      </p>
      {status === 'stopped' ? (
        <p class="fenn-output-note" data-tone="stop">
          {stopNote ?? words.t('output.stoppedEarly')}
        </p>
      ) : null}
      {status === 'timeout' ? (
        <p class="fenn-output-note" data-tone="stop" data-timeout="">
          {run.error?.message || words.t('code.timeout')}
        </p>
      ) : null}
      {run.stdout !== '' ? (
        <pre class="fenn-output-stream" data-stream="stdout" tabIndex={0} aria-label={words.t('output.printed')}>
          {run.stdout}
        </pre>
      ) : null}
      {run.stderr !== '' ? (
        <pre class="fenn-output-stream" data-stream="stderr" tabIndex={0} aria-label={words.t('output.stderr')}>
          {run.stderr}
        </pre>
      ) : null}
      {callsText !== '' ? (
        <>
          <p class="fenn-output-note">{words.t('output.calls')}</p>
          <pre class="fenn-output-stream" data-stream="calls" tabIndex={0} aria-label={words.t('output.callsName')}>
            {callsText}
          </pre>
        </>
      ) : null}
      {error ? (
        <div class="fenn-output-error" data-error-type={error.type}>
          <p>{runErrorText(error, words)}</p>
          {traceback ? (
            <pre class="fenn-output-traceback" tabIndex={0} aria-label={words.t('output.traceback')}>
              {traceback}
            </pre>
          ) : null}
        </div>
      ) : null}
      {run.outputTruncated || calls?.outputTruncated ? <p class="fenn-output-note">{words.t('output.cut')}</p> : null}
      {run.trace !== undefined ? (
        <TurtleHost
          trace={run.trace}
          label={more.drawingLabel ?? words.t('turtle.label')}
          {...(more.start ? { start: more.start } : {})}
          {...(more.announce ? { announce: more.announce } : {})}
        />
      ) : null}
      {run.charts && run.charts.length > 0 ? <CellChartList charts={run.charts} /> : null}
      {run.trace !== undefined ? (
        <DrawingExport
          trace={run.trace}
          domId={`${id}-drawing`}
          {...(more.source !== undefined ? { source: more.source } : {})}
          {...(more.languageName !== undefined ? { languageName: more.languageName } : {})}
          {...(more.exportTitle !== undefined ? { defaultTitle: more.exportTitle } : {})}
        />
      ) : null}
      {status === 'ok' && !producedAnything(run) && sayNothing ? (
        <p class="fenn-output-note" data-nothing="">
          {words.t('output.nothingPrinted')}
        </p>
      ) : null}
    </div>
  );
}
