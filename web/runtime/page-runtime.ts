// A page's Python runtime as the reader sees it: a state to show (idle, booting, ready,
// failed), cells that wait for the boot and can be stopped meanwhile, and the runtime client
// loaded only when first needed.
import type { Words } from '../i18n/words';
import type { DataFiles } from './outcomes';
import { stoppedOutcome } from './outcomes';
import type { MemorySnapshots } from './memory-snapshot-keeper';
import type { PythonRuntime, WebRuntimeOptions } from './python-runtime';
import type { WorkerLike } from './worker-link';
import type { Preloaded, WorkerRole } from './worker-messages';

/** What a page runtime is doing. */
export type PageRuntimeState =
  | { readonly kind: 'idle' }
  | { readonly kind: 'booting' }
  | { readonly kind: 'ready'; readonly bootMs: number; readonly version: string; readonly start?: string }
  | { readonly kind: 'failed'; readonly error: string };

/** The runtime a page shows and runs cells on: the client's operations, a state and its own boot. */
export interface PageRuntime extends Omit<PythonRuntime, 'boot' | 'limits'> {
  readonly language: 'python';
  state(): PageRuntimeState;
  subscribe(listener: (state: PageRuntimeState) => void): () => void;
  boot(): Promise<PageRuntimeState>;
  /** Fetches and compiles the runtime's files and reads the kept memory image (making one when there is none), without starting a worker of its own. */
  warm(): Promise<void>;
}

/** Choices of a page runtime. */
export interface PageRuntimeOptions {
  /** Show the state on the page's root element. */
  readonly mirror?: boolean;
  readonly interrupt?: 'never' | 'auto';
  readonly prewarm?: boolean;
  readonly data?: DataFiles;
  /** The learner's current words. */
  readonly words: () => Words;
}

/** Where a page runtime gets its workers, its client module and its root element. */
export interface PageEnvironment {
  readonly root: Element;
  readonly sharedMemory: boolean;
  readonly indexURL: string;
  createWorker(role?: WorkerRole): WorkerLike;
  /** Runtime files fetched once for all workers, when the page offers it. */
  preload?(): Promise<Preloaded>;
  /** The page's memory images of a started interpreter, when it keeps them. */
  readonly memorySnapshots?: MemorySnapshots;
  loadClient(): Promise<{ createWebPythonRuntime(options: WebRuntimeOptions): PythonRuntime }>;
}

/** The environment of the page the code runs in. */
export async function browserEnvironment(): Promise<PageEnvironment> {
  const workers = await import('./page-workers');
  return {
    root: document.documentElement,
    sharedMemory: workers.pageSharesMemory(),
    indexURL: workers.pyodideIndexURL(),
    createWorker: workers.createCountedWorker,
    preload: () => workers.preloadPageRuntime(),
    memorySnapshots: workers.pageMemorySnapshots(),
    loadClient: () => import('./python-runtime'),
  };
}

const errorMessage = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** Makes a page runtime; `environment` defaults to the page's own. */
export function createPageRuntime(
  options: PageRuntimeOptions,
  environment: PageEnvironment | (() => Promise<PageEnvironment>) = browserEnvironment,
): PageRuntime {
  let current: PageRuntimeState = { kind: 'idle' };
  const listeners = new Set<(state: PageRuntimeState) => void>();
  let making: Promise<PythonRuntime> | null = null;
  let made: PythonRuntime | null = null;
  let booting: Promise<PageRuntimeState> | null = null;
  // Counts disposals: a boot begun before the last one ends quietly, without writing on the page's
  // root, which by then may show another book's runtime.
  let disposals = 0;
  let stops = 0;
  let releaseWaiting: (() => void)[] = [];
  const environmentReady = typeof environment === 'function' ? null : environment;
  let env: PageEnvironment | null = environmentReady;
  const interruptible = (env: PageEnvironment | null) => options.interrupt !== 'never' && Boolean(env?.sharedMemory);

  const setState = (state: PageRuntimeState) => {
    current = state;
    if (options.mirror && env) {
      env.root.setAttribute('data-python', state.kind);
      if (state.kind === 'failed') env.root.setAttribute('data-python-error', state.error.slice(0, 300));
      else env.root.removeAttribute('data-python-error');
      // How the page's first runtime started: "image" (the kept memory image), "fresh" or why an image was refused.
      if (state.kind === 'ready' && state.start) env.root.setAttribute('data-python-start', state.start);
    }
    for (const listener of [...listeners]) listener(state);
  };

  const mirrorStart = (at: PageEnvironment) => {
    if (!options.mirror) return;
    at.root.setAttribute('data-python', current.kind);
    at.root.setAttribute('data-python-stop', interruptible(at) ? 'interrupt' : 'terminate');
  };
  if (env) mirrorStart(env);

  async function getEnvironment(): Promise<PageEnvironment> {
    if (env) return env;
    env = await (environment as () => Promise<PageEnvironment>)();
    mirrorStart(env);
    return env;
  }

  function runtime(): Promise<PythonRuntime> {
    if (made) return Promise.resolve(made);
    making ??= (async () => {
      const begun = disposals;
      const at = await getEnvironment();
      const client = await at.loadClient();
      if (begun !== disposals) throw new Error('the Python runtime was disposed');
      const created = client.createWebPythonRuntime({
        createWorker: at.createWorker,
        indexURL: at.indexURL,
        ...(at.preload ? { preload: at.preload } : {}),
        ...(at.memorySnapshots ? { memorySnapshots: at.memorySnapshots } : {}),
        interrupt: options.interrupt === 'never' ? 'never' : 'auto',
        prewarm: options.prewarm ?? true,
        ...(options.data && Object.keys(options.data).length > 0 ? { data: options.data } : {}),
      });
      made = created;
      return created;
    })();
    const pending = making;
    pending.catch(() => {
      if (making === pending) making = null;
    });
    return pending;
  }

  function forget(): void {
    made?.dispose();
    made = null;
    making = null;
  }

  function boot(): Promise<PageRuntimeState> {
    if (current.kind === 'ready') return Promise.resolve(current);
    booting ??= (async () => {
      const begun = disposals;
      setState({ kind: 'booting' });
      try {
        const info = await (await runtime()).boot();
        if (begun !== disposals) return current;
        setState({
          kind: 'ready',
          bootMs: Math.round(info.bootMs),
          version: `Python ${info.python} (Pyodide ${info.pyodide})`,
          ...(info.start ? { start: info.start } : {}),
        });
      } catch (error) {
        if (begun !== disposals) return current;
        forget();
        console.warn(`Fennwold: Python could not start: ${errorMessage(error)}`);
        setState({ kind: 'failed', error: errorMessage(error) });
      } finally {
        if (begun === disposals) booting = null;
      }
      return current;
    })();
    return booting;
  }

  return {
    language: 'python',
    get interruptible() {
      return interruptible(env);
    },
    state: () => current,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    boot,

    async warm() {
      try {
        const at = await getEnvironment();
        await Promise.all([at.preload?.(), at.memorySnapshots?.prepare()]);
      } catch {
        // A warm-up that fails leaves the files to the first boot, which reports its own failure.
      }
    },

    async runCell(code, runOptions) {
      const noted = stops;
      let release!: () => void;
      const stopped = new Promise<'stopped'>((resolve) => (release = () => resolve('stopped')));
      releaseWaiting.push(release);
      const first = await Promise.race([boot(), stopped]);
      releaseWaiting = releaseWaiting.filter((r) => r !== release);
      if (first === 'stopped' || stops !== noted) return stoppedOutcome(0);
      if (current.kind !== 'ready') {
        const text = options.words().t('code.pythonUnavailable');
        return {
          status: 'error',
          stdout: '',
          stderr: '',
          durationMs: 0,
          error: { type: 'PythonUnavailable', message: text, traceback: text },
        };
      }
      const outcome = await (
        await runtime()
      ).runCell(code, runOptions?.timeoutMs !== undefined ? { timeoutMs: runOptions.timeoutMs } : {});
      if (stops !== noted && outcome.status !== 'stopped') return stoppedOutcome(outcome.durationMs);
      return outcome;
    },

    async stop() {
      stops++;
      const waiting = releaseWaiting;
      releaseWaiting = [];
      for (const release of waiting) release();
      return made ? made.stop() : { path: 'idle' };
    },

    async reset() {
      if (made) await made.reset();
    },

    async grade(request) {
      return (await runtime()).grade(request);
    },

    async runModel(request) {
      return (await runtime()).runModel(request);
    },

    dispose() {
      disposals++;
      forget();
      booting = null;
      setState({ kind: 'idle' });
    },
  };
}
