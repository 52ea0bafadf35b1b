// Calculator rows that are functions or equations to plot.

import { ExprError, childrenOf, evaluate, isFunctionName, lm, makeEnv, walk, type Node, type Value } from '../../expr';
import { ELEMENTARY } from '../../expr/names';
import { indexNames, tokenize, type Token } from '../../expr/tokens';
import { expressionTex } from '../tex';
import { ALLOWANCES, LineProblem, readSide } from './reading';
import type { Plot } from './result';
import type { Label } from './sides';

/** How far either side of zero a line of working is plotted. */
export const PLOT_RANGE = 10;
/** How many sliders a plotted line of working may show at most. */
export const MAX_SLIDERS = 3;

/** Whether a text looks like mathematics to plot: a digit or an operator. */
export function looksLikeMath(text: string): boolean {
  return /[\d+*×·÷/^([]/.test(text);
}

const ELEMENTARY_BY_LENGTH = [...ELEMENTARY].sort((a, b) => b.length - a.length);

/** The elementary function a word starts with, when the word is longer than it. */
export function gluedFunction(word: string): string | undefined {
  return ELEMENTARY_BY_LENGTH.find((fn) => word.length > fn.length && word.startsWith(fn));
}

/** The unbound letters of an expression's tokens, or undefined when it cannot be a row to plot. */
function unboundLetters(text: string, bound: ReadonlySet<string>, labelled: boolean): string[] | undefined {
  let tokens: Token[];
  try {
    tokens = tokenize(text, { mode: 'learner', primes: true }).tokens;
  } catch {
    return undefined;
  }
  const letters = new Set<string>();
  const index = indexNames(tokens);
  for (let i = 0; i < tokens.length; i++) {
    const t = tokens[i];
    if (
      t.kind !== 'name' ||
      bound.has(t.text) ||
      index.has(t.text) ||
      isFunctionName(t.text) ||
      t.text === 'pi' ||
      t.text === 'e'
    )
      continue;
    if (tokens[i + 1]?.text === '(') return undefined;
    const afterNumberSpaced = tokens[i - 1]?.kind === 'num' && t.space;
    if (/^[A-Za-z]$/.test(t.text)) letters.add(t.text);
    else if (/^[A-Za-z]+$/.test(t.text) && !afterNumberSpaced) {
      if (gluedFunction(t.text)) return undefined;
      if (!labelled && t.text.length !== 2) return undefined;
      for (const c of t.text) if (c !== 'e') letters.add(c);
    } else return undefined;
  }
  return [...letters];
}

function hasUnits(node: Node): boolean {
  let found = false;
  walk(node, (n) => {
    if (n.type === 'quantity' || n.type === 'with-unit' || n.type === 'convert') found = true;
  });
  return found;
}

/** The names used in a tree that are not bound by an aggregate; and those inside range bounds. */
function freeNames(node: Node): { free: Set<string>; inRange: Set<string> } {
  const free = new Set<string>();
  const inRange = new Set<string>();
  const visit = (n: Node, indices: ReadonlySet<string>, ranged: boolean): void => {
    if (n.type === 'name') {
      if (!indices.has(n.name)) {
        free.add(n.name);
        if (ranged) inRange.add(n.name);
      }
      return;
    }
    if (n.type === 'call' && n.args.length >= 3 && n.args[1].type === 'name') {
      const inner = new Set(indices).add(n.args[1].name);
      n.args.forEach((a, i) => i !== 1 && visit(a, i === 0 ? inner : indices, ranged));
      return;
    }
    for (const c of childrenOf(n)) visit(c, indices, ranged || n.type === 'range');
  };
  visit(node, new Set(), false);
  for (const n of ['pi', 'e']) free.delete(n);
  return { free, inRange };
}

function numberAt(node: Node, vars: Record<string, number | Value>, logBase: 'e' | 10): number | undefined {
  const v = evaluate(node, makeEnv({ vars, allowance: ALLOWANCES.calculator, logBase, primes: true }));
  return v.kind === 'number' && Number.isFinite(v.value) ? v.value : undefined;
}

/** Evaluates where a value exists, an expression error propagating; undefined where there is none. */
function safeAt(node: Node, vars: Record<string, number | Value>, logBase: 'e' | 10): number | undefined {
  try {
    return numberAt(node, vars, logBase);
  } catch (e) {
    if (e instanceof ExprError) throw e;
    return undefined;
  }
}

/** What a plotted row reads: bound values and the log base. */
export interface RowContext {
  readonly bound: ReadonlyMap<string, Value>;
  readonly logBase: 'e' | 10;
  readonly equations: boolean;
}

/** The function row a line makes, undefined when it is none; throws LineProblem for a row that needs an axis. */
export function functionRow(label: Label | undefined, expression: string, ctx: RowContext): Plot | undefined {
  const params = label?.params ?? [];
  const okName = (n: string): boolean =>
    /^[A-Za-z_][A-Za-z0-9_]*$/.test(n) && !['in', 'and', 'or', 'not', 'pi', 'e'].includes(n) && !isFunctionName(n);
  if (!params.every(okName)) return undefined;
  if (!label && !looksLikeMath(expression)) return undefined;
  const bound = new Set(ctx.bound.keys());
  const letters = unboundLetters(expression, bound, !!label);
  if (!letters) return undefined;
  let tree: Node;
  try {
    tree = readSide(expression, {
      mode: 'calculator',
      names: [...bound, ...letters, ...params],
      known: new Set([...bound, ...letters, ...params]),
      logBase: ctx.logBase,
    });
  } catch {
    return undefined;
  }
  if (hasUnits(tree)) return undefined;
  const { free: used, inRange } = freeNames(tree);
  const free = [...new Set([...[...used].filter((n) => !bound.has(n)), ...params])];
  if (!free.length || free.some((n) => inRange.has(n)) || free.length > 1 + MAX_SLIDERS) return undefined;
  const axis = params.length
    ? params.includes('x')
      ? 'x'
      : params[0]
    : free.includes('x')
      ? 'x'
      : free.length === 1
        ? free[0]
        : undefined;
  if (!axis) {
    if (looksLikeMath(expression))
      throw new LineProblem(lm('working.reason.nameAxis', { name: free[0] }), { letters: true });
    return undefined;
  }
  const sliders = free.filter((n) => n !== axis);
  if (ctx.equations && sliders.includes('y')) throw new LineProblem(lm('working.reason.yUpAxis'), { letters: true });
  const boundVars = Object.fromEntries(ctx.bound);
  const at = (x: number, ...values: number[]): number | undefined => {
    const vars: Record<string, number | Value> = { ...boundVars, [axis]: x };
    sliders.forEach((s, i) => (vars[s] = values[i] ?? 1));
    return safeAt(tree, vars, ctx.logBase);
  };
  try {
    for (let k = 0; k <= 40; k++) {
      if (at(-PLOT_RANGE + (2 * PLOT_RANGE * k) / 40) !== undefined) {
        return { kind: 'function', axis, sliders, text: expression.trim(), tex: expressionTex(tree), at };
      }
    }
  } catch {
    return undefined;
  }
  return undefined;
}

/** The equation row of a line with one = between two sides, or a function row for "… = y"; undefined when neither. */
export function equationRow(
  line: string,
  left: string,
  right: string,
  label: Label | undefined,
  ctx: RowContext,
): Plot | undefined {
  if (label?.params || !left.trim() || !right.trim()) return undefined;
  const bound = new Set(ctx.bound.keys());
  const l = unboundLetters(left, bound, false);
  const r = unboundLetters(right, bound, false);
  if (!l || !r) return undefined;
  const all = new Set([...l, ...r]);
  if (!all.has('x') || !all.has('y')) return undefined;
  if (left.trim() === 'y' && !r.includes('y')) return undefined;
  if (right.trim() === 'y' && !l.includes('y')) return functionRow({ name: 'y' }, left, ctx);
  const names = [...bound, ...all];
  let lt: Node;
  let rt: Node;
  try {
    lt = readSide(left, { mode: 'calculator', names, known: new Set(names), logBase: ctx.logBase });
    rt = readSide(right, { mode: 'calculator', names, known: new Set(names), logBase: ctx.logBase });
  } catch {
    return undefined;
  }
  if (hasUnits(lt) || hasUnits(rt)) return undefined;
  const fl = freeNames(lt);
  const fr = freeNames(rt);
  const free = [...new Set([...fl.free, ...fr.free])].filter((n) => !bound.has(n));
  if (!free.includes('x') || !free.includes('y') || free.some((n) => fl.inRange.has(n) || fr.inRange.has(n)))
    return undefined;
  const sliders = free.filter((n) => n !== 'x' && n !== 'y');
  if (sliders.length > MAX_SLIDERS) return undefined;
  const boundVars = Object.fromEntries(ctx.bound);
  const at = (x: number, y: number, ...values: number[]): number | undefined => {
    const vars: Record<string, number | Value> = { ...boundVars, x, y };
    sliders.forEach((s, i) => (vars[s] = values[i] ?? 1));
    const a = safeAt(lt, vars, ctx.logBase);
    const b = a === undefined ? undefined : safeAt(rt, vars, ctx.logBase);
    return a === undefined || b === undefined ? undefined : a - b;
  };
  try {
    for (let i = 0; i <= 8; i++) {
      for (let j = 0; j <= 8; j++) {
        if (at(-PLOT_RANGE + (2 * PLOT_RANGE * i) / 8, -PLOT_RANGE + (2 * PLOT_RANGE * j) / 8) !== undefined) {
          return {
            kind: 'equation',
            sliders,
            text: line.trim(),
            tex: `${expressionTex(lt)} = ${expressionTex(rt)}`,
            at,
          };
        }
      }
    }
  } catch {
    return undefined;
  }
  return undefined;
}
