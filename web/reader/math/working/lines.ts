// The checks of a learner's working lines: in arithmetic every relation is
// checked exactly or to the rounding written, in algebra identities are
// checked at shared sample points, and the calculator keeps named values,
// shows each row's value and offers functions and equations to plot.

import { DEFAULT_WORDS } from '../../../i18n';
import {
  ExprError,
  forSeed,
  isFunctionName,
  lm,
  makeEnv,
  tryEvaluate,
  walk,
  type LearnerMessage,
  type Node,
  type Value,
} from '../../expr';
import { KEYWORDS } from '../../expr/names';
import { indexNames, tokenize } from '../../expr/tokens';
import { largestMagnitude, valuesClose } from '../closeness';
import { renderMessage, upperFirst } from '../messages';
import { exactEqual, exactOf, exactRoundsTo, type Exact } from './exact';
import { pairWords, placeWords, writtenPlace } from './places';
import { ALLOWANCES, LineProblem, readSide, type WorkingMode } from './reading';
import type { Binding, LineResult } from './result';
import { equationRow, functionRow, gluedFunction } from './rows';
import { readLabel, splitSides, type Relation } from './sides';

/** The mode a scratch row is checked in (arithmetic, algebra or calculator). */
export type { WorkingMode };

/** Options of a check: the book's log base, values bound above, and whether rows may be plotted. */
export interface WorkingOptions {
  readonly logBase?: 'e' | 10;
  readonly bound?: ReadonlyMap<string, Binding>;
  /** Calculator rows may be functions to plot. */
  readonly functions?: boolean;
  /** Calculator rows may also be equations in x and y (only with functions). */
  readonly equations?: boolean;
}

/** The longest line checked. */
export const MAX_LINE = 1000;
/** How many sample pairs an identity check wants. */
export const IDENTITY_PAIRS = 20;
/** How many sample points an identity check tries in all. */
export const IDENTITY_SAMPLES = 400;
/** How many agreeing pairs an identity check needs before it trusts the result. */
export const IDENTITY_MIN_PAIRS = 10;

const ACCEPTS: Readonly<Record<WorkingMode, string>> = {
  arithmetic: 'working.accepts.arithmetic',
  algebra: 'working.accepts.algebra',
  calculator: 'working.accepts.calculator',
};

/** The key of what a mode's scratch paper takes. */
export function acceptsKey(mode: WorkingMode): string {
  return ACCEPTS[mode];
}

/** What a mode's scratch paper takes, in English. */
export function acceptsText(mode: WorkingMode): string {
  return DEFAULT_WORDS.t(ACCEPTS[mode]);
}

const english = (m: LearnerMessage): string => upperFirst(renderMessage(DEFAULT_WORDS, m));

function result(status: LineResult['status'], learner: LearnerMessage, extra: Partial<LineResult> = {}): LineResult {
  return { status, message: english(learner), learner, ...extra };
}

function unreadable(problem: LineProblem, mode: WorkingMode): LineResult {
  const learner = lm('working.unreadable', { reason: problem.reason, accepts: lm(ACCEPTS[mode]) });
  const reason = problem.english ?? renderMessage(DEFAULT_WORDS, problem.reason);
  const out: LineResult = { status: 'unreadable', message: `${reason} ${acceptsText(mode)}`, learner };
  return mode === 'calculator' ? { ...out, letters: problem.letters } : out;
}

/** A line split into sides, continued from the line above and without its label. */
interface Prepared {
  readonly sides: string[];
  readonly relations: Relation[];
  readonly continued: boolean;
  readonly label?: { readonly name: string; readonly params?: readonly string[] };
}

function prepare(line: string, previous: string | undefined, mode: WorkingMode): Prepared {
  const { sides, relations } = splitSides(line);
  const s = [...sides];
  const r = [...relations];
  if (r.length && !s[0].trim()) {
    if (previous === undefined) throw new LineProblem(lm('working.reason.noLineAbove', { rel: r[0] }));
    const above = splitSides(previous);
    const last = above.sides[above.sides.length - 1].trim();
    if (!last)
      throw new LineProblem(
        lm('working.reason.emptyAbove', { rel: r[0], last: above.relations[above.relations.length - 1] ?? '=' }),
      );
    s[0] = last;
    return { sides: s, relations: r, continued: true };
  }
  if (r[0] === '=') {
    const label = readLabel(s[0], isFunctionName);
    // A word such as sinx is a function written without parentheses, not a label.
    if (label && !(mode === 'algebra' && !label.params && gluedFunction(label.name)))
      return { sides: s.slice(1), relations: r.slice(1), continued: false, label };
  }
  return { sides: s, relations: r, continued: false };
}

/** The letters an algebra line uses: single letters, indexed letters, words read letter by letter. */
function algebraLetters(sides: readonly string[]): Set<string> {
  const letters = new Set<string>();
  for (const side of sides) {
    let tokens;
    try {
      tokens = tokenize(side, { mode: 'learner', primes: true }).tokens;
    } catch {
      continue;
    }
    for (const t of tokens) {
      if (t.kind !== 'name' || isFunctionName(t.text) || t.text === 'pi' || t.text === 'e') continue;
      const bare = t.text.replace(/'+$/, '');
      if ([...bare].length === 1) letters.add(t.text);
      else if (/^[A-Za-z](\d+|_\w+)$/.test(bare)) {
        letters.add(t.text);
        letters.add(bare[0]);
      } else if (/^[A-Za-z]+$/.test(bare)) {
        const fn = gluedFunction(bare);
        if (fn) throw new LineProblem(lm('working.reason.gluedFunction', { fn, arg: bare.slice(fn.length) }));
        for (const c of bare) if (c !== 'e') letters.add(c);
      }
    }
  }
  return letters;
}

/** The largest absolute number literal among the trees. */
function largestLiteral(trees: readonly Node[]): number {
  let d = 0;
  for (const t of trees) {
    walk(t, (n) => {
      if (n.type === 'number') d = Math.max(d, Math.abs(n.value));
    });
  }
  return d;
}

/** Evaluates a side; undefined for no value. Throws LineProblem for an error or a value that is not a number. */
function sideNumber(
  tree: Node,
  vars: Record<string, Value | number>,
  mode: WorkingMode,
  logBase: 'e' | 10,
): number | undefined {
  const r = tryEvaluate(tree, makeEnv({ vars, allowance: ALLOWANCES[mode], logBase, primes: true }));
  if (r.status === 'error') throw new LineProblem(lm('working.reason.cannotWorkOut'));
  if (r.status === 'undefined') return undefined;
  if (r.value.kind !== 'number') throw new LineProblem(lm('working.reason.singleNumber'));
  return r.value.value;
}

/** Checks relations between sides without letters: exactly where it can, else to the rounding written. */
function numericCheck(
  trees: readonly Node[],
  p: Prepared,
  values: readonly (number | undefined)[],
  exact: readonly (Exact | undefined)[],
): LineResult {
  if (values.some((v) => v === undefined)) throw new LineProblem(lm('working.reason.noValue'));
  const d = largestLiteral(trees);
  const places = new Set<number>();
  for (let k = 0; k < p.relations.length; k++) {
    const a = values[k]!;
    const b = values[k + 1]!;
    const A = exact[k];
    const B = exact[k + 1];
    const scale = Math.max(d, Math.abs(a), Math.abs(b)) || 1;
    const roundsTo = (place: number): boolean =>
      A && B && Math.abs(place) <= 1000
        ? exactRoundsTo(A, B, place)
        : Math.abs(a - b) <= 0.5 * 10 ** place * (1 + 1e-9) + 1e-12 * scale;
    const pair = pairWords(k, p.relations.length, p.continued);
    if (p.relations[k] === '=') {
      const equal =
        A && B
          ? exactEqual(A, B)
          : Math.abs(a - b) <= 1e-12 * (d || 1) || Math.abs(a - b) <= 1e-14 * Math.max(Math.abs(a), Math.abs(b));
      if (equal) continue;
      const place = writtenPlace(trees[k + 1], false);
      return result(
        'differs',
        lm(place !== undefined && roundsTo(place) ? 'working.notExactlyEqual' : 'working.differ', { pair }),
      );
    }
    const place = writtenPlace(trees[k + 1], true);
    if (place === undefined) throw new LineProblem(lm('working.reason.roundedNumber'));
    places.add(place);
    if (!roundsTo(place)) return result('differs', lm('working.roundedDiffer', { place: placeWords(place), pair }));
  }
  if (places.size === 0) return result('holds', lm('working.holds'));
  if (places.size === 1) return result('holds', lm('working.holdsRounded', { place: placeWords([...places][0]) }));
  return result('holds', lm('working.holdsRoundingWritten'));
}

function namesOf(tree: Node, letters: ReadonlySet<string>, into: Set<string>): void {
  walk(tree, (n) => {
    if (n.type === 'name' && letters.has(n.name)) into.add(n.name);
  });
}

function lettersWords(letters: readonly string[]): LearnerMessage | string {
  if (!letters.length) return lm('working.theLetters');
  if (letters.length === 1) return letters[0];
  return lm('working.list', { first: letters.slice(0, -1).join(', '), last: letters[letters.length - 1] });
}

/** Checks an algebra line whose sides use letters: every relation must hold at shared random points. */
function identityCheck(
  trees: readonly Node[],
  p: Prepared,
  letters: ReadonlySet<string>,
  logBase: 'e' | 10,
): LineResult {
  const lineLetters = [...letters].sort();
  const rng = forSeed('fennwold', 'working', 0, 'equiv:working');
  const points: Record<string, number>[] = [];
  const pointAt = (j: number): Record<string, number> => {
    while (points.length <= j) points.push(Object.fromEntries(lineLetters.map((l) => [l, rng.uniform(-10, 10)])));
    return points[j];
  };
  const cache = trees.map(() => new Map<number, Value | undefined>());
  const valueAt = (side: number, j: number): Value | undefined => {
    const memo = cache[side];
    if (!memo.has(j)) {
      const r = tryEvaluate(
        trees[side],
        makeEnv({ vars: pointAt(j), allowance: ALLOWANCES.algebra, logBase, primes: true }),
      );
      if (r.status === 'error') throw new LineProblem(lm('working.reason.cannotWorkOut'));
      memo.set(j, r.status === 'value' ? r.value : undefined);
    }
    return memo.get(j);
  };
  const d = largestLiteral(trees);
  const used = new Set<string>();
  let partly = false;
  for (let k = 0; k < p.relations.length; k++) {
    const pairLetters = new Set<string>();
    namesOf(trees[k], letters, pairLetters);
    namesOf(trees[k + 1], letters, pairLetters);
    pairLetters.forEach((l) => used.add(l));
    const names = lettersWords([...pairLetters].sort());
    if (p.relations[k] === '≈') throw new LineProblem(lm('working.reason.approxLetters'));
    const pairs: Array<[Value, Value]> = [];
    for (let j = 0; j < IDENTITY_SAMPLES && pairs.length < IDENTITY_PAIRS; j++) {
      const a = valueAt(k, j);
      const b = valueAt(k + 1, j);
      if (a && b) pairs.push([a, b]);
      else if (a || b) partly = true;
    }
    if (pairs.length < IDENTITY_MIN_PAIRS) throw new LineProblem(lm('working.reason.tooFewValues', { names }));
    const scale = pairs.reduce((m, [a, b]) => Math.max(m, largestMagnitude(a), largestMagnitude(b)), d) || 1;
    if (!pairs.every(([a, b]) => valuesClose(a, b, scale))) {
      return result(
        'differs',
        lm('working.notIdentical', { pair: pairWords(k, p.relations.length, p.continued), names }),
      );
    }
  }
  if (partly) return result('holds', lm('working.holdsWhereDefined'));
  return result('holds', lm('working.holdsEverywhere', { names: lettersWords([...used].sort()) }));
}

/** Reads every side; a failure on a continued first side says the line above cannot be continued. */
function readAll(p: Prepared, read: (side: string) => Node): Node[] {
  return p.sides.map((side, i) => {
    try {
      return read(side);
    } catch (e) {
      if (i === 0 && p.continued && e instanceof LineProblem)
        throw new LineProblem(lm('working.reason.cannotContinue'));
      throw e;
    }
  });
}

function checkArithmeticOrAlgebra(
  line: string,
  mode: 'arithmetic' | 'algebra',
  previous: string | undefined,
  logBase: 'e' | 10,
): LineResult {
  const p = prepare(line, previous, mode);
  if (!p.relations.length) {
    return result(
      'note',
      p.label
        ? lm('working.noteLabel', { label: p.label.name + (p.label.params ? `(${p.label.params.join(', ')})` : '') })
        : lm('working.note'),
    );
  }
  if (p.sides.some((s) => !s.trim())) throw new LineProblem(lm('working.reason.emptySide'));
  const letters = mode === 'algebra' ? algebraLetters(p.sides) : new Set<string>();
  const trees = readAll(p, (side) => readSide(side, { mode, names: [...letters], known: letters, logBase }));
  const used = new Set<string>();
  trees.forEach((t) => namesOf(t, letters, used));
  if (used.size) return identityCheck(trees, p, letters, logBase);
  const values = trees.map((t) => sideNumber(t, {}, mode, logBase));
  return numericCheck(
    trees,
    p,
    values,
    trees.map((t) => exactOf(t, () => undefined)),
  );
}

/** How a calculator row's value is shown: 10 significant digits, shortest form, minus sign U+2212. */
export function calculatorNumber(x: number): string {
  if (Number.isSafeInteger(x) || !Number.isFinite(x)) return String(x).replace(/^-/, '−');
  const text = String(Number(Math.abs(x).toPrecision(10)));
  return x < 0 && Number(text) !== 0 ? `−${text}` : text;
}

function calculatorValueText(v: Value): string {
  if (v.kind === 'number') return calculatorNumber(v.value);
  if (v.kind === 'vector') return `(${v.items.map(calculatorNumber).join(', ')})`;
  if (v.kind === 'list')
    return `[${v.items.map((i) => (i.kind === 'number' ? calculatorNumber(i.value) : i.kind === 'string' ? `"${i.value}"` : String(i.value))).join(', ')}]`;
  return '';
}

/** Whether a line whose problem came before its sides were read still reads as mathematics. */
function rowLooksLikeMath(line: string, unboundLetter: boolean): boolean {
  if (unboundLetter) return /[\d+*×·÷/^([]/.test(line);
  return /\d/.test(line) && /[+\-−*×·÷/^([=≈~<>≤≥≠]/.test(line);
}

/** Single letters of a side that the calculator reads as names, unless written after a number with a space. */
function rowLetters(side: string): string[] {
  try {
    const tokens = tokenize(side, { mode: 'learner', primes: true }).tokens;
    const index = indexNames(tokens);
    return tokens
      .filter(
        (t, i) =>
          t.kind === 'name' &&
          /^[A-Za-z]'*$/.test(t.text) &&
          t.text !== 'e' &&
          !index.has(t.text) &&
          !(tokens[i - 1]?.kind === 'num' && t.space),
      )
      .map((t) => t.text);
  } catch {
    return [];
  }
}

const normalisePrimes = (name: string): string => name.replace(/[′’ʹ]/g, "'").replace(/″/g, "''");

function checkCalculator(
  line: string,
  previous: string | undefined,
  options: WorkingOptions,
  logBase: 'e' | 10,
): LineResult {
  const bound = options.bound ?? new Map<string, Binding>();
  const boundValues = new Map([...bound].map(([k, b]) => [k, b.value]));
  let p: Prepared;
  let trees: Node[];
  let labelName: string | undefined;
  try {
    p = prepare(line, previous, 'calculator');
    if (options.functions) {
      const ctx = { bound: boundValues, logBase, equations: !!options.equations };
      const whole = splitSides(line);
      const plot =
        (options.equations && whole.relations.length === 1 && whole.relations[0] === '='
          ? equationRow(line, whole.sides[0], whole.sides[1], p.label, ctx)
          : undefined) ??
        (!p.continued && !p.relations.length && p.sides.length === 1 && p.sides[0].trim()
          ? functionRow(p.label, p.sides[0], ctx)
          : undefined);
      if (plot)
        return result('function', lm(plot.kind === 'equation' ? 'working.equationRow' : 'working.functionRow'), {
          plot,
        });
    }
    if (p.label && !p.label.params) {
      const name = normalisePrimes(p.label.name);
      if (isFunctionName(name)) throw new LineProblem(lm('working.reason.reservedFunction', { name }));
      if (name === 'pi' || name === 'e') throw new LineProblem(lm('working.reason.reservedConstant', { name }));
      if (KEYWORDS.has(name)) throw new LineProblem(lm('working.reason.reservedWord', { name }));
      if (!/^[A-Za-z_][A-Za-z0-9_]*'*$/.test(name)) throw new LineProblem(lm('working.reason.nameLetters', { name }));
      labelName = name;
    }
    if (p.sides.some((s) => !s.trim())) throw new LineProblem(lm('working.reason.emptySide'));
    trees = readAll(p, (side) => {
      const names = [...new Set([...bound.keys(), ...rowLetters(side)])];
      return readSide(side, { mode: 'calculator', names, known: new Set(bound.keys()), logBase });
    });
  } catch (e) {
    if (e instanceof LineProblem && !rowLooksLikeMath(line, e.letters)) return result('note', lm('working.noteRow'));
    throw e;
  }
  const vars = Object.fromEntries(boundValues);
  const first = tryEvaluate(trees[0], makeEnv({ vars, allowance: ALLOWANCES.calculator, logBase, primes: true }));
  if (first.status === 'error') throw new LineProblem(lm('working.reason.cannotWorkOut'));
  if (first.status === 'undefined') throw new LineProblem(lm('working.reason.noValue'));
  const value = first.value;
  if (value.kind !== 'number' && value.kind !== 'vector' && value.kind !== 'list')
    throw new LineProblem(lm('working.reason.numberOrVector'));
  const exactBound = (name: string): Exact | undefined => bound.get(name)?.exact;
  const firstExact = value.kind === 'number' ? exactOf(trees[0], exactBound) : undefined;
  const binds =
    labelName === undefined
      ? undefined
      : { name: labelName, binding: firstExact ? { value, exact: firstExact } : { value } };
  const shown = calculatorValueText(value);
  const extra = binds ? { value: shown, binds } : { value: shown };
  if (!p.relations.length) return { status: 'value', message: shown, ...extra };
  const values = trees.map((t, i) =>
    i === 0 && value.kind === 'number' ? value.value : sideNumber(t, vars, 'calculator', logBase),
  );
  if (value.kind !== 'number') throw new LineProblem(lm('working.reason.singleNumber'));
  const checked = numericCheck(
    trees,
    p,
    values,
    trees.map((t) => exactOf(t, exactBound)),
  );
  return { ...checked, ...extra };
}

/** Checks one line against the line above it. */
export function checkLine(
  line: string,
  mode: WorkingMode,
  previous: string | undefined,
  options: WorkingOptions = {},
): LineResult {
  const logBase = options.logBase ?? 'e';
  try {
    if (/[)\]]['′’ʹ″]/.test(line)) throw new LineProblem(lm('working.reason.primeAfterBracket'), { letters: true });
    if (!line.trim()) return { status: 'empty', message: '' };
    if (line.length > MAX_LINE) throw new LineProblem(lm('working.reason.tooLong'));
    if (mode === 'calculator') return checkCalculator(line, previous, options, logBase);
    return checkArithmeticOrAlgebra(line, mode, previous, logBase);
  } catch (e) {
    if (e instanceof LineProblem) return unreadable(e, mode);
    if (e instanceof ExprError) return unreadable(new LineProblem(lm('working.reason.cannotWorkOut')), mode);
    throw e;
  }
}

/** Checks lines in order, each against the last non-blank line above and the values bound so far. */
export function checkLines(lines: readonly string[], mode: WorkingMode, options: WorkingOptions = {}): LineResult[] {
  const bound = new Map(options.bound ?? []);
  let previous: string | undefined;
  return lines.map((line) => {
    const r = checkLine(line, mode, previous, { ...options, bound });
    if (line.trim()) previous = line;
    if (r.binds) bound.set(r.binds.name, r.binds.binding);
    return r;
  });
}
