// Reading a Python error text (a traceback, or just its last line) into the
// error's type, message and the line it stopped at.

/** A Python error as a code run reports it. */
export interface PythonError {
  readonly type: string;
  readonly message: string;
  readonly traceback: string;
  readonly line?: number;
}

const LAST_LINE = /^([A-Za-z_][\w]*(?:\.[A-Za-z_][\w]*)*)(?::\s?(.*))?$/s;
const FILE_LINE = /^\s*File ".*", line (\d+)/;

/**
 * The type and message from the last line of a Python error text ("Error"
 * and the whole line when it names no type), and the line number of the last
 * File "…", line N entry; the whole text is the traceback.
 */
export function readPythonError(text: string): PythonError {
  const lines = text.trimEnd().split('\n');
  const last = (lines[lines.length - 1] ?? '').trim();
  const m = LAST_LINE.exec(last);
  let line: number | undefined;
  for (const l of lines) {
    const at = FILE_LINE.exec(l);
    if (at) line = Number(at[1]);
  }
  const error = m
    ? { type: m[1], message: m[2] ?? '', traceback: text }
    : { type: 'Error', message: last, traceback: text };
  return line === undefined ? error : { ...error, line };
}
