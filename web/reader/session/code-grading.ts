// The pieces of grading a code exercise that do not touch the session's state:
// which grader the exercise names, the verdict when it names none the book has,
// and what of a grading's output is kept.
import type { GradeResult } from '../../runtime/outcomes';
import type { PartVerdict } from '../../records/types';
import type { CodeOutput, GraderRef } from './types';

/** The runtime an exercise runs in when it names none. */
export const DEFAULT_RUNTIME = 'python';

/**
 * The grader an exercise's option names ("graders/file.py::function"), split at
 * its last "::"; only one of the book's own grader files counts, never a file
 * looked up anywhere else.
 */
export function resolveGrader(option: unknown, graderFiles: Readonly<Record<string, string>>): GraderRef | undefined {
  if (typeof option !== 'string') return undefined;
  const at = option.lastIndexOf('::');
  if (at < 0) return undefined;
  const file = option.slice(0, at).trim();
  const fn = option.slice(at + 2).trim();
  if (file === '' || fn === '' || !Object.hasOwn(graderFiles, file)) return undefined;
  return { file, function: fn, source: graderFiles[file] };
}

/** The recorded verdict of an exercise whose grader the book does not have. */
export function missingGraderVerdict(chapter: string | undefined, exerciseId: string, option: unknown): PartVerdict {
  const where = chapter === undefined || chapter === '' ? 'the book' : chapter;
  return {
    part: 'code',
    status: 'grader-error',
    code: 'grader-crashed',
    message:
      `${where}: exercise "${exerciseId}" names grader "${typeof option === 'string' ? option : ''}", ` +
      'but the book has no such file or function. Add the file under graders/ or fix the :grader: option.',
  };
}

/** What of a grading's output the learner sees: output streams, time, and the trace, charts and calls when there. */
export function codeOutput(result: GradeResult): CodeOutput {
  return {
    stdout: result.stdout,
    stderr: result.stderr,
    durationMs: result.durationMs,
    ...(result.trace !== undefined ? { trace: result.trace } : {}),
    ...(result.charts !== undefined && result.charts.length > 0 ? { charts: [...result.charts] } : {}),
    ...(result.calls !== undefined ? { calls: result.calls } : {}),
  };
}

/** The error of a runtime that could not grade, as "{name}: {message}". */
export function engineErrorText(error: unknown): string {
  return error instanceof Error ? `${error.name}: ${error.message}` : String(error);
}

/** A grading verdict as the code part's verdict, whatever part name the runtime gave it. */
export function codeVerdict(result: GradeResult): PartVerdict {
  const v = result.verdict;
  return {
    part: 'code',
    status: v.status,
    ...(v.code !== undefined ? { code: v.code } : {}),
    ...(v.message !== undefined ? { message: v.message } : {}),
    ...(v.observed !== undefined ? { observed: v.observed } : {}),
    ...(v.expected !== undefined ? { expected: v.expected } : {}),
  };
}
