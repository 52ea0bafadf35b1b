// The page's end of one Python worker: its boot, its pending requests and how it ends.
import { PythonRuntimeError, type BootInfo } from './outcomes';
import { RUNTIME_PROFILE, secondsText } from './profile';
import type { BootMessage, FromWorker, ToWorker } from './worker-messages';

/** One worker as the runtime needs it: post, hear, learn of its end, end it. */
export interface WorkerHandle {
  /** Sends a message; a handle that holds a boot back (for the page's files or image) gives back when it went. */
  post(message: ToWorker): void | Promise<void>;
  onMessage(callback: (message: FromWorker) => void): void;
  /** Only the last callback given counts. */
  onExit(callback: (reason: string) => void): void;
  terminate(): void;
}

/** A worker as the page makes it: a module worker or a counted wrapper around one. */
export interface WorkerLike {
  postMessage(message: unknown, transfer?: Transferable[]): void;
  addEventListener(type: string, listener: (event: Event) => void): void;
  terminate(): void;
}

/** What the runtime needs of its environment. */
export interface WorkerHost {
  /** True only when the page may share memory with its workers. */
  readonly sharedMemory: boolean;
  /** Where the Pyodide files are served. */
  readonly indexURL?: string;
  spawn(role: BootMessage['role']): WorkerHandle;
}

/** Hears the messages of one request, and `exited` when the worker ends first. */
export type Listener = (message: FromWorker) => void;

/** One worker's link: booting, then alive, then exited; it never comes back. */
export class WorkerLink {
  /** Resolves with the boot's report once the worker is ready with the right version. */
  readonly ready: Promise<BootInfo>;
  /** Runs when the worker ends on its own after it booted. */
  onUnexpectedExit: ((reason: string) => void) | null = null;
  private readonly listeners = new Map<number, Listener>();
  private exitReason: string | null = null;
  private terminated = false;
  private booting = true;
  private booted = false;
  private bootTimer: ReturnType<typeof setTimeout> | null;
  private settle!: { resolve: (info: BootInfo) => void; reject: (error: Error) => void };

  constructor(
    private readonly handle: WorkerHandle,
    boot: BootMessage,
    bootTimeoutMs: number,
  ) {
    this.ready = new Promise<BootInfo>((resolve, reject) => (this.settle = { resolve, reject }));
    // A boot nobody waits for yet must not count as an unhandled failure.
    this.ready.catch(() => {});
    handle.onMessage((message) => this.receive(message));
    handle.onExit((reason) => this.exit(reason, false));
    this.bootTimer = null;
    const startTimer = () => {
      if (this.bootTimer !== null) clearTimeout(this.bootTimer);
      this.bootTimer = null;
      if (!this.booting || !this.alive) return;
      this.bootTimer = setTimeout(() => {
        if (this.booting && this.alive)
          this.failBoot(`Python could not start: it did not finish starting within ${secondsText(bootTimeoutMs)}`);
      }, bootTimeoutMs);
    };
    startTimer();
    // The bound is for the worker's own start: a boot the handle held back (for the page's files or
    // a start-up image being made, each bounded on its own) gets the whole bound again once it goes.
    const sent = handle.post(boot);
    if (sent) sent.then(startTimer, startTimer);
  }

  /** True until the worker ends or is terminated. */
  get alive(): boolean {
    return this.exitReason === null && !this.terminated;
  }

  /** Sends a request; its listener hears every message with its id, or `exited` at once on a dead link. */
  request(message: ToWorker & { id: number }, listener: Listener): void {
    if (!this.alive) {
      listener({ type: 'exited', reason: this.exitReason ?? 'terminated' });
      return;
    }
    this.listeners.set(message.id, listener);
    this.handle.post(message);
  }

  /** Stops hearing a request. */
  forget(id: number): void {
    this.listeners.delete(id);
  }

  /** Ends the worker (once). */
  terminate(): void {
    if (this.terminated) return;
    this.terminated = true;
    this.handle.terminate();
    this.exit('terminated', true);
  }

  private receive(message: FromWorker): void {
    if (message.type === 'ready') {
      if (!this.booting) return;
      if (message.pyodide !== RUNTIME_PROFILE.pyodide) {
        this.failBoot(`Pyodide ${message.pyodide} booted; ${RUNTIME_PROFILE.id} needs ${RUNTIME_PROFILE.pyodide}`);
        return;
      }
      this.endBoot();
      this.booted = true;
      this.settle.resolve({
        pyodide: message.pyodide,
        python: message.python,
        bootMs: message.bootMs,
        ...(message.start !== undefined ? { start: message.start } : {}),
      });
      return;
    }
    if (message.type === 'boot-failed') {
      if (this.booting) this.failBoot(`Python could not start: ${message.message}`);
      return;
    }
    if (message.type === 'fatal' && message.id === undefined) {
      this.exit(message.message, false);
      return;
    }
    if ('id' in message && message.id !== undefined) this.listeners.get(message.id)?.(message);
  }

  private endBoot(): void {
    this.booting = false;
    if (this.bootTimer !== null) clearTimeout(this.bootTimer);
    this.bootTimer = null;
  }

  private failBoot(message: string): void {
    this.endBoot();
    this.settle.reject(new PythonRuntimeError(message));
    this.terminate();
  }

  private exit(reason: string, asked: boolean): void {
    if (this.exitReason !== null) return;
    this.exitReason = reason;
    if (this.booting) {
      this.endBoot();
      this.settle.reject(new PythonRuntimeError(`the Python worker stopped: ${reason}`));
    }
    const listeners = [...this.listeners.values()];
    this.listeners.clear();
    if (!this.terminated) {
      this.terminated = true;
      this.handle.terminate();
    }
    for (const listener of listeners) listener({ type: 'exited', reason });
    if (!asked && this.booted) this.onUnexpectedExit?.(reason);
  }
}
