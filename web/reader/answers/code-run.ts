// Trying learner code before submitting it: the code is graded in the same
// runtime as a submission, by a grader that passes everything, so the run
// gives output, errors, turtle traces and charts without a judgement.
import { DEFAULT_WORDS, type Words } from '../../i18n';
import { readPythonError, type PythonError } from './python-error';

/** The built-in grader of a code run: it imports the library and passes every run. */
export const RUN_ONLY_GRADER = Object.freeze({
  file: 'fenn/run-only.py',
  function: 'run',
  source: [
    '"""Passes every run, so that trying code shows its output without judging it."""',
    '',
    'from fenn.grade import Verdict',
    '',
    '',
    'def run(sub, seed):',
    '    return Verdict.ok()',
    '',
  ].join('\n'),
});

/** What a grading runtime gives back for one run. */
export interface GradeAnswer {
  readonly verdict: { readonly status: string; readonly message?: string };
  readonly stdout: string;
  readonly stderr: string;
  readonly durationMs: number;
  readonly trace?: unknown;
  readonly charts?: readonly unknown[];
}

/** The part of the exercise runtime a code run needs: its grading call. */
export interface GradingClient {
  grade(request: {
    readonly source: string;
    readonly grader: { readonly file: string; readonly function: string; readonly source: string };
    readonly seed: number;
    readonly timeoutMs?: number;
  }): Promise<GradeAnswer>;
}

/** How a run that ran ended. */
export interface CodeRun {
  readonly status: 'ok' | 'timeout' | 'error';
  readonly stdout: string;
  readonly stderr: string;
  readonly durationMs: number;
  readonly trace?: unknown;
  readonly charts?: readonly unknown[];
  readonly error?: PythonError;
}

/** The result of trying code: it ran, or why it did not. */
export type RunResult =
  | { readonly ran: true; readonly run: CodeRun }
  | {
      readonly ran: false;
      readonly notRun: 'blank' | 'runtime';
      readonly message: string;
      readonly engineError?: string;
    };

const engineErrorOf = (e: unknown): string => (e instanceof Error ? `${e.name}: ${e.message}` : String(e));

/**
 * Runs learner code with the run-only grader; never rejects. A blank source
 * or no runtime is reported before any work; a runtime that fails gives the
 * engine's error for the author.
 */
export async function runLearnerCode(
  runtime: GradingClient | undefined,
  source: string,
  seed: number,
  timeoutMs?: number,
  words: Words = DEFAULT_WORDS,
): Promise<RunResult> {
  if (source.trim() === '') return { ran: false, notRun: 'blank', message: words.t('try.blank') };
  if (!runtime) return { ran: false, notRun: 'runtime', message: words.t('try.noRuntime') };
  let answer: GradeAnswer;
  try {
    answer = await runtime.grade({
      source,
      grader: RUN_ONLY_GRADER,
      seed,
      ...(timeoutMs !== undefined ? { timeoutMs } : {}),
    });
  } catch (e) {
    return { ran: false, notRun: 'runtime', message: words.t('try.runtimeFailed'), engineError: engineErrorOf(e) };
  }
  const output = {
    stdout: answer.stdout,
    stderr: answer.stderr,
    durationMs: answer.durationMs,
    ...(answer.trace !== undefined ? { trace: answer.trace } : {}),
    ...(answer.charts !== undefined ? { charts: answer.charts } : {}),
  };
  const { status, message } = answer.verdict;
  if (status === 'pass') return { ran: true, run: { status: 'ok', ...output } };
  if (status === 'timeout') {
    const text = message || words.t('try.timeout');
    return {
      ran: true,
      run: { status: 'timeout', ...output, error: { type: 'TimeoutError', message: text, traceback: text } },
    };
  }
  return { ran: true, run: { status: 'error', ...output, error: readPythonError(message || words.t('try.stopped')) } };
}
