// Memory images of a freshly started Python. Starting the interpreter is most of a worker's
// boot (seconds of CPU, far more on a busy machine); restoring an image of it is a copy. The
// image is taken once, in a worker of its own, and handed to every later boot as `preloaded`.
import { PythonRuntimeError } from './outcomes';
import { RUNTIME_PROFILE, secondsText } from './profile';
import type { WorkerHandle } from './worker-link';
import type { Preloaded } from './worker-messages';

/** Where the image is taken. */
export interface SnapshotSource {
  /** A worker that has not booted; it is ended once the image is taken or fails. */
  readonly handle: WorkerHandle;
  /** Where the Pyodide files are served. */
  readonly indexURL: string;
  /** What the host has loaded already (its compiled WebAssembly, fetched files). */
  readonly preloaded?: Preloaded;
  /** A bound for a hang, not for speed: the image takes as long as a slow boot. */
  readonly timeoutMs: number;
}

/** Takes a memory image of a freshly started Python, before anything of the runtime's or a book's is in it. */
export function makePythonSnapshot(source: SnapshotSource): Promise<Uint8Array> {
  const { handle } = source;
  return new Promise<Uint8Array>((resolve, reject) => {
    let settled = false;
    const settle = (outcome: () => void) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      handle.terminate();
      outcome();
    };
    const fail = (why: string) =>
      settle(() => reject(new PythonRuntimeError(`Python's start-up image could not be made: ${why}`)));
    const timer = setTimeout(
      () => fail(`the worker did not finish within ${secondsText(source.timeoutMs)}`),
      source.timeoutMs,
    );
    handle.onMessage((message) => {
      if (message.type === 'snapshot-made') settle(() => resolve(message.bytes));
      else if (message.type === 'boot-failed') fail(message.message);
    });
    handle.onExit((reason) => fail(`the worker stopped: ${reason}`));
    handle.post({
      type: 'snapshot',
      pyodide: RUNTIME_PROFILE.pyodide,
      indexURL: source.indexURL,
      ...(source.preloaded ? { preloaded: source.preloaded } : {}),
    });
  });
}
