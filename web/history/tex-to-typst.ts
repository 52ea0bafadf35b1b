// The TeX mathematics of a book (as the screen renders it) turned into Typst mathematics for the
// printed book: a recursive-descent parser over the formula builds a list of atoms and writes
// them out. What it cannot convert is a `TexError` with a message and a fix, never a guess.

/** A formula the converter cannot set, with what to do about it. */
export class TexError extends Error {
  constructor(
    message: string,
    readonly fix: string,
  ) {
    super(message);
    this.name = 'TexError';
  }
}

/** How a formula is set: `inline` sets fractions for running text. */
export interface TexOptions {
  readonly inline?: boolean;
}

type AtomKind =
  'atom' | 'space' | 'comma' | 'bar' | 'bar-open' | 'bar-close' | 'double-bar' | 'double-bar-open' | 'double-bar-close';

interface Atom {
  base: string;
  kind: AtomKind;
  primes: number;
  sub?: string;
  sup?: string;
  group: boolean;
  semicolon?: boolean;
}

const atom = (base: string, kind: AtomKind = 'atom', group = false): Atom => ({ base, kind, primes: 0, group });

const GREEK = [
  'alpha',
  'beta',
  'gamma',
  'delta',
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
];

/** LaTeX symbol names and their Typst names. */
const SYMBOLS: Readonly<Record<string, string>> = {
  ...Object.fromEntries(GREEK.map((g) => [g, g])),
  epsilon: 'epsilon.alt',
  varepsilon: 'epsilon',
  vartheta: 'theta.alt',
  varkappa: 'kappa.alt',
  varpi: 'pi.alt',
  varrho: 'rho.alt',
  varsigma: 'sigma.alt',
  phi: 'phi.alt',
  varphi: 'phi',
  cdot: 'dot.op',
  times: 'times',
  div: 'div',
  pm: 'plus.minus',
  mp: 'minus.plus',
  ast: '*',
  star: 'star.op',
  circ: 'compose',
  bullet: 'bullet',
  oplus: 'plus.o',
  otimes: 'times.o',
  cap: 'inter',
  cup: 'union',
  setminus: 'without',
  wedge: 'and',
  land: 'and',
  vee: 'or',
  lor: 'or',
  le: '<=',
  leq: '<=',
  ge: '>=',
  geq: '>=',
  ne: '!=',
  neq: '!=',
  approx: 'approx',
  sim: 'tilde.op',
  simeq: 'tilde.eq',
  cong: 'tilde.equiv',
  equiv: 'equiv',
  propto: 'prop',
  ll: '<<',
  gg: '>>',
  in: 'in',
  notin: 'in.not',
  ni: 'in.rev',
  subset: 'subset',
  subseteq: 'subset.eq',
  supset: 'supset',
  supseteq: 'supset.eq',
  perp: 'perp',
  parallel: 'parallel',
  mid: 'divides',
  models: 'models',
  to: '->',
  rightarrow: '->',
  leftarrow: '<-',
  gets: '<-',
  leftrightarrow: '<->',
  Rightarrow: '=>',
  Leftarrow: 'arrow.l.double',
  Leftrightarrow: '<=>',
  implies: '==>',
  iff: '<==>',
  mapsto: '|->',
  uparrow: 'arrow.t',
  downarrow: 'arrow.b',
  longrightarrow: '-->',
  longleftarrow: '<--',
  lnot: 'not',
  neg: 'not',
  forall: 'forall',
  exists: 'exists',
  nexists: 'exists.not',
  emptyset: 'emptyset',
  varnothing: 'emptyset',
  therefore: 'therefore',
  because: 'because',
  infty: 'infinity',
  partial: 'partial',
  nabla: 'nabla',
  ell: 'ell',
  hbar: 'planck',
  Re: 'Re',
  Im: 'Im',
  aleph: 'aleph',
  angle: 'angle',
  triangle: 'triangle.stroked.t',
  degree: 'degree',
  prime: 'prime',
  ldots: '...',
  dots: '...',
  cdots: 'dots.c',
  vdots: 'dots.v',
  ddots: 'dots.down',
  sum: 'sum',
  prod: 'product',
  int: 'integral',
  iint: 'integral.double',
  oint: 'integral.cont',
  bigcup: 'union.big',
  bigcap: 'inter.big',
  langle: 'chevron.l',
  rangle: 'chevron.r',
  lfloor: 'floor.l',
  rfloor: 'floor.r',
  lceil: 'ceil.l',
  rceil: 'ceil.r',
  lbrace: 'brace.l',
  rbrace: 'brace.r',
  vert: 'bar.v',
};

const OPERATORS = new Set(
  (
    'arccos arcsin arctan arg cos cosh cot coth csc deg det dim exp gcd hom inf ker lg lim liminf limsup ln log ' +
    'max min Pr sec sin sinh sup tan tanh'
  ).split(' '),
);
const SPACES: Readonly<Record<string, string>> = {
  ',': 'thin',
  ':': 'med',
  '>': 'med',
  ';': 'thick',
  ' ': 'space',
  quad: 'quad',
  qquad: 'wide',
  '!': '#h(-0.1667em)',
  thinspace: 'thin',
  medspace: 'med',
  thickspace: 'thick',
  enspace: 'space.en',
};
const IGNORED = new Set(['limits', 'nolimits', 'displaystyle', 'textstyle', 'scriptstyle', 'nonumber', 'notag']);
const ESCAPED: Readonly<Record<string, string>> = {
  '{': 'brace.l',
  '}': 'brace.r',
  '%': '%',
  _: '\\_',
  '&': '\\&',
  '#': '\\#',
  $: '\\$',
};
const STYLES: Readonly<Record<string, string>> = {
  vec: 'arrow',
  overrightarrow: 'arrow',
  overleftarrow: 'arrow.l',
  hat: 'hat',
  widehat: 'hat',
  tilde: 'tilde',
  widetilde: 'tilde',
  bar: 'macron',
  overline: 'overline',
  underline: 'underline',
  dot: 'dot',
  ddot: 'dot.double',
  acute: 'acute',
  grave: 'grave',
  breve: 'breve',
  check: 'caron',
  overbrace: 'overbrace',
  underbrace: 'underbrace',
  mathrm: 'upright',
  mathit: 'italic',
  mathbb: 'bb',
  mathcal: 'cal',
  mathfrak: 'frak',
  mathsf: 'sans',
  mathtt: 'mono',
  boldsymbol: 'bold',
  bm: 'bold',
};
const TEXTS: Readonly<Record<string, string | undefined>> = {
  text: undefined,
  textrm: undefined,
  mbox: undefined,
  textnormal: undefined,
  textup: undefined,
  textit: 'italic',
  textbf: 'bold',
  textsf: 'sans',
  texttt: 'mono',
};
const DELIMITERS: Readonly<Record<string, string>> = {
  '(': '(',
  ')': ')',
  '[': '[',
  ']': ']',
  '\\{': 'brace.l',
  '\\lbrace': 'brace.l',
  '\\}': 'brace.r',
  '\\rbrace': 'brace.r',
  '|': 'bar.v',
  '\\vert': 'bar.v',
  '\\|': 'bar.v.double',
  '\\Vert': 'bar.v.double',
  '\\lVert': 'bar.v.double',
  '\\rVert': 'bar.v.double',
  '\\lvert': 'bar.v',
  '\\rvert': 'bar.v',
  '\\langle': 'chevron.l',
  '\\rangle': 'chevron.r',
  '\\lfloor': 'floor.l',
  '\\rfloor': 'floor.r',
  '\\lceil': 'ceil.l',
  '\\rceil': 'ceil.r',
  '.': '',
  '/': '\\/',
};
const BIG = new Set(['big', 'Big', 'bigg', 'Bigg', 'bigl', 'Bigl', 'biggl', 'Biggl', 'bigr', 'Bigr', 'biggr', 'Biggr']);
const MATRICES: Readonly<Record<string, string>> = {
  matrix: '#none',
  smallmatrix: '#none',
  pmatrix: '"("',
  bmatrix: '"["',
  Bmatrix: '"{"',
  vmatrix: '"|"',
  Vmatrix: 'bar.v.double',
};
const LINES = new Set(['aligned', 'align', 'align*', 'gathered', 'gather', 'gather*', 'split']);
const CHARACTERS: Readonly<Record<string, string>> = {
  '/': '\\/',
  '<': 'lt',
  '>': 'gt',
  '"': '\\"',
  '@': '\\@',
  '#': '\\#',
  $: '\\$',
  '`': '\\`',
};

/** A Typst string literal of plain text. */
function typstString(text: string): string {
  let out = '"';
  for (const ch of text) {
    const code = ch.codePointAt(0)!;
    if (ch === '\\') out += '\\\\';
    else if (ch === '#') out += '\\u{23}';
    else if (ch === '@') out += '\\u{40}';
    else if (ch === '"') out += '\\"';
    else if (ch === '\n') out += '\\n';
    else if (ch === '\r') out += '\\r';
    else if (ch === '\t') out += '\\t';
    else if (code < 0x20 || code === 0x7f) out += `\\u{${code.toString(16)}}`;
    else out += ch;
  }
  return `${out}"`;
}

/** Where a list ends: the end of the formula, a closing brace, a cell or row break, or \right. */
type Stop = 'end' | 'brace' | 'cell' | 'right';

interface ListEnd {
  atoms: Atom[];
  /** What ended the list: "}", "&", "\\", "\end", "\right" or the end. */
  by: 'end' | '}' | '&' | '\\\\' | 'end-env' | 'right';
}

class Parser {
  pos = 0;
  constructor(
    readonly text: string,
    readonly inline: boolean,
  ) {}

  skip(): void {
    for (;;) {
      const ch = this.text[this.pos];
      if (ch === undefined) return;
      if (/\s/.test(ch)) this.pos += 1;
      else if (ch === '%') {
        const end = this.text.indexOf('\n', this.pos);
        this.pos = end < 0 ? this.text.length : end + 1;
      } else return;
    }
  }

  /** Reads a command name after a backslash at `pos`. */
  command(): string {
    const start = this.pos;
    if (this.text[start] !== '\\') throw new Error('not at a command');
    if (start + 1 >= this.text.length) {
      throw new TexError('the formula ends with a lone backslash', 'remove the trailing \\ or complete the command');
    }
    const letters = /^[A-Za-z]+\*?/.exec(this.text.slice(start + 1));
    this.pos = start + 1 + (letters ? letters[0].length : 1);
    return letters ? letters[0] : this.text[start + 1];
  }

  peekCommand(): string | undefined {
    if (this.text[this.pos] !== '\\') return undefined;
    const save = this.pos;
    try {
      return this.command();
    } finally {
      this.pos = save;
    }
  }

  /** A list of atoms up to what ends it. */
  list(stop: Stop): ListEnd {
    const atoms: Atom[] = [];
    const last = () => {
      const prev = atoms[atoms.length - 1];
      if (!prev || prev.kind === 'space') {
        const empty = atom('""');
        atoms.push(empty);
        return empty;
      }
      return prev;
    };
    for (;;) {
      this.skip();
      const ch = this.text[this.pos];
      if (ch === undefined) {
        if (stop === 'brace') throw new TexError('a { is never closed', 'add the missing }');
        if (stop === 'cell') throw new TexError('\\begin has no matching \\end', 'add the \\end{...}');
        if (stop === 'right')
          throw new TexError('\\left has no matching \\right', 'add \\right) (or the delimiter you need)');
        return { atoms, by: 'end' };
      }
      if (ch === '^' || ch === '_') {
        this.pos += 1;
        const target = last();
        const script = this.argument(ch === '^' ? 'a superscript' : 'a subscript', true);
        if (ch === '^') {
          if (target.sup !== undefined) {
            throw new TexError('a double superscript (x^a^b)', 'use braces: x^{a^b} or {x^a}^b');
          }
          target.sup = script;
        } else {
          if (target.sub !== undefined)
            throw new TexError('a double subscript (x_a_b)', 'use braces: x_{a_b} or {x_a}_b');
          target.sub = script;
        }
        continue;
      }
      if (ch === "'") {
        this.pos += 1;
        const prev = atoms[atoms.length - 1];
        if (prev && prev.kind !== 'space') prev.primes += 1;
        else atoms.push(atom('prime'));
        continue;
      }
      if (ch === '&') {
        if (stop !== 'cell') {
          throw new TexError('& outside an environment', 'use & only inside \\begin{aligned}, cases or a matrix');
        }
        this.pos += 1;
        return { atoms, by: '&' };
      }
      if (ch === '}') {
        if (stop !== 'brace') throw new TexError('a } closes nothing', 'remove it, or add the { it should close');
        this.pos += 1;
        return { atoms, by: '}' };
      }
      if (ch === '\\') {
        const name = this.peekCommand();
        if (name === '\\' && stop === 'cell') {
          this.command();
          return { atoms, by: '\\\\' };
        }
        if (name === 'end') {
          if (stop !== 'cell') throw new TexError('\\end has no matching \\begin', 'add the \\begin{...}');
          return { atoms, by: 'end-env' };
        }
        if (name === 'right') {
          if (stop !== 'right')
            throw new TexError('\\right has no matching \\left', 'add \\left before it, or remove it');
          return { atoms, by: 'right' };
        }
      }
      atoms.push(...this.item());
    }
  }

  /** One item of a list: a group, a number, a letter, a character or a command. */
  item(): Atom[] {
    const ch = this.text[this.pos];
    if (ch === '{') {
      this.pos += 1;
      return [this.groupAtom(this.list('brace').atoms)];
    }
    const number = /^\d+(?:\.\d+)?/.exec(this.text.slice(this.pos));
    if (number) {
      this.pos += number[0].length;
      return [atom(number[0])];
    }
    if (ch === '\\') return this.commandItem();
    this.pos += ch.length;
    if (/[A-Za-z]/.test(ch)) return [atom(ch)];
    if (ch === '|') return [atom('bar.v', 'bar')];
    if (ch === '‖') return [atom('bar.v.double', 'double-bar')];
    if (ch === ',') return [atom(',', 'comma')];
    if (ch === ';') return [{ ...atom(';', 'comma'), semicolon: true }];
    if (ch === '~') return [atom('space', 'space')];
    return [atom(CHARACTERS[ch] ?? ch)];
  }

  groupAtom(atoms: Atom[]): Atom {
    if (atoms.length === 0) return atom('""');
    if (atoms.length === 1 && atoms[0].kind === 'comma' && !atoms[0].semicolon) return atom('class("normal", comma)');
    const only = atoms[0];
    if (atoms.length === 1 && only.sub === undefined && only.sup === undefined && only.primes === 0) return only;
    return atom(assemble(atoms, true), 'atom', true);
  }

  /** An argument: a braced group, one digit, or one atom, written as Typst. */
  argument(what: string, script = false): string {
    this.skip();
    const ch = this.text[this.pos];
    if (ch === undefined || ch === '}' || ch === '&' || ch === '^' || ch === '_') {
      throw new TexError(`${what} is missing`, 'give it an argument, in braces if it is longer than one character');
    }
    if (ch === '{') {
      this.pos += 1;
      const atoms = this.list('brace').atoms;
      if (script && atoms.length === 1 && atoms[0].kind === 'atom' && atoms[0].base === 'compose' && !atoms[0].group) {
        return 'compose';
      }
      return assemble(atoms, true);
    }
    if (/\d/.test(ch)) {
      this.pos += 1;
      return ch;
    }
    const items = this.item();
    return assemble(items, true);
  }

  /** The raw text of a \text-like argument. */
  rawText(command: string): string {
    this.skip();
    if (this.text[this.pos] !== '{') {
      throw new TexError(`${command} needs its argument in braces`, `write ${command}{...}`);
    }
    this.pos += 1;
    let depth = 0;
    let out = '';
    const name = command.slice(1);
    const mathInside = () =>
      new TexError(
        `\\${name}{...} contains math or a command`,
        `keep \\${name}{...} to plain words and put math outside it`,
      );
    for (;;) {
      const ch = this.text[this.pos];
      if (ch === undefined) throw new TexError(`${command}{ is never closed`, 'add the missing }');
      if (ch === '}') {
        this.pos += 1;
        if (depth === 0) return out;
        depth -= 1;
        continue;
      }
      if (ch === '{') {
        depth += 1;
        this.pos += 1;
        continue;
      }
      if (ch === '$') throw mathInside();
      if (ch === '~') {
        out += '\u00a0';
        this.pos += 1;
        continue;
      }
      if (ch === '\\') {
        const next = this.text[this.pos + 1];
        if (next !== undefined && '{}%&#_$ '.includes(next)) {
          out += next;
          this.pos += 2;
          continue;
        }
        const sub = this.command();
        const literal: Record<string, string> = {
          textbackslash: '\\',
          textasciicircum: '^',
          textasciitilde: '~',
          '^': '^',
          '~': '~',
        };
        if (sub in literal) {
          out += literal[sub];
          if (/^[a-z]/.test(sub) && this.text[this.pos] === '{' && this.text[this.pos + 1] === '}') this.pos += 2;
          continue;
        }
        throw mathInside();
      }
      out += ch;
      this.pos += 1;
    }
  }

  delimiter(command: string): string {
    this.skip();
    const ch = this.text[this.pos];
    if (ch === undefined) {
      throw new TexError(`${command} needs a delimiter`, `write ${command}( or ${command}. for none`);
    }
    let token: string;
    if (ch === '\\') token = `\\${this.command()}`;
    else {
      token = ch;
      this.pos += ch.length;
    }
    if (token === '‖') return 'bar.v.double';
    const mapped = DELIMITERS[token];
    if (mapped === undefined) {
      throw new TexError(
        `${command}${token} is not a delimiter`,
        'use one of ( ) [ ] \\{ \\} | \\| \\langle \\rangle, or . for none',
      );
    }
    return mapped;
  }

  environment(): Atom {
    const name = this.braceName();
    const rows: string[][] = [];
    let row: string[] = [];
    const matrix = MATRICES[name];
    const lines = LINES.has(name);
    if (matrix === undefined && !lines && name !== 'cases') {
      throw new TexError(
        `\\begin{${name}} is not supported in print math`,
        'use aligned, cases, matrix, pmatrix, bmatrix, Bmatrix, vmatrix or Vmatrix',
      );
    }
    for (;;) {
      const end = this.list('cell');
      row.push(assemble(end.atoms, !lines));
      if (end.by === '&') continue;
      rows.push(row);
      row = [];
      if (end.by === 'end-env') break;
    }
    this.command();
    const closing = this.braceName();
    if (closing !== name)
      throw new TexError(`\\begin{${name}} is closed by \\end{${closing}}`, `close it with \\end{${name}}`);
    const last = rows[rows.length - 1];
    if (rows.length > 1 && last.length === 1 && last[0] === '') rows.pop();
    if (matrix !== undefined) {
      return atom(`mat(delim: ${matrix}, ${rows.map((r) => r.join(', ')).join('; ')})`);
    }
    if (name === 'cases') return atom(`cases(${rows.map((r) => r.join(' & ')).join(', ')})`);
    return atom(rows.map((r) => r.join(' & ')).join(' \\ '));
  }

  braceName(): string {
    this.skip();
    const match = /^\{([^{}]*)\}/.exec(this.text.slice(this.pos));
    if (!match) throw new TexError('\\begin has no matching \\end', 'add the \\end{...}');
    this.pos += match[0].length;
    return match[1].trim();
  }

  commandItem(): Atom[] {
    const name = this.command();
    if (name in ESCAPED) return [atom(ESCAPED[name])];
    if (name === '|') return [atom('bar.v.double', 'double-bar')];
    if (name === '\\') return [atom('\\', 'space')];
    if (name in SPACES) return [atom(SPACES[name], 'space')];
    if (IGNORED.has(name)) return [];
    if (name === 'lVert') return [atom('bar.v.double', 'double-bar-open')];
    if (name === 'rVert') return [atom('bar.v.double', 'double-bar-close')];
    if (name === 'Vert') return [atom('bar.v.double', 'double-bar')];
    if (name === 'lvert') return [atom('bar.v', 'bar-open')];
    if (name === 'rvert') return [atom('bar.v', 'bar-close')];
    if (name in SYMBOLS) return [atom(SYMBOLS[name])];
    if (OPERATORS.has(name)) return [atom(name)];
    if (name === 'frac' || name === 'dfrac' || name === 'tfrac' || name === 'cfrac') {
      const a = this.argument(`\\${name}'s numerator`);
      const b = this.argument(`\\${name}'s denominator`);
      const fraction = `frac(${a}, ${b})`;
      if (name === 'tfrac') return [atom(`inline(${fraction})`)];
      return [atom(this.inline ? fraction : `display(${fraction})`)];
    }
    if (name === 'binom' || name === 'dbinom' || name === 'tbinom') {
      const a = this.argument(`\\${name}'s numerator`);
      const b = this.argument(`\\${name}'s denominator`);
      return [atom(`binom(${a}, ${b})`)];
    }
    if (name === 'sqrt') {
      this.skip();
      if (this.text[this.pos] === '[') {
        const start = this.pos + 1;
        let depth = 0;
        let i = start;
        for (; i < this.text.length; i++) {
          const c = this.text[i];
          if (c === '{' || c === '[') depth += 1;
          else if (c === '}') depth -= 1;
          else if (c === ']') {
            if (depth === 0) break;
            depth -= 1;
          }
        }
        if (i >= this.text.length) throw new TexError('\\sqrt[ is never closed', 'add the missing ]');
        const index = assemble(new Parser(this.text.slice(start, i), this.inline).list('end').atoms, true);
        this.pos = i + 1;
        return [atom(`root(${index}, ${this.argument("\\sqrt's argument")})`)];
      }
      return [atom(`sqrt(${this.argument("\\sqrt's argument")})`)];
    }
    if (name === 'mathbf') return [atom(`bold(upright(${this.argument("\\mathbf's argument")}))`)];
    if (name in STYLES) return [atom(`${STYLES[name]}(${this.argument(`\\${name}'s argument`)})`)];
    if (name in TEXTS) {
      const text = typstString(this.rawText(`\\${name}`));
      const style = TEXTS[name];
      return [atom(style ? `${style}(${text})` : text)];
    }
    if (name === 'textbackslash') return [atom(typstString('\\'))];
    if (name === 'textasciicircum' || name === '^') return [atom(typstString('^'))];
    if (name === 'textasciitilde' || name === '~') return [atom(typstString('~'))];
    if (name === 'operatorname' || name === 'operatorname*') {
      const raw = this.rawText(`\\${name}`).trim();
      if (!/^[A-Za-z][A-Za-z0-9 ]*$/.test(raw)) {
        throw new TexError(
          `\\${name}{${raw}} must name an operator in letters`,
          `write \\${name}{name} with letters only`,
        );
      }
      return [atom(`op(${typstString(raw)}${name.endsWith('*') ? ', limits: #true' : ''})`)];
    }
    if (name === 'left') {
      const open = this.delimiter('\\left');
      const inner = this.list('right');
      this.command();
      const close = this.delimiter('\\right');
      const content = assemble(inner.atoms, true);
      if (open === 'bar.v' && close === 'bar.v') return [atom(`abs(${content})`)];
      if (open === 'bar.v.double' && close === 'bar.v.double') return [atom(`norm(${content})`)];
      // A bracket without its partner is escaped, or it would pair with the call's own parentheses.
      const lone = (d: string) => ((open === '' || close === '') && '()[]'.includes(d) && d !== '' ? `\\${d}` : d);
      return [atom(`lr(${[lone(open), content, lone(close)].filter((p) => p !== '').join(' ')})`)];
    }
    if (BIG.has(name)) {
      const d = this.delimiter(`\\${name}`);
      if (d === 'bar.v') return [atom('bar.v', 'bar')];
      if (d === 'bar.v.double') return [atom('bar.v.double', 'double-bar')];
      return d === '' ? [] : [atom(d)];
    }
    if (name === 'begin') return [this.environment()];
    throw new TexError(
      `\\${name} is not supported in print math`,
      `rewrite the formula without \\${name}; the print converter knows the common LaTeX math commands (fractions, roots, Greek letters, accents, \\left...\\right, matrices, cases, aligned)`,
    );
  }
}

const SIMPLE_SCRIPT = /^(?:[A-Za-z]|\d+(?:\.\d+)?|[A-Za-z][A-Za-z0-9]*(?:\.[A-Za-z0-9]+)*|"(?:[^"\\]|\\.)*")$/;
const script = (text: string) => (SIMPLE_SCRIPT.test(text) ? text : `(${text})`);

function write(a: Atom, nested: boolean): string {
  if (a.kind === 'comma' && a.sub === undefined && a.sup === undefined) {
    if (a.semicolon) return '\\;';
    return nested ? '\\,' : ',';
  }
  if (a.sup === 'compose' && a.sub === undefined) return `${a.base}${"'".repeat(a.primes)} degree`;
  if (a.group && (a.sub !== undefined || a.sup !== undefined)) {
    const parts = [
      a.base,
      ...(a.sup !== undefined ? [`t: ${a.sup}`] : []),
      ...(a.sub !== undefined ? [`b: ${a.sub}`] : []),
    ];
    return `attach(${parts.join(', ')})${"'".repeat(a.primes)}`;
  }
  let out = a.base + "'".repeat(a.primes);
  if (a.sub !== undefined) out += `_${script(a.sub)}`;
  if (a.sup !== undefined) out += `^${script(a.sup)}`;
  return out;
}

const FAMILY: Partial<Record<AtomKind, 'bar' | 'double'>> = {
  bar: 'bar',
  'bar-open': 'bar',
  'bar-close': 'bar',
  'double-bar': 'double',
  'double-bar-open': 'double',
  'double-bar-close': 'double',
};

// Brackets of a list that close nothing or are never closed, escaped so the typesetter reads them
// as characters rather than as an unbalanced group.
function balanceBrackets(atoms: readonly Atom[]): readonly Atom[] {
  const open: number[] = [];
  const lone = new Set<number>();
  atoms.forEach((a, i) => {
    if (a.group || a.kind !== 'atom') return;
    if (a.base === '(' || a.base === '[') open.push(i);
    else if (a.base === ')' || a.base === ']') {
      if (open.length > 0) open.pop();
      else lone.add(i);
    }
  });
  for (const i of open) lone.add(i);
  return lone.size === 0 ? atoms : atoms.map((a, i) => (lone.has(i) ? { ...a, base: `\\${a.base}` } : a));
}

/** Writes a list of atoms; `nested` is true inside a group or an argument. */
function assemble(list: readonly Atom[], nested: boolean): string {
  const atoms = balanceBrackets(list);
  const out: string[] = [];
  for (let i = 0; i < atoms.length; i++) {
    const a = atoms[i];
    const family = FAMILY[a.kind];
    if (family && !a.kind.endsWith('close') && a.sub === undefined && a.sup === undefined) {
      let j = i + 2;
      for (; j < atoms.length; j++) {
        const b = atoms[j];
        if (FAMILY[b.kind] === family && !b.kind.endsWith('open') && b.sub === undefined) break;
      }
      if (j < atoms.length) {
        const close = atoms[j];
        const inner = assemble(atoms.slice(i + 1, j), true);
        out.push(
          write(
            {
              base: `${family === 'bar' ? 'abs' : 'norm'}(${inner})`,
              kind: 'atom',
              primes: close.primes,
              sup: close.sup,
              group: false,
            },
            nested,
          ),
        );
        i = j;
        continue;
      }
    }
    out.push(write(a, nested));
  }
  return out.join(' ');
}

/** Converts a TeX formula to Typst mathematics; throws a `TexError` at the first fault. */
export function texToTypst(tex: string, options: TexOptions = {}): string {
  return assemble(new Parser(tex, options.inline === true).list('end').atoms, false);
}

/** The conversion, or the fault it stopped at; faults of the program itself still throw. */
export function tryTexToTypst(
  tex: string,
  options: TexOptions = {},
): { ok: true; typst: string } | { ok: false; error: TexError } {
  try {
    return { ok: true, typst: texToTypst(tex, options) };
  } catch (error) {
    if (error instanceof TexError) return { ok: false, error };
    throw error;
  }
}
