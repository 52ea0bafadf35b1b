// The page side of the Python runtime: one session worker that keeps the learner's cells,
// a fresh grading worker per submission (with one spare booted ahead), and one model worker.
// It enforces every time limit, interrupts or replaces workers, replays the session after a
// forced stop, and turns what the workers report into outcomes and verdicts.
import {
  PythonRuntimeError,
  stoppedOutcome,
  type BootInfo,
  type CallsOutput,
  type CellOutcome,
  type DataFiles,
  type GradeRequest,
  type GradeResult,
  type ModelRequest,
  type ModelResult,
  type PartVerdict,
  type StopResult,
  type TurtleTrace,
  type WorkerOutcome,
} from './outcomes';
import { DEFAULT_LIMITS, RUNTIME_PROFILE, secondsText, type RuntimeLimits } from './profile';
import type { MemorySnapshots } from './memory-snapshot-keeper';
import { WorkerLink, type WorkerHandle, type WorkerHost, type WorkerLike } from './worker-link';
import type { BootMessage, FromWorker, Preloaded, WorkerRole } from './worker-messages';

export { PythonRuntimeError } from './outcomes';
export { RUNTIME_PROFILE } from './profile';
/** What a runtime needs of a worker, for hosts that make their own. */
export type { WorkerLike } from './worker-link';

/** The seven operations of a page's Python runtime. */
export interface PythonRuntime {
  readonly interruptible: boolean;
  readonly limits: RuntimeLimits;
  boot(): Promise<BootInfo>;
  runCell(code: string, options?: { timeoutMs?: number }): Promise<CellOutcome>;
  stop(): Promise<StopResult>;
  reset(): Promise<void>;
  grade(request: GradeRequest): Promise<GradeResult>;
  runModel(request: ModelRequest): Promise<ModelResult>;
  dispose(): void;
}

/** Runtime choices beside the host. */
export interface RuntimeOptions {
  /** "never" turns interrupting off; otherwise a runtime interrupts when the page may share memory. */
  readonly interrupt?: 'never' | 'auto';
  /** False turns the spare grading worker off. */
  readonly prewarm?: boolean;
  /** Copied into every worker's /book/data. */
  readonly data?: DataFiles;
  readonly limits?: Partial<RuntimeLimits>;
  readonly sessionSeed?: number;
}

/** Options of the page's runtime: how to make a worker and where Pyodide is served. */
export interface WebRuntimeOptions extends RuntimeOptions {
  /** Makes a worker for a role (its boot message follows). */
  readonly createWorker: (role?: WorkerRole) => WorkerLike;
  readonly indexURL?: string;
  /** Runtime files loaded once for every worker of the page; boots wait for it. */
  readonly preload?: () => Promise<Preloaded>;
  /** The page's memory images of a started interpreter, when it keeps them. */
  readonly memorySnapshots?: MemorySnapshots;
}

/** A runtime over the page's own workers. */
export function createWebPythonRuntime(options: WebRuntimeOptions): PythonRuntime {
  const host: WorkerHost = {
    sharedMemory: globalThis.crossOriginIsolated === true && typeof SharedArrayBuffer === 'function',
    ...(options.indexURL !== undefined ? { indexURL: options.indexURL } : {}),
    spawn: (role) => webHandle(options.createWorker(role), options.preload, options.memorySnapshots),
  };
  return createPythonRuntime(host, options);
}

function webHandle(worker: WorkerLike, preload?: () => Promise<Preloaded>, snapshots?: MemorySnapshots): WorkerHandle {
  let onExit: (reason: string) => void = () => {};
  let image: Uint8Array | undefined;
  // A boot waits for the page's preloaded files and image; what is posted after it keeps its order.
  let sending: Promise<void> = Promise.resolve();
  const failed = (event: Event) => onExit((event as ErrorEvent).message || 'the worker failed');
  worker.addEventListener('error', failed);
  worker.addEventListener('messageerror', failed);
  return {
    post: (message) => {
      if (message.type === 'boot' && (preload || snapshots)) {
        sending = Promise.all([
          preload ? preload().catch(() => undefined) : undefined,
          snapshots ? snapshots.forBoot().catch(() => undefined) : undefined,
        ]).then(([preloaded, given]) => {
          image = given;
          const files = given ? { ...preloaded, snapshot: given } : preloaded;
          worker.postMessage({ ...message, ...(files ? { preloaded: files } : {}) });
        });
        return sending;
      } else {
        sending = sending.then(() => worker.postMessage(message));
      }
    },
    onMessage: (callback) =>
      worker.addEventListener('message', (event) => {
        const message = (event as MessageEvent<FromWorker>).data;
        if (message.type === 'ready') snapshots?.booted(image, message.start);
        callback(message);
      }),
    onExit: (callback) => (onExit = callback),
    terminate: () => worker.terminate(),
  };
}

type HaltReason = 'stop' | 'timeout';

interface Run {
  readonly link: WorkerLink;
  readonly id: number;
  readonly user: boolean;
  readonly done: Promise<CellOutcome>;
  halt: HaltReason | null;
  halted: Promise<StopResult> | null;
}

const noop = () => {};
const now = () => performance.now();
const randomSeed = () => Math.floor(Math.random() * 2 ** 32);

const timeoutError = (ms: number) => {
  const text = `The code was still running after ${secondsText(ms)}, so it was stopped. Look for a loop that never ends.`;
  return { type: 'Timeout', message: text, traceback: text };
};

/** A runtime over any worker host (the page's workers, Node threads, or test doubles). */
export function createPythonRuntime(host: WorkerHost, options: RuntimeOptions = {}): PythonRuntime {
  const limits: RuntimeLimits = Object.freeze({ ...DEFAULT_LIMITS, ...options.limits });
  const interruptible = options.interrupt !== 'never' && host.sharedMemory;
  const interrupt = interruptible ? new Int32Array(new SharedArrayBuffer(4)) : null;
  let session: WorkerLink | null = null;
  let history: { code: string; timeoutMs: number }[] = [];
  let queue: Promise<unknown> = Promise.resolve();
  let generation = 0;
  let active: Run | null = null;
  let restoring: Promise<StopResult> | null = null;
  let spare: WorkerLink | null = null;
  let nextId = 1;
  let disposed = false;
  let sessionSeed = options.sessionSeed ?? randomSeed();
  let modelWorker: WorkerLink | null = null;
  let modelQueue: Promise<unknown> = Promise.resolve();

  function spawn(role: WorkerRole): WorkerLink {
    if (disposed) throw new PythonRuntimeError('the Python runtime was disposed');
    const boot: BootMessage = {
      type: 'boot',
      role,
      pyodide: RUNTIME_PROFILE.pyodide,
      outputBytes: limits.outputBytes,
      traceEvents: limits.traceEvents,
      ...(host.indexURL !== undefined ? { indexURL: host.indexURL } : {}),
      ...(options.data ? { data: options.data } : {}),
      ...(role === 'session' && interrupt ? { interruptBuffer: interrupt.buffer as SharedArrayBuffer } : {}),
      ...(role === 'session' ? { seed: sessionSeed } : {}),
    };
    return new WorkerLink(host.spawn(role), boot, limits.bootTimeoutMs);
  }

  function spawnSession(): WorkerLink {
    const link = spawn('session');
    link.onUnexpectedExit = () => {
      if (session === link && !active) {
        session = null;
        replay().catch(noop);
      }
    };
    session = link;
    return link;
  }

  async function getSession(): Promise<WorkerLink> {
    if (restoring) await restoring.catch(noop);
    const link = session && session.alive ? session : spawnSession();
    await link.ready;
    return link;
  }

  function execute(link: WorkerLink, code: string, limitMs: number, user: boolean): Run {
    const id = nextId++;
    if (interrupt) Atomics.store(interrupt, 0, 0);
    const started = now();
    const printed = { stdout: '', stderr: '' };
    let finish!: (outcome: CellOutcome) => void;
    const done = new Promise<CellOutcome>((resolve) => {
      let finished = false;
      finish = (outcome) => {
        if (finished) return;
        finished = true;
        clearTimeout(timer);
        link.forget(id);
        if (active === run) active = null;
        resolve(outcome.status === 'timeout' ? { ...outcome, error: timeoutError(limitMs) } : outcome);
      };
    });
    const run: Run = { link, id, user, done, halt: null, halted: null };
    if (user) active = run;
    const timer = setTimeout(() => {
      if (user) {
        halt(run, 'timeout').catch(noop);
      } else {
        finish({ status: 'timeout', ...printed, durationMs: now() - started });
        link.terminate();
      }
    }, limitMs);
    link.request({ type: 'run', id, code }, (message) => {
      if (message.type === 'output') {
        printed[message.stream] += message.text;
      } else if (message.type === 'ran') {
        const outcome = mapOutcome(message.outcome, run.halt);
        if (user && outcome.status === 'ok') history.push({ code, timeoutMs: limitMs });
        finish(outcome);
      } else if (message.type === 'exited' || message.type === 'fatal') {
        const reason = message.type === 'fatal' ? message.message : message.reason;
        const status = run.halt === 'stop' ? 'stopped' : run.halt === 'timeout' ? 'timeout' : 'error';
        const base = { status, ...printed, durationMs: now() - started } as const;
        if (run.halt) {
          finish(base);
          return;
        }
        const text = `The Python runtime stopped while running this cell (${reason}).`;
        if (message.type === 'fatal') link.terminate();
        finish({ ...base, error: { type: 'RuntimeCrash', message: text, traceback: text } });
        if (user && session === link) {
          session = null;
          replay().catch(noop);
        }
      }
    });
    return run;
  }

  function halt(run: Run, reason: HaltReason): Promise<StopResult> {
    if (run.halted) return run.halted;
    run.halt = reason;
    run.halted = (async (): Promise<StopResult> => {
      if (interrupt && run.link === session) {
        Atomics.store(interrupt, 0, 2);
        let grace: ReturnType<typeof setTimeout> | undefined;
        const inTime = await Promise.race([
          run.done.then(() => true),
          new Promise<boolean>((resolve) => (grace = setTimeout(() => resolve(false), limits.interruptGraceMs))),
        ]);
        clearTimeout(grace);
        if (inTime && run.link.alive) return { path: 'interrupt' };
      }
      if (session === run.link) session = null;
      run.link.terminate();
      return replay();
    })();
    return run.halted;
  }

  function replay(): Promise<StopResult> {
    if (restoring) return restoring;
    const running = (async (): Promise<StopResult> => {
      const cells = [...history];
      const link = spawnSession();
      await link.ready;
      for (let index = 0; index < cells.length; index++) {
        const outcome = await execute(link, cells[index].code, cells[index].timeoutMs, false).done;
        if (outcome.status !== 'ok') {
          history = history.slice(0, index);
          if (!link.alive && session === link) spawnSession();
          return { path: 'terminate', restoredCells: index, restoreFailed: { index, status: outcome.status } };
        }
      }
      return { path: 'terminate', restoredCells: cells.length };
    })();
    restoring = running;
    running.then(noop, noop).then(() => {
      if (restoring === running) restoring = null;
    });
    return running;
  }

  function startSpare(): void {
    if (options.prewarm === false || spare || disposed) return;
    const link = spawn('grading');
    spare = link;
    link.ready.catch(() => {
      if (spare === link) spare = null;
    });
  }

  async function gradingWorker(): Promise<WorkerLink> {
    const taken = spare;
    // Taken at once, so two grades in flight never share a worker.
    spare = null;
    if (taken && taken.alive) {
      try {
        await taken.ready;
        if (taken.alive) return taken;
      } catch {
        // A spare that failed to boot is replaced by a fresh worker below.
      }
    }
    const link = spawn('grading');
    await link.ready;
    return link;
  }

  async function grade(request: GradeRequest): Promise<GradeResult> {
    const { seed } = request;
    if (!Number.isSafeInteger(seed) || seed < 0)
      throw new PythonRuntimeError(`grade: the seed must be a non-negative integer, not ${seed}`);
    if (disposed) throw new PythonRuntimeError('the Python runtime was disposed');
    const link = await gradingWorker();
    try {
      return await runGrade(link, request);
    } finally {
      link.terminate();
      startSpare();
    }
  }

  function runGrade(link: WorkerLink, request: GradeRequest): Promise<GradeResult> {
    const id = nextId++;
    const full = { learner: request.timeoutMs ?? limits.submissionTimeoutMs, grader: limits.graderTimeoutMs };
    const used = { learner: 0, grader: 0 };
    let running: 'learner' | 'grader' = 'grader';
    let lastSwitch = now();
    let timer: ReturnType<typeof setTimeout> | undefined;
    let phase: 'prepare' | 'learner' | 'grader' | null = null;
    let phaseRun: WorkerOutcome | undefined;
    let learnerStarted = 0;
    const streamed = { stdout: '', stderr: '' };
    const calls = { stdout: '', stderr: '', truncated: false, any: false };

    return new Promise<GradeResult>((resolve) => {
      let finished = false;
      const finish = (verdict: PartVerdict, run?: WorkerOutcome, callsOut?: CallsOutput, trace?: TurtleTrace) => {
        if (finished) return;
        finished = true;
        clearTimeout(timer);
        link.forget(id);
        const ranTrace = trace ?? run?.trace;
        const charts = run?.charts && run.charts.length > 0 ? run.charts : undefined;
        resolve({
          verdict,
          stdout: run ? run.stdout : streamed.stdout,
          stderr: run ? run.stderr : streamed.stderr,
          durationMs: run ? run.durationMs : phase === 'learner' ? now() - learnerStarted : 0,
          ...(ranTrace ? { trace: ranTrace } : {}),
          ...(charts ? { charts } : {}),
          ...(callsOut ? { calls: callsOut } : {}),
        });
      };
      const ended = () =>
        calls.any || calls.truncated
          ? { stdout: calls.stdout, stderr: calls.stderr, outputTruncated: calls.truncated }
          : undefined;
      const arm = () => {
        clearTimeout(timer);
        timer = setTimeout(
          () => {
            used[running] += now() - lastSwitch;
            lastSwitch = now();
            const verdict: PartVerdict =
              running === 'learner'
                ? { part: 'code', status: 'timeout', message: timeoutError(full.learner).message }
                : {
                    part: 'code',
                    status: 'grader-error',
                    code: 'grader-crashed',
                    message: `The grader ran for more than ${secondsText(full.grader)} and was stopped.`,
                  };
            finish(verdict, phaseRun, ended());
            link.terminate();
          },
          Math.max(0, full[running] - used[running]),
        );
      };
      const switchTo = (budget: 'learner' | 'grader') => {
        const at = now();
        used[running] += at - lastSwitch;
        lastSwitch = at;
        running = budget;
        arm();
      };
      arm();
      link.request(
        {
          type: 'grade',
          id,
          source: request.source,
          graderFile: request.grader.file,
          graderFunction: request.grader.function,
          graderSource: request.grader.source,
          seed: request.seed,
          ...(request.data ? { data: request.data } : {}),
          ...(request.vars ? { vars: request.vars } : {}),
        },
        (message) => {
          switch (message.type) {
            case 'phase':
              phase = message.phase;
              if (message.run) phaseRun = message.run;
              if (message.phase === 'learner') learnerStarted = now();
              switchTo(message.phase === 'learner' ? 'learner' : 'grader');
              break;
            case 'learner':
              if (phase === 'grader') switchTo(message.inside ? 'learner' : 'grader');
              break;
            case 'output':
              if (message.calls) {
                calls[message.stream] += message.text;
                calls.any = true;
                if (message.truncated) calls.truncated = true;
              } else {
                streamed[message.stream] += message.text;
              }
              break;
            case 'graded':
              finish(message.verdict, message.run ?? phaseRun, message.calls, message.trace);
              break;
            case 'exited':
            case 'fatal': {
              const reason = message.type === 'fatal' ? message.message : message.reason;
              const verdict: PartVerdict =
                running === 'learner'
                  ? {
                      part: 'code',
                      status: 'error',
                      message: `The Python runtime stopped while running the code (${reason}). Code that uses a great deal of memory can cause this.`,
                    }
                  : {
                      part: 'code',
                      status: 'grader-error',
                      code: 'grader-crashed',
                      message: `The grader's worker stopped: ${reason}`,
                    };
              finish(verdict, phaseRun, ended());
              break;
            }
          }
        },
      );
    });
  }

  function callModel(request: ModelRequest): Promise<ModelResult> {
    if (!modelWorker || !modelWorker.alive) modelWorker = spawn('model');
    const link = modelWorker;
    const limitMs = request.timeoutMs ?? limits.cellTimeoutMs;
    return link.ready.then(
      () =>
        new Promise<ModelResult>((resolve) => {
          const id = nextId++;
          const timer = setTimeout(() => {
            link.forget(id);
            link.terminate();
            resolve({
              status: 'error',
              message: `The model ${request.model.file}::${request.model.function} ran for more than ${secondsText(limitMs)} and was stopped. Make it faster: the explore waits for it after every change.`,
            });
          }, limitMs);
          link.request(
            {
              type: 'model',
              id,
              file: request.model.file,
              source: request.model.source,
              function: request.model.function,
              args: request.args,
            },
            (message) => {
              if (message.type === 'modelled') {
                clearTimeout(timer);
                link.forget(id);
                resolve(message.result);
              } else if (message.type === 'exited' || message.type === 'fatal') {
                clearTimeout(timer);
                const reason = message.type === 'fatal' ? message.message : message.reason;
                if (message.type === 'fatal') link.terminate();
                resolve({ status: 'error', message: `The Python worker stopped while the model ran (${reason}).` });
              }
            },
          );
        }),
    );
  }

  function endSession(): void {
    if (active && !active.halt) active.halt = 'stop';
    const link = session;
    session = null;
    link?.terminate();
  }

  return {
    interruptible,
    limits,

    async boot() {
      const link = await getSession();
      const info = await link.ready;
      startSpare();
      return info;
    },

    runCell(code, runOptions = {}) {
      const noted = generation;
      const turn = queue.then(async () => {
        if (noted !== generation) return stoppedOutcome(0);
        const link = await getSession();
        if (noted !== generation) return stoppedOutcome(0);
        return execute(link, code, runOptions.timeoutMs ?? limits.cellTimeoutMs, true).done;
      });
      queue = turn.then(noop, noop);
      return turn;
    },

    async stop() {
      generation++;
      if (active) return halt(active, 'stop');
      if (restoring) return restoring;
      return { path: 'idle' };
    },

    async reset() {
      generation++;
      if (restoring) await restoring.catch(noop);
      history = [];
      sessionSeed = options.sessionSeed ?? randomSeed();
      endSession();
      await getSession();
    },

    grade,

    runModel(request) {
      const turn = modelQueue.then(() => callModel(request));
      modelQueue = turn.then(noop, noop);
      return turn;
    },

    dispose() {
      disposed = true;
      generation++;
      modelWorker?.terminate();
      endSession();
      const waiting = spare;
      spare = null;
      waiting?.ready.then(() => waiting.terminate(), noop);
    },
  };
}

// A worker's outcome as the page reports it: an interrupt becomes the stop or timeout that sent it.
function mapOutcome(outcome: WorkerOutcome, halt: HaltReason | null): CellOutcome {
  const status =
    outcome.status === 'interrupted'
      ? halt === 'stop'
        ? 'stopped'
        : halt === 'timeout'
          ? 'timeout'
          : 'error'
      : outcome.status;
  const keepError = outcome.error && !(status === 'stopped' && outcome.error.type === 'KeyboardInterrupt');
  return {
    status,
    stdout: outcome.stdout,
    stderr: outcome.stderr,
    durationMs: outcome.durationMs,
    ...(keepError ? { error: outcome.error } : {}),
    ...(outcome.trace ? { trace: outcome.trace } : {}),
    ...(outcome.charts && outcome.charts.length > 0 ? { charts: outcome.charts } : {}),
    ...(outcome.outputTruncated ? { outputTruncated: true as const } : {}),
    ...(outcome.memoryBytes !== undefined ? { memoryBytes: outcome.memoryBytes } : {}),
  };
}
