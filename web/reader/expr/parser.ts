// Parser of the expression language: a text becomes a syntax tree or an
// ExprError that says what is wrong, where, and how to fix it. Author mode is
// strict; learner mode reads what people type (implicit products, Unicode
// operators, superscripts) and gives hints for typical slips.

import type { CompareOp } from './arith';
import { ExprError, lm, type LearnerMessage, type Span } from './errors';
import { ELEMENTARY, INDEX_AGGREGATES, isFunctionName, LEARNER_CONSTANTS } from './names';
import {
  equalsError,
  foundMessage,
  foundText,
  indexNameAfter,
  indexNames,
  learnerRewrite,
  tokenize,
  type Mode,
  type Token,
} from './tokens';
import { Unit, isUnitSymbol } from './units';

interface Base {
  start: number;
  end: number;
  paren?: boolean;
}
/** A number as written. */
export interface NumberNode extends Base {
  type: 'number';
  value: number;
  raw: string;
}
/** A number written with a unit. */
export interface QuantityNode extends Base {
  type: 'quantity';
  value: number;
  raw: string;
  unit: Unit;
}
/** A variable or constant, with its spelling when the tokeniser changed it. */
export interface NameNode extends Base {
  type: 'name';
  name: string;
  raw?: string;
}
/** A quoted text. */
export interface StringNode extends Base {
  type: 'string';
  value: string;
}
/** A sign or "not" applied to one operand. */
export interface UnaryNode extends Base {
  type: 'unary';
  op: '-' | '+' | 'not';
  arg: Node;
}
/** An arithmetic operator on two operands, marked when the product was written by juxtaposition. */
export interface BinaryNode extends Base {
  type: 'binary';
  op: '+' | '-' | '*' | '/' | '^';
  left: Node;
  right: Node;
  implicit?: boolean;
}
/** "and" or "or" on two operands. */
export interface LogicNode extends Base {
  type: 'logic';
  op: 'and' | 'or';
  left: Node;
  right: Node;
}
/** A comparison, possibly chained as in a < b <= c. */
export interface CompareNode extends Base {
  type: 'compare';
  ops: CompareOp[];
  args: Node[];
}
/** A function call, marked when written with a root sign. */
export interface CallNode extends Base {
  type: 'call';
  name: string;
  args: Node[];
  radical?: boolean;
}
/** A vector, marked when written in square brackets. */
export interface VectorNode extends Base {
  type: 'vector';
  items: Node[];
  brackets?: boolean;
}
/** A matrix written row by row. */
export interface MatrixNode extends Base {
  type: 'matrix';
  rows: Node[][];
}
/** A range lo..hi. */
export interface RangeNode extends Base {
  type: 'range';
  lo: Node;
  hi: Node;
}
/** A condition "x in lo..hi". */
export interface BetweenNode extends Base {
  type: 'between';
  arg: Node;
  lo: Node;
  hi: Node;
}
/** A conversion of a value into another unit. */
export interface ConvertNode extends Base {
  type: 'convert';
  arg: Node;
  unit: Unit;
  unitText: string;
}
/** A unit put onto a value. */
export interface WithUnitNode extends Base {
  type: 'with-unit';
  arg: Node;
  unit: Unit;
}
/** An item of a vector or list picked by index. */
export interface IndexNode extends Base {
  type: 'index';
  arg: Node;
  index: Node;
}

/** Any node of a parsed expression. */
export type Node =
  | NumberNode
  | QuantityNode
  | NameNode
  | StringNode
  | UnaryNode
  | BinaryNode
  | LogicNode
  | CompareNode
  | CallNode
  | VectorNode
  | MatrixNode
  | RangeNode
  | BetweenNode
  | ConvertNode
  | WithUnitNode
  | IndexNode;

/** How to parse: the mode, the names known here, prime marks, glued constants and whether conditions are allowed. */
export interface ParseOptions {
  mode?: Mode;
  /** Variables known here; when given at all, a bare function name is an error. */
  names?: Iterable<string>;
  /** Allow prime marks after names (working lines). */
  primes?: boolean;
  /** Learner mode: constants glued letters may split into. */
  constants?: Iterable<string>;
  /** Allow conditions: and, or, not, comparisons, x in lo..hi. */
  logic?: boolean;
}

/** The deepest nesting parsed, so a hostile text cannot overflow the stack. */
export const MAX_DEPTH = 100;

const COMPARE_OPS = new Set(['<', '<=', '>', '>=', '==', '!=']);
const DEPTH_MESSAGE = 'the expression is too long or nested too deeply (more than 100 levels)';

function depthError(span: Span): ExprError {
  return new ExprError('syntax', DEPTH_MESSAGE, {
    span,
    fix: 'simplify it',
    learner: lm('input.tooDeep', { max: MAX_DEPTH }, lm('input.fix.simplify')),
  });
}

function syntax(message: string, span: Span, fix?: string, learner?: LearnerMessage): ExprError {
  return new ExprError('syntax', message, { span, fix, learner });
}

const RANGE_MESSAGE =
  'a range lo..hi is allowed only as the second argument of randvec or the third of sum, mean, count, seq and share';

/** Parser state for one text. */
class Parser {
  readonly learner: boolean;
  readonly vars: Set<string>;
  readonly namesGiven: boolean;
  readonly known: Set<string>;
  logic: boolean;
  pos = 0;
  depth = 0;
  /** A ".." may end the current operand (range bounds). */
  rangeStop = false;

  constructor(
    readonly text: string,
    readonly tokens: Token[],
    readonly opts: ParseOptions,
    vars: Set<string>,
    known: Set<string>,
  ) {
    this.learner = opts.mode === 'learner';
    this.vars = vars;
    this.known = known;
    this.namesGiven = opts.names !== undefined;
    this.logic = !!opts.logic;
  }

  peek(k = 0): Token {
    return this.tokens[Math.min(this.pos + k, this.tokens.length - 1)];
  }
  next(): Token {
    return this.tokens[this.pos++];
  }
  isOp(t: Token, text: string): boolean {
    return t.kind === 'op' && t.text === text;
  }
  source(node: { start: number; end: number }): string {
    return this.text.slice(node.start, node.end).trim();
  }

  enter(span: Span): void {
    this.depth++;
    if (this.depth > MAX_DEPTH) throw depthError(span);
  }
  leave(): void {
    this.depth--;
  }

  /** Reads an expression one level deeper. */
  sub(level: number, opts: { noUnits?: boolean; logic?: boolean; rangeStop?: boolean } = {}): Node {
    const savedLogic = this.logic;
    const savedRange = this.rangeStop;
    if (opts.logic !== undefined) this.logic = opts.logic || this.logic;
    this.rangeStop = !!opts.rangeStop;
    const t = this.peek();
    this.enter({ start: t.start, end: t.end });
    try {
      return this.expression(level, !!opts.noUnits);
    } finally {
      this.leave();
      this.logic = savedLogic;
      this.rangeStop = savedRange;
    }
  }

  isVar(name: string): boolean {
    return this.known.has(name);
  }

  /** A unit may start here: a known unit name not followed by "(" (learner: not a variable). */
  unitStartsAt(k: number): boolean {
    const t = this.peek(k);
    if (t.kind !== 'name') return false;
    if (this.isOp(this.peek(k + 1), '(')) return false;
    if (!isUnitSymbol(t.text)) return false;
    if (this.learner && this.isVar(t.text)) return false;
    return true;
  }

  // ---- expressions -------------------------------------------------------

  expression(level: number, noUnits: boolean): Node {
    let left = this.operand(noUnits);
    for (;;) {
      const t = this.peek();
      if (t.kind === 'eof') return left;
      // Indexing (author mode only): "[" with no space after an indexable node.
      if (this.isOp(t, '[') && !this.learner) {
        const indexable = left.paren || ['name', 'call', 'index', 'string', 'vector', 'matrix'].includes(left.type);
        if (indexable && !t.space) {
          left = this.index(left);
          continue;
        }
        if (t.space && ['name', 'call', 'index'].includes(left.type) && !left.paren) {
          const a = this.source(left);
          throw syntax(
            `a space before "[" after "${a}" starts a new item, so this is not an index`,
            t,
            `remove the space: ${a}[...]`,
          );
        }
      }
      if (t.kind === 'kw' && t.text === 'in') {
        if (this.logic && level < 5) {
          const between = this.tryBetween(left);
          if (between) {
            left = between;
            continue;
          }
        }
        if (level >= 1) return left;
        left = this.conversion(left);
        continue;
      }
      if (t.kind === 'kw' && (t.text === 'and' || t.text === 'or')) {
        if (!this.logic) throw this.conditionWordError(t);
        const lv = t.text === 'or' ? 2 : 3;
        if (level >= lv) return left;
        this.next();
        const right = this.sub(lv);
        left = { type: 'logic', op: t.text as 'and' | 'or', left, right, start: left.start, end: right.end };
        continue;
      }
      if (t.kind === 'kw' && t.text === 'not') {
        throw syntax(`unexpected ${foundText(t)}`, t, undefined, lm('input.unexpected', { found: foundMessage(t) }));
      }
      if (t.kind === 'op') {
        const op = t.text;
        if (op === '=') throw this.equals(t);
        if (op === '..') {
          if (this.rangeStop || level >= 5) return left;
          throw this.rangeError(t);
        }
        if (COMPARE_OPS.has(op)) {
          if (!this.logic) {
            throw syntax(
              `comparisons such as "${op}" are allowed only in conditions (where, domain, and the first argument of if and count)`,
              t,
              'write a condition inside if, as in if(x > 0, 1, 0)',
              lm('input.conditionComparison', { op }, lm('input.fix.conditionIf')),
            );
          }
          if (level >= 5) return left;
          const ops: CompareOp[] = [];
          const args: Node[] = [left];
          while (this.peek().kind === 'op' && COMPARE_OPS.has(this.peek().text)) {
            ops.push(this.next().text as CompareOp);
            args.push(this.sub(5));
          }
          left = { type: 'compare', ops, args, start: left.start, end: args[args.length - 1].end };
          continue;
        }
        if (op === '+' || op === '-') {
          if (level >= 6) return left;
          this.next();
          const right = this.sub(6);
          left = { type: 'binary', op, left, right, start: left.start, end: right.end };
          continue;
        }
        if (op === '*' || op === '/') {
          if (level >= 7) return left;
          this.next();
          const noUnitsRight = op === '/' && this.learner && isNumericTerm(left, this.vars);
          const right = this.sub(7, { noUnits: noUnitsRight });
          left = { type: 'binary', op, left, right, start: left.start, end: right.end };
          continue;
        }
        if (op === '^') {
          if (level >= 9) return left;
          this.next();
          const right = this.sub(8, { noUnits: true });
          left = { type: 'binary', op: '^', left, right, start: left.start, end: right.end };
          continue;
        }
      }
      // A unit after a computed number: (2 + 3) m.
      if (
        t.kind === 'name' &&
        !noUnits &&
        this.unitStartsAt(0) &&
        isNumericTerm(left, this.vars) &&
        !(left.type === 'number' && !left.paren)
      ) {
        if (level >= 7) return left;
        const { unit, end } = this.unitsAfterNumber(left.start);
        left = { type: 'with-unit', arg: left, unit, start: left.start, end };
        continue;
      }
      // Implicit products.
      const startsOperand =
        t.kind === 'num' ||
        t.kind === 'name' ||
        t.kind === 'str' ||
        this.isOp(t, '(') ||
        this.isOp(t, '[') ||
        this.isOp(t, '√');
      if (startsOperand) {
        if (level >= 7) return left;
        if (!this.learner) throw this.missingOperatorAuthor(left, t);
        if (t.kind === 'num') throw this.missingOperatorLearner(left, t);
        const right = this.sub(7, { noUnits });
        left = { type: 'binary', op: '*', left, right, implicit: true, start: left.start, end: right.end };
        continue;
      }
      return left;
    }
  }

  conditionWordError(t: Token): ExprError {
    return syntax(
      `"${t.text}" are allowed only in conditions (where, domain, and the first argument of if and count)`,
      t,
      'write a condition inside if, as in if(x > 0, 1, 0)',
      lm('input.conditionWord', { word: t.text }, lm('input.fix.conditionIf')),
    );
  }

  equals(t: Token): ExprError {
    if (this.logic) return syntax('"=" assigns; to test equality write "=="', t, 'write ==');
    return equalsError(t);
  }

  rangeError(t: Span): ExprError {
    return syntax(
      RANGE_MESSAGE,
      { start: t.start, end: t.end },
      'write it as the second argument of randvec, as in randvec(2, -5..5), or as the third of sum, mean or count, as in sum(k^2, k, 1..n)',
      lm('input.rangeMisplaced', {}, lm('input.fix.range')),
    );
  }

  missingOperatorAuthor(left: Node, t: Token): ExprError {
    const a = this.source(left);
    if (
      left.type === 'number' &&
      t.kind === 'name' &&
      !this.isVar(t.text) &&
      !isFunctionName(t.text) &&
      !this.isConstant(t.text)
    ) {
      return syntax(`"${t.text}" after ${a} is not a known unit`, t, `to multiply, write ${a} * ${t.text}`);
    }
    return syntax(
      `missing operator between "${a}" and "${t.raw}": author expressions need explicit *`,
      t,
      `write ${a} * ${t.raw}`,
    );
  }

  isConstant(name: string): boolean {
    return ['pi', 'e', 'R', 'g', 'c', 'h', 'k_B', 'N_A'].includes(name);
  }

  missingOperatorLearner(left: Node, t: Token): ExprError {
    const a = this.source(left);
    const b = t.raw;
    const after = this.peek(1);
    const den = this.peek(2);
    let fix: string;
    let fixKey: LearnerMessage;
    if (left.type === 'number' && !left.paren && this.isOp(after, '/') && den.kind === 'num') {
      fix = `write a mixed number as ${a} + ${b}/${den.raw}`;
      fixKey = lm('input.fix.mixedNumber', { whole: a, num: b, den: den.raw });
    } else if (left.type === 'number' && !left.paren && /^\d{1,3}$/.test(left.raw) && /^\d{3}$/.test(b) && t.space) {
      fix = `write the number without spaces, as ${a}${b}, or ${a} * ${b} to multiply`;
      fixKey = lm('input.fix.digitGroupSpace', { a, b });
    } else {
      fix = `write ${a} * ${b}, or ${a}^${b} for a power`;
      fixKey = lm('input.fix.timesOrPower', { a, b });
    }
    return syntax(`missing operator between "${a}" and "${b}"`, t, fix, lm('input.missingOperator', { a, b }, fixKey));
  }

  tryBetween(arg: Node): Node | null {
    const saved = this.pos;
    const savedDepth = this.depth;
    try {
      this.next(); // in
      const lo = this.sub(5, { rangeStop: true });
      if (!this.isOp(this.peek(), '..')) {
        this.pos = saved;
        return null;
      }
      this.next();
      const hi = this.sub(5);
      return { type: 'between', arg, lo, hi, start: arg.start, end: hi.end };
    } catch (e) {
      if (!(e instanceof ExprError)) throw e;
      this.pos = saved;
      this.depth = savedDepth;
      return null;
    }
  }

  conversion(arg: Node): Node {
    const inTok = this.next();
    const t = this.peek();
    const startsUnit =
      t.kind === 'name' || this.isOp(t, '(') || (t.kind === 'num' && t.text === '1' && this.isOp(this.peek(1), '/'));
    if (!startsUnit) {
      if (t.kind === 'eof' || t.kind === 'kw' || (t.kind === 'op' && [')', ']', ','].includes(t.text))) {
        throw syntax(
          'a unit is missing after "in"',
          inTok,
          'write e.g. x in cm',
          lm('input.unitAfterIn', {}, lm('input.fix.inUnit')),
        );
      }
      throw syntax(
        `expected a unit, found ${foundText(t)}`,
        t,
        undefined,
        lm('input.expectedUnit', { found: foundMessage(t) }),
      );
    }
    this.enter(t);
    try {
      const start = t.start;
      const terms = this.unitProduct();
      const end = this.tokens[this.pos - 1].end;
      const unit = Unit.fromTerms(terms);
      return { type: 'convert', arg, unit, unitText: this.text.slice(start, end), start: arg.start, end };
    } finally {
      this.leave();
    }
  }

  // ---- units -------------------------------------------------------------

  /** A unit name with an optional power; returns the term. */
  unitFactorName(): [string, number] {
    const t = this.next();
    if (!isUnitSymbol(t.text)) {
      throw syntax(`"${t.text}" is not a known unit`, t, undefined, lm('input.unknownUnit', { unit: t.text }));
    }
    return [t.text, this.unitPower()];
  }

  unitPower(): number {
    if (!this.isOp(this.peek(), '^')) return 1;
    const caret = this.next();
    let opened = false;
    if (this.isOp(this.peek(), '(')) {
      this.next();
      opened = true;
    }
    let sign = 1;
    if (this.isOp(this.peek(), '-') || this.isOp(this.peek(), '+')) sign = this.next().text === '-' ? -1 : 1;
    const n = this.peek();
    if (n.kind !== 'num') {
      throw syntax(
        'the power of a unit must be a number',
        { start: caret.start, end: caret.end },
        'write e.g. m^2 or s^-1',
        lm('input.unitPower', {}, lm('input.fix.unitPower')),
      );
    }
    this.next();
    if (opened) this.expectClose(')', 'after the power', lm('input.context.afterPower'));
    return sign * n.value!;
  }

  /** The closing token of a group, vector or bracket (the learner key is built only on failure). */
  expect(token: string, context: 'parenthesis' | 'vector' | 'bracket' | 'index'): Token {
    const t = this.peek();
    if (this.isOp(t, token)) return this.next();
    return this.expectClose(token, `to close the ${context}`, lm(`input.context.${context}`));
  }

  expectClose(token: string, context: string, contextKey: LearnerMessage): Token {
    const t = this.peek();
    if (this.isOp(t, token)) return this.next();
    throw syntax(
      `expected "${token}" ${context}, found ${foundText(t)}`,
      t,
      undefined,
      lm('input.expected', { token, context: contextKey, found: foundMessage(t) }),
    );
  }

  /** Units read after a number: juxtaposition, "/" unit, "/" (unit group), learner "*" unit. */
  unitsAfterNumber(numberStart: number): { unit: Unit; end: number } {
    const terms: Array<[string, number]> = [this.unitFactorName()];
    for (;;) {
      const t = this.peek();
      if (this.unitStartsAt(0)) {
        terms.push(this.unitFactorName());
        continue;
      }
      if (this.isOp(t, '/') && this.isOp(this.peek(1), '(') && this.groupLooksLikeUnits(this.pos + 1)) {
        this.next();
        for (const [s, p] of this.unitGroup()) terms.push([s, -p]);
        continue;
      }
      if (
        this.isOp(t, '/') &&
        this.peek(1).kind === 'name' &&
        !this.isOp(this.peek(2), '(') &&
        isUnitSymbol(this.peek(1).text)
      ) {
        const name = this.peek(1).text;
        if (this.isVar(name)) {
          if (this.learner) break;
          const before = this.text.slice(numberStart, t.start).trim();
          throw syntax(
            `"${name}" is both a variable and a unit here`,
            this.peek(1),
            `for the unit write ${before} ${name}^-1; to divide by the variable write (${before}) / ${name}`,
            lm('input.variableAndUnit', { name }, lm('input.fix.variableAndUnit', { before, name })),
          );
        }
        this.next();
        const [s, p] = this.unitFactorName();
        terms.push([s, -p]);
        continue;
      }
      if (this.learner && this.isOp(t, '*') && this.unitStartsAt(1)) {
        this.next();
        terms.push(this.unitFactorName());
        continue;
      }
      break;
    }
    return { unit: Unit.fromTerms(terms), end: this.tokens[this.pos - 1].end };
  }

  /** Whether the "(" group at token index `open` reads as units only. */
  groupLooksLikeUnits(open: number): boolean {
    let depth = 0;
    let names = 0;
    for (let j = open; j < this.tokens.length; j++) {
      const t = this.tokens[j];
      const prev = this.tokens[j - 1];
      if (t.kind === 'eof') return false;
      if (t.kind === 'op') {
        if (t.text === '(') depth++;
        else if (t.text === ')') {
          depth--;
          if (depth === 0) return names > 0;
        } else if (!['^', '-', '*', '/'].includes(t.text)) return false;
        continue;
      }
      if (t.kind === 'name') {
        if (!isUnitSymbol(t.text) || this.isVar(t.text)) return false;
        names++;
        continue;
      }
      if (t.kind === 'num') {
        const p2 = this.tokens[j - 2];
        const afterPower =
          this.isOp(prev, '^') ||
          ((this.isOp(prev, '-') || this.isOp(prev, '+') || this.isOp(prev, '(')) &&
            p2 &&
            (this.isOp(p2, '^') || (this.isOp(p2, '(') && this.isOp(this.tokens[j - 3], '^'))));
        if (!afterPower) return false;
        continue;
      }
      return false;
    }
    return false;
  }

  /** "(" unit product ")" with an optional power applying to every term. */
  unitGroup(): Array<[string, number]> {
    const open = this.next();
    this.enter(open);
    try {
      const terms = this.unitProduct();
      this.expectClose(')', 'to close the unit', lm('input.context.unit'));
      const p = this.unitPower();
      return terms.map(([s, q]) => [s, q * p]);
    } finally {
      this.leave();
    }
  }

  unitFactor(): Array<[string, number]> {
    const t = this.peek();
    if (this.isOp(t, '(')) return this.unitGroup();
    if (t.kind === 'name') return [this.unitFactorName()];
    throw syntax(
      `expected a unit, found ${foundText(t)}`,
      t,
      undefined,
      lm('input.expectedUnit', { found: foundMessage(t) }),
    );
  }

  /** A unit product: an optional leading "1 /", factors joined by *, / or juxtaposition. */
  unitProduct(): Array<[string, number]> {
    const terms: Array<[string, number]> = [];
    let sign = 1;
    if (this.peek().kind === 'num' && this.peek().text === '1' && this.isOp(this.peek(1), '/')) {
      this.next();
      this.next();
      sign = -1;
    }
    for (const [s, p] of this.unitFactor()) terms.push([s, p * sign]);
    for (;;) {
      const t = this.peek();
      if (this.isOp(t, '*') || this.isOp(t, '/')) {
        this.next();
        const s = t.text === '/' ? -1 : 1;
        for (const [u, p] of this.unitFactor()) terms.push([u, p * s]);
        continue;
      }
      if (t.kind === 'name' || this.isOp(t, '(')) {
        for (const [u, p] of this.unitFactor()) terms.push([u, p]);
        continue;
      }
      return terms;
    }
  }

  // ---- operands ----------------------------------------------------------

  operand(noUnits: boolean): Node {
    const t = this.peek();
    if (t.kind === 'num') {
      this.next();
      // The normalised text: a superscript power prints as its digits.
      const node: NumberNode = { type: 'number', value: t.value!, raw: t.text, start: t.start, end: t.end };
      if (!noUnits && this.unitStartsAt(0)) {
        const { unit, end } = this.unitsAfterNumber(t.start);
        return { type: 'quantity', value: t.value!, raw: t.text, unit, start: t.start, end };
      }
      return node;
    }
    if (t.kind === 'name') return this.nameOrCall();
    if (t.kind === 'str') {
      this.next();
      return { type: 'string', value: t.string!, start: t.start, end: t.end };
    }
    if (t.kind === 'kw') {
      if (t.text === 'not') {
        if (!this.logic) throw this.conditionWordError(t);
        this.next();
        const arg = this.sub(4);
        return { type: 'unary', op: 'not', arg, start: t.start, end: arg.end };
      }
      throw syntax(`expected a value before "${t.text}"`, t, undefined, lm('input.valueBeforeWord', { word: t.text }));
    }
    if (t.kind === 'eof') {
      throw syntax('the expression ends too early: a value is missing', t, undefined, lm('input.endsEarly'));
    }
    // Operators in prefix position.
    if (t.text === '(') return this.group();
    if (t.text === '[') return this.brackets();
    if (t.text === '-' || t.text === '+') {
      this.next();
      const arg = this.sub(8, { noUnits });
      return { type: 'unary', op: t.text, arg, start: t.start, end: arg.end };
    }
    if (t.text === '√') {
      this.next();
      const arg = this.sub(8, { noUnits: true });
      return { type: 'call', name: 'sqrt', args: [arg], radical: true, start: t.start, end: arg.end };
    }
    if (t.text === '=') throw this.equals(t);
    if (t.text === '..') throw this.rangeError(t);
    throw syntax(
      `expected a value, found ${foundText(t)}`,
      t,
      undefined,
      lm('input.expectedValue', { found: foundMessage(t) }),
    );
  }

  nameOrCall(): Node {
    const t = this.next();
    const name = t.text;
    const open = this.peek();
    if (this.isOp(open, '(')) {
      let isCall: boolean;
      if (!this.learner) isCall = true;
      else {
        isCall =
          (isFunctionName(name) && !this.isVar(name)) ||
          (!open.space && !this.isVar(name) && !this.isConstant(name) && !t.respelled);
      }
      if (isCall) return this.call(t);
    } else if (isFunctionName(name) && !this.isVar(name) && (this.learner || this.namesGiven)) {
      throw syntax(
        `"${name}" is a function: put its argument in parentheses`,
        t,
        `write ${name}(...)`,
        lm('input.functionParens', { name }, lm('input.fix.callParens', { name })),
      );
    }
    const node: NameNode = { type: 'name', name, start: t.start, end: t.end };
    if (t.raw !== name) node.raw = t.raw;
    return node;
  }

  call(nameTok: Token): Node {
    const name = nameTok.text;
    const openIndex = this.pos;
    this.next();
    const args: Node[] = [];
    const aggregate = INDEX_AGGREGATES.has(name);
    const index = aggregate ? indexNameAfter(this.tokens, openIndex) : undefined;
    const addedIndex = index !== undefined && !this.known.has(index);
    if (addedIndex) this.known.add(index!);
    try {
      if (!this.isOp(this.peek(), ')')) {
        for (let k = 0; ; k++) {
          if (name === 'randvec' && k === 1) {
            args.push(this.randvecRange());
          } else if (aggregate && k === 2) {
            args.push(this.maybeRange());
          } else {
            const logic = k === 0 && (name === 'if' || name === 'count' || name === 'share');
            args.push(this.sub(0, { logic }));
          }
          const t = this.peek();
          if (this.isOp(t, ',')) {
            this.next();
            if (this.isOp(this.peek(), ')')) {
              throw syntax('a comma must be followed by another item', t, undefined, lm('input.commaNeedsItem'));
            }
            continue;
          }
          break;
        }
      }
      const close = this.isOp(this.peek(), ')')
        ? this.next()
        : this.expectClose(')', `to close ${name}(`, lm('input.context.call', { name }));
      if (aggregate && args.length === 3 && args[1].type !== 'name') {
        throw syntax(
          `the second argument of ${name} names the index`,
          args[1],
          `write e.g. ${name}(k^2, k, 1..n)`,
          lm('input.indexName', { name }, lm('input.fix.indexName', { name })),
        );
      }
      return { type: 'call', name, args, start: nameTok.start, end: close.end };
    } finally {
      if (addedIndex) this.known.delete(index!);
    }
  }

  randvecRange(): Node {
    const lo = this.sub(5, { rangeStop: true });
    if (!this.isOp(this.peek(), '..')) {
      throw syntax('randvec needs a range lo..hi as its second argument', lo, 'write e.g. randvec(2, -5..5)');
    }
    this.next();
    const hi = this.sub(5);
    return { type: 'range', lo, hi, start: lo.start, end: hi.end };
  }

  maybeRange(): Node {
    const lo = this.sub(0, { rangeStop: true });
    if (!this.isOp(this.peek(), '..')) return lo;
    this.next();
    const hi = this.sub(0);
    return { type: 'range', lo, hi, start: lo.start, end: hi.end };
  }

  index(target: Node): Node {
    const open = this.next();
    if (this.isOp(this.peek(), ']')) {
      throw syntax(
        'an index is missing between [ and ]',
        { start: open.start, end: this.peek().end },
        'write e.g. xs[1] for the first item',
      );
    }
    const index = this.sub(0);
    const t = this.peek();
    if (this.isOp(t, ',')) throw syntax('an index takes one number', t, 'for a matrix entry write M[i][j]');
    const close = this.expect(']', 'index');
    return { type: 'index', arg: target, index, start: target.start, end: close.end };
  }

  group(): Node {
    const open = this.next();
    if (this.isOp(this.peek(), ')')) {
      throw syntax(
        'empty parentheses',
        { start: open.start, end: this.peek().end },
        undefined,
        lm('input.emptyParens'),
      );
    }
    const items: Node[] = [this.sub(0)];
    while (this.isOp(this.peek(), ',')) {
      const comma = this.next();
      if (this.isOp(this.peek(), ')'))
        throw syntax('a comma must be followed by another item', comma, undefined, lm('input.commaNeedsItem'));
      items.push(this.sub(0));
    }
    if (items.length === 1) {
      const close = this.expect(')', 'parenthesis');
      const inner = items[0];
      inner.paren = true;
      inner.start = open.start;
      inner.end = close.end;
      return inner;
    }
    const close = this.expect(')', 'vector');
    return { type: 'vector', items, start: open.start, end: close.end };
  }

  brackets(): Node {
    const open = this.next();
    if (this.isOp(this.peek(), ']')) {
      throw syntax('empty brackets', { start: open.start, end: this.peek().end }, undefined, lm('input.emptyBrackets'));
    }
    const items: Node[] = [this.sub(0)];
    while (this.isOp(this.peek(), ',')) {
      const comma = this.next();
      if (this.isOp(this.peek(), ']'))
        throw syntax('a comma must be followed by another item', comma, undefined, lm('input.commaNeedsItem'));
      items.push(this.sub(0));
    }
    const close = this.expect(']', 'bracket');
    const span = { start: open.start, end: close.end };
    const isRow = (n: Node) => n.type === 'vector' && n.brackets === true && !n.paren;
    if (items.some(isRow)) {
      if (!items.every(isRow)) {
        throw syntax(
          'a matrix is a list of rows: every item must be a row in [ ]',
          span,
          'write e.g. [[1, 2], [3, 4]]',
          lm('input.matrixRows', {}, lm('input.fix.matrixExample')),
        );
      }
      const rows = items.map((r) => (r as VectorNode).items);
      const width = rows[0].length;
      const odd = items.find((r) => (r as VectorNode).items.length !== width) as VectorNode | undefined;
      if (odd) {
        throw syntax(
          `every row of a matrix must have ${width} items, but one has ${odd.items.length}`,
          odd,
          `give every row ${width} ${width === 1 ? 'item' : 'items'}, as in [[1, 2], [3, 4]]`,
          lm('input.matrixWidth', { n: width, found: odd.items.length }, lm('input.fix.matrixWidth', { n: width })),
        );
      }
      return { type: 'matrix', rows, ...span };
    }
    return { type: 'vector', items, brackets: true, ...span };
  }
}

/** A number, or arithmetic of numbers, pi, e and elementary calls: the terms a unit may follow. */
export function isNumericTerm(node: Node, vars: Set<string>): boolean {
  switch (node.type) {
    case 'number':
      return true;
    case 'unary':
      return node.op !== 'not' && isNumericTerm(node.arg, vars);
    case 'binary':
      return isNumericTerm(node.left, vars) && isNumericTerm(node.right, vars);
    case 'name':
      return (node.name === 'pi' || node.name === 'e') && !vars.has(node.name);
    case 'call':
      return ELEMENTARY.has(node.name) && node.args.length > 0 && node.args.every((a) => isNumericTerm(a, vars));
    default:
      return false;
  }
}

/** Reads a text into a syntax tree, or throws ExprError (code `syntax`). */
export function parseExpression(source: string, options: ParseOptions = {}): Node {
  const mode: Mode = options.mode ?? 'author';
  const { text, tokens: raw } = tokenize(source, { mode, primes: !!options.primes });
  const vars = new Set(options.names ?? []);
  let tokens = raw;
  const known = new Set(vars);
  if (mode === 'learner') {
    for (const k of indexNames(tokens)) known.add(k);
    tokens = learnerRewrite(tokens, known, vars, [...(options.constants ?? LEARNER_CONSTANTS)]);
  }
  if (tokens.length === 1) {
    throw syntax('the expression is empty', { start: 0, end: source.length }, undefined, lm('input.empty'));
  }
  const p = new Parser(text, tokens, { ...options, mode }, vars, known);
  p.enter({ start: 0, end: text.length });
  const node = p.expression(0, false);
  p.leave();
  const t = p.peek();
  if (t.kind !== 'eof') throw leftover(p, t);
  checkTreeDepth(node);
  return node;
}

function leftover(p: Parser, t: Token): ExprError {
  if (p.isOp(t, ',')) {
    const a = p.tokens[p.pos - 1];
    const b = p.peek(1);
    if (p.learner && a.kind === 'num' && b.kind === 'num' && !t.space && !b.space) {
      const group = /^\d{1,3}$/.test(a.raw) && /^\d{3}$/.test(b.raw);
      const fix = group
        ? `write ${a.raw}${b.raw} without a separator, or ${a.raw}.${b.raw} if you meant a decimal number`
        : `write ${a.raw}.${b.raw} for a decimal number`;
      const fixKey = lm(group ? 'input.fix.groupOrDecimal' : 'input.fix.decimalPoint', { a: a.raw, b: b.raw });
      return syntax('a comma separates items; decimals use a point', t, fix, lm('input.commaDecimal', {}, fixKey));
    }
    return syntax(
      'items separated by commas must be inside parentheses',
      t,
      'write a vector as (a, b)',
      lm('input.commaOutside', {}, lm('input.fix.vectorAB')),
    );
  }
  if (p.isOp(t, ')') || p.isOp(t, ']')) {
    const open = t.text === ')' ? '(' : '[';
    return syntax(
      `unmatched "${t.text}"`,
      t,
      `remove it or add the opening "${open}"`,
      lm('input.unmatched', { bracket: t.text }, lm('input.fix.unmatched', { open })),
    );
  }
  if (p.isOp(t, '=')) return p.equals(t);
  return syntax(`unexpected ${foundText(t)}`, t, undefined, lm('input.unexpected', { found: foundMessage(t) }));
}

/** Refuses a tree with a node deeper than the limit (long flat chains). */
function checkTreeDepth(root: Node): void {
  const stack: Array<[Node, number]> = [[root, 1]];
  while (stack.length) {
    const [node, d] = stack.pop()!;
    if (d > MAX_DEPTH) throw depthError(node);
    for (const c of childrenOf(node)) stack.push([c, d + 1]);
  }
}

/** Reads a unit text such as "m/s^2" (learner tokens, author rules, no variables). */
export function parseUnitText(source: string): Unit {
  const { text, tokens } = tokenize(source, { mode: 'learner', primes: false });
  if (tokens.length === 1)
    throw syntax('the unit is empty', { start: 0, end: source.length }, 'write a unit such as "m/s"');
  const p = new Parser(text, tokens, { mode: 'author' }, new Set(), new Set());
  const terms = p.unitProduct();
  const t = p.peek();
  if (t.kind !== 'eof') throw syntax(`unexpected ${foundText(t)} in the unit`, t);
  return Unit.fromTerms(terms);
}

/** The children of a node in reading order. */
export function childrenOf(node: Node): Node[] {
  switch (node.type) {
    case 'index':
      return [node.arg, node.index];
    case 'unary':
    case 'convert':
    case 'with-unit':
      return [node.arg];
    case 'binary':
    case 'logic':
      return [node.left, node.right];
    case 'compare':
      return node.args;
    case 'call':
      return node.args;
    case 'vector':
      return node.items;
    case 'matrix':
      return node.rows.flat();
    case 'range':
      return [node.lo, node.hi];
    case 'between':
      return [node.arg, node.lo, node.hi];
    default:
      return [];
  }
}

/** Pre-order walk. */
export function walk(node: Node, visit: (node: Node) => void): void {
  visit(node);
  for (const c of childrenOf(node)) walk(c, visit);
}

// ---- printing --------------------------------------------------------------

/** Print precedence of a node: 1 for conversions up to 10 for atoms. */
export function precedence(node: Node): number {
  switch (node.type) {
    case 'convert':
    case 'between':
      return 1;
    case 'logic':
      return node.op === 'or' ? 2 : 3;
    case 'unary':
      return node.op === 'not' ? 4 : 8;
    case 'compare':
    case 'range':
      return 5;
    case 'binary':
      return node.op === '+' || node.op === '-' ? 6 : node.op === '^' ? 9 : 7;
    case 'with-unit':
      return 7;
    default:
      return 10;
  }
}

/** Unit text in quantities: positive terms, then /sym for each negative one. */
function unitWords(unit: Unit): string {
  const pos = unit.factors.filter((f) => f.power > 0);
  const neg = unit.factors.filter((f) => f.power < 0);
  const term = (s: string, p: number) => (p === 1 ? s : `${s}^${p}`);
  if (!pos.length) return unit.factors.map((f) => `${f.symbol}^${f.power}`).join(' ');
  return pos.map((f) => term(f.symbol, f.power)).join(' ') + neg.map((f) => `/${term(f.symbol, -f.power)}`).join('');
}

/** Prints a tree back as text (notes, echoes, messages). */
export function expressionText(node: Node): string {
  const wrap = (n: Node, yes: boolean) => (yes ? `(${expressionText(n)})` : expressionText(n));
  switch (node.type) {
    case 'number':
      return node.raw;
    case 'quantity':
      return `${node.raw} ${unitWords(node.unit)}`;
    case 'name':
      return node.name;
    case 'string':
      return `"${node.value.replace(/[\\"]/g, (c) => '\\' + c)}"`;
    case 'unary':
      if (node.op === 'not') return `not ${wrap(node.arg, precedence(node.arg) < 4)}`;
      return `${node.op}${wrap(node.arg, precedence(node.arg) < 8)}`;
    case 'binary': {
      const p = precedence(node);
      const l = node.left;
      const r = node.right;
      if (node.op === '^') {
        const lw = l.type === 'quantity' || l.type === 'with-unit' || precedence(l) <= 9;
        return `${wrap(l, lw)} ^ ${wrap(r, precedence(r) < 8)}`;
      }
      const lw = precedence(l) < p || (node.op === '/' && (l.type === 'quantity' || l.type === 'with-unit'));
      return `${wrap(l, lw)} ${node.op} ${wrap(r, precedence(r) <= p)}`;
    }
    case 'logic': {
      const p = precedence(node);
      return `${wrap(node.left, precedence(node.left) < p)} ${node.op} ${wrap(node.right, precedence(node.right) <= p)}`;
    }
    case 'compare':
      return node.args.map((a, i) => (i ? ` ${node.ops[i - 1]} ` : '') + wrap(a, precedence(a) <= 5)).join('');
    case 'convert':
      return `${wrap(node.arg, precedence(node.arg) <= 1)} in ${node.unit.toString()}`;
    case 'with-unit':
      return `${wrap(node.arg, precedence(node.arg) < 7)} ${unitWords(node.unit)}`;
    case 'between':
      return `${expressionText(node.arg)} in ${expressionText(node.lo)}..${expressionText(node.hi)}`;
    case 'range':
      return `${expressionText(node.lo)}..${expressionText(node.hi)}`;
    case 'call':
      return `${node.name}(${node.args.map(expressionText).join(', ')})`;
    case 'vector':
      return node.brackets
        ? `[${node.items.map(expressionText).join(', ')}]`
        : `(${node.items.map(expressionText).join(', ')})`;
    case 'matrix':
      return `[${node.rows.map((r) => `[${r.map(expressionText).join(', ')}]`).join(', ')}]`;
    case 'index': {
      const plain = ['name', 'call', 'index', 'string', 'vector', 'matrix'].includes(node.arg.type);
      return `${wrap(node.arg, !plain)}[${expressionText(node.index)}]`;
    }
  }
}
