// The author tools' views of findings: a labelled list of diagnostics, and the full check's report.
import type { Diagnostic } from '../history/diagnostic';
import { countPhrase } from './author-progress';
import type { FullCheckReport } from './preview-server';

/** A text whose first line shows as text and the rest preformatted. */
function Lines({ text }: { text: string }) {
  const [first, ...rest] = text.split('\n');
  return (
    <>
      {first}
      {rest.length > 0 && <pre>{rest.join('\n')}</pre>}
    </>
  );
}

/** One list of diagnostics under the caller's label. */
export function DiagnosticsList({ label, diagnostics }: { label: string; diagnostics: readonly Diagnostic[] }) {
  return (
    <ul class="fenn-dev-diagnostics" aria-label={label}>
      {diagnostics.map((d, i) => {
        const where = d.line !== undefined ? `${d.file}:${d.line}` : d.file;
        return (
          <li
            key={i}
            class={`fenn-dev-diagnostic fenn-dev-diagnostic--${d.severity}`}
            data-rule={d.rule}
            data-severity={d.severity}
            data-where={where}
          >
            <span class="fenn-dev-severity">{d.severity}</span> <span class="fenn-dev-where">{where}</span>{' '}
            <code>{d.rule}</code>
            {d.directive ? ` in {${d.directive}}` : ''} <Lines text={d.message} />
            {d.fix && (
              <span class="fenn-dev-fix">
                {' '}
                Fix: <Lines text={d.fix} />
              </span>
            )}
          </li>
        );
      })}
    </ul>
  );
}

const RESULT_WORDS: Readonly<Record<string, string>> = {
  passed: 'passed',
  warnings: 'passed with warnings',
  failed: 'failed',
  'not-graded': 'not graded',
};

/** The full check's report: the summary, a table of exercises and the problems elsewhere. */
export function FullCheckView({ report }: { report: FullCheckReport }) {
  const s = report.summary;
  const inExercises = new Set(report.exercises.flatMap((e) => e.diagnostics.map((d) => JSON.stringify(d))));
  const elsewhere = report.diagnostics.filter((d) => !inExercises.has(JSON.stringify(d)));
  return (
    <div class="fenn-dev-report" data-check-ok={String(report.ok)}>
      <p>
        Full check: {countPhrase(s.errors, 'error')}, {countPhrase(s.warnings, 'warning')}
        {s.selfTests
          ? `; self-tested ${countPhrase(s.selfTests.variants, 'variant')} of ${countPhrase(s.selfTests.exercises, 'exercise')}${s.selfTests.code > 0 ? `, ${countPhrase(s.selfTests.code, 'code exercise')} in Python` : ''}`
          : ''}{' '}
        ({(report.ms / 1000).toFixed(1)} s).
      </p>
      <table>
        <caption>Exercises</caption>
        <thead>
          <tr>
            <th scope="col">Exercise</th>
            <th scope="col">Where</th>
            <th scope="col">Result</th>
          </tr>
        </thead>
        <tbody>
          {report.exercises.map((e) => (
            <tr key={e.id} data-check-exercise={e.id} data-check-status={e.status}>
              <td>
                {e.id} <span class="fenn-dev-hint">{`${e.kind}, ${countPhrase(e.variants, 'variant')}`}</span>
              </td>
              <td>{e.line !== undefined ? `${e.file}:${e.line}` : e.file}</td>
              <td>
                {RESULT_WORDS[e.status] ?? e.status}
                {e.reason ? ` (${e.reason})` : ''}
                {e.diagnostics.length > 0 && (
                  <DiagnosticsList label={`Problems in ${e.id}`} diagnostics={e.diagnostics} />
                )}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      {elsewhere.length > 0 && (
        <>
          <h4>Elsewhere in the book</h4>
          <DiagnosticsList label="Other problems" diagnostics={elsewhere} />
        </>
      )}
    </div>
  );
}
