// The messages between the page and a Python worker.
import type { PartVerdict, TurtleTrace, WorkerOutcome, CallsOutput, ModelResult } from './outcomes';

/** A worker's role. */
export type WorkerRole = 'session' | 'grading' | 'model';

/** Data files as they travel to a worker. */
export type DataMessage = Readonly<Record<string, Uint8Array>>;

/** Runtime files the page has already fetched (and the WebAssembly it has compiled), by file name. */
export interface Preloaded {
  readonly wasm?: WebAssembly.Module;
  readonly files?: Readonly<Record<string, ArrayBuffer>>;
  /**
   * A memory image of a freshly started Python (`makePythonSnapshot`): the worker restores it
   * instead of starting the interpreter, and starts it the long way if the image is refused.
   */
  readonly snapshot?: Uint8Array;
}

/** Boots a worker. */
export interface BootMessage {
  readonly type: 'boot';
  readonly role: WorkerRole;
  readonly pyodide: string;
  readonly outputBytes: number;
  readonly traceEvents: number;
  readonly indexURL?: string;
  readonly data?: DataMessage;
  readonly interruptBuffer?: SharedArrayBuffer;
  readonly seed?: number;
  /** What the page loaded once for all its workers; the worker fetches anything missing itself. */
  readonly preloaded?: Preloaded;
}

/** Runs a cell. */
export interface RunMessage {
  readonly type: 'run';
  readonly id: number;
  readonly code: string;
}

/** Grades one submission. */
export interface GradeMessage {
  readonly type: 'grade';
  readonly id: number;
  readonly source: string;
  readonly graderFile: string;
  readonly graderFunction: string;
  readonly graderSource: string;
  readonly seed: number;
  readonly data?: DataMessage;
  readonly vars?: Readonly<Record<string, unknown>>;
}

/** Calls a model. */
export interface ModelMessage {
  readonly type: 'model';
  readonly id: number;
  readonly file: string;
  readonly source: string;
  readonly function: string;
  readonly args: Readonly<Record<string, unknown>>;
}

/** Asks a worker that has not booted for a memory image of a freshly started Python; it boots no further. */
export interface SnapshotMessage {
  readonly type: 'snapshot';
  readonly pyodide: string;
  readonly indexURL?: string;
  readonly preloaded?: Preloaded;
}

/** Every message the page sends. */
export type ToWorker = BootMessage | RunMessage | GradeMessage | ModelMessage | SnapshotMessage;

/** Every message a worker sends, and the page's own `exited`. */
export type FromWorker =
  | {
      readonly type: 'ready';
      readonly pyodide: string;
      readonly python: string;
      readonly bootMs: number;
      /** How Python started: "image" from a preloaded snapshot, "image refused: why" when that failed, else "fresh". */
      readonly start?: string;
    }
  | { readonly type: 'snapshot-made'; readonly bytes: Uint8Array }
  | { readonly type: 'boot-failed'; readonly message: string }
  | { readonly type: 'fatal'; readonly id?: number; readonly message: string }
  | {
      readonly type: 'output';
      readonly id: number;
      readonly stream: 'stdout' | 'stderr';
      readonly text: string;
      readonly calls?: true;
      readonly truncated?: boolean;
    }
  | { readonly type: 'ran'; readonly id: number; readonly outcome: WorkerOutcome }
  | {
      readonly type: 'phase';
      readonly id: number;
      readonly phase: 'prepare' | 'learner' | 'grader';
      readonly run?: WorkerOutcome;
    }
  | { readonly type: 'learner'; readonly id: number; readonly inside: boolean }
  | {
      readonly type: 'graded';
      readonly id: number;
      readonly verdict: PartVerdict;
      readonly run?: WorkerOutcome;
      readonly calls?: CallsOutput;
      readonly trace?: TurtleTrace;
    }
  | { readonly type: 'modelled'; readonly id: number; readonly result: ModelResult }
  | { readonly type: 'exited'; readonly reason: string };
