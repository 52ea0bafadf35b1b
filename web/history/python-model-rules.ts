// The Python models of explores: the file a model names must be packaged and define its function,
// and, when Python may run, the model is called once at the parameters' defaults and must give
// every value the explore takes from it, so an explore never opens on a model that fails.
import type { ModelRuntime, PythonModelSpec } from '../reader/explore/python-link';
import { pythonSpecOf } from '../reader/explore/python-link';
import { modelArgs, typedValue } from '../reader/explore/python-values';
import { parameterDefault, type ParamStart } from '../reader/figures/explore-env';
import type { Value } from '../reader/expr/values';
import type { ContentNode } from '../reader/package/content';
import type { BookFs } from '../source/book-fs';
import type { CheckContext } from './context';
import { packagedFate } from './package-walk';

/** An explore whose model passed the file checks, with the source to run. */
export interface QueuedModel {
  readonly node: ContentNode;
  readonly file: string;
  readonly spec: PythonModelSpec;
  readonly source: string;
}

const isRecord = (x: unknown): x is Record<string, unknown> => typeof x === 'object' && x !== null && !Array.isArray(x);
const lineOf = (node: ContentNode): number | undefined => node.position?.start?.line;
const escapeName = (name: string) => name.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/** The parameters of an explore with their starting values; those without one are left out. */
function paramsOf(node: ContentNode): { name: string; defaultValue: Value }[] {
  const out: { name: string; defaultValue: Value }[] = [];
  for (const p of Array.isArray(node.params) ? node.params : []) {
    if (!isRecord(p) || typeof p.name !== 'string' || !isRecord(p.value)) continue;
    try {
      out.push({ name: p.name, defaultValue: parameterDefault(p.value as unknown as ParamStart) });
    } catch {
      // A parameter without a default is the expression rules' finding.
    }
  }
  return out;
}

/** Reports one model finding at the explore's :model: line and breaks the explore. */
function modelError(context: CheckContext, file: string, node: ContentNode, message: string, fix: string): void {
  const id = String(node.id ?? '');
  context.error(
    'python-model',
    file,
    context.optionLine(file, lineOf(node) ?? 1, 'model'),
    message,
    fix,
    `explore ${id}`,
  );
  context.brokenBlocks.add(`explore:${id}`);
}

/** The file checks of every measured, unbroken explore with a Python model; gives the models that can run. */
export async function pythonModelRules(context: CheckContext, fs: BookFs): Promise<QueuedModel[]> {
  const queued: QueuedModel[] = [];
  for (const { node, file } of context.explores) {
    const spec = pythonSpecOf(node);
    if (!spec || !context.measures(file) || context.brokenBlocks.has(`explore:${String(node.id ?? '')}`)) continue;
    const fix = `add ${spec.file} to the book folder, or fix the python: item in :model:`;
    const fate = await packagedFate(fs, spec.file);
    if (fate.fate === 'missing') {
      modelError(context, file, node, `the Python model's file ${spec.file} does not exist`, fix);
      continue;
    }
    if (fate.fate === 'excluded') {
      modelError(context, file, node, `the package would not contain ${spec.file}: ${fate.reason}`, fix);
      continue;
    }
    const source = (await fs.readText(spec.file)) ?? '';
    const defines = new RegExp(`^(?:async\\s+)?def\\s+${escapeName(spec.function)}\\b`, 'm');
    if (!defines.test(source)) {
      modelError(
        context,
        file,
        node,
        `${spec.file} defines no function "${spec.function}" at its top level`,
        `define def ${spec.function}(${paramsOf(node)
          .map((p) => p.name)
          .join(', ')}): in ${spec.file}, returning a dict with ${spec.names.join(', ')}`,
      );
      continue;
    }
    queued.push({ node, file, spec, source });
  }
  return queued;
}

/** Calls each queued model once at its explore's defaults and reports a failure or a missing value. */
export async function runPythonModels(
  context: CheckContext,
  models: readonly QueuedModel[],
  runtime: ModelRuntime,
): Promise<void> {
  // One call at a time, in queue order: the findings never depend on timing.
  for (const { node, file, spec, source } of models) {
    const args = modelArgs(paramsOf(node), new Map());
    const fix = `fix ${spec.file} so ${spec.function} works for every value the controls can reach`;
    let result;
    try {
      result = await runtime.runModel({ model: { file: spec.file, function: spec.function, source }, args });
    } catch (error) {
      result = { status: 'error' as const, message: error instanceof Error ? error.message : String(error) };
    }
    if (result.status !== 'ok') {
      modelError(
        context,
        file,
        node,
        `the Python model fails at the parameter defaults ${JSON.stringify(args)}: ${result.message}`,
        fix,
      );
      continue;
    }
    const values = isRecord(result.values) ? result.values : {};
    const usable = Object.keys(values).filter((key) => typedValue(values[key]) !== undefined);
    const missing = spec.names.filter((name) => !usable.includes(name));
    if (missing.length === 0) continue;
    modelError(
      context,
      file,
      node,
      `at the parameter defaults the Python model returns no ${missing.map((n) => `"${n}"`).join(', ')} (it returns ${usable.length > 0 ? usable.join(', ') : 'nothing usable'})`,
      `return a dict with every name on the left of the python: item (${spec.names.join(', ')}), each a number, text, a tuple, a list or a list of rows`,
    );
  }
}
