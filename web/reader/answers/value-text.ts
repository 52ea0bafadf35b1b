// The rule of the "value" input mode: a learner types a value, not a formula
// that names it: numbers, units, pi and e, signs, operators and sqrt only.
import { walk, type Node } from '../expr';

const VALUE_NODES: ReadonlySet<string> = new Set([
  'number',
  'quantity',
  'convert',
  'with-unit',
  'unary',
  'binary',
  'name',
  'call',
]);

/** Whether a parsed text is a value; with `vectors`, vectors of such values count too. */
export function isValueText(node: Node, options: { readonly vectors?: boolean } = {}): boolean {
  let ok = true;
  walk(node, (n) => {
    if (!VALUE_NODES.has(n.type) && !(options.vectors && n.type === 'vector')) ok = false;
    else if (n.type === 'name' && n.name !== 'pi' && n.name !== 'e') ok = false;
    else if (n.type === 'unary' && n.op === 'not') ok = false;
    else if (n.type === 'call' && n.name !== 'sqrt') ok = false;
  });
  return ok;
}
