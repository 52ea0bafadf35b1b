// An explore's values as a Python model takes them and gives them back: the parameters as JSON in
// their order (and the key that names one set of them), and the model's typed values read into
// the expression language's values.
import { makeList, mat, num, str, vec, bool, type Value } from '../expr/values';
import { valueJson, type VarJson } from '../answers/placeholders';

/** The parameters a model is called with: each name and its starting value. */
export interface ModelParam {
  readonly name: string;
  readonly defaultValue: Value;
}

/** The arguments of a model call: every parameter's current value (else its default) as JSON, in order. */
export function modelArgs(params: readonly ModelParam[], values: ReadonlyMap<string, Value>): Record<string, VarJson> {
  const args: Record<string, VarJson> = {};
  for (const p of params) args[p.name] = valueJson(values.get(p.name) ?? p.defaultValue);
  return args;
}

/** The key of a set of arguments: the JSON of its [name, value] pairs in parameter order. */
export function argsKey(params: readonly ModelParam[], values: ReadonlyMap<string, Value>): string {
  return JSON.stringify(params.map((p) => [p.name, valueJson(values.get(p.name) ?? p.defaultValue)]));
}

const isRecord = (x: unknown): x is Record<string, unknown> => typeof x === 'object' && x !== null && !Array.isArray(x);
const finite = (x: unknown): x is number => typeof x === 'number' && Number.isFinite(x);
const numbers = (x: unknown): x is number[] => Array.isArray(x) && x.every(finite);

/** One typed value of a model ("number", "boolean", "string", "vector", "matrix", "list"), or nothing when it is none. */
export function typedValue(typed: unknown): Value | undefined {
  if (!isRecord(typed)) return undefined;
  switch (typed.kind) {
    case 'number':
      return finite(typed.value) ? num(typed.value) : undefined;
    case 'boolean':
      return typeof typed.value === 'boolean' ? bool(typed.value) : undefined;
    case 'string':
      return typeof typed.value === 'string' ? str(typed.value) : undefined;
    case 'vector':
      return numbers(typed.items) && typed.items.length > 0 ? vec([...typed.items]) : undefined;
    case 'matrix': {
      const rows = typed.rows;
      if (!Array.isArray(rows) || rows.length === 0 || !rows.every(numbers)) return undefined;
      const width = (rows[0] as number[]).length;
      return width > 0 && rows.every((r) => (r as number[]).length === width)
        ? mat(rows.map((r) => [...(r as number[])]))
        : undefined;
    }
    case 'list': {
      const items = typed.items;
      if (!Array.isArray(items) || items.length === 0) return undefined;
      if (numbers(items)) return makeList(items.map(num));
      if (items.every((i) => typeof i === 'string')) return makeList(items.map((i) => str(i as string)));
      return undefined;
    }
    default:
      return undefined;
  }
}

/** The model's values by name, for the names the explore takes from it only; a name it gave no usable value is absent. */
export function modelValues(values: unknown, names: readonly string[]): Map<string, Value> {
  const out = new Map<string, Value>();
  if (!isRecord(values)) return out;
  for (const name of names) {
    if (!Object.hasOwn(values, name)) continue;
    const value = typedValue(values[name]);
    if (value) out.set(name, value);
  }
  return out;
}

/**
 * The model's values a build worked out ahead for the parameters at these values (else their
 * defaults), from the model's `computed` table; nothing when the table has no entry for them or
 * the entry lacks a usable value of one of the model's names.
 */
export function computedFor(
  python: unknown,
  params: readonly ModelParam[],
  values: ReadonlyMap<string, Value> = new Map(),
): Map<string, Value> | undefined {
  if (!isRecord(python) || !isRecord(python.computed)) return undefined;
  const key = argsKey(params, values);
  if (!Object.hasOwn(python.computed, key)) return undefined;
  const names = Array.isArray(python.names) ? python.names.filter((n): n is string => typeof n === 'string') : [];
  const found = modelValues(python.computed[key], names);
  // An entry short of a name is no better than none: what needs that name waits for the page's Python.
  return found.size === names.length ? found : undefined;
}
