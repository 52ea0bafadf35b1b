// The page of the Python window test: opens a packed book with the real package reader, holds
// its runtimes as the application does, and runs cells, grades and runaway code on the real
// workers. Each step is reported through the self-test report command for the test to check.
import { installBridge } from '../../../web/shell/bridge';
import { hostCommands } from '../../../web/shell/host/commands';
import { createRuntimesHolder } from '../../../web/shell/runtimes-holder';
import { openPackage } from '../../../web/reader/package/opener';
import { wordsFor } from '../../../web/i18n/catalogues';
import { preloadPageRuntime } from '../../../web/runtime/page-workers';
import type { ContentNode } from '../../../web/runtime/runtimes-needed';

type Node = ContentNode & { code?: string; grader?: string; language?: string; mistake?: string };

const root = document.documentElement;
const attributes = () => Object.fromEntries(
  ['data-python', 'data-python-stop', 'data-python-workers', 'data-python-workers-peak', 'data-python-spare']
    .map((name) => [name, root.getAttribute(name)]));
const report = (result: unknown) => hostCommands.selfTestReport(result);
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
const until = async (test: () => boolean, ms = 60000) => {
  const end = performance.now() + ms;
  while (!test() && performance.now() < end) await sleep(20);
  return test();
};

function find(nodes: readonly Node[] | undefined, type: string): Node[] {
  return (nodes ?? []).flatMap((n) => [...(n.type === type ? [n] : []), ...find(n.children as Node[] | undefined, type)]);
}

// Worker errors the page saw, for the report.
const workerErrors: string[] = [];
const RealWorker = Worker;
(globalThis as unknown as { Worker: unknown }).Worker = function (url: URL, options: WorkerOptions) {
  const worker = new RealWorker(url, options);
  worker.addEventListener('error', (event) => workerErrors.push(`${performance.now() | 0}: ${(event as ErrorEvent).message}`));
  worker.addEventListener('message', (event) => {
    const data = (event as MessageEvent).data;
    if (data?.type === 'boot-failed' || (data?.type === 'fatal' && data.id === undefined))
      workerErrors.push(`${performance.now() | 0}: ${data.type} ${data.message}`);
  });
  return worker;
};

async function main(): Promise<void> {
  installBridge();
  const port = new URLSearchParams(location.search).get('port');
  const bytes = new Uint8Array(await (await fetch('/book.fenn')).arrayBuffer());
  const opened = await openPackage(bytes, 'means.fenn');
  if (!opened.ok) return void report({ step: 'open', error: JSON.stringify(opened.refusal) });
  const { book } = opened.opened;
  const data = Object.fromEntries(Object.entries(opened.opened.data).map(([k, v]) => [k.replace(/^data\//, ''), v]));
  const chapter = (book as unknown as { chapters: { children: Node[] }[] }).chapters[0];
  const graders = (book as unknown as { graders: Record<string, string> }).graders;
  const [cell] = find(chapter.children, 'fenn:cell');
  const [exercise] = find(chapter.children, 'fenn:exercise');
  const [solution] = find(exercise.children as Node[], 'fenn:solution');
  const [wrong] = find(exercise.children as Node[], 'fenn:wrong');
  const [file, fn] = exercise.grader!.split('::');
  const grader = { file, function: fn, source: graders[file] ?? graders[file.replace(/^graders\//, '')] };

  const holder = createRuntimesHolder();
  const python = holder.open(data, () => wordsFor('en', 'adult')).runtimes.python;
  const bootStarted = performance.now();
  holder.prepareChapter(chapter);
  const preloaded = preloadPageRuntime().then(() => performance.now() - bootStarted);
  const bootState = await python.boot();
  (globalThis as unknown as { __progress: unknown }).__progress = null;
  await report({ step: 'boot', state: bootState, ms: performance.now() - bootStarted, preloadMs: await preloaded, attributes: attributes(), dataFiles: Object.keys(data) });

  const ran = await python.runCell(cell.code!);
  await report({ step: 'cell', outcome: ran });

  await until(() => root.getAttribute('data-python-spare') === 'ready');
  const spareBefore = root.getAttribute('data-python-spare');
  // A grade takes tens of milliseconds, too short to catch by sleeping: the attributes are read
  // at each change while it runs, and "during" is the first one that is no longer "ready".
  const seen: ReturnType<typeof attributes>[] = [];
  const watcher = new MutationObserver(() => seen.push(attributes()));
  watcher.observe(root, { attributes: true, attributeFilter: ['data-python-spare'] });
  const grading = python.grade({ source: solution.code!, grader, seed: 1 });
  const passed = await grading;
  watcher.disconnect();
  const during = seen.find((a) => a['data-python-spare'] !== 'ready') ?? attributes();
  const after = root.getAttribute('data-python-spare');
  await until(() => root.getAttribute('data-python-spare') === 'ready');
  const failed = await python.grade({ source: wrong.code!, grader, seed: 1 });
  await report({ step: 'grade', spareBefore, during, spareAfterGrade: after, spareLater: root.getAttribute('data-python-spare'),
                 passed: passed.verdict, failed: failed.verdict, wrongMistake: wrong.mistake, attributes: attributes() });

  // Runaway code: a fresh session, one variable, then a loop that only Stop ends.
  await python.reset();
  await python.runCell('x = 41');
  const looping = python.runCell('while True: pass');
  await sleep(500);
  const stopAsked = performance.now();
  const stopping = python.stop();
  const stopped = await looping;
  const stoppedMs = performance.now() - stopAsked;
  const stopResult = await stopping;
  const after42 = await python.runCell('print(x + 1)');
  await report({ step: 'stop', stopped, stoppedMs, stopResult, after42 });

  const timeoutStarted = performance.now();
  const timedOut = await python.runCell('while True: pass');
  await report({ step: 'timeout', outcome: timedOut, ms: performance.now() - timeoutStarted });

  await until(() => root.getAttribute('data-python-spare') === 'ready');
  const loopStarted = performance.now();
  const looped = await python.grade({ source: 'def mean(xs):\n    return 0\nwhile True: pass', grader, seed: 1 });
  const loopMs = performance.now() - loopStarted;
  const spareAfterLoop = root.getAttribute('data-python-spare');
  const spareReady = await until(() => root.getAttribute('data-python-spare') === 'ready');
  await report({ step: 'looping-submission', workerErrors: [...workerErrors], verdict: looped.verdict, durationMs: looped.durationMs, ms: loopMs,
                 spareAfterLoop, spareReady, attributes: attributes() });

  const probes: Record<string, string> = {
    urllib: `import urllib.request\ntry:\n    urllib.request.urlopen("http://127.0.0.1:${port}/", timeout=3)\n    print("reached")\nexcept Exception as e:\n    print("refused", type(e).__name__)`,
    js: 'import js',
    pyodide: 'import pyodide',
    ctypes: 'import ctypes',
    listdir: 'import os\nprint(sorted(os.listdir("/")))',
    hostFile: 'open("/etc/passwd").read()',
    writeLib: 'open("/fenn/lib/extra.py", "w").write("x = 1")',
    writeData: 'open("/book/data/scores.csv", "a").write("1")',
  };
  await report({ step: 'sandbox-start' });
  const sandbox: Record<string, unknown> = {};
  // The web modules are imported first, on their own: their first import runs in the engine's slower
  // tiers on a loaded machine, and the probe's limit is for the call alone. What the probes show is
  // what the sandbox refuses, not the cell's time limit (the step above): on two cores shared with a
  // loaded machine that import alone has taken more than the learner's 10 s, so they get room.
  const room = { timeoutMs: 120_000 };
  sandbox.imports = await python.runCell('import urllib.request', room);
  for (const [name, code] of Object.entries(probes)) sandbox[name] = await python.runCell(code, room);
  await report({ step: 'sandbox', results: sandbox });
  holder.close();
  // A spare that has booted is ended right after the close, not during it.
  await until(() => root.getAttribute('data-python-workers') === '0', 5000);
  await report({ step: 'done', attributes: attributes() });
}

const rounds = Number(new URLSearchParams(location.search).get('bench') ?? 0);
if (rounds > 0) {
  installBridge();
  import('./bench')
    .then(({ benchmark }) => benchmark(rounds))
    .then((results) => report({ step: 'bench', results }), (error) => report({ step: 'failed', error: String(error) }))
    .then(() => report({ step: 'done' }));
} else main().catch((error) => void report({ step: "failed", error: `${error}\n${error?.stack ?? ""}`, workerErrors }));
