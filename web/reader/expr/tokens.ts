// Tokeniser of the expression language, with the learner-mode rewrites
// (Unicode operators, superscripts, x as a times sign, glued letters).

import { ExprError, lm, type LearnerMessage, type Span } from './errors';
import { INDEX_AGGREGATES, KEYWORDS, isFunctionName } from './names';
import { isUnitSymbol } from './units';

/** The kinds of token: number, name, text, operator, keyword and the end. */
export type TokenKind = 'num' | 'name' | 'str' | 'op' | 'kw' | 'eof';

/** One token with its place in the text, as written and as rewritten. */
export interface Token {
  kind: TokenKind;
  text: string;
  raw: string;
  start: number;
  end: number;
  space: boolean;
  value?: number;
  string?: string;
  /** The tokeniser changed the spelling (arcsin to asin and the like). */
  respelled?: boolean;
}

/** Who wrote the text: authors get the strict language, learners the forgiving rewrites. */
export type Mode = 'author' | 'learner';

/** How a text is split into tokens: the mode, and whether prime marks belong to names. */
export interface TokenOptions {
  mode: Mode;
  primes: boolean;
}

/** The longest answer a learner may type; longer ones are refused before reading. */
export const MAX_LEARNER_LENGTH = 1000;
/**
 * The longest author text read: a book's expression is refused before it is read at all when
 * longer, so that reading it stays quick whatever its shape.
 */
export const MAX_AUTHOR_LENGTH = 100000;

const LEARNER_DASHES = /[‐‑‒—﹣－]/g;
const PRIME_MARKS = new Set(["'", '′', '’', 'ʹ', '″']);
const CURLY_QUOTES = new Set(['“', '”', '„', '«', '»', '‘', '’']);
const SUPERSCRIPTS: Record<string, string> = {
  '⁰': '0',
  '¹': '1',
  '²': '2',
  '³': '3',
  '⁴': '4',
  '⁵': '5',
  '⁶': '6',
  '⁷': '7',
  '⁸': '8',
  '⁹': '9',
  '⁻': '-',
  '⁺': '+',
};

/** Unicode operators and letters read in learner mode: [ascii text, kind, author fix]. */
const UNICODE: Record<string, [string, 'op' | 'name', string]> = {
  '×': ['*', 'op', 'write *'],
  '·': ['*', 'op', 'write *'],
  '⋅': ['*', 'op', 'write *'],
  '÷': ['/', 'op', 'write /'],
  '−': ['-', 'op', 'write -'],
  '–': ['-', 'op', 'write -'],
  '√': ['√', 'op', 'write sqrt(...)'],
  '≤': ['<=', 'op', 'write <='],
  '≥': ['>=', 'op', 'write >='],
  '≠': ['!=', 'op', 'write !='],
  π: ['pi', 'name', 'write pi'],
  θ: ['theta', 'name', 'write theta'],
  ϑ: ['theta', 'name', 'write theta'],
  φ: ['phi', 'name', 'write phi'],
  ϕ: ['phi', 'name', 'write phi'],
  α: ['alpha', 'name', 'write alpha'],
  β: ['beta', 'name', 'write beta'],
  γ: ['gamma', 'name', 'write gamma'],
  δ: ['delta', 'name', 'write delta'],
  λ: ['lambda', 'name', 'write lambda'],
  ρ: ['rho', 'name', 'write rho'],
  σ: ['sigma', 'name', 'write sigma'],
  τ: ['tau', 'name', 'write tau'],
  ω: ['omega', 'name', 'write omega'],
};

const RESPELL: Record<string, string> = { arcsin: 'asin', arccos: 'acos', arctan: 'atan', arctg: 'atan', tg: 'tan' };
const SINGLE_OPS = new Set(['+', '-', '*', '/', '^', '(', ')', '[', ']', ',', '<', '>', '=']);

/** The ASCII operator at i, longest first ("**", "..", "<=", ">=", "==", "!=", then single characters). */
function asciiOp(text: string, i: number): string | undefined {
  const c = text[i];
  const d = text[i + 1];
  if (c === '*' && d === '*') return '**';
  if (d === '=' && (c === '<' || c === '>' || c === '=' || c === '!')) return c + d;
  return SINGLE_OPS.has(c) ? c : undefined;
}

function isNameStart(c: string): boolean {
  return (
    (c >= 'a' && c <= 'z') ||
    (c >= 'A' && c <= 'Z') ||
    c === '_' ||
    c === 'µ' ||
    c === 'μ' ||
    c === '\u03A9' ||
    c === '\u2126' ||
    c === '°' ||
    c === '℃' ||
    c === '℉'
  );
}
function isDigit(c: string): boolean {
  return c >= '0' && c <= '9';
}
function isNameChar(c: string): boolean {
  return isNameStart(c) || isDigit(c);
}

/** A token as an author message names it, the end of the text included. */
export function foundText(t: Token): string {
  return t.kind === 'eof' ? 'the end' : `"${t.raw}"`;
}
/** A token as a learner message names it, the end of the text included. */
export function foundMessage(t: Token): LearnerMessage {
  return t.kind === 'eof' ? lm('input.found.end') : lm('input.found.token', { token: t.raw });
}

function syntax(message: string, span: Span, fix?: string, learner?: LearnerMessage): ExprError {
  return new ExprError('syntax', message, { span, fix, learner });
}

/** The error for an "=" in an expression, with a fix that says to write only the value. */
export function equalsError(span: Span): ExprError {
  return syntax(
    '"=" cannot appear in an expression',
    span,
    'write only the value, without a name and =',
    lm('input.equals', {}, lm('input.fix.equals')),
  );
}

/** Reads a text into tokens; the last token is always `eof`. */
export function tokenize(source: string, opts: TokenOptions): { text: string; tokens: Token[] } {
  const learner = opts.mode === 'learner';
  let text = source;
  if (learner) {
    if (text.length > MAX_LEARNER_LENGTH) {
      throw syntax(
        `the answer is too long (more than ${MAX_LEARNER_LENGTH} characters)`,
        { start: MAX_LEARNER_LENGTH, end: text.length },
        'shorten it',
        lm('input.tooLong', { max: MAX_LEARNER_LENGTH }, lm('input.fix.shorten')),
      );
    }
    text = text.replace(/º/g, '°').replace(LEARNER_DASHES, '−');
  } else if (text.length > MAX_AUTHOR_LENGTH) {
    throw syntax(
      `the expression is too long (more than ${MAX_AUTHOR_LENGTH} characters)`,
      { start: MAX_AUTHOR_LENGTH, end: text.length },
      'shorten it, or split it into several variables',
    );
  }
  const tokens: Token[] = [];
  let i = 0;
  let space = false;
  const n = text.length;
  // Every token gets the same fields in the same order, so the engine keeps one shape for them.
  const push = (t: Omit<Token, 'space'>) => {
    tokens.push({
      kind: t.kind,
      text: t.text,
      raw: t.raw,
      start: t.start,
      end: t.end,
      space,
      value: t.value,
      string: t.string,
      respelled: t.respelled,
    });
    space = false;
  };
  while (i < n) {
    const c = text[i];
    if (c === ' ' || (c < '0' && /\s/.test(c)) || (c > '~' && /\s/.test(c))) {
      space = true;
      i++;
      continue;
    }
    const prev = tokens[tokens.length - 1];
    if (
      learner &&
      !opts.primes &&
      PRIME_MARKS.has(c) &&
      !space &&
      prev &&
      (prev.kind === 'name' || prev.text === ')' || prev.text === ']')
    ) {
      if (/(^|[^<>=!])=(?!=)/.test(text.slice(i + 1))) throw equalsError({ start: i, end: i + 1 });
    }
    if (c === '"' || c === "'") {
      if (learner) {
        throw syntax(
          'quotes are not part of an answer',
          { start: i, end: i + 1 },
          'type the value without quotes',
          lm('input.quotes', {}, lm('input.fix.noQuotes')),
        );
      }
      let j = i + 1;
      let out = '';
      for (;;) {
        if (j >= n || text[j] === '\n' || text[j] === '\r') {
          throw syntax(
            'the text has no closing quote',
            { start: i, end: j },
            `add the closing ${c}, as in ${c}HELLO${c}`,
          );
        }
        const d = text[j];
        if (d === c) break;
        if (d === '\\') {
          const e = text[j + 1];
          if (e === '"' || e === "'" || e === '\\') {
            out += e;
            j += 2;
            continue;
          }
          const shown = e === undefined ? '' : String.fromCodePoint(text.codePointAt(j + 1)!);
          throw syntax(
            `"\\${shown}" is not an escape in text`,
            { start: j, end: j + 1 + shown.length },
            'the only escapes are \\" \\\' and \\\\ (a backslash)',
          );
        }
        out += d;
        j++;
      }
      push({ kind: 'str', text: out, raw: text.slice(i, j + 1), start: i, end: j + 1, string: out });
      i = j + 1;
      continue;
    }
    if (c === '.' && text[i + 1] === '.') {
      push({ kind: 'op', text: '..', raw: '..', start: i, end: i + 2 });
      i += 2;
      continue;
    }
    if (isDigit(c) || (c === '.' && isDigit(text[i + 1] ?? ''))) {
      let j = i;
      while (j < n && isDigit(text[j])) j++;
      if (text[j] === '.' && isDigit(text[j + 1] ?? '')) {
        j++;
        while (j < n && isDigit(text[j])) j++;
      }
      if (text[j] === 'e' || text[j] === 'E') {
        let k = j + 1;
        if (text[k] === '+' || text[k] === '-') k++;
        if (isDigit(text[k] ?? '')) {
          while (k < n && isDigit(text[k])) k++;
          j = k;
        }
      }
      const raw = text.slice(i, j);
      push({ kind: 'num', text: raw, raw, start: i, end: j, value: Number(raw) });
      i = j;
      continue;
    }
    if (isNameStart(c)) {
      let j = i + 1;
      while (j < n && isNameChar(text[j])) j++;
      let name = text.slice(i, j);
      let hasPrimes = false;
      if (opts.primes) {
        while (j < n && PRIME_MARKS.has(text[j])) {
          name += text[j] === '″' ? "''" : "'";
          hasPrimes = true;
          j++;
        }
      }
      const raw = text.slice(i, j);
      if (!hasPrimes && KEYWORDS.has(name)) {
        push({ kind: 'kw', text: name, raw, start: i, end: j });
      } else if (learner && !hasPrimes && Object.hasOwn(RESPELL, name)) {
        push({ kind: 'name', text: RESPELL[name], raw, start: i, end: j, respelled: true });
      } else {
        push({ kind: 'name', text: name, raw, start: i, end: j });
      }
      i = j;
      continue;
    }
    if (SUPERSCRIPTS[c] !== undefined) {
      let j = i;
      let mapped = '';
      while (j < n && SUPERSCRIPTS[text[j]] !== undefined) mapped += SUPERSCRIPTS[text[j++]];
      const raw = text.slice(i, j);
      const ok = /^[+-]?\d+$/.test(mapped);
      if (!learner) {
        throw syntax(
          `"${c}" is not allowed in author expressions`,
          { start: i, end: i + 1 },
          ok ? `write ^${mapped}` : 'write ^n',
        );
      }
      if (!ok) {
        throw syntax(
          `"${raw}" is not a power`,
          { start: i, end: j },
          'write a power with digits, such as x^2 or s^-1',
          lm('input.notAPower', { text: raw }, lm('input.fix.powerDigits')),
        );
      }
      push({ kind: 'op', text: '^', raw, start: i, end: j });
      const digits = mapped.replace(/^[+-]/, '');
      if (mapped[0] === '-' || mapped[0] === '+') push({ kind: 'op', text: mapped[0], raw, start: i, end: j });
      push({ kind: 'num', text: digits, raw, start: i, end: j, value: Number(digits) });
      i = j;
      continue;
    }
    const uni = UNICODE[c];
    if (uni) {
      if (!learner) throw syntax(`"${c}" is not allowed in author expressions`, { start: i, end: i + 1 }, uni[2]);
      push({ kind: uni[1], text: uni[0], raw: c, start: i, end: i + 1 });
      i++;
      continue;
    }
    const op = asciiOp(text, i);
    if (op) {
      if (op === '**') {
        if (!learner)
          throw syntax('"**" is not allowed in author expressions', { start: i, end: i + 2 }, 'write ^ for powers');
        push({ kind: 'op', text: '^', raw: '**', start: i, end: i + 2 });
      } else {
        push({ kind: 'op', text: op, raw: op, start: i, end: i + op.length });
      }
      i += op.length;
      continue;
    }
    const ch = String.fromCodePoint(text.codePointAt(i)!);
    const span = { start: i, end: i + ch.length };
    if (!learner && CURLY_QUOTES.has(ch)) {
      throw syntax(`unexpected character "${ch}"`, span, 'write text in straight double quotes, as in "HELLO"');
    }
    let fix: string | undefined;
    let fixKey: LearnerMessage | undefined;
    if (ch === '|') [fix, fixKey] = ['write abs(...) for an absolute value', lm('input.fix.abs')];
    else if (ch === '≈' || ch === '~')
      [fix, fixKey] = [`type just the value, without ${ch}`, lm('input.fix.withoutSymbol', { symbol: ch })];
    else if (ch === '⟨' || ch === '⟩') [fix, fixKey] = ['write a vector as (2, 3)', lm('input.fix.vectorExample')];
    else if (ch === 'º') [fix, fixKey] = ['write ° for degrees', lm('input.fix.degrees')];
    else if (ch === ';')
      [fix, fixKey] = [
        'separate items with commas; write a matrix row by row, as [[1, 2], [3, 4]]',
        lm('input.fix.semicolon'),
      ];
    else if (!learner && /[‐‑‒—﹣－]/.test(ch)) fix = 'write -';
    throw syntax(`unexpected character "${ch}"`, span, fix, lm('input.unexpectedCharacter', { char: ch }, fixKey));
  }
  tokens.push({ kind: 'eof', text: '', raw: '', start: n, end: n, space });
  return { text, tokens };
}

/** Index names of sum, mean, count, seq and share calls: name(term, k, ...). */
export function indexNames(tokens: Token[]): Set<string> {
  const out = new Set<string>();
  for (let i = 0; i + 1 < tokens.length; i++) {
    const t = tokens[i];
    if (t.kind !== 'name' || !INDEX_AGGREGATES.has(t.text) || tokens[i + 1].text !== '(' || tokens[i + 1].kind !== 'op')
      continue;
    const k = indexNameAfter(tokens, i + 1);
    if (k) out.add(k);
  }
  return out;
}

/** The index name of the call whose "(" is at `open`, if it has one. */
export function indexNameAfter(tokens: Token[], open: number): string | undefined {
  let depth = 0;
  for (let j = open; j < tokens.length; j++) {
    const u = tokens[j];
    if (u.kind !== 'op') continue;
    if (u.text === '(' || u.text === '[') depth++;
    else if (u.text === ')' || u.text === ']') {
      depth--;
      if (depth === 0) return undefined;
    } else if (u.text === ',' && depth === 1) {
      const a = tokens[j + 1];
      const b = tokens[j + 2];
      if (a && b && a.kind === 'name' && b.kind === 'op' && b.text === ',') return a.text;
      return undefined;
    }
  }
  return undefined;
}

/** Splits a glued word into known names and constants, longest candidates first. */
export function splitGlued(word: string, candidates: string[]): string[] | null {
  const sorted = [...new Set(candidates)]
    .filter(Boolean)
    .sort((a, b) => b.length - a.length || (a < b ? -1 : a > b ? 1 : 0));
  const choice: Array<string | null> = new Array(word.length + 1).fill(null);
  const ok: boolean[] = new Array(word.length + 1).fill(false);
  ok[word.length] = true;
  for (let p = word.length - 1; p >= 0; p--) {
    for (const c of sorted) {
      if (word.startsWith(c, p) && ok[p + c.length]) {
        ok[p] = true;
        choice[p] = c;
        break;
      }
    }
  }
  if (!ok[0]) return null;
  const parts: string[] = [];
  for (let p = 0; p < word.length; p += choice[p]!.length) parts.push(choice[p]!);
  return parts.length >= 2 ? parts : null;
}

/** Learner rewrites after tokenising: x as a times sign and glued letters. */
export function learnerRewrite(
  tokens: Token[],
  known: Set<string>,
  variables: Set<string>,
  constants: readonly string[],
): Token[] {
  const out: Token[] = [];
  const constantSet = new Set(constants);
  const candidates = [...known, ...constants];
  for (let i = 0; i < tokens.length; i++) {
    const t = tokens[i];
    const prev = out[out.length - 1];
    const afterNumber = prev !== undefined && prev.kind === 'num';
    if (t.kind === 'name' && afterNumber && /^[xX]\d*$/.test(t.text) && !known.has(t.text[0]) && !known.has(t.text)) {
      const next = tokens[i + 1];
      if ((t.text === 'x' || t.text === 'X') && next.kind === 'num') {
        out.push({ ...t, kind: 'op', text: '*' });
        continue;
      }
      const m = /^[xX](\d+)$/.exec(t.text);
      if (m) {
        out.push({ ...t, kind: 'op', text: '*', end: t.start + 1, raw: t.raw.slice(0, 1) });
        let digits = m[1];
        let end = t.end;
        if (next.kind === 'num' && next.raw.startsWith('.') && !next.space) {
          digits += next.raw;
          end = next.end;
          i++;
        }
        out.push({
          kind: 'num',
          text: digits,
          raw: digits,
          start: t.start + 1,
          end,
          space: false,
          value: Number(digits),
        });
        continue;
      }
    }
    if (
      t.kind === 'name' &&
      !t.respelled &&
      !known.has(t.text) &&
      !constantSet.has(t.text) &&
      !isFunctionName(t.text)
    ) {
      const parts = splitGlued(t.text, candidates);
      const usable = parts && (!(afterNumber && isUnitSymbol(t.text)) || parts.every((p) => variables.has(p)));
      if (parts && usable) {
        let at = t.start;
        parts.forEach((p, k) => {
          out.push({ kind: 'name', text: p, raw: p, start: at, end: at + p.length, space: k === 0 ? t.space : false });
          at += p.length;
        });
        continue;
      }
    }
    out.push(t);
  }
  return out;
}
