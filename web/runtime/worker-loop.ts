// The message loop every Python worker runs, whatever its role: boot the runtime, build the
// in-memory file system, lock the worker down, then answer one message at a time. It talks
// through a channel and loads through a host, so the same loop runs in a page's worker and
// in a Node thread.
import { thrownText } from './thrown-text';
import type { WorkerOutcome } from './outcomes';
import type {
  BootMessage,
  DataMessage,
  FromWorker,
  GradeMessage,
  ModelMessage,
  Preloaded,
  RunMessage,
  SnapshotMessage,
  ToWorker,
} from './worker-messages';

/** Where messages come from and go to. */
export interface WorkerChannel {
  post(message: FromWorker): void;
  listen(callback: (message: ToWorker) => void): void;
}

/** The parts of a loaded Pyodide the loop uses. */
export interface PyodideLike {
  readonly version: string;
  readonly FS: PyodideFs;
  runPython(code: string): unknown;
  pyimport(name: string): PythonEngine;
  unregisterJsModule(name: string): void;
  setInterruptBuffer(buffer: unknown): void;
  [name: string]: unknown;
}

/** The in-memory file system calls the loop makes. */
export interface PyodideFs {
  mkdir(path: string, mode?: number): void;
  writeFile(path: string, data: string | Uint8Array): void;
  chmod(path: string, mode: number): void;
  analyzePath(path: string): { exists: boolean };
  readonly filesystems: Record<string, unknown>;
}

/** The engine module's entry points, each answering JSON text. */
export interface PythonEngine {
  setup(outputBytes: number, traceEvents: number, role: string, sink: Sink, seed: number): string;
  run_cell(code: string): string;
  recover(): string;
  grade_prepare(file: string, source: string, fn: string, seed: number): string;
  grade_run(source: string, seed: number): string;
  grade_finish(seed: number, notify: (inside: boolean) => void, vars: string): string;
  run_model(file: string, source: string, fn: string, args: string): string;
}

type Sink = (stream: 'stdout' | 'stderr', text: string, calls?: boolean, truncated?: boolean) => void;

/** The options the loop loads Pyodide with. */
export interface LoadOptions {
  indexURL: string;
  jsglobals: object;
  env: Record<string, string>;
  stdout: (line: string) => void;
  stderr: (line: string) => void;
  stdin: () => string | null;
  packages: string[];
  /** A memory image to restore instead of starting the interpreter. */
  _loadSnapshot?: Uint8Array;
  /** Starts in the mode that can take a memory image afterwards. */
  _makeSnapshot?: boolean;
}

/** What the loop needs of where it runs. */
export interface WorkerHost {
  /** Loads Pyodide from the folder the options name (resolved against the worker's address). */
  loadPyodide(options: LoadOptions): Promise<PyodideLike>;
  /** The library written to /fenn/lib, by path under it. */
  readonly pythonFiles: Readonly<Record<string, string>>;
  /** Takes network, worker and code-generation globals away. */
  lockDown(): void;
  /** The clock (ms). */
  now(): number;
}

const LIB = '/fenn/lib';
const DATA = '/book/data';

interface Engine {
  readonly pyodide: PyodideLike;
  readonly py: PythonEngine;
  readonly interrupt: Int32Array | null;
}

/** Runs the loop on a channel until the worker ends. */
export function runWorkerLoop(channel: WorkerChannel, host: WorkerHost): void {
  let engine: Engine | null = null;
  let currentId = -1;
  const printed = { stdout: '', stderr: '' };
  let outputBytes = 0;
  let chain: Promise<void> = Promise.resolve();

  const takePrinted = () => {
    const out = { ...printed };
    printed.stdout = printed.stderr = '';
    return out;
  };

  // The options every start loads Pyodide with; a memory image is only good for the same ones.
  function loadOptions(): LoadOptions {
    const printer = (stream: 'stdout' | 'stderr') => (line: string) => {
      if (printed[stream].length < outputBytes) printed[stream] += line + '\n';
    };
    return {
      indexURL: '',
      jsglobals: Object.create(null),
      env: { PYTHONHASHSEED: '0', HOME: '/book' },
      stdout: printer('stdout'),
      stderr: printer('stderr'),
      stdin: () => null,
      packages: [],
    };
  }

  async function boot(message: BootMessage): Promise<void> {
    const started = host.now();
    if (!message.indexURL) throw new Error('no indexURL: say where the Pyodide files are served');
    outputBytes = message.outputBytes;
    const preloaded = message.preloaded ?? {};
    const options = { ...loadOptions(), indexURL: message.indexURL };
    let start = 'fresh';
    const pyodide = await guardWasm(preloaded, async () => {
      if (preloaded.snapshot) {
        try {
          const restored = await host.loadPyodide({ ...options, _loadSnapshot: preloaded.snapshot });
          start = 'image';
          return restored;
        } catch (error) {
          // An image of another build or a damaged one costs a slow start, never the worker.
          start = `image refused: ${thrownText(error)}`;
        }
      }
      return host.loadPyodide(options);
    });
    if (pyodide.version !== message.pyodide)
      throw new Error(`Pyodide ${pyodide.version} is installed, but the profile needs ${message.pyodide}`);
    writeLibrary(pyodide.FS, host.pythonFiles);
    writeData(pyodide.FS, message.data ?? {});
    restrict(pyodide);
    let interrupt: Int32Array | null = null;
    if (message.interruptBuffer) {
      const view = new Int32Array(message.interruptBuffer);
      interrupt = view;
      pyodide.setInterruptBuffer(interruptCell(view));
    }
    pyodide.runPython(
      'import sys, os\n' +
        `sys.path[:] = [${JSON.stringify(LIB)}] + [p for p in sys.path if p not in ("", ${JSON.stringify(LIB)})]\n` +
        'os.chdir("/book")\n',
    );
    const py = pyodide.pyimport('_fenn_runtime');
    const sink: Sink = (stream, text, calls, truncated) => {
      const out: FromWorker = calls
        ? { type: 'output', id: currentId, stream, text, calls: true, truncated: Boolean(truncated) }
        : { type: 'output', id: currentId, stream, text };
      channel.post(out);
    };
    const setup = JSON.parse(py.setup(message.outputBytes, message.traceEvents, message.role, sink, message.seed ?? 0));
    host.lockDown();
    engine = { pyodide, py, interrupt };
    channel.post({
      type: 'ready',
      pyodide: pyodide.version,
      python: String(setup.python),
      bootMs: host.now() - started,
      start,
    });
    takePrinted();
  }

  // An entry point interrupted outside the learner's run gives the interrupted outcome.
  function underInterrupt(call: () => string): WorkerOutcome {
    try {
      return JSON.parse(call());
    } catch (error) {
      if (!isKeyboardInterrupt(error)) throw error;
      engine!.py.recover();
      return {
        status: 'interrupted',
        stdout: '',
        stderr: '',
        durationMs: 0,
        outputTruncated: false,
        error: { type: 'KeyboardInterrupt', message: '', traceback: 'KeyboardInterrupt' },
      };
    }
  }

  function complete(outcome: WorkerOutcome): WorkerOutcome {
    const { pyodide, interrupt } = engine!;
    if (interrupt) Atomics.store(interrupt, 0, 0);
    const extra = takePrinted();
    const memory = (pyodide as unknown as { _module?: { HEAP8?: Int8Array } })._module?.HEAP8?.byteLength;
    return {
      ...outcome,
      stdout: outcome.stdout + extra.stdout,
      stderr: outcome.stderr + extra.stderr,
      ...(memory !== undefined ? { memoryBytes: memory } : {}),
    };
  }

  function run(message: RunMessage): void {
    const outcome = complete(underInterrupt(() => engine!.py.run_cell(message.code)));
    channel.post({ type: 'ran', id: message.id, outcome });
  }

  function grade(message: GradeMessage): void {
    const { id } = message;
    const { py, pyodide } = engine!;
    if (message.data) writeData(pyodide.FS, message.data);
    channel.post({ type: 'phase', id, phase: 'prepare' });
    const prepared = py.grade_prepare(message.graderFile, message.graderSource, message.graderFunction, message.seed);
    takePrinted();
    if (prepared) {
      channel.post({ type: 'graded', id, verdict: JSON.parse(prepared) });
      return;
    }
    channel.post({ type: 'phase', id, phase: 'learner' });
    const run = complete(underInterrupt(() => py.grade_run(message.source, message.seed)));
    if (run.status !== 'ok') {
      const message = run.error?.traceback || 'The code stopped with an error.';
      channel.post({ type: 'graded', id, verdict: { part: 'code', status: 'error', message }, run });
      return;
    }
    channel.post({ type: 'phase', id, phase: 'grader', run });
    const notify = (inside: boolean) => channel.post({ type: 'learner', id, inside: Boolean(inside) });
    const result = JSON.parse(py.grade_finish(message.seed, notify, JSON.stringify(message.vars ?? {})));
    channel.post({
      type: 'graded',
      id,
      verdict: result.verdict,
      run,
      ...(result.calls ? { calls: result.calls } : {}),
      ...(result.trace ? { trace: result.trace } : {}),
    });
  }

  function model(message: ModelMessage): void {
    const result = engine!.py.run_model(message.file, message.source, message.function, JSON.stringify(message.args));
    channel.post({ type: 'modelled', id: message.id, result: JSON.parse(result) });
  }

  // A memory image taken right after the interpreter started, before anything of ours or a
  // book's is in it, so restoring it then booting gives the worker a plain start would.
  async function snapshot(message: SnapshotMessage): Promise<void> {
    if (!message.indexURL) throw new Error('no indexURL: say where the Pyodide files are served');
    const options = { ...loadOptions(), indexURL: message.indexURL, _makeSnapshot: true };
    const pyodide = await guardWasm(message.preloaded ?? {}, () => host.loadPyodide(options));
    if (pyodide.version !== message.pyodide)
      throw new Error(`Pyodide ${pyodide.version} is installed, but the profile needs ${message.pyodide}`);
    const bytes = (pyodide.makeMemorySnapshot as () => Uint8Array)();
    channel.post({ type: 'snapshot-made', bytes });
  }

  async function handle(message: ToWorker): Promise<void> {
    if (message.type === 'snapshot') {
      try {
        if (engine) throw new Error('a booted worker cannot take a fresh image');
        await snapshot(message);
      } catch (error) {
        channel.post({ type: 'boot-failed', message: thrownText(error) });
      }
      return;
    }
    if (message.type === 'boot') {
      try {
        await boot(message);
      } catch (error) {
        channel.post({ type: 'boot-failed', message: thrownText(error) });
      }
      return;
    }
    const id = (message as { id?: number }).id;
    if (!engine) {
      channel.post(
        id === undefined
          ? { type: 'fatal', message: 'the worker has not booted' }
          : { type: 'fatal', id, message: 'the worker has not booted' },
      );
      return;
    }
    currentId = id ?? -1;
    try {
      if (message.type === 'run') run(message);
      else if (message.type === 'model') model(message);
      else grade(message as GradeMessage);
    } catch (error) {
      const text = thrownText(error);
      channel.post(id === undefined ? { type: 'fatal', message: text } : { type: 'fatal', id, message: text });
    }
  }

  channel.listen((message) => {
    chain = chain.then(() => handle(message));
  });
}

function isKeyboardInterrupt(error: unknown): boolean {
  return error instanceof Error && (error as { type?: string }).type === 'KeyboardInterrupt';
}

// Reading takes the signal (each interrupt is seen once); only a real signal is written.
function interruptCell(view: Int32Array): { 0: number } {
  return {
    get 0() {
      return Atomics.exchange(view, 0, 0);
    },
    set 0(value: number) {
      if (value) Atomics.store(view, 0, value);
    },
  };
}

// While the runtime loads: a WebAssembly instantiation that fails fails the boot at once, instead
// of leaving the loader waiting; the page's compiled module and fetched files stand in for the
// loader's own fetches. The originals come back however loading ends.
async function guardWasm<T>(preloaded: Preloaded, load: () => Promise<T>): Promise<T> {
  const wasm = WebAssembly as unknown as Record<string, (...args: unknown[]) => Promise<unknown>>;
  const scope = globalThis as unknown as { fetch?: (input: unknown, init?: unknown) => Promise<Response> };
  const originals = {
    instantiate: wasm.instantiate,
    instantiateStreaming: wasm.instantiateStreaming,
    fetch: scope.fetch,
  };
  let fail!: (error: Error) => void;
  const failed = new Promise<never>((_, reject) => (fail = reject));
  const refused = (error: unknown) =>
    fail(new Error(`Python's WebAssembly (pyodide.asm.wasm) could not be loaded: ${thrownText(error)}`));
  const instantiate = originals.instantiate;
  // Responses made here for the runtime's binary: instantiating one instantiates the page's module.
  const standIns = new WeakSet<Response>();
  const module = preloaded.wasm;
  for (const name of ['instantiate', 'instantiateStreaming'] as const) {
    const original = originals[name];
    if (typeof original !== 'function') continue;
    wasm[name] = function (this: unknown, ...args: unknown[]) {
      let result: Promise<unknown>;
      try {
        result =
          name === 'instantiateStreaming' && module
            ? Promise.resolve(args[0]).then((source) =>
                standIns.has(source as Response)
                  ? instantiate.call(WebAssembly, module, args[1]).then((instance) => ({ instance, module }))
                  : original.apply(this, [source, ...args.slice(1)]),
              )
            : original.apply(this, args);
      } catch (error) {
        refused(error);
        throw error;
      }
      result.catch(refused);
      return result;
    };
  }
  const fetched = originals.fetch;
  if (typeof fetched === 'function' && (module || preloaded.files)) {
    scope.fetch = (input: unknown, init?: unknown) => {
      const name =
        String(input instanceof Request ? input.url : input)
          .split('?')[0]
          .split('/')
          .pop() ?? '';
      const file = preloaded.files?.[name];
      if (file) return Promise.resolve(new Response(file.slice(0)));
      if (name === 'pyodide.asm.wasm' && module) {
        const standIn = new Response(new Uint8Array(0), { headers: { 'content-type': 'application/wasm' } });
        standIns.add(standIn);
        return Promise.resolve(standIn);
      }
      return fetched.call(globalThis, input, init);
    };
  }
  // The loader reports a failure after instantiation only as two warnings, and then waits forever.
  const warn = console.warn;
  let instantiationFailed = false;
  console.warn = (...args: unknown[]) => {
    if (instantiationFailed) refused(args[0]);
    instantiationFailed = args[0] === 'wasm instantiation failed!';
    warn.apply(console, args);
  };
  try {
    return await Promise.race([load(), failed]);
  } finally {
    console.warn = warn;
    for (const name of ['instantiate', 'instantiateStreaming'] as const)
      if (typeof originals[name] === 'function') wasm[name] = originals[name];
    if (typeof fetched === 'function') scope.fetch = fetched;
  }
}

function writeLibrary(FS: PyodideFs, files: Readonly<Record<string, string>>): void {
  const folders = new Set<string>([LIB]);
  makeFolders(FS, LIB);
  for (const [path, text] of Object.entries(files)) {
    const parts = path.split('/');
    let folder = LIB;
    for (const part of parts.slice(0, -1)) {
      folder += '/' + part;
      if (!FS.analyzePath(folder).exists) FS.mkdir(folder);
      folders.add(folder);
    }
    FS.writeFile(`${LIB}/${path}`, text);
    FS.chmod(`${LIB}/${path}`, 0o444);
  }
  for (const folder of deepestFirst(folders)) FS.chmod(folder, 0o555);
}

/** Writes data files under /book/data, read-only in read-only folders; refuses paths that leave it. */
export function writeData(FS: PyodideFs, data: DataMessage): void {
  makeFolders(FS, DATA);
  FS.chmod(DATA, 0o755);
  const folders = new Set<string>([DATA]);
  for (const [path, bytes] of Object.entries(data)) {
    const parts = path.split('/');
    if (path.startsWith('/') || parts.some((p) => p === '' || p === '.' || p === '..'))
      throw new Error(`data file ${JSON.stringify(path)}: use a relative path inside data/`);
    let folder = DATA;
    for (const part of parts.slice(0, -1)) {
      folder += '/' + part;
      if (!FS.analyzePath(folder).exists) FS.mkdir(folder, 0o755);
      else FS.chmod(folder, 0o755);
      folders.add(folder);
    }
    const file = `${DATA}/${path}`;
    try {
      FS.chmod(file, 0o644);
    } catch {
      // A file that is not there yet needs no unlocking.
    }
    FS.writeFile(file, bytes);
    FS.chmod(file, 0o444);
  }
  for (const folder of deepestFirst(folders)) FS.chmod(folder, 0o555);
}

function makeFolders(FS: PyodideFs, path: string): void {
  let folder = '';
  for (const part of path.split('/').filter(Boolean)) {
    folder += '/' + part;
    if (!FS.analyzePath(folder).exists) FS.mkdir(folder);
  }
}

function deepestFirst(folders: Set<string>): string[] {
  return [...folders].sort((a, b) => b.split('/').length - a.split('/').length);
}

const PACKAGE_CALLS = ['loadPackage', 'loadPackagesFromImports', 'mountNodeFS', 'mountNativeFS'];

// Books load no packages and reach no host files: the bridge modules go, the package and mount
// calls throw, and only the in-memory file system type is left.
function restrict(pyodide: PyodideLike): void {
  pyodide.unregisterJsModule('js');
  pyodide.unregisterJsModule('pyodide_js');
  for (const name of PACKAGE_CALLS) {
    pyodide[name] = () => {
      throw new Error(`${name} is not available: books load no packages and mount no host files`);
    };
  }
  const types = pyodide.FS.filesystems;
  for (const name of Object.keys(types)) if (name !== 'MEMFS') delete types[name];
}
