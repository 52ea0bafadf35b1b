// The evaluator: gives a syntax tree its value in an environment, with the
// special forms (if, sums, counts, sequences, iterates, randvec), the checks
// that run before evaluation and the errors for unknown names and wrong calls.

import { addSub, compare, divide, finite, isNumeric, multiply, negate, power } from './arith';
import { ExprError, ExprUndefined, lm, type LearnerMessage, type Span } from './errors';
import { applyFunction, DrawBudget } from './functions';
import {
  ARITY,
  CONSTANT_NAMES,
  FUNCTION_NAMES,
  INDEX_AGGREGATES,
  KEYWORDS,
  LEARNER_CONSTANTS,
  LEARNER_FUNCTIONS,
  SEEDED,
  arityOf,
  isConstantName,
  isFunctionName,
} from './names';
import {
  childrenOf,
  expressionText,
  parseExpression,
  parseUnitText,
  type CallNode,
  type Node,
  type ParseOptions,
} from './parser';
import { DrawRangeError, Rng, figureStream, pressCount, type DrawIdentity } from './rng';
import { Unit, isUnitSymbol } from './units';
import { convert } from './values';
import {
  bool,
  kindMessage,
  kindWord,
  makeList,
  num,
  quantity,
  str,
  valueWords,
  type NumberValue,
  type QuantityValue,
  type Value,
} from './values';

/** The functions and constants an expression may use here. */
export interface Allowance {
  functions: ReadonlySet<string>;
  constants: ReadonlySet<string>;
}

/** Everything the language has, as authors' expressions may use. */
export const FULL_ALLOWANCE: Allowance = Object.freeze({
  functions: new Set(FUNCTION_NAMES),
  constants: new Set(CONSTANT_NAMES),
});
/** What a learner's answer may use unless the exercise allows more. */
export const LEARNER_ALLOWANCE: Allowance = Object.freeze({
  functions: new Set(LEARNER_FUNCTIONS),
  constants: new Set(LEARNER_CONSTANTS),
});

/** Everything an evaluation reads: variables, allowance, random stream, log base, draws and histories; frozen. */
export interface Env {
  readonly vars: ReadonlyMap<string, Value>;
  readonly names: ReadonlySet<string>;
  readonly allowance: Allowance;
  readonly rng?: Rng;
  readonly seeded: boolean;
  readonly logBase: 'e' | 10;
  readonly draws?: DrawIdentity;
  readonly histories: ReadonlyMap<string, Value>;
}

/** A variable's value as callers give it: a value, or a plain number. */
export type VarInput = Value | number;
/** Variables as callers give them: a map or a plain object. */
export type VarsInput = ReadonlyMap<string, VarInput> | Record<string, VarInput>;

/** What an evaluation environment is made from; every part is optional. */
export interface EnvOptions {
  vars?: VarsInput;
  allowance?: Allowance;
  rng?: Rng;
  logBase?: 'e' | 10;
  draws?: DrawIdentity;
  histories?: ReadonlyMap<string, Value> | Record<string, Value>;
  primes?: boolean;
}

const NAME_RE = /^[A-Za-z_][A-Za-z0-9_]*$/;
const PRIMED_NAME_RE = /^[A-Za-z_][A-Za-z0-9_]*'*$/;

function checkVarName(name: string, primes: boolean, message = `variable "${name}" is not a valid name`): void {
  if (!(primes ? PRIMED_NAME_RE : NAME_RE).test(name) || KEYWORDS.has(name)) {
    throw new ExprError('syntax', message, { fix: 'use letters, digits and _, starting with a letter' });
  }
}

function entries<T>(m: ReadonlyMap<string, T> | Record<string, T> | undefined): Array<[string, T]> {
  if (!m) return [];
  return m instanceof Map ? [...m.entries()] : Object.entries(m as Record<string, T>);
}

function toValue(v: VarInput): Value {
  return typeof v === 'number' ? num(v) : v;
}

/** A frozen environment from its options, refusing variable names the language cannot read. */
export function makeEnv(options: EnvOptions = {}): Env {
  const vars = new Map<string, Value>();
  for (const [k, v] of entries(options.vars)) {
    checkVarName(k, !!options.primes);
    vars.set(k, toValue(v));
  }
  return Object.freeze({
    vars,
    names: new Set(vars.keys()),
    allowance: options.allowance ?? FULL_ALLOWANCE,
    rng: options.rng,
    seeded: options.rng !== undefined,
    logBase: options.logBase ?? 'e',
    draws: options.draws,
    histories: new Map(entries(options.histories)),
  });
}

/** The environment with more variables set, and optionally another random stream. */
export function withVars(env: Env, vars: VarsInput, rng: Rng | undefined = env.rng): Env {
  const next = new Map(env.vars);
  for (const [k, v] of entries(vars)) {
    checkVarName(k, false);
    next.set(k, toValue(v));
  }
  return Object.freeze({ ...env, vars: next, names: new Set(next.keys()), rng, seeded: rng !== undefined });
}

/** The environment with more histories of an explore's values set. */
export function withHistories(env: Env, histories: ReadonlyMap<string, Value> | Record<string, Value>): Env {
  const next = new Map(env.histories);
  for (const [k, v] of entries(histories)) next.set(k, v);
  return Object.freeze({ ...env, histories: next });
}

/** The environment with the figure stream of one model item and step, or unchanged without a draw identity. */
export function drawEnv(env: Env, itemName: string, step = 0): Env {
  if (!env.draws) return env;
  const press = pressCount(
    env.vars.get('__draw_press')?.kind === 'number' ? (env.vars.get('__draw_press') as NumberValue).value : undefined,
  );
  const rng = figureStream(env.draws, press, itemName, step);
  return Object.freeze({ ...env, rng, seeded: true });
}

/** Adds listed functions and constants to an allowance. */
export function allowList(base: Allowance, list: string | readonly string[]): Allowance {
  const items = (typeof list === 'string' ? list.split(',') : list).map((s) => s.trim()).filter(Boolean);
  const functions = new Set(base.functions);
  const constants = new Set(base.constants);
  for (const name of items) {
    if (SEEDED.has(name)) {
      throw new ExprError('syntax', `allow: "${name}" is a seeded function and cannot be given to learners`, {
        fix: `remove "${name}" from allow`,
      });
    }
    if (isFunctionName(name)) functions.add(name);
    else if (isConstantName(name)) constants.add(name);
    else {
      throw new ExprError('syntax', `allow: "${name}" is not a function or constant of the expression language`, {
        fix: 'list functions such as norm, dot or constants such as R, separated by commas',
      });
    }
  }
  return Object.freeze({ functions, constants });
}

/** A formula answer's form, ready to parse answers and evaluate them at sample points. */
export interface FreeForm {
  free: readonly string[];
  allowance: Allowance;
  logBase: 'e' | 10;
  parseOptions(): ParseOptions;
  env(values: Record<string, number> | ReadonlyMap<string, number>): Env;
}

/** The form of a formula answer: its free variables and allowed functions. */
export function freeForm(
  options: { free?: string | readonly string[]; allow?: string | readonly string[]; logBase?: 'e' | 10 } = {},
): FreeForm {
  const free = (typeof options.free === 'string' ? options.free.split(',') : (options.free ?? []))
    .map((s) => s.trim())
    .filter(Boolean);
  for (const name of free) checkVarName(name, false, `free variable "${name}" is not a valid name`);
  const allowance = options.allow ? allowList(LEARNER_ALLOWANCE, options.allow) : LEARNER_ALLOWANCE;
  const logBase = options.logBase ?? 'e';
  return {
    free,
    allowance,
    logBase,
    parseOptions: () => ({ mode: 'learner', names: free, constants: [...allowance.constants] }),
    env(values) {
      const map = new Map(entries(values));
      for (const key of map.keys())
        if (!free.includes(key)) throw new Error(`"${key}" is not a free variable of this answer`);
      for (const name of free)
        if (typeof map.get(name) !== 'number') throw new Error(`no number given for the free variable "${name}"`);
      return makeEnv({ vars: map, allowance, logBase });
    },
  };
}

// ---- constants ---------------------------------------------------------------

let constantTable: Map<string, Value> | null = null;
function constantValue(name: string): Value {
  if (!constantTable) {
    const u = (text: Array<[string, number]>) => Unit.fromTerms(text);
    constantTable = new Map<string, Value>([
      ['pi', num(Math.PI)],
      ['e', num(Math.E)],
      [
        'R',
        quantity(
          8.31446261815324,
          u([
            ['J', 1],
            ['mol', -1],
            ['K', -1],
          ]),
        ),
      ],
      [
        'g',
        quantity(
          9.80665,
          u([
            ['m', 1],
            ['s', -2],
          ]),
        ),
      ],
      [
        'c',
        quantity(
          299792458,
          u([
            ['m', 1],
            ['s', -1],
          ]),
        ),
      ],
      [
        'h',
        quantity(
          6.62607015e-34,
          u([
            ['J', 1],
            ['s', 1],
          ]),
        ),
      ],
      [
        'k_B',
        quantity(
          1.380649e-23,
          u([
            ['J', 1],
            ['K', -1],
          ]),
        ),
      ],
      ['N_A', quantity(6.02214076e23, u([['mol', -1]]))],
    ]);
  }
  return constantTable.get(name)!;
}

// ---- errors -------------------------------------------------------------------

/** The most evaluation steps one expression may take, so a hostile book cannot hang the reader. */
export const STEP_BUDGET = 1000000;
/** The most terms a sum, product or other aggregate may run over. */
export const AGGREGATE_LIMIT = 10000;
/** The longest vector randvec draws, as for the seeded list functions. */
export const RANDVEC_LIMIT = 10000;

/** The error for a name that means nothing here. */
export function nameError(name: string, env: Env): ExprError {
  if (isConstantName(name) && !env.allowance.constants.has(name)) {
    return new ExprError('unknown-variable', `the constant "${name}" cannot be used here`, {
      learner: lm('input.constantNotAllowed', { name }),
    });
  }
  if (isFunctionName(name)) {
    return new ExprError('unknown-variable', `"${name}" is a function: put its argument in parentheses`, {
      fix: `write ${name}(...)`,
      learner: lm('input.functionParens', { name }, lm('input.fix.callParens', { name })),
    });
  }
  if (isUnitSymbol(name)) {
    return new ExprError(
      'unknown-variable',
      `unknown name "${name}". It is a unit, but units are read only directly after a number or after "in"`,
      {
        fix: `write e.g. 1 ${name}`,
        learner: lm('input.unitAsName', { name }, lm('input.fix.unitAfterNumber', { name })),
      },
    );
  }
  const fn = ARITY.find(([f]) => f.length < name.length && name.startsWith(f));
  if (fn) {
    const rest = name.slice(fn[0].length);
    return new ExprError('unknown-variable', `unknown name "${name}"`, {
      fix: `to apply ${fn[0]}, write ${fn[0]}(${rest})`,
      learner: lm('input.unknownName', { name }, lm('input.fix.applyFunction', { fn: fn[0], arg: rest })),
    });
  }
  const glued = /^([A-Za-z]+)(\d+)$/.exec(name);
  if (glued) {
    const [, base, digits] = glued;
    return new ExprError('unknown-variable', `unknown name "${name}"`, {
      fix: `write ${base}^${digits} for a power or ${base}*${digits} for a product`,
      learner: lm('input.unknownName', { name }, lm('input.fix.gluedPower', { base, digits })),
    });
  }
  return new ExprError('unknown-variable', `unknown name "${name}"`, { learner: lm('input.unknownName', { name }) });
}

function arityText(lo: number, hi: number): { text: string; shown: number; kind: 'exactly' | 'atLeast' | 'either' } {
  if (lo === hi) return { text: `${lo}`, shown: lo, kind: 'exactly' };
  if (hi === Infinity) return { text: `at least ${lo}`, shown: lo, kind: 'atLeast' };
  return { text: `${lo} or ${hi}`, shown: hi, kind: 'either' };
}

/** The checks of a call before its arguments are evaluated; null when it is fine. */
export function callProblem(node: CallNode, env: Env): ExprError | null {
  const name = node.name;
  if (!isFunctionName(name)) {
    if (name === 'parallelogram') {
      return new ExprError(
        'unknown-function',
        '"parallelogram" is a view item: it can be drawn in a plane view\'s show list, not computed',
      );
    }
    return new ExprError('unknown-function', `unknown function "${name}"`, {
      learner: lm('input.unknownFunctionName', { name }),
    });
  }
  if (!env.allowance.functions.has(name)) {
    return new ExprError('unknown-function', `the function "${name}" cannot be used here`, {
      fix: name === 'log' ? 'use ln for the natural logarithm or log10 for base 10' : undefined,
      learner: lm('input.functionNotAllowedHere', { name }, name === 'log' ? lm('input.fix.log') : undefined),
    });
  }
  const found = node.args.length;
  if ((name === 'sum' || name === 'mean' || name === 'count') && (found === 2 || found === 4)) {
    return new ExprError(
      'type',
      `${name} takes 1 argument (a list or a vector) or 3 (a term, an index name and a range or list), found ${found}`,
      {
        fix:
          found === 2
            ? `write ${name}(xs) or ${name}(k^2, k, 1..n)`
            : `write the range as lo..hi, as in ${name}(k^2, k, 1..n)`,
        learner: lm(
          'input.aggregateArity',
          { name, found },
          lm(found === 2 ? 'input.fix.aggregateForms' : 'input.fix.aggregateRange', { name }),
        ),
      },
    );
  }
  const [lo, hi] = arityOf(name)!;
  if (found < lo || found > hi) {
    const { text, shown, kind } = arityText(lo, hi);
    const word = shown === 1 ? 'argument' : 'arguments';
    const params: Record<string, string | number> =
      kind === 'either' ? { name, lo, n: hi, found } : { name, n: lo, found };
    const fixParams: Record<string, string | number> = kind === 'either' ? { name, lo, n: hi } : { name, n: lo };
    const isList = name === 'list';
    return new ExprError('type', `${name} takes ${text} ${word}, found ${found}`, {
      fix: isList ? 'a list needs at least one item: write list(1, 2, 3)' : `write ${name} with ${text} ${word}`,
      learner: lm(
        `input.arity.${kind}`,
        params,
        isList ? lm('input.fix.listItem') : lm(`input.fix.arity.${kind}`, fixParams),
      ),
    });
  }
  if (SEEDED.has(name) && !env.rng) {
    return new ExprError(
      'unknown-function',
      `${name} draws random values and can be used only in an exercise's :vars: or an explore's :model: and :step:`,
    );
  }
  return null;
}

// ---- evaluation ---------------------------------------------------------------

function booleanOf(v: Value, word: string): boolean {
  if (v.kind !== 'boolean') {
    throw new ExprError('type', `${word} needs true or false on both sides, found ${kindWord(v)}`, {
      fix: 'use a comparison such as x > 0',
    });
  }
  return v.value;
}

function withSpan(e: unknown, node: Node): unknown {
  if ((e instanceof ExprError || e instanceof ExprUndefined) && !e.span)
    return e.at({ start: node.start, end: node.end });
  if (e instanceof DrawRangeError) {
    return new ExprError('type', e.message, { span: { start: node.start, end: node.end } });
  }
  return e;
}

/** Items of a value for aggregates: list items, vector components, text characters. */
function itemsOf(v: Value): Value[] | null {
  if (v.kind === 'list') return v.items;
  if (v.kind === 'vector') return v.items.map(num);
  if (v.kind === 'string') return Array.from(v.value, str);
  return null;
}

class Evaluation implements DrawBudget {
  steps = 0;
  readonly locals = new Map<string, Value>();

  constructor(readonly env: Env) {}

  addSteps(n: number, message: string, fix: string): void {
    this.steps += n;
    if (this.steps > STEP_BUDGET) throw new ExprError('type', message, { fix });
  }

  eval(node: Node): Value {
    try {
      return this.evalInner(node);
    } catch (e) {
      throw withSpan(e, node);
    }
  }

  evalInner(node: Node): Value {
    switch (node.type) {
      case 'number':
        return num(node.value);
      case 'quantity':
        if (!Number.isFinite(node.value))
          throw new ExprUndefined('the result is not a finite real number', lm('input.reason.notFinite'));
        return quantity(node.value, node.unit);
      case 'string':
        return str(node.value);
      case 'name':
        return this.name(node.name);
      case 'with-unit': {
        const v = this.eval(node.arg);
        if (v.kind !== 'number') {
          throw new ExprError('type', `a unit can follow only a plain number, found ${kindWord(v)}`, {
            learner: lm('input.type.unitAfter', { a: kindMessage(v) }),
          });
        }
        return quantity(v.value, node.unit);
      }
      case 'unary': {
        const v = this.eval(node.arg);
        if (node.op === 'not') return bool(!booleanOf(v, 'not'));
        if (node.op === '-') return negate(v);
        if (v.kind === 'boolean')
          throw new ExprError('type', 'unary + needs a number', { learner: lm('input.type.unaryPlus') });
        return v;
      }
      case 'binary': {
        const a = this.eval(node.left);
        const b = this.eval(node.right);
        switch (node.op) {
          case '+':
          case '-':
            return addSub(node.op, a, b);
          case '*':
            return multiply(a, b);
          case '/':
            return divide(a, b);
          case '^':
            return power(a, b);
        }
        break;
      }
      case 'compare': {
        let left = this.eval(node.args[0]);
        for (let i = 0; i < node.ops.length; i++) {
          const right = this.eval(node.args[i + 1]);
          if (!compare(node.ops[i], left, right)) return bool(false);
          left = right;
        }
        return bool(true);
      }
      case 'logic': {
        const a = booleanOf(this.eval(node.left), node.op);
        if (node.op === 'and' ? !a : a) return bool(a);
        return bool(booleanOf(this.eval(node.right), node.op));
      }
      case 'call':
        return this.call(node);
      case 'vector':
        return { kind: 'vector', items: node.items.map((n) => this.component(n)) };
      case 'matrix':
        return { kind: 'matrix', rows: node.rows.map((r) => r.map((n) => this.component(n))) };
      case 'range':
        throw new ExprError(
          'syntax',
          'a range lo..hi is allowed only as the second argument of randvec or the third of sum, mean, count, seq and share',
          {
            fix: 'write e.g. randvec(2, -5..5) or sum(k^2, k, 1..n)',
          },
        );
      case 'convert': {
        const v = this.eval(node.arg);
        if (!isNumeric(v)) {
          throw new ExprError('type', `only numbers with units can be converted with "in", found ${kindWord(v)}`, {
            learner: lm('input.convertKind', { a: kindMessage(v) }),
          });
        }
        return convert(v, node.unit);
      }
      case 'between': {
        const v = this.eval(node.arg);
        const lo = this.eval(node.lo);
        if (!compare('<=', lo, v)) return bool(false);
        const hi = this.eval(node.hi);
        return bool(compare('<=', v, hi));
      }
      case 'index':
        return this.index(node.arg, node.index);
    }
    throw new Error(`unknown node ${(node as Node).type}`);
  }

  component(n: Node): number {
    const v = this.eval(n);
    if (v.kind === 'number') return v.value;
    const span = { start: n.start, end: n.end };
    if (v.kind === 'quantity') {
      throw new ExprError('type', 'vector and matrix components must be plain numbers, without units', {
        span,
        learner: lm('input.type.componentUnits'),
      });
    }
    throw new ExprError('type', `vector and matrix components must be numbers, found ${kindWord(v)}`, {
      span,
      learner: lm('input.type.componentKind', { a: kindMessage(v) }),
    });
  }

  name(name: string): Value {
    const local = this.locals.get(name);
    if (local !== undefined) return local;
    const v = this.env.vars.get(name);
    if (v !== undefined) return v;
    if (isConstantName(name) && this.env.allowance.constants.has(name)) return constantValue(name);
    throw nameError(name, this.env);
  }

  index(targetNode: Node, indexNode: Node): Value {
    const target = this.eval(targetNode);
    const iv = this.eval(indexNode);
    if (iv.kind !== 'number' || !Number.isInteger(iv.value)) {
      const w = valueWords(iv);
      throw new ExprError('type', `an index must be a whole number, found ${w}`, {
        fix: 'write e.g. xs[1] for the first item',
        learner: lm('input.indexWhole', { index: w }, lm('input.fix.indexExample')),
        span: { start: indexNode.start, end: indexNode.end },
      });
    }
    const i = iv.value;
    let items: Value[];
    switch (target.kind) {
      case 'list':
        items = target.items;
        break;
      case 'vector':
        items = target.items.map(num);
        break;
      case 'matrix':
        items = target.rows.map((r) => ({ kind: 'vector', items: r.slice() }) as Value);
        break;
      case 'string':
        items = Array.from(target.value, str);
        break;
      default:
        throw new ExprError('type', `cannot index ${kindWord(target)}`, {
          fix: 'index a list, a vector, a matrix or text, as in xs[1]',
          learner: lm('input.cannotIndex', { a: kindMessage(target) }, lm('input.fix.indexWhat')),
        });
    }
    if (i < 1 || i > items.length) {
      throw new ExprUndefined(
        `index ${i} is outside 1..${items.length}`,
        lm('input.reason.indexOutside', { index: i, n: items.length }),
      );
    }
    return items[i - 1];
  }

  call(node: CallNode): Value {
    const problem = callProblem(node, this.env);
    if (problem) throw problem;
    const name = node.name;
    switch (name) {
      case 'if':
        return this.ifForm(node);
      case 'randvec':
        return this.randvec(node);
      case 'iterates':
        return this.iterates(node);
    }
    if (INDEX_AGGREGATES.has(name)) {
      if (node.args.length === 3) return this.aggregate(node);
      return this.aggregateOne(node);
    }
    const args = node.args.map((a) => this.eval(a));
    return applyFunction(name, args, this.env, node, this);
  }

  ifForm(node: CallNode): Value {
    const c = this.eval(node.args[0]);
    if (c.kind !== 'boolean') {
      throw new ExprError('type', `if needs a condition first, found ${kindWord(c)}`, {
        fix: 'compare values, as in if(x > 0, x, 0)',
        span: { start: node.args[0].start, end: node.args[0].end },
      });
    }
    return this.eval(c.value ? node.args[1] : node.args[2]);
  }

  randvec(node: CallNode): Value {
    const range = node.args[1];
    if (range.type !== 'range') {
      throw new ExprError('syntax', 'randvec needs a range lo..hi as its second argument', {
        fix: 'write e.g. randvec(2, -5..5)',
        span: range,
      });
    }
    const whole = (n: Node, what: string) => {
      const v = this.eval(n);
      if (v.kind !== 'number' || !Number.isInteger(v.value)) {
        throw new ExprError('type', `randvec: ${what} must be a whole number, found ${valueWords(v)}`, {
          span: { start: n.start, end: n.end },
        });
      }
      return v.value;
    };
    const n = whole(node.args[0], 'the length');
    const lo = whole(range.lo, 'the lower bound');
    const hi = whole(range.hi, 'the upper bound');
    if (n > RANDVEC_LIMIT) {
      throw new ExprError('type', `randvec: the length must be at most ${RANDVEC_LIMIT}, found ${n}`, {
        span: { start: node.args[0].start, end: node.args[0].end },
        fix: 'draw a shorter vector',
      });
    }
    // Its draws count toward the evaluation's budget like every other draw.
    if (n > 0)
      this.addSteps(
        n,
        'the draws and sums run over more than 1000000 values in all',
        'draw fewer values, or repeat fewer times',
      );
    try {
      return { kind: 'vector', items: this.env.rng!.randvec(n, lo, hi) };
    } catch (e) {
      if (e instanceof DrawRangeError) throw new ExprError('type', e.message);
      throw e;
    }
  }

  iterates(node: CallNode): Value {
    const arg = node.args[0];
    if (arg.type !== 'name') {
      throw new ExprError('type', 'iterates takes the name of a model item', {
        fix: 'write iterates(x), x a model item that :step: changes or that depends on one',
      });
    }
    const h = this.env.histories.get(arg.name);
    if (h) return h;
    this.eval(arg);
    throw new ExprError('type', `iterates(${arg.name}) has no steps to collect here`, {
      fix: 'use iterates in :show:, :readout: or :sequence: of an explore with :step: and :repeat:, on an item whose values are numbers, vectors or texts',
    });
  }

  aggregateOne(node: CallNode): Value {
    const name = node.name;
    const v = this.eval(node.args[0]);
    if (name !== 'count' && v.kind === 'string') {
      throw new ExprError('type', `${name} needs a list or a vector, found text`, {
        fix: `count characters with count(s), or write ${name}(term, c, s)`,
        learner: lm('input.aggregateText', { name }, lm('input.fix.countCharacters', { name })),
      });
    }
    const items = itemsOf(v);
    if (!items) {
      const form = name === 'count' ? 'count(xs)' : `${name}(xs)`;
      throw new ExprError('type', `${form}: ${name} runs over a list, a vector or text, found ${kindWord(v)}`, {
        fix: `write ${name}(term, k, 1..n) to run over an index`,
      });
    }
    if (name === 'count') return num(items.length);
    return this.total(name, items);
  }

  /** sum and mean over values. */
  total(name: string, values: Value[]): Value {
    if (values.length === 0) {
      if (name === 'mean') throw new ExprUndefined('the mean of no terms has no value', lm('input.reason.meanEmpty'));
      return num(0);
    }
    for (const v of values) {
      if (v.kind === 'string' && name === 'mean') {
        throw new ExprError('type', 'mean needs numbers, found text', {
          learner: lm('input.aggregateNumbers', { name: 'mean', a: kindMessage(v) }),
        });
      }
      if (v.kind === 'boolean') {
        throw new ExprError('type', `${name} needs numbers, found true or false`, {
          fix: 'count where a condition holds with count(cond, k, 1..n)',
          learner: lm('input.aggregateNumbers', { name, a: kindMessage(v) }, lm('input.fix.countCondition')),
        });
      }
    }
    let acc = values[0];
    for (let i = 1; i < values.length; i++) acc = addSub('+', acc, values[i]);
    return name === 'mean' ? divide(acc, num(values.length)) : acc;
  }

  aggregate(node: CallNode): Value {
    const name = node.name;
    const [term, indexNode, over] = node.args;
    if (indexNode.type !== 'name') {
      throw new ExprError('syntax', `the second argument of ${name} names the index`, {
        fix: `write e.g. ${name}(k^2, k, 1..n)`,
        span: indexNode,
        learner: lm('input.indexName', { name }, lm('input.fix.indexName', { name })),
      });
    }
    const k = indexNode.name;
    let items: Value[];
    if (over.type === 'range') {
      const bound = (n: Node, which: string) => {
        const v = this.eval(n);
        if (v.kind !== 'number' || !Number.isSafeInteger(v.value)) {
          const w = valueWords(v);
          throw new ExprError('type', `${name}: the ${which} bound of the range must be a whole number, found ${w}`, {
            fix: 'write whole-number bounds without units, as in 1..n; round(x) makes one',
            span: { start: n.start, end: n.end },
            learner: lm('input.rangeWhole', { name, value: w }),
          });
        }
        return v.value;
      };
      const lo = bound(over.lo, 'lower');
      const hi = bound(over.hi, 'upper');
      const count = hi < lo ? 0 : hi - lo + 1;
      if (count > AGGREGATE_LIMIT) {
        throw new ExprError('type', `${name} runs over ${count} terms; at most ${AGGREGATE_LIMIT} are allowed`, {
          fix: 'use a closed form, or a shorter range',
          span: { start: over.lo.start, end: over.hi.end },
        });
      }
      items = [];
      for (let i = lo; i <= hi; i++) items.push(num(i));
    } else {
      const v = this.eval(over);
      const got = itemsOf(v);
      if (!got) {
        throw new ExprError(
          'type',
          `${name}(term, x, xs): ${name} runs over a list, a vector or text, found ${kindWord(v)}`,
          {
            fix: `write ${name}(term, k, 1..n) to run over an index`,
          },
        );
      }
      if (got.length > AGGREGATE_LIMIT) {
        throw new ExprError('type', `${name} runs over ${got.length} terms; at most ${AGGREGATE_LIMIT} are allowed`, {
          fix: 'use a closed form, or a shorter list',
        });
      }
      items = got;
    }
    const values: Value[] = [];
    const had = this.locals.has(k);
    const previous = this.locals.get(k);
    try {
      for (const item of items) {
        this.addSteps(1, 'the sums run over more than 1000000 terms in all', 'use fewer or shorter nested sums');
        this.locals.set(k, item);
        values.push(this.eval(term));
      }
    } finally {
      if (had) this.locals.set(k, previous!);
      else this.locals.delete(k);
    }
    if (name === 'count' || name === 'share') {
      let trues = 0;
      for (const v of values) {
        if (v.kind !== 'boolean') {
          const fix =
            name === 'count'
              ? 'count where a condition holds, as in count(x[i] > 0, i, 1..n); add values with sum'
              : 'take the share where a condition holds, as in share(x[i] > 0, i, 1..n); add values with sum';
          throw new ExprError('type', `${name} needs a condition as its term, found ${kindWord(v)}`, { fix });
        }
        if (v.value) trues++;
      }
      if (name === 'count') return num(trues);
      if (values.length === 0)
        throw new ExprUndefined('the share of no items has no value', lm('input.reason.shareEmpty'));
      return finite(trues / values.length);
    }
    if (name === 'seq') {
      if (values.length === 0) throw new ExprUndefined('seq over no items has no value', lm('input.reason.seqEmpty'));
      if (values.some((v) => v.kind === 'boolean')) {
        throw new ExprError('type', 'seq builds a list of numbers or texts, found true or false', {
          fix: 'count where a condition holds with count(cond, k, 1..n), or turn it into 1 or 0 with if(cond, 1, 0)',
        });
      }
      return makeList(values);
    }
    return this.total(name, values);
  }
}

/** The value of a tree, or throws ExprError / ExprUndefined. */
export function evaluate(node: Node, env: Env): Value {
  return new Evaluation(env).eval(node);
}

/** An evaluation's outcome without throwing: a value, no real value here, or an error. */
export type EvalResult =
  | { status: 'value'; value: Value }
  | { status: 'undefined'; reason: string; span?: Span; learner?: LearnerMessage }
  | { status: 'error'; error: ExprError };

/** Evaluates an expression and reports the outcome instead of throwing. */
export function tryEvaluate(node: Node, env: Env): EvalResult {
  try {
    return { status: 'value', value: evaluate(node, env) };
  } catch (e) {
    if (e instanceof ExprUndefined) return { status: 'undefined', reason: e.reason, span: e.span, learner: e.learner };
    if (e instanceof ExprError) return { status: 'error', error: e };
    throw e;
  }
}

/** Parses in author mode with the environment's names, checks and evaluates. */
export function evaluateText(envOrHolder: Env | { env: Env }, text: string): Value {
  const env = 'env' in envOrHolder && !('vars' in envOrHolder) ? envOrHolder.env : (envOrHolder as Env);
  const node = parseExpression(text, { mode: 'author', names: env.names });
  check(node, env);
  return evaluate(node, env);
}

// ---- checks before evaluation -------------------------------------------------

/** A problem found before evaluation, with where it lies and how to fix it. */
export interface Diagnostic {
  severity: 'error' | 'warning';
  code: string;
  message: string;
  span: Span;
  fix?: string;
  learner?: LearnerMessage;
}

/** Pre-order walk that also hands over the index names bound at each node. */
export function walkBound(
  node: Node,
  visit: (node: Node, bound: ReadonlySet<string>) => void,
  bound: ReadonlySet<string> = new Set(),
): void {
  visit(node, bound);
  if (
    node.type === 'call' &&
    INDEX_AGGREGATES.has(node.name) &&
    (node.args.length === 3 || node.args.length === 4) &&
    node.args[1].type === 'name'
  ) {
    const inner = new Set(bound);
    inner.add(node.args[1].name);
    node.args.forEach((a, i) => walkBound(a, visit, i === 0 ? inner : bound));
    return;
  }
  const kids = childrenOf(node);
  for (const c of kids) walkBound(c, visit, bound);
}

/** The name nodes that name an aggregate's index (the second argument of sum(term, k, ...)). */
function indexNameNodes(node: Node): Set<Node> {
  const out = new Set<Node>();
  walkBound(node, (n) => {
    if (
      n.type === 'call' &&
      INDEX_AGGREGATES.has(n.name) &&
      (n.args.length === 3 || n.args.length === 4) &&
      n.args[1].type === 'name'
    )
      out.add(n.args[1]);
  });
  return out;
}

/** Every problem in an expression that can be found without evaluating it: unknown names, wrong arity, kinds and units. */
export function diagnose(node: Node, env: Env): Diagnostic[] {
  const out: Diagnostic[] = [];
  const indexNodes = indexNameNodes(node);
  const warned = new Set<string>();
  const fromError = (e: ExprError, n: Node): Diagnostic => {
    const d: Diagnostic = {
      severity: 'error',
      code: e.code,
      message: e.message,
      span: e.span ?? { start: n.start, end: n.end },
    };
    if (e.fix !== undefined) d.fix = e.fix;
    if (e.learner) d.learner = e.learner;
    return d;
  };
  walkBound(node, (n, bound) => {
    const span = { start: n.start, end: n.end };
    if (
      n.type === 'call' &&
      INDEX_AGGREGATES.has(n.name) &&
      (n.args.length === 3 || n.args.length === 4) &&
      n.args[1].type === 'name'
    ) {
      const index = n.args[1].name;
      const fix = `choose another index name, as in ${n.name}(term, j, ...)`;
      if (env.names.has(index) || bound.has(index)) {
        out.push({
          severity: 'error',
          code: 'syntax',
          message: `the index "${index}" of ${n.name} is already a variable here`,
          span: { start: n.args[1].start, end: n.args[1].end },
          fix,
          learner: lm('input.indexTaken', { index, name: n.name }, lm('input.fix.otherIndex', { name: n.name })),
        });
      } else if (isFunctionName(index)) {
        out.push({
          severity: 'error',
          code: 'syntax',
          message: `the index "${index}" of ${n.name} is the name of a function`,
          span: { start: n.args[1].start, end: n.args[1].end },
          fix,
          learner: lm('input.indexIsFunction', { index, name: n.name }, lm('input.fix.otherIndex', { name: n.name })),
        });
      }
    }
    if (n.type === 'name') {
      const name = n.name;
      if (bound.has(name) || indexNodes.has(n)) return;
      if (env.names.has(name)) {
        if (isConstantName(name) && !warned.has(name)) {
          warned.add(name);
          out.push({
            severity: 'warning',
            code: 'shadowed-constant',
            message: `the variable "${name}" hides the constant ${name}`,
            span,
            fix: 'rename the variable if you meant the constant',
          });
        }
        return;
      }
      if (isConstantName(name) && env.allowance.constants.has(name)) return;
      out.push(fromError(nameError(name, env), n));
      return;
    }
    if (n.type === 'call') {
      const problem = callProblem(n, env);
      if (problem) out.push(fromError(problem, n));
      if (n.name === 'log') {
        const ten = env.logBase === 10;
        out.push({
          severity: 'warning',
          code: 'bare-log',
          message: ten
            ? 'bare log is the base-10 logarithm in this book'
            : 'bare log is the natural logarithm in this book',
          span,
          fix: ten ? 'write log10(...) to be unambiguous' : 'write ln(...) to be unambiguous',
        });
      }
    }
  });
  return out;
}

/** Throws the first error diagnostic. */
export function check(node: Node, env: Env): void {
  const first = diagnose(node, env).find((d) => d.severity === 'error');
  if (first) {
    throw new ExprError(first.code as ExprError['code'], first.message, {
      span: first.span,
      fix: first.fix,
      learner: first.learner,
    });
  }
}

/** What an expression uses: names, bound indices, functions, units, whether it draws random numbers and whether it has a bare log. */
export interface Analysis {
  names: Set<string>;
  bound: Set<string>;
  functions: Set<string>;
  units: Set<string>;
  seeded: boolean;
  bareLog: boolean;
}

/** What an expression uses, for checking a book and deciding which variables it depends on. */
export function analyse(node: Node): Analysis {
  const a: Analysis = {
    names: new Set(),
    bound: new Set(),
    functions: new Set(),
    units: new Set(),
    seeded: false,
    bareLog: false,
  };
  const indexNodes = indexNameNodes(node);
  walkBound(node, (n, bound) => {
    if (n.type === 'name') {
      if (!bound.has(n.name) && !indexNodes.has(n)) a.names.add(n.name);
    } else if (n.type === 'call') {
      a.functions.add(n.name);
      if (SEEDED.has(n.name)) a.seeded = true;
      if (n.name === 'log') a.bareLog = true;
      if (INDEX_AGGREGATES.has(n.name) && (n.args.length === 3 || n.args.length === 4) && n.args[1].type === 'name')
        a.bound.add(n.args[1].name);
    } else if (n.type === 'quantity' || n.type === 'with-unit' || n.type === 'convert') {
      for (const f of n.unit.factors) a.units.add(f.symbol);
    }
  });
  return a;
}

/** A note to the learner on how an implicit product was read, with where it applies. */
export interface Note {
  message: string;
  span: Span;
  learner: LearnerMessage;
}

/** Notes on implicit products whose left side is an unparenthesised division. */
export function implicitProductNotes(node: Node): Note[] {
  const out: Note[] = [];
  walkBound(node, (n) => {
    if (n.type === 'binary' && n.implicit && n.left.type === 'binary' && n.left.op === '/' && !n.left.paren) {
      const num = expressionText(n.left.left);
      const den = expressionText(n.left.right);
      const rest = expressionText(n.right);
      out.push({
        message: `read as (${num}/${den})·${rest}; if you meant ${num}/(${den}${rest}), write ${num}/(${den}*${rest})`,
        span: { start: n.start, end: n.end },
        learner: lm('input.note.implicitProduct', { num, den, rest }),
      });
    }
  });
  return out;
}

/** A number or quantity as a plain number in SI units; anything else is a type error. */
export function toSIValue(v: Value): number {
  if (v.kind === 'number') return v.value;
  if (v.kind === 'quantity') return v.unit.toSI(v.value);
  throw new ExprError('type', `expected a number or quantity, found ${kindWord(v)}`);
}

/** A quantity from a number and a unit, the unit given as an object or as text. */
export function quantityOf(value: number, unit: Unit | string): NumberValue | QuantityValue {
  const u = typeof unit === 'string' ? parseUnitText(unit) : unit;
  return quantity(value, u);
}
