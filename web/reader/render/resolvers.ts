// Value resolvers: how an expression written in a chapter becomes the TeX the page shows,
// from the learner's variant, from a snapshot's values, or not yet at all.
import { evaluateText, makeEnv, type Value } from '../expr';
import { childNodes, type ContentNode } from '../package/content';

/** What a resolver answers for one expression: its TeX, or the reason it could not be evaluated. */
export interface Resolved {
  readonly tex: string;
  readonly ok: boolean;
  readonly error?: string;
}

/** From an expression text to its TeX. */
export type ValueResolver = (expr: string) => Resolved;

/** The TeX output a resolver and the renderer lean on: a value's TeX, list splitting, embedding. */
export interface TexWriter {
  /** The TeX of an evaluated value. */
  valueTex(value: Value): string;
  /** A bracketed list of four or more items split for line breaking, else undefined. */
  splitTexList(tex: string): string[] | undefined;
  /** The TeX to insert for a value between two pieces of an author's formula. */
  embedValueTex(before: string, tex: string, after: string): string;
}

/** Evaluates each expression in an empty variant, with the book's logarithm base. */
export function valueResolver(logBase: 'e' | 10 | undefined, writer: TexWriter): ValueResolver {
  const env = makeEnv({ logBase: logBase ?? 'e' });
  return (expr) => {
    try {
      return { tex: writer.valueTex(evaluateText(env, expr)), ok: true };
    } catch (e) {
      return { tex: '', ok: false, error: e instanceof Error ? e.message : String(e) };
    }
  };
}

/** Looks expressions up in a snapshot's values (expression text to TeX). */
export function mapResolver(values: Readonly<Record<string, string>>): ValueResolver {
  return (expr) =>
    Object.hasOwn(values, expr)
      ? { tex: values[expr], ok: true }
      : { tex: '', ok: false, error: `no value for ${expr}` };
}

/** Before a variant is known: every expression shows an ellipsis. */
export const pendingResolver: ValueResolver = () => ({ tex: '\\ldots', ok: true });

/** A `fenn:xmath` node's TeX pieces with a text for each value between them. */
export function joinFormula(node: ContentNode, valueText: (value: ContentNode) => string): string {
  const pieces = Array.isArray(node.tex) ? node.tex.map((p) => (typeof p === 'string' ? p : '')) : [];
  const values = childNodes(node);
  let tex = '';
  pieces.forEach((piece, i) => {
    tex += piece;
    if (values[i]) tex += valueText(values[i]);
  });
  return tex;
}

/** The TeX of a formula with values and the expressions that could not be filled in. */
export interface FormulaTex {
  readonly tex: string;
  readonly missing: string[];
  readonly failed: { expr: string; error: string }[];
}

const TEXTT_ESCAPES: Record<string, string> = {
  '\\': '\\textbackslash{}',
  '{': '\\{',
  '}': '\\}',
  $: '\\$',
  '&': '\\&',
  '#': '\\#',
  '^': '\\textasciicircum{}',
  _: '\\_',
  '%': '\\%',
  '~': '\\textasciitilde{}',
};

/** An expression shown as code inside a formula. */
export function texttt(text: string): string {
  return `\\texttt{${text.replace(/[\\{}$&#^_%~]/g, (c) => TEXTT_ESCAPES[c])}}`;
}

/** The TeX of a `fenn:xmath` node with each value filled in by the resolver. */
export function formulaTex(node: ContentNode, resolver: ValueResolver | undefined, writer: TexWriter): FormulaTex {
  const pieces = Array.isArray(node.tex) ? node.tex.map((p) => (typeof p === 'string' ? p : '')) : [];
  const values = Array.isArray(node.children) ? node.children : [];
  const missing: string[] = [];
  const failed: { expr: string; error: string }[] = [];
  let tex = pieces[0] ?? '';
  values.forEach((value, i) => {
    const expr = typeof value?.expr === 'string' ? value.expr : '';
    const after = pieces[i + 1] ?? '';
    const got = resolver?.(expr);
    if (got?.ok) {
      tex += writer.embedValueTex(tex, got.tex, after);
    } else {
      tex += texttt(expr);
      if (!got) missing.push(expr);
      else failed.push({ expr, error: got.error ?? '' });
    }
    tex += after;
  });
  return { tex, missing, failed };
}
