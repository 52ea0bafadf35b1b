// Counts the page's Python workers by role and phase, and shows the count, the peak and the
// spare grading worker's state on the page's root element.
import type { FromWorker, ToWorker, WorkerRole } from './worker-messages';
import type { WorkerLike } from './worker-link';

/** What a counted worker is doing. */
export interface WorkerRecord {
  role: 'unknown' | 'session' | 'grading';
  phase: 'booting' | 'ready' | 'working' | 'failed';
}

/** The live workers of one page and the most seen at once. */
export interface WorkerRegistry {
  /** Wraps a new worker so that it is counted (as `role` when known) until it fails or is terminated. */
  count(worker: WorkerLike, role?: WorkerRole): WorkerLike;
  /** The live records, for tests and diagnostics. */
  readonly records: ReadonlySet<WorkerRecord>;
}

/** A registry writing `data-python-workers`, `-peak` and `data-python-spare` on `root`. */
export function createWorkerRegistry(root: Element): WorkerRegistry {
  const records = new Set<WorkerRecord>();
  let peak = 0;

  const refresh = () => {
    peak = Math.max(peak, records.size);
    const grading = [...records].filter((r) => r.role === 'grading');
    const spare = grading.some((r) => r.phase === 'ready')
      ? 'ready'
      : grading.some((r) => r.phase === 'booting')
        ? 'booting'
        : 'none';
    root.setAttribute('data-python-workers', String(records.size));
    root.setAttribute('data-python-workers-peak', String(peak));
    root.setAttribute('data-python-spare', spare);
  };

  return {
    records,
    count(worker, role) {
      // Known from the start, a spare shows as booting while its boot still waits for the page's files.
      const record: WorkerRecord = {
        role: role === 'session' || role === 'grading' ? role : 'unknown',
        phase: 'booting',
      };
      records.add(record);
      refresh();
      const remove = () => {
        if (records.delete(record)) refresh();
      };
      worker.addEventListener('message', (event) => {
        const message = (event as MessageEvent<FromWorker>).data;
        const before = record.phase;
        if (message.type === 'ready' && record.phase === 'booting') record.phase = 'ready';
        else if (message.type === 'boot-failed' || (message.type === 'fatal' && message.id === undefined))
          record.phase = 'failed';
        if (record.phase !== before && records.has(record)) refresh();
      });
      worker.addEventListener('error', remove);
      return {
        postMessage(message: unknown, transfer?: Transferable[]) {
          const sent = message as ToWorker;
          if (sent.type === 'boot' && (sent.role === 'session' || sent.role === 'grading')) record.role = sent.role;
          if (sent.type === 'grade' || sent.type === 'run') record.phase = 'working';
          worker.postMessage(message, transfer);
          if ((sent.type === 'boot' || sent.type === 'grade') && records.has(record)) refresh();
        },
        addEventListener: (type, listener) => worker.addEventListener(type, listener),
        terminate() {
          worker.terminate();
          remove();
        },
      };
    },
  };
}
