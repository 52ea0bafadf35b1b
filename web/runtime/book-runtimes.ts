// The runtimes of one opened book: the page runtime its chapters share, a scratch runtime
// that short-lived holders share, and the source checks' own runtime.
import type { Words } from '../i18n/words';
import type { DataFiles } from './outcomes';
import { browserEnvironment, createPageRuntime, type PageEnvironment, type PageRuntime } from './page-runtime';
import type { PythonRuntime } from './python-runtime';

/** How long an unheld scratch runtime lives on, in case a new holder comes (ms). */
export const SCRATCH_DISPOSAL_MS = 1000;

/** The runtimes holder of one opened book. */
export interface BookRuntimes {
  readonly runtimes: { readonly python: PageRuntime };
  /** The scratch runtime of a language ("python"), made on first request; none for others. */
  scratch(name: string): PageRuntime | undefined;
  /** Holds the scratch runtime alive; the function given back releases it (once). */
  holdScratch(name: string): () => void;
  dispose(): void;
}

type EnvironmentSource = PageEnvironment | (() => Promise<PageEnvironment>);

/** The runtimes of a book with its data files and the learner's words. */
export function bookRuntimes(
  data: DataFiles,
  words: () => Words,
  environment: EnvironmentSource = browserEnvironment,
): BookRuntimes {
  const python = createPageRuntime({ mirror: true, data, words }, environment);
  let scratch: PageRuntime | null = null;
  let holders = 0;
  let disposal: ReturnType<typeof setTimeout> | null = null;
  const cancelDisposal = () => {
    if (disposal !== null) clearTimeout(disposal);
    disposal = null;
  };
  const scratchRuntime = () => (scratch ??= createPageRuntime({ prewarm: false, data, words }, environment));

  return {
    runtimes: { python },
    scratch: (name) => (name === 'python' ? scratchRuntime() : undefined),
    holdScratch(name) {
      if (name !== 'python') return () => {};
      holders++;
      cancelDisposal();
      let released = false;
      return () => {
        if (released) return;
        released = true;
        holders--;
        if (holders === 0) {
          cancelDisposal();
          disposal = setTimeout(() => {
            disposal = null;
            scratch?.dispose();
          }, SCRATCH_DISPOSAL_MS);
        }
      };
    },
    dispose() {
      cancelDisposal();
      python.dispose();
      scratch?.dispose();
    },
  };
}

/** A plain runtime for the source checks: counted workers, no spare, the data when there is any. */
export async function createCheckRuntime(
  data: DataFiles,
  environment: EnvironmentSource = browserEnvironment,
): Promise<PythonRuntime> {
  const at = typeof environment === 'function' ? await environment() : environment;
  const client = await at.loadClient();
  return client.createWebPythonRuntime({
    createWorker: at.createWorker,
    indexURL: at.indexURL,
    ...(at.preload ? { preload: at.preload } : {}),
    ...(at.memorySnapshots ? { memorySnapshots: at.memorySnapshots } : {}),
    prewarm: false,
    ...(Object.keys(data).length > 0 ? { data } : {}),
  });
}
