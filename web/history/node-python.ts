// The command-line check's Python: the real grading runtime over Node worker threads, handed
// the book's data files. Node only, for the tool and its tests; the editor window brings its own.
import { createPythonRuntime, type PythonRuntime } from '../runtime/python-runtime';
import type { DataFiles } from '../runtime/outcomes';
import { nodeWorkerHost } from '../runtime/testing/node-workers';
import { nodeSnapshotPreload } from '../runtime/testing/node-snapshot';

/**
 * How long one worker may take to boot here: a bound for a hang, not for speed, since a boot
 * that takes seconds on a quiet machine takes a minute on two cores shared with a build.
 */
export const NODE_BOOT_BOUND_MS = 300_000;

/**
 * A grading runtime of Node worker threads whose workers find the book's data under /book/data.
 * Every submission gets a fresh worker; each starts from Python's start-up image (kept under the
 * build folder), so a check pays the interpreter's start once, not once per submission.
 */
export async function nodeGradingRuntime(data: DataFiles): Promise<PythonRuntime> {
  return createPythonRuntime(await nodeWorkerHost({ preload: nodeSnapshotPreload() }), {
    ...(Object.keys(data).length > 0 ? { data } : {}),
    // No spare worker: a check grades a known number of submissions, and a spare booted after
    // the last one would only be thrown away.
    prewarm: false,
    limits: { bootTimeoutMs: NODE_BOOT_BOUND_MS },
  });
}
