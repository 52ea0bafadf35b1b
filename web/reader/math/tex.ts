// TeX of syntax trees, and how a value's TeX is embedded into an author's
// formula or broken across lines.

import type { CompareOp } from '../expr/arith';
import { precedence as printPrecedence, type CallNode, type Node } from '../expr/parser';
import { texText } from './display';

const GREEK = new Set([
  'alpha',
  'beta',
  'gamma',
  'delta',
  'epsilon',
  'zeta',
  'eta',
  'theta',
  'iota',
  'kappa',
  'lambda',
  'mu',
  'nu',
  'xi',
  'pi',
  'rho',
  'sigma',
  'tau',
  'upsilon',
  'phi',
  'chi',
  'psi',
  'omega',
  'Gamma',
  'Delta',
  'Theta',
  'Lambda',
  'Xi',
  'Pi',
  'Sigma',
  'Upsilon',
  'Phi',
  'Psi',
  'Omega',
]);

/** Functions written with their own TeX operator names. */
const TEX_FUNCTIONS: Readonly<Record<string, string>> = {
  sin: '\\sin',
  cos: '\\cos',
  tan: '\\tan',
  asin: '\\arcsin',
  acos: '\\arccos',
  atan: '\\arctan',
  ln: '\\ln',
  log: '\\log',
  log10: '\\log_{10}',
  exp: '\\exp',
  min: '\\min',
  max: '\\max',
  det: '\\det',
  gcd: '\\gcd',
  Phi: '\\Phi',
  Phi_inv: '\\Phi^{-1}',
};

/** Calls whose value, raised to a power, needs parentheses round it. */
const PAREN_BASE_CALLS = new Set([
  ...Object.keys(TEX_FUNCTIONS),
  'factorial',
  'sum',
  'mean',
  'count',
  'if',
  'mod',
  'div',
  'binomial',
]);

const COMPARE_TEX: Readonly<Record<CompareOp, string>> = {
  '<': ' < ',
  '<=': ' \\le ',
  '>': ' > ',
  '>=': ' \\ge ',
  '==': ' = ',
  '!=': ' \\ne ',
};

/** A name as TeX: subscripts after an inner _, Greek letters as commands, longer names in \mathit. */
export function nameTex(name: string): string {
  const primes = /'*$/.exec(name)![0];
  const bare = name.slice(0, name.length - primes.length);
  const cut = bare.indexOf('_');
  let tex: string;
  if (cut > 0 && cut < bare.length - 1) tex = `${nameTex(bare.slice(0, cut))}_{${nameTex(bare.slice(cut + 1))}}`;
  else if (GREEK.has(bare)) tex = `\\${bare}`;
  else if ([...bare].length === 1) tex = bare;
  else tex = `\\mathit{${bare.replace(/_/g, '\\_')}}`;
  return tex + primes;
}

/** The TeX of a number literal's source text. */
function literalTex(raw: string): string {
  const m = /^([\d.]+)[eE]([+-]?)(\d+)$/.exec(raw);
  const fix = (mantissa: string): string => (mantissa.startsWith('.') ? `0${mantissa}` : mantissa);
  if (!m) return fix(raw);
  const digits = m[3].replace(/^0+(?=\d)/, '');
  return `${fix(m[1])} \\times 10^{${m[2] === '-' ? '-' : ''}${digits}}`;
}

/** Precedence in TeX: as in printing, with mod between sums and products. */
function precedence(node: Node): number {
  return node.type === 'call' && node.name === 'mod' ? 6.5 : printPrecedence(node);
}

const paren = (tex: string): string => `\\left(${tex}\\right)`;

/** Options of expressionTex: `textbook` writes number coefficients beside what they multiply. */
export interface TexOptions {
  readonly textbook?: boolean;
  /** A name's own TeX (a vector's arrow), or nothing for the usual one. */
  readonly nameTex?: (name: string) => string | undefined;
}

/** The TeX of a syntax tree. */
export function expressionTex(node: Node, options: TexOptions = {}): string {
  const tex = (n: Node): string => expressionTex(n, options);
  const below = (n: Node, p: number): string => (precedence(n) < p ? paren(tex(n)) : tex(n));
  const atMost = (n: Node, p: number): string => (precedence(n) <= p ? paren(tex(n)) : tex(n));
  switch (node.type) {
    case 'number':
      return literalTex(node.raw);
    case 'quantity':
      return `${literalTex(node.raw)}\\,${node.unit.toTex()}`;
    case 'with-unit':
      return `${below(node.arg, 10)}\\,${node.unit.toTex()}`;
    case 'name':
      return options.nameTex?.(node.name) ?? nameTex(node.name);
    case 'string':
      return texText(`“${node.value}”`);
    case 'unary':
      return node.op === 'not' ? `\\lnot ${below(node.arg, 4)}` : `${node.op}${below(node.arg, 8)}`;
    case 'binary':
      return binaryTex(node.op, node.left, node.right, !!node.implicit, options);
    case 'compare':
      return node.args.map((a, i) => (i ? COMPARE_TEX[node.ops[i - 1]] : '') + atMost(a, 5)).join('');
    case 'logic': {
      const p = precedence(node);
      return `${below(node.left, p)} \\;\\text{${node.op}}\\; ${atMost(node.right, p)}`;
    }
    case 'call':
      return callTex(node, options);
    case 'vector':
      return paren(node.items.map(tex).join(', '));
    case 'matrix':
      return `\\begin{pmatrix}${node.rows.map((r) => r.map(tex).join(' & ')).join(' \\\\ ')}\\end{pmatrix}`;
    case 'range':
      return `${tex(node.lo)}\\,..\\,${tex(node.hi)}`;
    case 'convert':
      return `${tex(node.arg)}\\;\\text{in}\\;${node.unit.toTex()}`;
    case 'between':
      return `${tex(node.lo)} \\le ${atMost(node.arg, 5)} \\le ${tex(node.hi)}`;
    case 'index': {
      const indices: Node[] = [];
      let base: Node = node;
      while (base.type === 'index') {
        indices.unshift(base.index);
        base = base.arg;
      }
      let head: string;
      if (base.type === 'name') {
        head = nameTex(base.name);
        if (head.includes('_')) head = `{${head}}`;
      } else head = paren(tex(base));
      return `${head}_{${indices.map(tex).join(', ')}}`;
    }
  }
}

function binaryTex(
  op: '+' | '-' | '*' | '/' | '^',
  left: Node,
  right: Node,
  implicit: boolean,
  options: TexOptions,
): string {
  const tex = (n: Node): string => expressionTex(n, options);
  if (op === '/') return `\\frac{${tex(left)}}{${tex(right)}}`;
  if (op === '^') {
    const parenBase =
      (left.type === 'call' && PAREN_BASE_CALLS.has(left.name)) ||
      left.type === 'quantity' ||
      left.type === 'with-unit' ||
      precedence(left) <= 9;
    return `${parenBase ? paren(tex(left)) : tex(left)}^{${tex(right)}}`;
  }
  if (op === '*') {
    const a = precedence(left) < 7 ? paren(tex(left)) : tex(left);
    const isDivision = right.type === 'binary' && right.op === '/';
    const b = precedence(right) <= 7 && !isDivision ? paren(tex(right)) : tex(right);
    const isCoefficient =
      left.type === 'number' || (left.type === 'unary' && left.op === '-' && left.arg.type === 'number');
    const factor = right.type === 'binary' && right.op === '^' ? right.left : right;
    const textbook =
      !!options.textbook &&
      isCoefficient &&
      (factor.type === 'name' || factor.type === 'call' || b.startsWith('\\left('));
    if ((implicit || textbook) && !/^[\d.]/.test(b))
      return /[A-Za-z]$/.test(a) && /^[A-Za-z]/.test(b) ? `${a} ${b}` : a + b;
    return `${a} \\cdot ${b}`;
  }
  const a = precedence(left) < 6 ? paren(tex(left)) : tex(left);
  const b = precedence(right) <= 6 ? paren(tex(right)) : tex(right);
  return `${a} ${op} ${b}`;
}

function operatorName(name: string): string {
  return TEX_FUNCTIONS[name] ?? `\\operatorname{${name.replace(/_/g, '\\_')}}`;
}

function callTex(node: CallNode, options: TexOptions): string {
  const tex = (n: Node): string => expressionTex(n, options);
  const args = node.args;
  const atMost = (n: Node, p: number): string => (precedence(n) <= p ? paren(tex(n)) : tex(n));
  const name = node.name;
  if ((name === 'sum' || name === 'mean' || name === 'count') && args.length === 1) {
    if (name === 'mean' && args[0].type === 'name') return `\\overline{${tex(args[0])}}`;
    return `\\operatorname{${name}}${paren(tex(args[0]))}`;
  }
  if ((name === 'sum' || name === 'mean' || name === 'count') && args.length === 3) {
    const [term, k, over] = args;
    const index = tex(k);
    if (name === 'count') {
      const set = over.type === 'range' ? `\\{${tex(over.lo)}, \\ldots, ${tex(over.hi)}\\}` : tex(over);
      return `\\#\\left\\{${index} \\in ${set} : ${tex(term)}\\right\\}`;
    }
    const op = name === 'sum' ? '\\sum' : '\\operatorname*{mean}';
    const limits =
      over.type === 'range' ? `_{${index}=${tex(over.lo)}}^{${tex(over.hi)}}` : `_{${index} \\in ${tex(over)}}`;
    return `${op}${limits} ${atMost(term, 6)}`;
  }
  switch (name) {
    case 'if':
      if (args.length === 3)
        return `\\begin{cases} ${tex(args[1])} & \\text{if } ${tex(args[0])} \\\\ ${tex(args[2])} & \\text{otherwise} \\end{cases}`;
      break;
    case 'mod':
      if (args.length === 2) return `${atMost(args[0], 7)} \\operatorname{mod} ${atMost(args[1], 7)}`;
      break;
    case 'div':
      if (args.length === 2) return `\\left\\lfloor \\frac{${tex(args[0])}}{${tex(args[1])}} \\right\\rfloor`;
      break;
    case 'factorial':
      if (args.length === 1) {
        const a = args[0];
        const negative = a.type === 'number' && a.value < 0;
        return `${precedence(a) < 10 || negative ? paren(tex(a)) : tex(a)}!`;
      }
      break;
    case 'binomial':
      if (args.length === 2) return `\\binom{${tex(args[0])}}{${tex(args[1])}}`;
      break;
    case 'list':
      return `\\left[${args.map(tex).join(', ')}\\right]`;
    case 'sqrt':
      if (args.length === 1) return `\\sqrt{${tex(args[0])}}`;
      break;
    case 'abs':
      if (args.length === 1) return `\\left|${tex(args[0])}\\right|`;
      break;
    case 'norm':
      if (args.length === 1) return `\\left\\lVert ${tex(args[0])}\\right\\rVert`;
      break;
  }
  return `${operatorName(name)}${paren(args.map(tex).join(', '))}`;
}

/** Whether a value's TeX can stand anywhere without parentheses. */
export function isAtomicTex(tex: string): boolean {
  const t = tex.trim();
  if (/^\d+(?:\\,\d+)*(?:\.\d+)?$/.test(t)) return true;
  if (/^\\text\{[^{}]*\}$/.test(t)) return true;
  if (/^\\begin\{pmatrix\}[\s\S]*\\end\{pmatrix\}$/.test(t)) return true;
  return t.startsWith('\\left(') && t.endsWith('\\right)') && closingLeftAt(t, 0) === t.length - '\\right)'.length;
}

/** Where the \right that closes the \left at `from` starts, or -1. */
function closingLeftAt(tex: string, from: number): number {
  let depth = 0;
  for (let i = from; i < tex.length; i++) {
    if (tex.startsWith('\\left', i) && !/[A-Za-z]/.test(tex[i + 5] ?? '')) depth++;
    else if (tex.startsWith('\\right', i) && !/[A-Za-z]/.test(tex[i + 6] ?? '')) {
      depth--;
      if (depth === 0) return i;
    }
  }
  return -1;
}

/** What may stand before a negative value without parentheses round it. */
const OPENS_BEFORE =
  /(?:[=([{,;:<>&|^_!]|\\\\|\\|\\text\{[^{}]*\}|\\(?:le|leq|ge|geq|ne|neq|lt|gt|approx|sim|simeq|equiv|cong|propto|to|gets|mapsto|rightarrow|leftarrow|Rightarrow|Leftarrow|Leftrightarrow|implies|iff|in|quad|qquad|colon|mid|vert|lvert|langle|lbrace))$/;

/** The TeX to put between two pieces of an author's formula for a value: braced, parenthesised where needed. */
export function embedValueTex(before: string, valueTex: string, after: string): string {
  const v = valueTex.trim();
  if (isAtomicTex(v)) return `{${v}}`;
  const wrapped = `{\\left(${v}\\right)}`;
  if (/^\s*[\^_'!]/.test(after)) return wrapped;
  const head = before.trimEnd();
  if (v.startsWith('-') && !(head === '' || OPENS_BEFORE.test(head))) return wrapped;
  if (/(?:\/|\\div|\\over|\d|\.)$/.test(head)) return wrapped;
  return `{${v}}`;
}

/** Splits a long list's TeX (four items or more) into pieces for line breaking; undefined otherwise. */
export function splitTexList(tex: string): string[] | undefined {
  const t = tex.trim();
  const pairs: Array<[string, string]> = [
    ['\\left[', '\\right]'],
    ['\\left(', '\\right)'],
  ];
  const pair = pairs.find(([open, close]) => t.startsWith(open) && t.endsWith(close));
  if (!pair) return undefined;
  const [open, close] = pair;
  const inner = t.slice(open.length, t.length - close.length);
  const items: string[] = [];
  let depth = 0;
  let from = 0;
  for (let i = 0; i < inner.length; i++) {
    const c = inner[i];
    if (c === '{' || (inner.startsWith('\\left', i) && !/[A-Za-z]/.test(inner[i + 5] ?? ''))) depth++;
    else if (c === '}' || (inner.startsWith('\\right', i) && !/[A-Za-z]/.test(inner[i + 6] ?? ''))) depth--;
    else if (c === '\\') i++;
    else if (c === ',' && depth === 0) {
      items.push(inner.slice(from, i).trim());
      from = i + 1;
    }
  }
  items.push(inner.slice(from).trim());
  if (items.length < 4) return undefined;
  return items.map((item, i) => (i === 0 ? open : '') + item + (i < items.length - 1 ? ',' : close));
}
