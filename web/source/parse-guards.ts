// Bounds on the work one chapter parse may do. The parser reads directive bodies by parsing
// them again inside the directive (so nesting is recursion), works out each directive's
// spacing by splitting the whole text into lines again, turns every table cell into several
// tree nodes, and reads citations in time quadratic in the paragraph. A hostile chapter could
// use each of these to exhaust the stack or to take minutes; the guards below cap them and
// remember where, so the compiler can say so, and put a linear citation rule in place.
import MarkdownIt from 'markdown-it';
import { type InlineRule, citationRule } from './citations';

/** How deep directives may sit inside one another; deeper ones are read as plain code. */
export const MAX_DIRECTIVE_DEPTH = 32;
/** How many table cells one chapter may hold in all; tables past it are left out. */
export const MAX_TABLE_CELLS = 20_000;

/** Which bound a chapter ran into. */
export type GuardKind = 'directive-depth' | 'table-size';

/** A bound a chapter ran into, at the 1-based line of the directive or table where it did. */
export interface GuardHit {
  readonly kind: GuardKind;
  readonly line: number | undefined;
}

interface Token {
  type: string;
  map: [number, number] | null;
  info: string;
}

interface CoreState {
  src: string;
  tokens: Token[];
}

interface BlockState {
  tokens: Token[];
}

interface Rule<F> {
  name: string;
  fn: F;
  alt: string[];
}

interface Ruler<F> {
  __rules__: Rule<F>[];
  at(name: string, fn: F, options: { alt: string[] }): void;
}

type CoreRule = (state: CoreState) => boolean;
type BlockRule = (state: BlockState, startLine: number, endLine: number, silent: boolean) => boolean;

interface Tokenizer {
  core: { ruler: Ruler<CoreRule> };
  block: { ruler: Ruler<BlockRule> };
  inline: { ruler: Ruler<InlineRule> };
}

/** The hits of one parse; the tokens are kept so their lines can be read once the parse has
 * moved nested tokens to their place in the whole chapter. */
class Hits {
  private readonly tokens: { kind: GuardKind; token: Token }[] = [];
  private readonly kinds = new Set<GuardKind>();

  add(kind: GuardKind, token: Token | undefined): void {
    if (this.kinds.has(kind) || token === undefined) return;
    this.kinds.add(kind);
    this.tokens.push({ kind, token });
  }

  list(): GuardHit[] {
    return this.tokens.map(({ kind, token }) => ({ kind, line: token.map ? token.map[0] + 1 : undefined }));
  }
}

/** A string that hands out the same line list every time it is split at newlines. */
function splitOnce(src: string): string {
  let lines: string[] | undefined;
  const boxed = new String(src);
  Object.defineProperty(boxed, 'split', {
    value: (separator: string | RegExp, limit?: number) =>
      separator === '\n' && limit === undefined ? (lines ??= src.split('\n')) : src.split(separator as string, limit),
  });
  return boxed as unknown as string;
}

/** Puts `wrap(rule)` in place of the named rule (keeping its alternatives), when there is one. */
function wrapRule<F>(ruler: Ruler<F>, name: string, wrap: (rule: F) => F): void {
  const rule = ruler.__rules__.find((entry) => entry.name === name);
  if (rule !== undefined) ruler.at(name, wrap(rule.fn), { alt: rule.alt });
}

function guardDirectives(md: Tokenizer, hits: Hits): void {
  let depth = 0;
  wrapRule(md.core.ruler, 'run_directives', (run) => (state) => {
    if (depth >= MAX_DIRECTIVE_DEPTH) {
      for (const token of state.tokens) {
        if (token.type !== 'directive') continue;
        hits.add('directive-depth', token);
        token.type = 'fence';
      }
      return true;
    }
    // The directive rule reads `src` only to split it into lines, once per directive.
    const view = Object.create(state, { src: { value: splitOnce(state.src) } }) as CoreState;
    depth += 1;
    try {
      return run(view);
    } finally {
      depth -= 1;
      state.tokens = view.tokens;
    }
  });
}

function guardTables(md: Tokenizer, hits: Hits): void {
  let cells = 0;
  wrapRule(md.block.ruler, 'table', (read) => (state, startLine, endLine, silent) => {
    const before = state.tokens.length;
    const found = read(state, startLine, endLine, silent);
    if (!found || silent) return found;
    const added = state.tokens.slice(before);
    cells += added.filter((token) => token.type === 'td_open' || token.type === 'th_open').length;
    if (cells > MAX_TABLE_CELLS) {
      hits.add('table-size', added[0]);
      // Keep the empty table so the hit can find its line; the rows are what cost.
      state.tokens.splice(before + 1, added.length - 2);
    }
    return found;
  });
}

/** Runs `parse` with every tokenizer it creates guarded, and returns its result with the hits. */
export function withParseGuards<T>(parse: () => T): { result: T; hits: GuardHit[] } {
  const hits = new Hits();
  const guarded = new WeakSet<object>();
  const proto = MarkdownIt.prototype as unknown as { parse: (this: Tokenizer, src: string, env: unknown) => unknown };
  const original = proto.parse;
  proto.parse = function (src, env) {
    if (!guarded.has(this)) {
      guarded.add(this);
      guardDirectives(this, hits);
      guardTables(this, hits);
      wrapRule(this.inline.ruler, 'citation', () => citationRule);
    }
    return original.call(this, src, env);
  };
  try {
    return { result: parse(), hits: hits.list() };
  } finally {
    proto.parse = original;
  }
}
