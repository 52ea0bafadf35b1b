// Reading one side of a working line: parsing it as the learner wrote it and
// finding the first thing this kind of working does not take.

import {
  ExprError,
  check,
  lm,
  makeEnv,
  parseExpression,
  tryEvaluate,
  walkBound,
  type Allowance,
  type LearnerMessage,
  type Node,
} from '../../expr';
import { ELEMENTARY, INDEX_AGGREGATES } from '../../expr/names';
import { indexNames, tokenize } from '../../expr/tokens';

/** The kinds of checking working lines get. */
export type WorkingMode = 'arithmetic' | 'algebra' | 'calculator';

/** What each mode allows: no functions in arithmetic; elementary ones, then sums, means and counts. */
export const ALLOWANCES: Readonly<Record<WorkingMode, Allowance>> = Object.freeze({
  arithmetic: Object.freeze({ functions: new Set<string>(), constants: new Set<string>() }),
  algebra: Object.freeze({ functions: new Set(ELEMENTARY), constants: new Set(['pi', 'e']) }),
  calculator: Object.freeze({
    functions: new Set([...ELEMENTARY, 'sum', 'mean', 'count']),
    constants: new Set(['pi', 'e']),
  }),
});

/** Why a line cannot be checked: a learner reason, its English text when not the catalogue's, and whether letters lack values. */
export class LineProblem extends Error {
  readonly reason: LearnerMessage;
  readonly english?: string;
  readonly letters: boolean;

  constructor(reason: LearnerMessage, options: { english?: string; letters?: boolean } = {}) {
    super(reason.key);
    this.reason = reason;
    this.english = options.english;
    this.letters = !!options.letters;
  }
}

/** A line problem made from an expression error of the learner's text. */
export function expressionProblem(e: ExprError): LineProblem {
  let english = e.fix ? `${e.message}: ${e.fix}` : e.message;
  english = english.replace(/part of an answer/g, 'part of working');
  english = english.charAt(0).toUpperCase() + english.slice(1);
  if (!/[.!?]$/.test(english)) english += '.';
  const l = e.learner;
  let reason: LearnerMessage;
  if (l?.key === 'input.quotes') reason = lm('working.reason.quotes');
  else if (l && e.fix && l.fix) reason = lm('working.reason.exprFix', { message: lm(l.key, l.params), fix: l.fix });
  else if (l) reason = lm('working.reason.expr', { message: lm(l.key, l.params) });
  else reason = lm('working.reason.unreadable');
  return new LineProblem(reason, { english: l?.key === 'input.quotes' ? undefined : english });
}

/** How a side is read: the mode, the names it may use, and which of them have values. */
export interface ReadContext {
  readonly mode: WorkingMode;
  readonly names: readonly string[];
  /** Calculator: names with values; algebra: the line's letters. */
  readonly known: ReadonlySet<string>;
  readonly logBase: 'e' | 10;
}

const LETTER = /^\p{L}$/u;

/** Parses a side and checks it against the mode; throws LineProblem. */
export function readSide(text: string, ctx: ReadContext): Node {
  if (/[<>≤≥≠]/.test(text)) throw new LineProblem(lm('working.reason.inequality'));
  const names = new Set(ctx.names);
  const index = new Set<string>();
  if (ctx.mode === 'calculator') {
    try {
      for (const k of indexNames(tokenize(text, { mode: 'learner', primes: true }).tokens))
        if (!names.has(k)) index.add(k);
    } catch {
      // A side that does not tokenise fails in the parse below with its own message.
    }
  }
  let node: Node;
  try {
    node = parseExpression(text, {
      mode: 'learner',
      primes: true,
      names: [...names, ...index],
      constants: ctx.mode === 'arithmetic' ? [] : ['pi', 'e'],
    });
  } catch (e) {
    if (!(e instanceof ExprError)) throw e;
    const c = /^unexpected character "(.+)"$/u.exec(e.message)?.[1];
    if (c !== undefined && LETTER.test(c)) throw new LineProblem(lm('working.reason.letter', { char: c }));
    if (e.learner?.key === 'input.empty' || e.learner?.key === 'input.endsEarly')
      throw new LineProblem(lm('working.reason.incomplete', { side: text.trim() }));
    throw expressionProblem(e);
  }
  const problem = firstProblem(node, ctx);
  if (problem) throw problem;
  const allowance = ALLOWANCES[ctx.mode];
  try {
    check(
      node,
      makeEnv({
        vars: Object.fromEntries([...names].map((n) => [n, 0])),
        allowance,
        logBase: ctx.logBase,
        primes: true,
      }),
    );
  } catch (e) {
    if (e instanceof ExprError) throw expressionProblem(e);
    throw e;
  }
  if (ctx.mode === 'arithmetic') {
    const none = makeEnv({ allowance });
    walkBound(node, (n) => {
      if (n.type !== 'binary' || n.op !== '^') return;
      const r = tryEvaluate(n.right, none);
      if (r.status === 'value' && r.value.kind === 'number' && !Number.isInteger(r.value.value))
        throw new LineProblem(lm('working.reason.wholePowers'));
    });
  }
  return node;
}

/** The first node, in pre-order, that this working does not take. */
function firstProblem(root: Node, ctx: ReadContext): LineProblem | undefined {
  let found: LineProblem | undefined;
  const indexNodes = new Set<Node>();
  const calculator = ctx.mode === 'calculator';
  walkBound(root, (n, bound) => {
    if (found) return;
    if (n.type === 'call' && INDEX_AGGREGATES.has(n.name) && n.args.length >= 3 && n.args[1].type === 'name')
      indexNodes.add(n.args[1]);
    switch (n.type) {
      case 'unary':
        if (n.op === 'not') found = new LineProblem(lm('working.reason.conditions'));
        return;
      case 'name': {
        if (bound.has(n.name) || indexNodes.has(n)) return;
        const constant = n.name === 'pi' || n.name === 'e';
        if (ctx.mode === 'calculator') {
          if (!ctx.known.has(n.name) && !constant)
            found = new LineProblem(lm('working.reason.unbound', { name: n.name }), { letters: true });
        } else if (ctx.mode === 'arithmetic')
          found = new LineProblem(lm('working.reason.namesArithmetic', { name: n.name }));
        else if (!ctx.known.has(n.name) && !constant)
          found = new LineProblem(lm('working.reason.notALetter', { name: n.name }));
        return;
      }
      case 'call':
        if (ctx.mode === 'arithmetic')
          found = new LineProblem(lm('working.reason.functionsArithmetic', { name: n.radical ? '√' : n.name }));
        else if (!ALLOWANCES[ctx.mode].functions.has(n.name))
          found = new LineProblem(lm('working.reason.functionNotPart', { name: n.radical ? '√' : n.name }));
        return;
      case 'vector':
      case 'matrix':
        if (!calculator) found = new LineProblem(lm('working.reason.vectors'));
        return;
      case 'quantity':
      case 'with-unit':
      case 'convert':
        found = new LineProblem(lm('working.reason.units'));
        return;
      case 'compare':
      case 'logic':
      case 'between':
        found = new LineProblem(lm('working.reason.inequalitiesOrConditions'));
        return;
      case 'range':
      case 'index':
        if (!calculator) found = new LineProblem(lm('working.reason.cannotRead'));
        return;
      case 'string':
        found = new LineProblem(lm('working.reason.cannotRead'));
        return;
    }
  });
  return found;
}
