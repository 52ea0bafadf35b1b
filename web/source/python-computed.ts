// The values of the book's Python models at their explores' starting parameters, worked out
// when the book is built and kept in each explore's `computed` table. With them the reader knows
// an explore's starting state before its own Python has started: a prediction asked about a
// value the model gives can be checked, and the print form can show it.
import { diagnostic, type Diagnostic } from '../history/diagnostic';
import { lineOf } from '../reader/answers/author-error';
import { parameterDefault, type ParamStart } from '../reader/figures/explore-env';
import { argsKey, modelArgs, typedValue, type ModelParam } from '../reader/explore/python-values';
import type { ContentNode } from '../reader/package/content';
import type { ModelRequest, ModelResult } from '../runtime/outcomes';

/** A runtime that runs models, as the build uses it. */
export interface ModelRunner {
  runModel(request: ModelRequest): Promise<ModelResult>;
}

/** A chapter as the build writes it: its source file and its content tree. */
export interface BuiltChapter {
  readonly file: string;
  readonly children: readonly unknown[];
}

/** The chapters with every Python model's table filled in, and what went wrong on the way. */
export interface ComputedModels {
  readonly chapters: readonly BuiltChapter[];
  readonly diagnostics: readonly Diagnostic[];
}

const isRecord = (x: unknown): x is Record<string, unknown> => typeof x === 'object' && x !== null && !Array.isArray(x);

/** The Python model an explore node names: its file, function and the names it gives. */
interface ModelRef {
  readonly file: string;
  readonly function: string;
  readonly names: readonly string[];
}

function modelRef(node: Record<string, unknown>): ModelRef | undefined {
  if (node.type !== 'fenn:explore' || !isRecord(node.python)) return undefined;
  const { file, function: fn, names } = node.python;
  if (typeof file !== 'string' || typeof fn !== 'string') return undefined;
  return { file, function: fn, names: Array.isArray(names) ? names.filter((n) => typeof n === 'string') : [] };
}

/** Whether any chapter has an explore whose model is Python (so that a build needs Python at all). */
export function hasPythonModels(chapters: readonly BuiltChapter[]): boolean {
  const visit = (nodes: readonly unknown[]): boolean =>
    nodes.some((n) => isRecord(n) && (modelRef(n) !== undefined || (Array.isArray(n.children) && visit(n.children))));
  return chapters.some((c) => visit(c.children));
}

/** The explore's parameters at their starting values, or nothing when one cannot be read. */
function startingParams(node: Record<string, unknown>): ModelParam[] | undefined {
  const params: ModelParam[] = [];
  for (const p of Array.isArray(node.params) ? node.params : []) {
    if (!isRecord(p) || typeof p.name !== 'string' || !isRecord(p.value)) return undefined;
    try {
      params.push({ name: p.name, defaultValue: parameterDefault(p.value as unknown as ParamStart) });
    } catch {
      // The compiler reports a parameter it cannot read; its model is not run.
      return undefined;
    }
  }
  return params;
}

/**
 * Runs every explore's Python model once at its starting parameters and returns the chapters with
 * each result kept under the model's `computed`, keyed by those parameters. A model that fails, a
 * file the book lacks or a name the function does not give is an error at the explore's line.
 */
export async function computeModels(
  chapters: readonly BuiltChapter[],
  graders: ReadonlyMap<string, string>,
  runner: ModelRunner,
): Promise<ComputedModels> {
  const diagnostics: Diagnostic[] = [];

  const computeOne = async (file: string, node: Record<string, unknown>, ref: ModelRef): Promise<unknown> => {
    const id = typeof node.id === 'string' ? node.id : '';
    const line = lineOf((node as ContentNode).position);
    const problem = (message: string, fix: string) =>
      diagnostics.push(
        diagnostic({
          severity: 'error',
          rule: 'python-model',
          file,
          ...(line !== undefined ? { line } : {}),
          directive: `explore ${id}`,
          message,
          fix,
        }),
      );
    const source = graders.get(ref.file);
    if (source === undefined) {
      problem(
        `the Python model's file ${ref.file} does not exist`,
        `add ${ref.file} to the book folder, or fix the python: item in :model:`,
      );
      return node;
    }
    const params = startingParams(node);
    if (!params) return node;
    const args = modelArgs(params, new Map());
    const result = await runner.runModel({ model: { file: ref.file, function: ref.function, source }, args });
    if (result.status !== 'ok') {
      problem(
        `the Python model fails at the parameter defaults ${JSON.stringify(args)}: ${result.message}`,
        `fix ${ref.file} so ${ref.function} works for every value the controls can reach`,
      );
      return node;
    }
    const given = isRecord(result.values) ? result.values : {};
    const kept: Record<string, unknown> = {};
    for (const name of ref.names) {
      if (Object.hasOwn(given, name) && typedValue(given[name]) !== undefined) kept[name] = given[name];
    }
    const missing = ref.names.filter((n) => !(n in kept));
    if (missing.length > 0) {
      const usable = Object.keys(given).filter((k) => typedValue(given[k]) !== undefined);
      problem(
        `at the parameter defaults the Python model returns no ${missing.map((n) => `"${n}"`).join(', ')} (it returns ${usable.length > 0 ? usable.join(', ') : 'nothing usable'})`,
        `return a dict with every name on the left of the python: item (${ref.names.join(', ')}), each a number, text, a tuple, a list or a list of rows`,
      );
      return node;
    }
    return { ...node, python: { ...(node.python as object), computed: { [argsKey(params, new Map())]: kept } } };
  };

  const visit = async (file: string, nodes: readonly unknown[]): Promise<unknown[]> => {
    const out: unknown[] = [];
    for (const n of nodes) {
      if (!isRecord(n)) {
        out.push(n);
        continue;
      }
      const ref = modelRef(n);
      const node = Array.isArray(n.children) ? { ...n, children: await visit(file, n.children) } : n;
      out.push(ref ? await computeOne(file, node, ref) : node);
    }
    return out;
  };

  const done: BuiltChapter[] = [];
  for (const chapter of chapters) done.push({ ...chapter, children: await visit(chapter.file, chapter.children) });
  return { chapters: done, diagnostics };
}
