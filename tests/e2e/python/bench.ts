// The Python benchmark in the real window: a bare Pyodide load in a module worker, the Python
// worker's boot to ready in the grading role, and one grade of the benchmark grader; each a
// fresh worker, medians taken by the caller.
import { createCountedWorker, preloadPageRuntime, pyodideIndexURL } from '../../../web/runtime/page-workers';
import { RUNTIME_PROFILE } from '../../../web/runtime/profile';
import type { FromWorker } from '../../../web/runtime/worker-messages';
import BENCH_GRADER from '../../../python/bench_grader.py?raw';

const BENCH_SOURCE = 'def mean(xs):\n    return sum(xs) / len(xs)\n';

function next(worker: { addEventListener(type: string, listener: (event: Event) => void): void }, type: string): Promise<FromWorker> {
  return new Promise((resolve) =>
    worker.addEventListener('message', (event) => {
      const data = (event as MessageEvent<FromWorker>).data;
      if (data.type === type || data.type === 'boot-failed' || data.type === 'fatal') resolve(data);
    }));
}

/** Runs the rounds and answers every measurement in milliseconds. */
export async function benchmark(rounds: number): Promise<Record<string, number[] | number>> {
  const indexURL = pyodideIndexURL();
  const bare: number[] = [];
  for (let i = 0; i < rounds; i++) {
    const worker = new Worker(new URL('./bare.worker.ts', import.meta.url), { type: 'module' });
    const done = new Promise<number>((resolve) => worker.addEventListener('message', (e) => resolve((e as MessageEvent).data.ms)));
    worker.postMessage({ indexURL });
    bare.push(await done);
    worker.terminate();
  }
  const preloadStarted = performance.now();
  const preloaded = await preloadPageRuntime();
  const preloadMs = performance.now() - preloadStarted;
  const boot: number[] = [];
  const grade: number[] = [];
  for (let i = 0; i < rounds; i++) {
    const worker = createCountedWorker();
    const started = performance.now();
    const ready = next(worker, 'ready');
    worker.postMessage({ type: 'boot', role: 'grading', pyodide: RUNTIME_PROFILE.pyodide, outputBytes: 1000000,
                         traceEvents: 100000, indexURL, preloaded });
    const booted = await ready;
    if (booted.type !== 'ready') throw new Error(JSON.stringify(booted));
    boot.push(performance.now() - started);
    const gradeStarted = performance.now();
    const graded = next(worker, 'graded');
    worker.postMessage({ type: 'grade', id: 1, source: BENCH_SOURCE, graderFile: 'graders/mean.py', graderFunction: 'grader',
                         graderSource: BENCH_GRADER, seed: 12345 });
    const result = await graded;
    if (result.type !== 'graded' || result.verdict.status !== 'pass') throw new Error(JSON.stringify(result));
    grade.push(performance.now() - gradeStarted);
    worker.terminate();
  }
  return { bare, boot, grade, preloadMs };
}
