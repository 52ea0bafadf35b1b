// The domain of a formula answer: its free letters, their ranges and the
// conditions a sample point must meet, read from the author's options.

import {
  ExprError,
  ExprUndefined,
  check,
  evaluate,
  freeForm,
  kindWord,
  makeEnv,
  parseExpression,
  walk,
  withHistories,
  withVars,
  type Env,
  type Node,
} from '../expr';
import { splitItems } from './items';

/** A drawn variant or an environment: where a domain's vars come from. */
export type Scope = Env | { readonly env: Env } | null | undefined;

/** The letters, ranges and conditions sample points are drawn from. */
export interface Domain {
  readonly free: readonly string[];
  readonly ranges: ReadonlyMap<string, readonly [number, number]>;
  readonly conditions: readonly Node[];
  readonly env: Env;
  readonly defaulted: ReadonlySet<string>;
  readonly whole: ReadonlySet<string>;
}

/** The range of a letter the author gave none. */
export const DEFAULT_RANGE: readonly [number, number] = Object.freeze([-10, 10] as const);
/** The range of a whole-number letter the author gave none. */
export const DEFAULT_WHOLE_RANGE: readonly [number, number] = Object.freeze([1, 20] as const);

/** The environment a domain works in: the scope's vars, log base and histories, all functions, no stream. */
export function scopeEnv(scope: Scope, logBase: 'e' | 10 = 'e'): Env {
  if (!scope) return makeEnv({ logBase });
  const env = 'allowance' in scope ? scope : scope.env;
  return withHistories(makeEnv({ vars: env.vars, logBase: env.logBase }), env.histories);
}

/** The environment with each free letter standing for 0: names known, for parsing and checks. */
function withLetters(env: Env, letters: readonly string[]): Env {
  return withVars(env, Object.fromEntries(letters.map((l) => [l, 0])), undefined);
}

function syntax(message: string, span: { start: number; end: number } | undefined, fix?: string): ExprError {
  return new ExprError('syntax', message, { span, fix });
}

/** The error again, prefixed "domain: " and with its span moved into the domain text. */
function inDomain(e: ExprError, offset: number): ExprError {
  const message = e.message.startsWith('domain: ') ? e.message : `domain: ${e.message}`;
  return new ExprError('syntax', message, {
    span: e.span && { start: e.span.start + offset, end: e.span.end + offset },
    fix: e.fix,
  });
}

function andParts(node: Node): Node[] {
  return node.type === 'logic' && node.op === 'and' ? [...andParts(node.left), ...andParts(node.right)] : [node];
}

function namesIn(node: Node): string[] {
  const out: string[] = [];
  walk(node, (n) => {
    if (n.type === 'name') out.push(n.name);
  });
  return out;
}

/** Reads the free letters and the domain text of a formula answer. Throws ExprError. */
export function parseDomain(options: {
  scope?: Scope;
  logBase?: 'e' | 10;
  free: string | readonly string[];
  domain?: string | null;
}): Domain {
  const env = scopeEnv(options.scope, options.logBase);
  const list = typeof options.free === 'string' ? options.free.split(',') : options.free;
  const free: string[] = [];
  for (const raw of list) {
    const letter = raw.trim();
    if (!letter) continue;
    if (free.includes(letter)) throw syntax(`free: "${letter}" is listed twice`, undefined, 'list each variable once');
    if (env.vars.has(letter)) {
      throw syntax(
        `free: "${letter}" is also one of the exercise's vars`,
        undefined,
        'rename the free variable or the var, so the formula is not ambiguous',
      );
    }
    freeForm({ free: [letter] });
    free.push(letter);
  }
  const names = [...env.names, ...free];
  const lettersEnv = withLetters(env, free);
  const ranges = new Map<string, readonly [number, number]>();
  const conditions: Node[] = [];
  const text = options.domain ?? '';
  for (const item of splitItems(text, ';')) {
    let node: Node;
    try {
      node = parseExpression(item.text, { mode: 'author', names, logic: true });
      check(node, lettersEnv);
    } catch (e) {
      throw e instanceof ExprError ? inDomain(e, item.start) : e;
    }
    for (const part of andParts(node)) {
      const span = { start: item.start + part.start, end: item.start + part.end };
      const partText = item.text.slice(part.start, part.end);
      const isCondition =
        part.type === 'compare' ||
        part.type === 'between' ||
        part.type === 'logic' ||
        (part.type === 'unary' && part.op === 'not');
      if (!isCondition) {
        throw syntax(
          `domain: "${partText}" is not a condition`,
          span,
          'write a range such as x in 0..5 or a condition such as x > 0',
        );
      }
      if (part.type !== 'between' || part.arg.type !== 'name' || !free.includes(part.arg.name)) {
        conditions.push(part);
        continue;
      }
      const letter = part.arg.name;
      if (ranges.has(letter))
        throw syntax(`domain: "${letter}" has two ranges`, span, 'give each free variable one range');
      const bound = (b: Node): number => {
        const other = namesIn(b).find((n) => free.includes(n));
        if (other !== undefined) {
          throw syntax(
            `domain: the range of "${letter}" cannot depend on the free variable "${other}"`,
            span,
            `keep a fixed range and add a condition, such as ${letter} < ${other}`,
          );
        }
        let value;
        try {
          value = evaluate(b, env);
        } catch (e) {
          if (e instanceof ExprError) throw inDomain(e, item.start);
          if (e instanceof ExprUndefined)
            throw syntax(`domain: the range bound "${item.text.slice(b.start, b.end)}" has no real value`, span);
          throw e;
        }
        if (value.kind !== 'number') {
          throw syntax(
            `domain: a range bound must be a plain number, found ${kindWord(value)}`,
            span,
            'free variables are plain numbers, so write the range without units',
          );
        }
        return value.value;
      };
      const lo = bound(part.lo);
      const hi = bound(part.hi);
      if (!(lo < hi))
        throw syntax(`domain: the range ${lo}..${hi} of "${letter}" is empty`, span, 'write the smaller bound first');
      ranges.set(letter, [lo, hi]);
    }
  }
  const defaulted = new Set(free.filter((l) => !ranges.has(l)));
  for (const l of defaulted) ranges.set(l, DEFAULT_RANGE);
  return Object.freeze({ free, ranges, conditions, env, defaulted, whole: new Set<string>() });
}

/** The domain with the letters that bound a range in a sum, mean or count drawn as whole numbers. Throws ExprError. */
export function wholeNumberLetters(domain: Domain, trees: readonly Node[]): Domain {
  const whole = new Set<string>();
  for (const tree of trees) {
    walk(tree, (n) => {
      if (n.type !== 'call' || n.name === 'randvec') return;
      for (const arg of n.args) {
        if (arg.type !== 'range') continue;
        for (const name of [...namesIn(arg.lo), ...namesIn(arg.hi)]) if (domain.free.includes(name)) whole.add(name);
      }
    });
  }
  const ranges = new Map(domain.ranges);
  for (const letter of domain.free.filter((l) => whole.has(l))) {
    if (domain.defaulted.has(letter)) ranges.set(letter, DEFAULT_WHOLE_RANGE);
    const [lo, hi] = ranges.get(letter)!;
    const count = Math.max(0, Math.floor(hi) - Math.ceil(lo) + 1);
    if (count < 10) {
      throw syntax(
        `domain: "${letter}" bounds a range in a sum, mean or count, so it is drawn as a whole number, but its range ${lo}..${hi} holds only ${count} whole ${count === 1 ? 'number' : 'numbers'}`,
        undefined,
        `widen the range to at least 10 whole numbers, e.g. ${letter} in 1..20`,
      );
    }
  }
  return Object.freeze({ ...domain, ranges, whole });
}
