// A TeX formula as plain Unicode text, for screen readers, titles and search.
// One left-to-right pass; unknown commands keep their argument or their name.

const SYMBOLS: Record<string, string> = {
  // Greek letters
  alpha: 'α',
  beta: 'β',
  gamma: 'γ',
  delta: 'δ',
  epsilon: 'ϵ',
  varepsilon: 'ε',
  zeta: 'ζ',
  eta: 'η',
  theta: 'θ',
  vartheta: 'ϑ',
  iota: 'ι',
  kappa: 'κ',
  lambda: 'λ',
  mu: 'μ',
  nu: 'ν',
  xi: 'ξ',
  pi: 'π',
  varpi: 'ϖ',
  rho: 'ρ',
  varrho: 'ϱ',
  sigma: 'σ',
  varsigma: 'ς',
  tau: 'τ',
  upsilon: 'υ',
  phi: 'ϕ',
  varphi: 'φ',
  chi: 'χ',
  psi: 'ψ',
  omega: 'ω',
  Gamma: 'Γ',
  Delta: 'Δ',
  Theta: 'Θ',
  Lambda: 'Λ',
  Xi: 'Ξ',
  Pi: 'Π',
  Sigma: 'Σ',
  Upsilon: 'Υ',
  Phi: 'Φ',
  Psi: 'Ψ',
  Omega: 'Ω',
  // operators
  times: '×',
  cdot: '·',
  div: '÷',
  pm: '±',
  mp: '∓',
  ast: '∗',
  star: '⋆',
  circ: '∘',
  bullet: '•',
  // relations
  le: '≤',
  leq: '≤',
  ge: '≥',
  geq: '≥',
  ne: '≠',
  neq: '≠',
  approx: '≈',
  sim: '∼',
  simeq: '≃',
  cong: '≅',
  equiv: '≡',
  propto: '∝',
  ll: '≪',
  gg: '≫',
  perp: '⊥',
  parallel: '∥',
  in: '∈',
  notin: '∉',
  ni: '∋',
  subset: '⊂',
  subseteq: '⊆',
  supset: '⊃',
  supseteq: '⊇',
  mid: '∣',
  // arrows
  to: '→',
  rightarrow: '→',
  leftarrow: '←',
  gets: '←',
  leftrightarrow: '↔',
  Rightarrow: '⇒',
  Leftarrow: '⇐',
  Leftrightarrow: '⇔',
  implies: '⟹',
  iff: '⟺',
  mapsto: '↦',
  // sets and logic
  cup: '∪',
  cap: '∩',
  emptyset: '∅',
  varnothing: '∅',
  forall: '∀',
  exists: '∃',
  neg: '¬',
  land: '∧',
  lor: '∨',
  wedge: '∧',
  vee: '∨',
  setminus: '∖',
  // big operators
  sum: '∑',
  prod: '∏',
  int: '∫',
  oint: '∮',
  // dots
  ldots: '…',
  cdots: '⋯',
  dots: '…',
  vdots: '⋮',
  ddots: '⋱',
  // delimiters
  vert: '|',
  lvert: '|',
  rvert: '|',
  Vert: '‖',
  lVert: '‖',
  rVert: '‖',
  langle: '⟨',
  rangle: '⟩',
  lbrace: '{',
  rbrace: '}',
  lbrack: '[',
  rbrack: ']',
  lfloor: '⌊',
  rfloor: '⌋',
  lceil: '⌈',
  rceil: '⌉',
  // other symbols
  infty: '∞',
  partial: '∂',
  nabla: '∇',
  degree: '°',
  angle: '∠',
  ell: 'ℓ',
  hbar: 'ℏ',
  Re: 'ℜ',
  Im: 'ℑ',
  aleph: 'ℵ',
  prime: '′',
  // function names stay words
  sin: 'sin',
  cos: 'cos',
  tan: 'tan',
  cot: 'cot',
  sec: 'sec',
  csc: 'csc',
  arcsin: 'arcsin',
  arccos: 'arccos',
  arctan: 'arctan',
  sinh: 'sinh',
  cosh: 'cosh',
  tanh: 'tanh',
  ln: 'ln',
  log: 'log',
  exp: 'exp',
  lim: 'lim',
  max: 'max',
  min: 'min',
  det: 'det',
  dim: 'dim',
  gcd: 'gcd',
};

const ACCENTS: Record<string, string> = {
  vec: '\u20d7',
  overrightarrow: '\u20d7',
  hat: '\u0302',
  widehat: '\u0302',
  bar: '\u0304',
  overline: '\u0304',
  dot: '\u0307',
  ddot: '\u0308',
  tilde: '\u0303',
  widetilde: '\u0303',
};

const SPACES = new Set(['quad', 'qquad']);
const SIZERS = new Set(['left', 'right', 'big', 'Big', 'bigg', 'Bigg', 'bigl', 'bigr', 'Bigl', 'Bigr', 'middle']);

/** Characters that have a superscript form, with that form. */
export const SUPERSCRIPT: Readonly<Record<string, string>> = {
  '0': '⁰',
  '1': '¹',
  '2': '²',
  '3': '³',
  '4': '⁴',
  '5': '⁵',
  '6': '⁶',
  '7': '⁷',
  '8': '⁸',
  '9': '⁹',
  '+': '⁺',
  '−': '⁻',
  '=': '⁼',
  '(': '⁽',
  ')': '⁾',
  n: 'ⁿ',
  i: 'ⁱ',
};
/** Characters that have a subscript form, with that form. */
export const SUBSCRIPT: Readonly<Record<string, string>> = {
  '0': '₀',
  '1': '₁',
  '2': '₂',
  '3': '₃',
  '4': '₄',
  '5': '₅',
  '6': '₆',
  '7': '₇',
  '8': '₈',
  '9': '₉',
  '+': '₊',
  '−': '₋',
  '=': '₌',
  '(': '₍',
  ')': '₎',
};
const BLACKBOARD: Record<string, string> = { R: 'ℝ', N: 'ℕ', Z: 'ℤ', Q: 'ℚ', C: 'ℂ' };

const isLetter = (c: string | undefined) => c !== undefined && /[A-Za-z]/.test(c);
const codePoints = (s: string) => [...s];

/** A side of a fraction needs no parentheses when it is one character or a plain number. */
function bare(text: string): boolean {
  return codePoints(text.replace(/\p{M}/gu, '')).length === 1 || /^[0-9.]+$/.test(text);
}

/**
 * How deeply groups, scripts and commands may nest before the rest of a formula is kept as
 * written: a book's formula must not be able to exhaust the stack.
 */
export const MAX_TEX_NESTING = 200;

class TexReader {
  private i = 0;
  constructor(
    private readonly s: string,
    private depth = 0,
  ) {}

  /** Converts everything up to the end, or up to the closing brace when `inGroup`. */
  run(inGroup = false): string {
    let out = '';
    while (this.i < this.s.length) {
      const c = this.s[this.i];
      if (c === '}') {
        this.i++;
        if (inGroup) return out;
        continue;
      }
      out += this.token();
    }
    return out;
  }

  private token(): string {
    if (this.depth >= MAX_TEX_NESTING) {
      const rest = this.s.slice(this.i);
      this.i = this.s.length;
      return rest;
    }
    this.depth++;
    try {
      return this.readToken();
    } finally {
      this.depth--;
    }
  }

  private readToken(): string {
    const c = this.s[this.i];
    if (c === '{') {
      this.i++;
      return this.run(true);
    }
    if (c === '^' || c === '_') {
      this.i++;
      return this.script(c, this.argument());
    }
    if (c === '\\') return this.command();
    this.i++;
    if (/\s/.test(c)) return ' ';
    if (c === '-') return '−';
    if (c === '~') return ' ';
    if (c === '&') return ', ';
    return c;
  }

  private skipSpaces(): void {
    while (this.i < this.s.length && /\s/.test(this.s[this.i])) this.i++;
  }

  /** The next argument: a group, a command or one character. */
  private argument(): string {
    this.skipSpaces();
    if (this.i >= this.s.length) return '';
    if (this.s[this.i] === '}') return '';
    return this.token();
  }

  private script(kind: '^' | '_', arg: string): string {
    const map = kind === '^' ? SUPERSCRIPT : SUBSCRIPT;
    const cps = codePoints(arg);
    if (cps.length > 0 && cps.every((ch) => map[ch] !== undefined)) return cps.map((ch) => map[ch]).join('');
    if (cps.length > 0 && cps.every((ch) => ch === '′' || ch === "'")) return arg;
    return cps.length > 1 ? `${kind}(${arg})` : `${kind}${arg}`;
  }

  private readName(): string {
    const start = this.i;
    while (isLetter(this.s[this.i])) this.i++;
    return this.s.slice(start, this.i);
  }

  /** A delimiter after \left, \right, \big and the like. */
  private delimiter(): string {
    this.skipSpaces();
    const c = this.s[this.i];
    if (c === undefined) return '';
    if (c === '.') {
      this.i++;
      return '';
    }
    if (c === '\\') {
      const next = this.s[this.i + 1];
      if (next === '{' || next === '}') {
        this.i += 2;
        return next;
      }
      if (next === '|') {
        this.i += 2;
        return '‖';
      }
      return this.command();
    }
    this.i++;
    return c;
  }

  private command(): string {
    this.i++; // the backslash
    const next = this.s[this.i];
    if (next === undefined) return '';
    if (!isLetter(next)) {
      this.i++;
      if (next === '\\') return '; ';
      if (next === ',' || next === ';' || next === ':' || next === '>' || next === ' ') return ' ';
      if (next === '!') return '';
      if (next === '|') return '‖';
      return next;
    }
    const name = this.readName();
    if (SPACES.has(name)) return ' ';
    if (Object.prototype.hasOwnProperty.call(SYMBOLS, name)) return SYMBOLS[name];
    if (Object.prototype.hasOwnProperty.call(ACCENTS, name)) return this.argument() + ACCENTS[name];
    if (name === 'frac' || name === 'dfrac' || name === 'tfrac') {
      const a = this.argument();
      const b = this.argument();
      const side = (t: string) => (bare(t) ? t : `(${t})`);
      return `${side(a)}/${side(b)}`;
    }
    if (name === 'sqrt') {
      let index: string | undefined;
      this.skipSpaces();
      if (this.s[this.i] === '[') {
        const close = this.s.indexOf(']', this.i);
        const end = close < 0 ? this.s.length : close;
        index = new TexReader(this.s.slice(this.i + 1, end), this.depth).run().trim();
        this.i = close < 0 ? this.s.length : close + 1;
      }
      const arg = this.argument();
      if (index === undefined || index === '2') return `√${arg}`;
      if (index === '3') return `∛${arg}`;
      if (index === '4') return `∜${arg}`;
      return `${this.script('^', index)}√${arg}`;
    }
    if (name === 'mathbb') {
      const arg = this.argument();
      return Object.hasOwn(BLACKBOARD, arg) ? BLACKBOARD[arg] : arg;
    }
    if (SIZERS.has(name)) return this.delimiter();
    if (name === 'begin' || name === 'end') {
      this.argument();
      return '';
    }
    if (name === 'not') return this.argument() + '\u0338';
    this.skipSpacesBeforeBrace();
    if (this.s[this.i] === '{') return this.argument();
    return name;
  }

  /** Blanks between an unknown command and its braced argument belong to the command. */
  private skipSpacesBeforeBrace(): void {
    let j = this.i;
    while (j < this.s.length && /\s/.test(this.s[j])) j++;
    if (this.s[j] === '{') this.i = j;
  }
}

/** A TeX formula as plain Unicode text. */
export function texToText(tex: string): string {
  return new TexReader(tex).run().replace(/\s+/g, ' ').trim();
}
