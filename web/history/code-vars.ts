// A variant's drawn values put into Python code at its "{{name}}" placeholders, each written
// as the Python literal of the value.

/** The Python literal of a drawn value: booleans, numbers (infinities and NaN too), texts, lists; None otherwise. */
export function pythonLiteral(value: unknown): string {
  if (typeof value === 'boolean') return value ? 'True' : 'False';
  if (typeof value === 'number') {
    if (Number.isFinite(value)) return String(value);
    if (Number.isNaN(value)) return 'float("nan")';
    return value > 0 ? 'float("inf")' : 'float("-inf")';
  }
  if (typeof value === 'string') return JSON.stringify(value);
  if (Array.isArray(value)) return `[${value.map(pythonLiteral).join(', ')}]`;
  return 'None';
}

const PLACEHOLDER = /\\\{\{|\{\{\s*([A-Za-z_][A-Za-z0-9_]*)\s*\}\}/g;

/**
 * Fills the placeholders of code with the values that have a name; "\{{" stands for a literal
 * "{{" and is never filled, and placeholders of names without a value stay as written.
 */
export function fillVars(source: string, vars?: Readonly<Record<string, unknown>>): string {
  const hasValues = vars !== undefined && Object.keys(vars).length > 0;
  if (!hasValues && !source.includes('\\{{')) return source;
  return source.replace(PLACEHOLDER, (whole, name: string | undefined) => {
    if (name === undefined) return '{{';
    return vars !== undefined && Object.hasOwn(vars, name) ? pythonLiteral(vars[name]) : whole;
  });
}
