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
  // A memory image taken in a worker of its own, then boots started from that image.
  const imageWorker = createCountedWorker();
  const imageStarted = performance.now();
  const made = next(imageWorker, 'snapshot-made');
  imageWorker.postMessage({ type: 'snapshot', pyodide: RUNTIME_PROFILE.pyodide, indexURL, preloaded });
  const taken = await made;
  const makeImageMs = performance.now() - imageStarted;
  imageWorker.terminate();
  if (taken.type !== 'snapshot-made') throw new Error('no memory image: ' + JSON.stringify(taken));
  const image = taken.bytes;
  const fromImage: number[] = [];
  for (let i = 0; i < rounds; i++) {
    const worker = createCountedWorker();
    const started = performance.now();
    const ready = next(worker, 'ready');
    worker.postMessage({ type: 'boot', role: 'grading', pyodide: RUNTIME_PROFILE.pyodide, outputBytes: 1000000,
                         traceEvents: 100000, indexURL, preloaded: { ...preloaded, snapshot: image } });
    const booted = await ready;
    fromImage.push(performance.now() - started);
    worker.terminate();
    if (booted.type !== 'ready' || booted.start !== 'image') throw new Error('not from the image: ' + JSON.stringify(booted));
  }
  return { bare, boot, grade, preloadMs, makeImageMs, imageBytes: image.byteLength, fromImage };
}
