// The canonical structure of a formula, so that "the same number sentence"
// can be asked for while the order of terms and factors stays free: sums and
// products are flattened and their items sorted when written out.
import { expressionText, type Node, type Value } from '../expr';

/** A formula reduced to what its written form says. */
export type Structure =
  | { readonly kind: 'number'; readonly value: number }
  | { readonly kind: 'sum'; readonly items: readonly Structure[] }
  | { readonly kind: 'product'; readonly items: readonly Structure[] }
  | { readonly kind: 'negated'; readonly item: Structure }
  | { readonly kind: 'inverted'; readonly item: Structure }
  | { readonly kind: 'opaque'; readonly head: string; readonly items: readonly Structure[] };

const number = (value: number): Structure => ({ kind: 'number', value: Object.is(value, -0) ? 0 : value });

/** A negation: a number directly, a double negation cancels. */
function negated(s: Structure): Structure {
  if (s.kind === 'number') return number(-s.value);
  if (s.kind === 'negated') return s.item;
  return { kind: 'negated', item: s };
}

/** An inversion; a double inversion cancels. */
function inverted(s: Structure): Structure {
  return s.kind === 'inverted' ? s.item : { kind: 'inverted', item: s };
}

const itemsOf = (s: Structure, kind: 'sum' | 'product'): readonly Structure[] => (s.kind === kind ? s.items : [s]);

/**
 * The structure of a tree. `vars` are the variant's drawn values: a name that
 * holds a plain number stands for its value (the author's formulas); pass none
 * for a learner's, whose names stay names.
 */
export function structureOf(node: Node, vars?: ReadonlyMap<string, Value>): Structure {
  const of = (n: Node): Structure => structureOf(n, vars);
  switch (node.type) {
    case 'number':
      return number(node.value);
    case 'name': {
      const value = vars?.get(node.name);
      return value?.kind === 'number' ? number(value.value) : { kind: 'opaque', head: node.name, items: [] };
    }
    case 'unary':
      if (node.op === '+') return of(node.arg);
      if (node.op === '-') return negated(of(node.arg));
      return { kind: 'opaque', head: 'not', items: [of(node.arg)] };
    case 'binary': {
      const left = of(node.left);
      const right = of(node.right);
      if (node.op === '+' || node.op === '-') {
        const second = node.op === '-' ? negated(right) : right;
        return { kind: 'sum', items: [...itemsOf(left, 'sum'), ...itemsOf(second, 'sum')] };
      }
      if (node.op === '*' || node.op === '/') {
        const second = node.op === '/' ? inverted(right) : right;
        return { kind: 'product', items: [...itemsOf(left, 'product'), ...itemsOf(second, 'product')] };
      }
      return { kind: 'opaque', head: node.op, items: [left, right] };
    }
    case 'call':
      return { kind: 'opaque', head: `${node.name}()`, items: node.args.map(of) };
    default:
      return { kind: 'opaque', head: expressionText(node), items: [] };
  }
}

/** The text of a structure; items of sums and products are sorted, so their order does not count. */
export function structureText(s: Structure): string {
  switch (s.kind) {
    case 'number':
      return String(s.value);
    case 'sum':
    case 'product':
      return `${s.kind === 'sum' ? '+' : '*'}(${s.items.map(structureText).sort().join(', ')})`;
    case 'negated':
      return `-(${structureText(s.item)})`;
    case 'inverted':
      return `/(${structureText(s.item)})`;
    case 'opaque':
      return s.items.length === 0 ? s.head : `${s.head}[${s.items.map(structureText).join(', ')}]`;
  }
}

/** The number of terms of a structure's top-level sum; 1 when it is not a sum. */
export function termCount(s: Structure): number {
  return s.kind === 'sum' ? s.items.length : 1;
}
