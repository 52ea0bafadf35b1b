// What the Python runtime gives back: cell outcomes, stop results, verdicts and model results.

/** A turtle trace as the recording turtle writes it. */
export interface TurtleTrace {
  readonly events: readonly unknown[];
  readonly truncated: boolean;
}

/** The error of a run that failed, timed out or lost its worker. */
export interface RunError {
  readonly type: string;
  readonly message: string;
  readonly traceback: string;
  readonly line?: number;
}

/** How a run ended, as the worker reports it ("interrupted" before the page maps it). */
export type RunStatus = 'ok' | 'error' | 'stopped' | 'timeout';

/** What every run reports, whoever maps its status. */
interface RunReport {
  readonly stdout: string;
  readonly stderr: string;
  readonly durationMs: number;
  readonly error?: RunError;
  readonly trace?: TurtleTrace;
  readonly charts?: readonly unknown[];
  readonly memoryBytes?: number;
}

/** The result of one cell run. */
export interface CellOutcome extends RunReport {
  readonly status: RunStatus;
  readonly outputTruncated?: true;
}

/** A run as the worker reports it, before the page maps its status. */
export interface WorkerOutcome extends RunReport {
  readonly status: 'ok' | 'error' | 'interrupted';
  readonly outputTruncated?: boolean;
}

/** How a stop was carried out. */
export type StopResult =
  | { readonly path: 'idle' }
  | { readonly path: 'interrupt' }
  | {
      readonly path: 'terminate';
      readonly restoredCells: number;
      readonly restoreFailed?: { readonly index: number; readonly status: RunStatus };
    };

/** What a booted session worker reported. */
export interface BootInfo {
  readonly pyodide: string;
  readonly python: string;
  readonly bootMs: number;
  /** How Python started: "image" from a memory image, "image refused: why", or "fresh". */
  readonly start?: string;
}

/** A verdict on a code part. */
export interface PartVerdict {
  readonly part: 'code';
  readonly status: 'pass' | 'fail' | 'error' | 'grader-error' | 'timeout';
  readonly code?: string;
  readonly observed?: unknown;
  readonly expected?: unknown;
  readonly message?: string;
}

/** A grader named by file, function and source text. */
export interface CodeRef {
  readonly file: string;
  readonly function: string;
  readonly source: string;
}

/** The book's data files by path relative to data/. */
export type DataFiles = Readonly<Record<string, Uint8Array>>;

/** One submission to grade. */
export interface GradeRequest {
  readonly source: string;
  readonly grader: CodeRef;
  readonly seed: number;
  readonly timeoutMs?: number;
  readonly data?: DataFiles;
  readonly vars?: Readonly<Record<string, unknown>>;
}

/** What learner code printed while the grader called it. */
export interface CallsOutput {
  readonly stdout: string;
  readonly stderr: string;
  readonly outputTruncated: boolean;
}

/** The result of one grade. */
export interface GradeResult {
  readonly verdict: PartVerdict;
  readonly stdout: string;
  readonly stderr: string;
  readonly durationMs: number;
  readonly trace?: TurtleTrace;
  readonly charts?: readonly unknown[];
  readonly calls?: CallsOutput;
}

/** One call of an explore's Python model. */
export interface ModelRequest {
  readonly model: CodeRef;
  readonly args: Readonly<Record<string, unknown>>;
  readonly timeoutMs?: number;
}

/** What a model call gave. */
export type ModelResult =
  { readonly status: 'ok'; readonly values: unknown } | { readonly status: 'error'; readonly message: string };

/** Every refusal and boot failure of the Python runtime. */
export class PythonRuntimeError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'PythonRuntimeError';
  }
}

/** The outcome of a cell that was stopped, possibly before it started. */
export function stoppedOutcome(durationMs = 0): CellOutcome {
  return { status: 'stopped', stdout: '', stderr: '', durationMs };
}
