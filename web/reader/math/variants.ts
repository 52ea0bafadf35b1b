// An exercise's vars and where texts, and the deterministic draw of one
// variant's values from the seeded stream.

import {
  ExprError,
  ExprUndefined,
  Rng,
  check,
  evaluate,
  forSeed,
  kindWord,
  makeEnv,
  num,
  parseExpression,
  type Env,
  type Node,
  type Span,
  type Value,
} from '../expr';
import { KEYWORDS } from '../expr/names';
import { splitItems } from './items';

/** The most tries a variant gets before its where condition is given up on. */
export const MAX_TRIES = 100;

/** One `name = expression` of a vars text. */
export interface VarItem {
  readonly name: string;
  /** The expression text. */
  readonly text: string;
  readonly node: Node;
  /** Where the expression stands in the whole vars text. */
  readonly start: number;
}

/** A checked vars text with its optional where condition. */
export interface ParsedVars {
  readonly items: readonly VarItem[];
  readonly names: readonly string[];
  readonly where?: Node;
  readonly whereText?: string;
  readonly logBase: 'e' | 10;
}

/** A draw that was refused: no value, or the where condition did not hold. */
export type Rejection =
  | { readonly vars: ReadonlyMap<string, Value>; readonly reason: 'undefined'; readonly detail: string }
  | { readonly vars: ReadonlyMap<string, Value>; readonly reason: 'where' };

/** The values of one variant and how many tries they took. */
export interface DrawnVariant {
  readonly vars: ReadonlyMap<string, Value>;
  /** The vars alone: all functions and constants, no stream, the book's log base. */
  readonly env: Env;
  readonly tries: number;
  readonly rejected: readonly Rejection[];
}

/** Which variant of which exercise of which book is drawn. */
export interface VariantKey {
  readonly bookId: string;
  readonly exerciseId: string;
  readonly variant: number;
}

/** A variant that no try could draw. */
export class VariantError extends Error {
  readonly bookId: string;
  readonly exerciseId: string;
  readonly variant: number;
  readonly tries: number;
  readonly fix: string;

  constructor(key: VariantKey, tries: number, message: string, fix: string) {
    super(message);
    this.name = 'VariantError';
    this.bookId = key.bookId;
    this.exerciseId = key.exerciseId;
    this.variant = key.variant;
    this.tries = tries;
    this.fix = fix;
  }
}

/** The same error with a prefix, its span moved by `offset`, and no learner text (these are the author's). */
function prefixed(e: ExprError, prefix: string, offset = 0): ExprError {
  const span: Span | undefined = e.span && { start: e.span.start + offset, end: e.span.end + offset };
  return new ExprError(e.code, prefix + e.message, { span, fix: e.fix });
}

const ASSIGNMENT = /^([A-Za-z_][A-Za-z0-9_]*)\s*=(?!=)\s*/;

/** A stream for checks only: its presence lets seeded functions pass the check. */
const CHECK_STREAM = new Rng(0n, 0n);

/** Reads and checks a vars text and its where condition. */
export function parseVars(varsText: string, options: { logBase?: 'e' | 10; where?: string } = {}): ParsedVars {
  const logBase = options.logBase ?? 'e';
  const items: VarItem[] = [];
  const names: string[] = [];
  for (const item of splitItems(varsText, ';')) {
    const m = ASSIGNMENT.exec(item.text);
    const itemSpan = { start: item.start, end: item.start + item.text.length };
    if (!m) {
      throw new ExprError('syntax', `vars: "${item.text}" is not an assignment`, {
        span: itemSpan,
        fix: 'write each item as name = expression, e.g. a = randvec(2, -5..5)',
      });
    }
    const name = m[1];
    const nameSpan = { start: item.start, end: item.start + name.length };
    if (KEYWORDS.has(name)) {
      throw new ExprError('syntax', `vars: "${name}" is a keyword and cannot be a variable`, {
        span: nameSpan,
        fix: 'choose another name',
      });
    }
    if (names.includes(name)) {
      throw new ExprError('syntax', `vars: "${name}" is drawn twice`, {
        span: nameSpan,
        fix: 'give each variable its own name',
      });
    }
    const text = item.text.slice(m[0].length);
    if (!text) {
      throw new ExprError('syntax', `vars: "${name} =" has no expression`, {
        span: nameSpan,
        fix: `write ${name} = randint(1, 9), for example`,
      });
    }
    const start = item.start + m[0].length;
    let node: Node;
    try {
      node = parseExpression(text, { mode: 'author', names });
      const known = Object.fromEntries(names.map((n) => [n, num(0)]));
      check(node, makeEnv({ vars: known, rng: CHECK_STREAM, logBase }));
    } catch (e) {
      throw e instanceof ExprError ? prefixed(e, `vars: ${name}: `, start) : e;
    }
    items.push({ name, text, node, start });
    names.push(name);
  }
  const whereText = options.where?.trim();
  if (!whereText) return Object.freeze({ items, names, logBase });
  let where: Node;
  try {
    where = parseExpression(whereText, { mode: 'author', names, logic: true });
    check(where, makeEnv({ vars: Object.fromEntries(names.map((n) => [n, num(0)])), logBase }));
  } catch (e) {
    throw e instanceof ExprError ? prefixed(e, 'where: ') : e;
  }
  return Object.freeze({ items, names, where, whereText, logBase });
}

/** Draws one variant: the same key always gives the same values, tries and rejections. */
export function drawVariant(parsed: ParsedVars, key: VariantKey): DrawnVariant {
  const { bookId, exerciseId, variant } = key;
  if (!Number.isSafeInteger(variant) || variant < 0)
    throw new RangeError(`variant must be a whole number >= 0, found ${variant}`);
  const rng = forSeed(bookId, exerciseId, variant, 'vars');
  const label = `exercise "${exerciseId}", variant ${variant}`;
  const rejected: Rejection[] = [];
  for (let tries = 1; tries <= MAX_TRIES; tries++) {
    const vars = new Map<string, Value>();
    let failed: string | undefined;
    for (const item of parsed.items) {
      try {
        vars.set(item.name, evaluate(item.node, makeEnv({ vars, rng, logBase: parsed.logBase })));
      } catch (e) {
        if (e instanceof ExprError) throw prefixed(e, `${label}, vars: ${item.name}: `, item.start);
        if (!(e instanceof ExprUndefined)) throw e;
        failed = `${item.name}: ${e.reason}`;
        break;
      }
    }
    if (failed !== undefined) {
      rejected.push({ vars, reason: 'undefined', detail: failed });
      continue;
    }
    const env = makeEnv({ vars, logBase: parsed.logBase });
    if (!parsed.where) return { vars, env, tries, rejected };
    let holds: Value;
    try {
      holds = evaluate(parsed.where, env);
    } catch (e) {
      if (e instanceof ExprError) throw prefixed(e, `${label}, where: `);
      if (!(e instanceof ExprUndefined)) throw e;
      rejected.push({ vars, reason: 'undefined', detail: `where: ${e.reason}` });
      continue;
    }
    if (holds.kind !== 'boolean') {
      throw new ExprError(
        'type',
        `${label}, where: a condition must be true or false, but this is ${kindWord(holds)}`,
        {
          fix: 'compare values, e.g. norm(a) > 0',
        },
      );
    }
    if (holds.value) return { vars, env, tries, rejected };
    rejected.push({ vars, reason: 'where' });
  }
  const last = rejected[rejected.length - 1];
  const lastPart = last?.reason === 'undefined' ? ` (last: ${last.detail || 'no real value'})` : '';
  throw new VariantError(
    key,
    MAX_TRIES,
    `${label}: no draw of vars satisfied where in ${MAX_TRIES} tries${lastPart}`,
    'widen the ranges in vars or relax where, so that most draws pass',
  );
}
