// Worker doubles for the runtime client's tests: each answers like a Python worker, after
// delays counted by the (fake) timers, from a script the test gives.
import type { WorkerHandle, WorkerHost } from '../worker-link';
import type { FromWorker, ToWorker, WorkerRole } from '../worker-messages';
import type { WorkerOutcome } from '../outcomes';

/** What a fake worker does with one message: messages to send, each after a delay (ms). */
export type Script = (message: ToWorker, worker: FakeWorker) => readonly (readonly [number, FromWorker])[] | 'hang';

/** A fake worker: records what it was sent, answers from the script, can be killed. */
export class FakeWorker implements WorkerHandle {
  readonly posted: ToWorker[] = [];
  terminated = false;
  private hear: (message: FromWorker) => void = () => {};
  private exit: (reason: string) => void = () => {};
  private timers: ReturnType<typeof setTimeout>[] = [];

  constructor(
    readonly role: WorkerRole,
    private readonly script: Script,
  ) {}

  post(message: ToWorker): void {
    this.posted.push(message);
    const answers = this.script(message, this);
    if (answers === 'hang') return;
    for (const [delay, answer] of answers) this.send(answer, delay);
  }
  onMessage(callback: (message: FromWorker) => void): void {
    this.hear = callback;
  }
  onExit(callback: (reason: string) => void): void {
    this.exit = callback;
  }
  terminate(): void {
    this.terminated = true;
    for (const t of this.timers) clearTimeout(t);
  }
  /** Sends a message as the worker, after a delay. */
  send(message: FromWorker, delay = 0): void {
    this.timers.push(setTimeout(() => !this.terminated && this.hear(message), delay));
  }
  /** The worker dies on its own. */
  die(reason: string): void {
    this.terminated = true;
    this.exit(reason);
  }
  /** The runs it was sent. */
  runs(): string[] {
    return this.posted.flatMap((m) => (m.type === 'run' ? [m.code] : []));
  }
}

/** A host of fake workers, remembering every worker it made. */
export class FakeHost implements WorkerHost {
  readonly workers: FakeWorker[] = [];
  constructor(
    private readonly script: Script,
    readonly sharedMemory = false,
    readonly indexURL = '/pyodide/',
  ) {}
  spawn(role: WorkerRole): FakeWorker {
    const worker = new FakeWorker(role, this.script);
    this.workers.push(worker);
    return worker;
  }
  /** The live workers of a role. */
  live(role: WorkerRole): FakeWorker[] {
    return this.workers.filter((w) => w.role === role && !w.terminated);
  }
}

/** A worker outcome with defaults. */
export function outcome(fields: Partial<WorkerOutcome> = {}): WorkerOutcome {
  return { status: 'ok', stdout: '', stderr: '', durationMs: 1, ...fields };
}

/** Boots in `bootMs`; runs "sleep N" in N ms, "loop" never, "fail" with an error, anything else at once. */
export function pythonLike(bootMs = 1000): Script {
  return (message) => {
    if (message.type === 'boot') return [[bootMs, { type: 'ready', pyodide: '314.0.7', python: '3.14.2', bootMs }]];
    if (message.type === 'run') {
      if (message.code === 'loop') return 'hang';
      const sleep = /^sleep (\d+)$/.exec(message.code);
      if (message.code === 'fail')
        return [
          [
            1,
            {
              type: 'ran',
              id: message.id,
              outcome: outcome({
                status: 'error',
                error: { type: 'ValueError', message: 'x', traceback: 'ValueError: x' },
              }),
            },
          ],
        ];
      return [
        [
          sleep ? Number(sleep[1]) : 1,
          { type: 'ran', id: message.id, outcome: outcome({ stdout: message.code + '\n' }) },
        ],
      ];
    }
    return 'hang';
  };
}

/** A module-worker double: the page-facing shape (postMessage, events, terminate) over a script. */
export class FakeModuleWorker {
  readonly posted: ToWorker[] = [];
  terminated = false;
  private readonly listeners = new Map<string, ((event: Event) => void)[]>();
  private timers: ReturnType<typeof setTimeout>[] = [];

  constructor(private readonly script: Script) {}

  postMessage(message: unknown): void {
    const sent = message as ToWorker;
    this.posted.push(sent);
    const answers = this.script(sent, null as never);
    if (answers === 'hang') return;
    for (const [delay, answer] of answers) this.send(answer, delay);
  }
  addEventListener(type: string, listener: (event: Event) => void): void {
    this.listeners.set(type, [...(this.listeners.get(type) ?? []), listener]);
  }
  terminate(): void {
    this.terminated = true;
    for (const t of this.timers) clearTimeout(t);
  }
  /** Delivers a message from the worker after a delay. */
  send(message: FromWorker, delay = 0): void {
    this.timers.push(
      setTimeout(() => {
        if (this.terminated) return;
        for (const listener of this.listeners.get('message') ?? []) listener({ data: message } as MessageEvent);
      }, delay),
    );
  }
  /** Fires the worker's error event. */
  fail(message: string): void {
    for (const listener of this.listeners.get('error') ?? []) listener({ message } as ErrorEvent);
  }
}

/** An element double that keeps attributes, for the attributes the registry and runtimes write. */
export class AttributeRoot {
  readonly attributes = new Map<string, string>();
  setAttribute(name: string, value: string): void {
    this.attributes.set(name, value);
  }
  getAttribute(name: string): string | null {
    return this.attributes.get(name) ?? null;
  }
  removeAttribute(name: string): void {
    this.attributes.delete(name);
  }
}
