// Drawn variant values written into starter and solution code as Python
// literals, and handed to graders as JSON.
import type { Value } from '../expr';

/** A JSON value of a drawn value: numbers, booleans, texts and lists of them. */
export type VarJson = number | boolean | string | readonly VarJson[];

/** The JSON value of a drawn value: a quantity loses its unit, vectors, matrices and lists become lists. */
export function valueJson(value: Value): VarJson {
  switch (value.kind) {
    case 'number':
    case 'quantity':
    case 'boolean':
    case 'string':
      return value.value;
    case 'vector':
      return [...value.items];
    case 'matrix':
      return value.rows.map((row) => [...row]);
    case 'list':
      return value.items.map((item) => item.value);
  }
}

/** Every drawn value by name, as JSON (a grader's `vars`). */
export function varsToJson(vars: ReadonlyMap<string, Value>): Record<string, VarJson> {
  const out: Record<string, VarJson> = {};
  for (const [name, value] of vars) out[name] = valueJson(value);
  return out;
}

/** The Python literal of a JSON value. */
function pythonLiteral(value: VarJson): string {
  if (typeof value === 'boolean') return value ? 'True' : 'False';
  if (typeof value === 'string') return JSON.stringify(value);
  if (typeof value === 'number') {
    if (Number.isNaN(value)) return 'float("nan")';
    if (value === Infinity) return 'float("inf")';
    if (value === -Infinity) return 'float("-inf")';
    return String(value);
  }
  return `[${value.map(pythonLiteral).join(', ')}]`;
}

const PLACEHOLDER = /(\\?)\{\{\s*([A-Za-z_][A-Za-z0-9_]*)\s*\}\}|\\\{\{/g;

/**
 * The code with every {{name}} replaced by the Python literal of that drawn
 * value; "\{{" stands for a literal "{{", and a name that is not drawn stays
 * as written.
 */
export function fillPlaceholders(code: string, vars?: ReadonlyMap<string, Value>): string {
  if (!code.includes('{{')) return code;
  return code.replace(PLACEHOLDER, (whole, escaped: string | undefined, name: string | undefined) => {
    if (escaped || name === undefined) return whole.slice(1);
    const value = vars?.get(name);
    return value === undefined ? whole : pythonLiteral(valueJson(value));
  });
}
