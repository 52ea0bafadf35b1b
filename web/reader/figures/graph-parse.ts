// The show list of a graph or circuit view read into its items: one nodes(P) with the node names
// after "as", and any number of edges(E, on, labels), each argument compiled in the explore's
// scope. Entries of a vector written with the names of segmented parameters become toggles, so
// the learner switches a part by clicking it. Every refusal names the item and how to mend it.
import { check, ExprError, parseExpression, type Env, type Node } from '../expr';
import { bracketList, callOf, splitItem, unquote } from './item-text';

/** A problem of a graph view: the item it is in (the whole view when none), what is wrong and how to mend it. */
export interface GraphProblem {
  readonly item?: string;
  readonly message: string;
  readonly fix: string;
}

/** A compiled argument, with the parameter each of its entries toggles (when any does). */
export interface GraphArg {
  readonly node: Node;
  readonly text: string;
  readonly toggles?: readonly (string | undefined)[];
}

/** The nodes(P) item read. */
export interface GraphNodesItem {
  readonly item: string;
  readonly positions: GraphArg;
  readonly values?: GraphArg;
  readonly names?: readonly string[];
}

/** One edges(E) item read. */
export interface GraphEdgesItem {
  readonly item: string;
  readonly edges: GraphArg;
  readonly on?: GraphArg;
  readonly labels?: GraphArg;
}

/** A graph or circuit view's items, read and compiled. */
export interface ParsedGraph {
  readonly circuit: boolean;
  readonly nodes: GraphNodesItem;
  readonly edges: readonly GraphEdgesItem[];
}

/** A parameter as the reading of a graph view needs it: its name and control. */
export interface GraphParam {
  readonly name: string;
  readonly control?: string;
}

/** What a graph view is read against: the scope at the starting values, the parameters and the model items. */
export interface GraphContext {
  readonly env: Env;
  readonly params?: readonly GraphParam[];
  readonly model?: readonly { readonly name: string; readonly expr: string }[];
}

/** A read graph view, or the first problem. */
export type GraphParse =
  { readonly ok: true; readonly graph: ParsedGraph } | { readonly ok: false; readonly problem: GraphProblem };

/** How a nodes item is written, for fixes. */
export const NODES_EXAMPLE =
  'write nodes(P) as [A, B, C], P a matrix with one row (x, y) per node: nodes([[0, 0], [2, 1], [4, 0]]) as [A, B, C]';
/** How an edges item is written, for fixes. */
export const EDGES_EXAMPLE =
  'write edges(E), E a matrix with one row (from, to) or (from, to, weight) per edge, nodes numbered from 1: edges([[1, 2, 3], [2, 3, 1]])';

class Refusal extends Error {
  constructor(readonly problem: GraphProblem) {
    super(problem.message);
  }
}

const refuse = (item: string | undefined, message: string, fix: string): never => {
  throw new Refusal({ ...(item !== undefined ? { item } : {}), message, fix });
};

const kindWord = (circuit: boolean) => (circuit ? 'circuit' : 'graph');

/** Reads a graph or circuit view's show items. */
export function parseGraphView(show: readonly string[], circuit: boolean, ctx: GraphContext): GraphParse {
  try {
    return { ok: true, graph: readGraph(show, circuit, ctx) };
  } catch (e) {
    if (e instanceof Refusal) return { ok: false, problem: e.problem };
    throw e;
  }
}

function readGraph(show: readonly string[], circuit: boolean, ctx: GraphContext): ParsedGraph {
  const kind = kindWord(circuit);
  const segmented = new Set((ctx.params ?? []).filter((p) => p.control === 'segmented').map((p) => p.name));
  const arg = (item: string, text: string): GraphArg => compileArg(item, text, ctx, segmented);
  let nodes: GraphNodesItem | undefined;
  const edges: GraphEdgesItem[] = [];
  for (const raw of show) {
    const split = splitItem(raw);
    const item = split.text;
    const call = split.from === undefined ? callOf(split.body) : undefined;
    if (!call || (call.name !== 'nodes' && call.name !== 'edges'))
      refuse(
        item,
        `"${item}" is not an item of a ${kind} view`,
        `a ${kind} draws nodes(P) as [names] and edges(E [, on [, labels]])`,
      );
    const args = call!.args;
    const quoted = `"${item}"`;
    if (call!.name === 'nodes') {
      if (nodes)
        refuse(
          item,
          `${quoted}: the view already has nodes(...)`,
          'list every node in one nodes(P) item, one row of P per node',
        );
      if (args.length < 1 || args.length > 2)
        refuse(
          item,
          `${quoted}: nodes takes the positions and optionally a value per node, found ${args.length} arguments`,
          NODES_EXAMPLE,
        );
      const names = split.as === undefined ? undefined : namesOf(split.as);
      nodes = {
        item,
        positions: arg(item, args[0]),
        ...(args.length > 1 ? { values: arg(item, args[1]) } : {}),
        ...(names ? { names } : {}),
      };
    } else {
      if (split.as !== undefined)
        refuse(
          item,
          `${quoted}: edges take their labels as the third argument, not "as ${split.as}"`,
          'write edges(E, on, labels)',
        );
      if (args.length < 1 || args.length > 3)
        refuse(
          item,
          `${quoted}: edges takes the edge matrix, then optionally on/off values and labels, found ${args.length} arguments`,
          EDGES_EXAMPLE,
        );
      edges.push({
        item,
        edges: arg(item, args[0]),
        ...(args.length > 1 ? { on: arg(item, args[1]) } : {}),
        ...(args.length > 2 ? { labels: arg(item, args[2]) } : {}),
      });
    }
  }
  if (!nodes) return refuse(undefined, `a ${kind} view needs nodes(P) in :show:`, NODES_EXAMPLE);
  return { circuit, nodes, edges };
}

/** The names after "as": a bracket list or one name, each unquoted. */
function namesOf(text: string): string[] {
  const list = bracketList(text);
  return (list ?? [text]).map((t) => unquote(t.trim()));
}

function compileArg(item: string, text: string, ctx: GraphContext, segmented: ReadonlySet<string>): GraphArg {
  let node: Node;
  try {
    node = parseExpression(text, { names: [...ctx.env.names] });
    check(node, ctx.env);
  } catch (e) {
    if (e instanceof ExprError)
      return refuse(item, `"${item}": ${text.trim()}: ${e.message}`, e.fix ?? 'correct the expression');
    throw e;
  }
  const toggles = segmented.size ? togglesOf(node, ctx, segmented, 0) : undefined;
  return { node, text: text.trim(), ...(toggles?.some(Boolean) ? { toggles } : {}) };
}

/** The segmented parameter each entry of a vector names: written out, through vector(...) or a model item. */
function togglesOf(
  node: Node,
  ctx: GraphContext,
  segmented: ReadonlySet<string>,
  depth: number,
): (string | undefined)[] | undefined {
  if (node.type === 'vector')
    return node.items.map((n) => (n.type === 'name' && segmented.has(n.name) ? n.name : undefined));
  if (node.type === 'call' && node.name === 'vector')
    return node.args.map((n) => (n.type === 'name' && segmented.has(n.name) ? n.name : undefined));
  if (node.type === 'name' && depth < 8) {
    const item = ctx.model?.find((m) => m.name === node.name);
    if (!item) return undefined;
    try {
      return togglesOf(parseExpression(item.expr), ctx, segmented, depth + 1);
    } catch {
      return undefined;
    }
  }
  return undefined;
}
