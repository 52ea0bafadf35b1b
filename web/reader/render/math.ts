// Typesetting TeX with KaTeX, cached for the whole page: typesetting is the costly step of
// drawing a chapter, and the same formulas come back on every draw.
import katex from 'katex';
import 'katex/dist/katex.min.css';

/** One typeset formula: the HTML when KaTeX could produce any, and the error message on failure. */
export interface RenderedMath {
  readonly ok: boolean;
  readonly html?: string;
  readonly error?: string;
}

/** The most formulas kept; the one stored first is dropped to make room. */
export const MATH_CACHE_LIMIT = 1000;

const OPTIONS = { output: 'htmlAndMathml', strict: 'ignore', trust: false, maxExpand: 1000 } as const;

/** A first-in, first-out cache of typeset formulas keyed by mode and TeX. */
export class MathCache {
  private readonly entries = new Map<string, RenderedMath>();
  constructor(private readonly limit = MATH_CACHE_LIMIT) {}

  get size(): number {
    return this.entries.size;
  }

  /** The formula typeset in display or inline mode, from the cache when it was typeset before. */
  render(tex: string, display: boolean): RenderedMath {
    const key = (display ? 'D' : 'I') + tex;
    const hit = this.entries.get(key);
    if (hit) return hit;
    const made = typeset(tex, display);
    if (this.entries.size >= this.limit) {
      const first = this.entries.keys().next();
      if (!first.done) this.entries.delete(first.value);
    }
    this.entries.set(key, made);
    return made;
  }

  /** Whether the cache holds this formula already (for tests and benchmarks). */
  has(tex: string, display: boolean): boolean {
    return this.entries.has((display ? 'D' : 'I') + tex);
  }
}

function message(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

/** The longest formula typeset: typesetting time grows faster than a formula's length. */
export const MAX_TEX_LENGTH = 20000;
/**
 * How much a formula's own macros may produce, in characters of their bodies: the expansion
 * limit counts expansions, so a macro with a long body called a thousand times stays within it
 * while making a formula of millions of characters.
 */
export const MAX_EXPANDED = 100000;

/**
 * The deepest a formula's groups may nest: each level costs the typesetter stack, and a formula
 * within the length limit nested a thousand deep runs for seconds before it overflows.
 */
export const MAX_TEX_DEPTH = 100;

/** Whether the formula's braces nest deeper than `limit` (escaped braces and `\\` do not count). */
function nestsDeeper(tex: string, limit: number): boolean {
  let depth = 0;
  for (let i = 0; i < tex.length; i++) {
    const c = tex[i];
    if (c === '\\') i++;
    else if (c === '{' && ++depth > limit) return true;
    else if (c === '}') depth--;
  }
  return false;
}

const DEFINES_MACROS = /\\(?:[gex]?def|let|futurelet|global|newcommand|renewcommand|providecommand)(?![a-zA-Z])/;

/** The expansion limit of one formula: the usual one, less for a long formula that defines macros. */
function expansionLimit(tex: string): number {
  if (!DEFINES_MACROS.test(tex)) return OPTIONS.maxExpand;
  return Math.max(1, Math.min(OPTIONS.maxExpand, Math.floor(MAX_EXPANDED / tex.length)));
}

/** Typesets without the cache: errors thrown first, and on failure again with the error marked in place. */
export function typeset(tex: string, display: boolean): RenderedMath {
  if (tex.length > MAX_TEX_LENGTH)
    return {
      ok: false,
      error: `the formula has ${tex.length} characters, more than the ${MAX_TEX_LENGTH} one may have`,
    };
  if (nestsDeeper(tex, MAX_TEX_DEPTH))
    return { ok: false, error: `the formula nests its groups more than the ${MAX_TEX_DEPTH} deep one may` };
  const options = { ...OPTIONS, maxExpand: expansionLimit(tex), displayMode: display };
  try {
    return { ok: true, html: katex.renderToString(tex, { ...options, throwOnError: true }) };
  } catch (e) {
    const error = message(e);
    // Out of stack or memory: a second pass to mark the error in place would only do it again.
    if (e instanceof RangeError) return { ok: false, error };
    try {
      return {
        ok: false,
        html: katex.renderToString(tex, { ...options, throwOnError: false }),
        error,
      };
    } catch {
      return { ok: false, error };
    }
  }
}

/** The page's formula cache. */
export const pageMath = new MathCache();

/** A formula typeset through the page's cache. */
export function renderMath(tex: string, display: boolean): RenderedMath {
  return pageMath.render(tex, display);
}
