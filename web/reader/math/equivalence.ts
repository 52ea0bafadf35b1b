// Whether two formulas are the same: both evaluated at up to 20 points drawn
// from the seeded stream over the answer's domain, and compared there.

import {
  ExprError,
  check,
  forSeed,
  kindWord,
  parseExpression,
  num,
  tryEvaluate,
  withVars,
  type Env,
  type EvalResult,
  type FreeForm,
  type Node,
  type Value,
} from '../expr';
import { largestMagnitude, valuesClose } from './closeness';
import type { Domain } from './domain';

/** Points kept per answer part. */
export const SAMPLE_POINTS = 20;
/** Candidates drawn at most while looking for them. */
export const SAMPLE_DRAWS = 1000;
/** Reference values needed before a comparison can say anything. */
export const MIN_VALID = 10;

/** One sample point: a number for each free letter. */
export type Point = Readonly<Record<string, number>>;

/** The points drawn for one answer part, and how many candidates it took. */
export interface Sample {
  readonly free: readonly string[];
  readonly points: readonly Point[];
  readonly draws: number;
}

/** Which answer part of which variant the points are drawn for. */
export interface SampleKey {
  readonly bookId: string;
  readonly exerciseId: string;
  readonly variant: number;
  readonly partId: string;
}

/** How a formula compared with the reference. */
export type Comparison =
  | { readonly status: 'agree'; readonly valid: number }
  | {
      readonly status: 'disagree';
      readonly valid: number;
      readonly index: number;
      readonly point: Point;
      readonly left: Value | undefined;
      readonly right: Value;
      readonly leftUndefined: number;
    }
  | {
      readonly status: 'sampling-failed';
      readonly valid: number;
      readonly leftDefined: number;
      readonly rightDefined: number;
    }
  | {
      readonly status: 'error';
      readonly side: 'left' | 'right';
      readonly index: number;
      readonly point: Point;
      readonly error: ExprError;
    };

/** A formula's value at a point. */
export type Evaluator = (point: Point) => EvalResult;

/** Draws up to 20 points of the domain from the stream of this answer part; the same key always gives the same points. */
export function samplePoints(domain: Domain, key: SampleKey): Sample {
  const rng = forSeed(key.bookId, key.exerciseId, key.variant, `equiv:${key.partId}`);
  const points: Point[] = [];
  let draws = 0;
  while (points.length < SAMPLE_POINTS && draws < SAMPLE_DRAWS) {
    draws++;
    const point: Record<string, number> = {};
    for (const letter of domain.free) {
      const [lo, hi] = domain.ranges.get(letter)!;
      point[letter] = domain.whole.has(letter) ? rng.randint(Math.ceil(lo), Math.floor(hi)) : rng.uniform(lo, hi);
    }
    if (domain.conditions.every((c) => holds(c, domain, point))) points.push(Object.freeze(point));
  }
  return Object.freeze({ free: domain.free, points, draws });
}

function holds(condition: Node, domain: Domain, point: Point): boolean {
  const result = tryEvaluate(condition, withVars(domain.env, point, undefined));
  if (result.status === 'error') {
    const e = result.error;
    throw new ExprError(e.code, e.message.startsWith('domain: ') ? e.message : `domain: ${e.message}`, {
      span: e.span,
      fix: e.fix,
    });
  }
  if (result.status === 'undefined') return false;
  if (result.value.kind !== 'boolean')
    throw new ExprError('syntax', `domain: a condition must be true or false, but this is ${kindWord(result.value)}`);
  return result.value.value;
}

/** Parses and checks a formula against the domain: free letters and vars as names, no seeded functions. */
export function parseAgainst(text: string, domain: Domain): Node {
  const cache = domainCache(domain);
  const node = parseExpression(text, { mode: 'author', names: cache.names });
  cache.checkEnv ??= withVars(domain.env, Object.fromEntries(domain.free.map((l) => [l, 0])), undefined);
  check(node, cache.checkEnv);
  return node;
}

/** Per domain: the names its formulas see, the environment formulas are checked in, and each point's environment. */
interface DomainCache {
  readonly names: ReadonlySet<string>;
  checkEnv?: Env;
  readonly envs: WeakMap<Point, Env>;
}
const domainCaches = new WeakMap<Domain, DomainCache>();

function domainCache(domain: Domain): DomainCache {
  let cache = domainCaches.get(domain);
  if (!cache) {
    cache = { names: new Set([...domain.env.names, ...domain.free]), envs: new WeakMap() };
    domainCaches.set(domain, cache);
  }
  return cache;
}

/**
 * The domain's environment with a point's letters bound. Both formulas of a
 * comparison are evaluated at the same frozen points, so each point's
 * environment is made once and shared; the letters were checked as names
 * when the domain was read.
 */
export function pointEnv(domain: Domain, point: Point): Env {
  const cache = domainCache(domain);
  let env = cache.envs.get(point);
  if (!env) {
    const vars = new Map<string, Value>(domain.env.vars);
    for (const letter of domain.free) vars.set(letter, num(point[letter]));
    env = Object.freeze({ ...domain.env, vars, names: cache.names, rng: undefined, seeded: false });
    if (Object.isFrozen(point)) cache.envs.set(point, env);
  }
  return env;
}

/** Evaluates a tree at points, in the domain's environment with the letters bound. */
export function pointEvaluator(tree: Node, domain: Domain): Evaluator {
  return (point) => tryEvaluate(tree, pointEnv(domain, point));
}

/** Evaluates a learner's tree at points, in the environment of the answer's free-variable form. */
export function answerEvaluator(tree: Node, form: FreeForm): Evaluator {
  return (point) => tryEvaluate(tree, form.env(point));
}

/** Compares a formula (left) with the reference (right) at the points. */
export function compareAtPoints(points: readonly Point[], left: Evaluator, right: Evaluator): Comparison {
  const lefts: EvalResult[] = [];
  const rights: EvalResult[] = [];
  for (let i = 0; i < points.length; i++) {
    const l = left(points[i]);
    if (l.status === 'error') return { status: 'error', side: 'left', index: i, point: points[i], error: l.error };
    const r = right(points[i]);
    if (r.status === 'error') return { status: 'error', side: 'right', index: i, point: points[i], error: r.error };
    lefts.push(l);
    rights.push(r);
  }
  const validAt = rights.flatMap((r, i) => (r.status === 'value' ? [i] : []));
  const valid = validAt.length;
  if (valid < MIN_VALID) {
    return {
      status: 'sampling-failed',
      valid,
      leftDefined: lefts.filter((l) => l.status === 'value').length,
      rightDefined: valid,
    };
  }
  const scale = validAt.reduce((m, i) => Math.max(m, largestMagnitude((rights[i] as { value: Value }).value)), 0) || 1;
  const leftUndefined = validAt.filter((i) => lefts[i].status !== 'value').length;
  for (const i of validAt) {
    const l = lefts[i];
    const r = (rights[i] as { value: Value }).value;
    if (l.status !== 'value' || !valuesClose(l.value, r, scale)) {
      return {
        status: 'disagree',
        valid,
        index: i,
        point: points[i],
        left: l.status === 'value' ? l.value : undefined,
        right: r,
        leftUndefined,
      };
    }
  }
  return { status: 'agree', valid };
}
