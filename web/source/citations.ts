// The parser's citation syntax ("[@key]", "@key"), read in time linear in the paragraph. The
// parser's own rule asks, at every "[" and "@", whether the word before it is part of a web
// address, by matching the whole paragraph up to there; a paragraph of 150,000 brackets then
// takes minutes. This rule reads the same syntax and gives the same tokens, and answers that
// question from the word's start, found once per word.

/** The parts of markdown-it's inline state the rule reads and writes. */
interface InlineState {
  src: string;
  pos: number;
  posMax: number;
  env: unknown;
  linkLevel?: number;
  md: {
    helpers: { parseLinkLabel(state: InlineState, start: number): number };
    parseInline(src: string, env: unknown): unknown;
  };
  push(type: string, tag: string, nesting: number): CiteToken;
}

interface CiteToken {
  content: string;
  meta: unknown;
  col?: number[];
}

/** An inline rule: whether it read something at `state.pos` (and moved past it). */
export type InlineRule = (state: InlineState, silent: boolean) => boolean;

const CITATION = /^([^^-]|[^^].+?)?(-)?@([\w][\w:.#$%&\-+?~/]*)(.+)?$/;
// Only a short [suffix] is allowed after an in-text citation.
const IN_TEXT = /^@((?:[\w|{][\w:.#$%&\-+?~/]*[\w|}])|\w)(\s*)(\[([^\]]{1,50})\])?/;
const ALLOWED_BEFORE = /^[^a-zA-Z0-9]$/;
const SPACE = /\s/;
const DOMAIN_CHAR = /[a-z0-9.-]/i;
const DOMAIN = /^([a-z0-9-]+\.)+[a-z]{2,}$/i;

function trimBraces(label: string): string {
  return label.replace(/^\{(.*)\}$/, '$1');
}

/** What is known of the word that starts at one index: where its leading run of domain
 * characters ends and whether that run is a domain name. */
interface WordStart {
  readonly domainEnd: number;
  readonly domain: boolean;
}

/** The words of one paragraph, measured once each, so the address question costs O(1) per ask. */
class Words {
  /** Index of the first character of the word that ends at each position. */
  private readonly starts: Int32Array;
  /** Index of the last ">" before each position, -1 when none. */
  private readonly lastGt: Int32Array;
  /** Index of the last "://" that ends before each position, -1 when none. */
  private readonly lastScheme: Int32Array;
  private readonly measured = new Map<number, WordStart>();

  constructor(private readonly src: string) {
    const n = src.length;
    this.starts = new Int32Array(n + 1);
    this.lastGt = new Int32Array(n + 1);
    this.lastScheme = new Int32Array(n + 1);
    let start = 0;
    let gt = -1;
    let scheme = -1;
    for (let i = 0; i <= n; i++) {
      this.starts[i] = start;
      this.lastGt[i] = gt;
      this.lastScheme[i] = scheme;
      if (i === n) break;
      if (SPACE.test(src[i])) start = i + 1;
      if (src[i] === '>') gt = i;
      if (i >= 2 && src.startsWith('://', i - 2)) scheme = i - 2;
    }
  }

  private wordStart(start: number): WordStart {
    let known = this.measured.get(start);
    if (known === undefined) {
      let end = start;
      while (end < this.src.length && DOMAIN_CHAR.test(this.src[end])) end++;
      known = { domainEnd: end, domain: DOMAIN.test(this.src.slice(start, end)) };
      this.measured.set(start, known);
    }
    return known;
  }

  /** Whether the text just before `pos` is a web address, so an "@" or "[" there is part of it. */
  inAddress(pos: number): boolean {
    if (pos === 0 || SPACE.test(this.src[pos - 1])) return false;
    const start = this.starts[pos];
    // An autolink already closed (<...>) ends the address.
    if (this.src[start] === '<' && this.lastGt[pos] > start) return false;
    if (this.lastScheme[pos] >= start && this.lastScheme[pos] + 3 <= pos) return true;
    if (this.src.startsWith('www.', start) && start + 4 <= pos) return true;
    // Domain-like words: host names with a top-level domain, then "/" or nothing more.
    const word = this.wordStart(start);
    if (word.domainEnd >= pos) return DOMAIN.test(this.src.slice(start, pos));
    return word.domain && this.src[word.domainEnd] === '/';
  }
}

const wordsOf = new WeakMap<InlineState, Words>();

function inAddress(state: InlineState): boolean {
  let words = wordsOf.get(state);
  if (words === undefined) {
    words = new Words(state.src);
    wordsOf.set(state, words);
  }
  return words.inAddress(state.pos);
}

function inText(state: InlineState, silent: boolean): boolean {
  const match = state.src.slice(state.pos).match(IN_TEXT);
  if (!match) return false;
  const citation: { label: string; kind: string; suffix?: unknown } = {
    label: trimBraces(match[1]),
    kind: 'narrative',
  };
  let token: CiteToken | undefined;
  if (!silent) {
    token = state.push('cite', 'cite', 0);
    token.meta = citation;
    token.col = [state.pos];
  }
  if (match[3]) {
    citation.suffix = state.md.parseInline(match[4], state.env);
    state.pos += match[0].length;
  } else {
    state.pos += match[0].length - match[2].length;
  }
  if (token) {
    token.content = match[0];
    token.col?.push(state.pos);
  }
  return true;
}

function parenthetical(state: InlineState, silent: boolean): boolean {
  const end = state.md.helpers.parseLinkLabel(state, state.pos);
  const charAfter = state.src.codePointAt(end + 1);
  if (end <= 0 || charAfter === 0x28 || charAfter === 0x5b) return false;
  const parts = state.src
    .slice(state.pos + 1, end)
    .split(';')
    .map((part) => part.match(CITATION));
  if (parts.some((part) => part === null)) return false;
  let column = state.pos + 1;
  const cites = (parts as RegExpMatchArray[]).map((part) => {
    const suffix = part[4] ? part[4].trim().replace(/^,[\s]*/, '') : undefined;
    const columnEnd = column + part[0].length;
    const cite = {
      meta: {
        label: trimBraces(part[3]),
        kind: 'parenthetical',
        prefix: part[1]?.trim() ? state.md.parseInline(part[1].trim(), state.env) : undefined,
        suffix: suffix ? state.md.parseInline(suffix, state.env) : undefined,
        partial: part[2] ? 'year' : undefined,
      },
      content: part[0].trim(),
      col: [column, columnEnd],
    };
    column = columnEnd + 1;
    return cite;
  });
  if (!silent) {
    const open = state.push('cite_group_open', 'span', 1);
    open.content = '[';
    open.meta = { kind: 'parenthetical' };
    for (const { meta, content, col } of cites) {
      const cite = state.push('cite', 'cite', 0);
      cite.content = content;
      cite.col = col;
      cite.meta = meta;
    }
    const close = state.push('cite_group_close', 'span', -1);
    close.content = ']';
  }
  state.pos = end + 1;
  return true;
}

/** The citation rule: in-text "@key" after a non-alphanumeric character, and "[...@key...]" groups. */
export const citationRule: InlineRule = (state, silent) => {
  const char = state.src.charCodeAt(state.pos);
  if (char !== 0x40 && char !== 0x5b) return false;
  // Not inside link text, and not inside a web address such as https://host/@user.
  if ((state.linkLevel ?? 0) > 0 || inAddress(state)) return false;
  if (char === 0x40) {
    const allowed = state.pos === 0 || ALLOWED_BEFORE.test(state.src.slice(state.pos - 1, state.pos));
    return allowed && inText(state, silent);
  }
  return parenthetical(state, silent);
};
