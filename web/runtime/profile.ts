// The Python runtime profile a book is written against, and the default limits of a runtime.

/** The one Python profile this reader runs: the version of every worker is checked against it. */
export const RUNTIME_PROFILE = Object.freeze({
  id: 'python@2026.1',
  capability: 'python',
  version: '2026.1',
  pyodide: '314.0.7',
  python: '3.14.2',
  packages: Object.freeze([] as string[]),
  modules: Object.freeze(['turtle', 'fenn.grade']),
  heapMaxBytes: 4294901760,
});

/** The profile's shape. */
export type RuntimeProfile = typeof RUNTIME_PROFILE;

/** Time and size limits of one runtime. */
export interface RuntimeLimits {
  /** One cell run; also one model call (ms). */
  readonly cellTimeoutMs: number;
  /** Learner time of one graded submission (ms). */
  readonly submissionTimeoutMs: number;
  /** Grader time: loading the grader plus its own running time (ms). */
  readonly graderTimeoutMs: number;
  /** UTF-8 bytes of stdout and stderr together, per run. */
  readonly outputBytes: number;
  /** Turtle trace events kept per run. */
  readonly traceEvents: number;
  /** How long a stop or timeout waits for an interrupt to work (ms). */
  readonly interruptGraceMs: number;
  /** How long a worker may take to boot (ms). */
  readonly bootTimeoutMs: number;
}

/** The limits a runtime has unless its options replace some. */
export const DEFAULT_LIMITS: RuntimeLimits = Object.freeze({
  cellTimeoutMs: 10000,
  submissionTimeoutMs: 10000,
  graderTimeoutMs: 5000,
  outputBytes: 1000000,
  traceEvents: 100000,
  interruptGraceMs: 500,
  bootTimeoutMs: 60000,
});

/** Milliseconds as the seconds messages name: three decimals at most, then " s" (1250 → "1.25 s"). */
export function secondsText(ms: number): string {
  return `${Number((ms / 1000).toFixed(3))} s`;
}
