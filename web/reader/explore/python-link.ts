// An explore's Python model: the link that calls the book's function with the explore's values, and
// the loop that keeps the model's values in step with the parameters: a call 300 ms after the
// learner stops changing them, the same values never asked for twice at once, an answer for values
// the learner has left never shown.
import { effect, type ReadonlySignal } from '@preact/signals';
import type { Value } from '../expr/values';
import type { ModelRequest, ModelResult } from '../../runtime/outcomes';
import { argsKey, modelArgs, modelValues, type ModelParam } from './python-values';

/** The book's function an explore's model calls, and the names the explore takes from it. */
export interface PythonModelSpec {
  readonly file: string;
  readonly function: string;
  readonly names: readonly string[];
}

/** What one model call gave: the model's values by name, or the model's own message. */
export type ModelOutcome =
  { readonly ok: true; readonly values: ReadonlyMap<string, Value> } | { readonly ok: false; readonly message: string };

/** An explore's model over a runtime. */
export interface PythonModelLink {
  readonly spec: PythonModelSpec;
  /** Calls the model with these values; rejects only when Python itself fails. */
  compute(values: ReadonlyMap<string, Value>): Promise<ModelOutcome>;
}

/** A runtime that runs models. */
export interface ModelRuntime {
  runModel(request: ModelRequest): Promise<ModelResult>;
}

const isRecord = (x: unknown): x is Record<string, unknown> => typeof x === 'object' && x !== null && !Array.isArray(x);

/** The Python model an explore node names, or nothing when its model is not Python. */
export function pythonSpecOf(node: object): PythonModelSpec | undefined {
  const p = (node as { readonly python?: unknown }).python;
  if (!isRecord(p) || typeof p.file !== 'string' || typeof p.function !== 'string') return undefined;
  const names = Array.isArray(p.names) ? p.names.filter((n): n is string => typeof n === 'string') : [];
  return { file: p.file, function: p.function, names };
}

/** The link of an explore's model: the book's source of the file, called with the parameters as JSON. */
export function pythonModelLink(
  runtime: ModelRuntime,
  params: readonly ModelParam[],
  spec: PythonModelSpec,
  source: string,
): PythonModelLink {
  return {
    spec,
    async compute(values) {
      const result = await runtime.runModel({
        model: { file: spec.file, function: spec.function, source },
        args: modelArgs(params, values),
      });
      return result.status === 'ok'
        ? { ok: true, values: modelValues(result.values, spec.names) }
        : { ok: false, message: result.message };
    },
  };
}

/** Where keeping in step stands: nothing to do, a call under way, or the last call failed. */
export type ModelSyncStatus = 'idle' | 'updating' | 'failed';

/** What keeping a model in step needs. */
export interface ModelSyncOptions {
  readonly link: PythonModelLink;
  readonly params: readonly ModelParam[];
  readonly exploreId: string;
  /** The explore's live values. */
  readonly values: ReadonlySignal<ReadonlyMap<string, Value>>;
  /** The values the model was first computed for (the current ones when not given): they need no call. */
  readonly start?: ReadonlyMap<string, Value>;
  /** Puts the values with the model's new ones in place. */
  readonly replace: (values: Map<string, Value>) => void;
  readonly onStatus: (status: ModelSyncStatus) => void;
  readonly warn?: (text: string) => void;
  /** How long the values must stay before the model is called (300 ms). */
  readonly waitMs?: number;
}

/** Keeps an explore's model values in step with its parameters until disposed; late answers are dropped. */
export function keepModelInStep(options: ModelSyncOptions): { dispose(): void } {
  const { link, params, values } = options;
  const waitMs = options.waitMs ?? 300;
  const warn = options.warn ?? ((text: string) => console.warn(text));
  const keyOf = (v: ReadonlyMap<string, Value>) => argsKey(params, v);
  // The loop may begin after the learner's first change, so the starting values are named, not read.
  let lastKey = keyOf(options.start ?? values.peek());
  let computing: string | undefined;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let gone = false;

  const wait = () => {
    if (timer !== undefined) clearTimeout(timer);
    timer = setTimeout(call, waitMs);
  };
  const failed = (message: string) => {
    warn(`Fennwold: explore "${options.exploreId}": ${message}`);
    options.onStatus('failed');
  };

  function call(): void {
    timer = undefined;
    if (gone) return;
    const key = keyOf(values.peek());
    if (key === lastKey || key === computing) return;
    computing = key;
    options.onStatus('updating');
    link.compute(values.peek()).then(
      (outcome) => {
        if (gone) return;
        // A later call may be under way for newer values; only this call's own mark is cleared.
        if (computing === key) computing = undefined;
        if (outcome.ok) {
          lastKey = key;
          // Values the learner has moved on from are not shown: the next call brings theirs.
          if (keyOf(values.peek()) === key) {
            const next = new Map(values.peek());
            for (const name of link.spec.names) {
              const value = outcome.values.get(name);
              if (value) next.set(name, value);
              else next.delete(name);
            }
            options.replace(next);
          }
          options.onStatus('idle');
        } else {
          failed(outcome.message);
        }
        if (keyOf(values.peek()) !== lastKey) wait();
      },
      (error: unknown) => {
        if (gone) return;
        if (computing === key) computing = undefined;
        failed(error instanceof Error ? error.message : String(error));
      },
    );
  }

  const stop = effect(() => {
    if (keyOf(values.value) !== lastKey) wait();
  });
  return {
    dispose() {
      gone = true;
      stop();
      if (timer !== undefined) clearTimeout(timer);
    },
  };
}
