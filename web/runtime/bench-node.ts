// The Python benchmark's Node half (scripts/bench-python.py bundles and runs it): a bare Pyodide
// load in a worker thread, the Python worker's boot to ready in the grading role, and one grade
// of the benchmark grader; each a fresh thread. Prints one JSON line of milliseconds.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { Worker } from 'node:worker_threads';
import { PYTHON_DIR } from './build/python-library';
import { RUNTIME_PROFILE } from './profile';
import { MessageLog, PYODIDE_FOLDER, spawnNodeWorker } from './testing/node-workers';

const BENCH_GRADER = readFileSync(join(PYTHON_DIR, 'bench_grader.py'), 'utf8');
const BENCH_SOURCE = 'def mean(xs):\n    return sum(xs) / len(xs)\n';

const BARE = `
const { parentPort, workerData } = require('node:worker_threads');
const started = performance.now();
import(workerData.loader).then(({ loadPyodide }) => loadPyodide({ indexURL: workerData.indexURL, packages: [] }))
  .then(() => parentPort.postMessage(performance.now() - started));
`;

async function main(): Promise<void> {
  const rounds = Number(process.argv[2] ?? 5);
  const bare: number[] = [];
  for (let i = 0; i < rounds; i++) {
    const worker = new Worker(BARE, {
      eval: true,
      workerData: { indexURL: PYODIDE_FOLDER, loader: `file://${PYODIDE_FOLDER}pyodide.mjs` },
    });
    bare.push(await new Promise<number>((resolve) => worker.once('message', resolve)));
    await worker.terminate();
  }
  const boot: number[] = [];
  const grade: number[] = [];
  for (let i = 0; i < rounds; i++) {
    const worker = await spawnNodeWorker();
    const log = new MessageLog(worker);
    const started = performance.now();
    worker.post({
      type: 'boot',
      role: 'grading',
      pyodide: RUNTIME_PROFILE.pyodide,
      outputBytes: 1000000,
      traceEvents: 100000,
      indexURL: PYODIDE_FOLDER,
    });
    const booted = await log.next((m) => m.type === 'ready' || m.type === 'boot-failed');
    if (booted.type !== 'ready') throw new Error(JSON.stringify(booted));
    boot.push(performance.now() - started);
    const gradeStarted = performance.now();
    worker.post({
      type: 'grade',
      id: 1,
      source: BENCH_SOURCE,
      graderFile: 'graders/mean.py',
      graderFunction: 'grader',
      graderSource: BENCH_GRADER,
      seed: 12345,
    });
    const graded = await log.next((m) => m.type === 'graded' || m.type === 'fatal');
    if (graded.type !== 'graded' || graded.verdict.status !== 'pass') throw new Error(JSON.stringify(graded));
    grade.push(performance.now() - gradeStarted);
    worker.terminate();
  }
  console.log(JSON.stringify({ bare, boot, grade }));
  process.exit(0);
}

void main();
