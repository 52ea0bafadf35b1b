// A read graph view evaluated at the explore's values into the scene it draws: nodes at their
// positions with names and values, edges absent, present or highlighted with their labels, the
// toggles, and the sentence that describes it all; and the author check that reads and evaluates
// a view at its starting values. Problems are data, each naming its item.
import type { Words } from '../../i18n/words';
import { evaluate, ExprError, type Env, type Value } from '../expr';
import { valueText } from '../math/display';
import {
  EDGES_EXAMPLE,
  NODES_EXAMPLE,
  parseGraphView,
  type GraphArg,
  type GraphContext,
  type GraphProblem,
  type ParsedGraph,
} from './graph-parse';
import { asPoints } from './value-kinds';

/** How an edge is drawn: without on/off values, off, on or highlighted. */
export type EdgeState = 'plain' | 'off' | 'on' | 'high';

/** One node of the scene. */
export interface GraphNode {
  /** Its number, from 1. */
  readonly index: number;
  readonly x: number;
  readonly y: number;
  /** Its given name, else its number. */
  readonly name: string;
  readonly value?: string;
  /** The segmented parameter a click switches. */
  readonly toggle?: string;
}

/** One edge of the scene. */
export interface GraphEdge {
  readonly index: number;
  /** The nodes it joins, numbered from 1. */
  readonly from: number;
  readonly to: number;
  readonly state: EdgeState;
  readonly label?: string;
  readonly toggle?: string;
}

/** A graph or circuit at some values. */
export interface GraphScene {
  readonly circuit: boolean;
  readonly nodes: readonly GraphNode[];
  readonly edges: readonly GraphEdge[];
  readonly description: string;
}

/** A scene, or the problem that keeps it from being drawn. */
export type GraphEvaluation =
  { readonly ok: true; readonly scene: GraphScene } | { readonly ok: false; readonly problem: GraphProblem };

class Stop extends Error {
  constructor(readonly problem: GraphProblem) {
    super(problem.message);
  }
}

/** Evaluates a read view in a scope. */
export function evaluateGraph(graph: ParsedGraph, env: Env, words: Words): GraphEvaluation {
  try {
    return { ok: true, scene: sceneOf(graph, env, words) };
  } catch (e) {
    if (e instanceof Stop) return { ok: false, problem: e.problem };
    throw e;
  }
}

function valueAt(item: string, arg: GraphArg, env: Env): Value {
  try {
    return evaluate(arg.node, env);
  } catch (e) {
    const fix = e instanceof ExprError && e.fix ? e.fix : 'correct the expression';
    throw new Stop({ item, message: `"${item}": ${e instanceof Error ? e.message : String(e)}`, fix });
  }
}

const stop = (item: string, message: string, fix: string): never => {
  throw new Stop({ item, message: `"${item}": ${message}`, fix });
};

/** The entries of a vector or list, one value alone counting as one entry; nothing for other kinds. */
function entriesOf(v: Value): Value[] | undefined {
  if (v.kind === 'vector') return v.items.map((n) => ({ kind: 'number', value: n }));
  if (v.kind === 'list') return v.items;
  if (v.kind === 'number' || v.kind === 'quantity' || v.kind === 'string' || v.kind === 'boolean') return [v];
  return undefined;
}

/** One text per item: a node's values or an edge's labels, checked for kind and count. */
function textsOf(
  item: string,
  arg: GraphArg,
  env: Env,
  count: number,
  what: 'values' | 'labels',
  per: 'node' | 'edge',
) {
  const entries = entriesOf(valueAt(item, arg, env));
  if (!entries)
    stop(item, `the ${what} must be a vector or a list, one per ${per}`, 'give one entry per item, e.g. (1, 0, 1)');
  if (entries!.length !== count)
    stop(item, `${count} ${per}s but ${entries!.length} ${what}`, `give one entry per ${per}`);
  return entries!.map((v) => (v.kind === 'string' ? v.value : valueText(v)));
}

function sceneOf(graph: ParsedGraph, env: Env, words: Words): GraphScene {
  const n = graph.nodes;
  const at = asPoints(valueAt(n.item, n.positions, env), true);
  if (!at.ok) stop(n.item, 'the positions must be a matrix with one row (x, y) per node', NODES_EXAMPLE);
  const points = at.ok ? at.value : [];
  if (n.names && n.names.length !== points.length)
    stop(n.item, `${points.length} nodes but ${n.names.length} names`, 'give one name per node in as [...]');
  const values = n.values ? textsOf(n.item, n.values, env, points.length, 'values', 'node') : undefined;
  const nodes: GraphNode[] = points.map((p, i) => {
    const toggle = n.values?.toggles?.[i];
    return {
      index: i + 1,
      x: p.x,
      y: p.y,
      name: n.names?.[i] ?? String(i + 1),
      ...(values ? { value: values[i] } : {}),
      ...(toggle ? { toggle } : {}),
    };
  });

  const edges: GraphEdge[] = [];
  for (const e of graph.edges) {
    const rows = edgeRows(e.item, valueAt(e.item, e.edges, env));
    rows.forEach((row, k) => {
      for (const end of row.slice(0, 2))
        if (!Number.isInteger(end) || end < 1 || end > nodes.length)
          stop(
            e.item,
            `edge ${k + 1} joins node ${end}, but the nodes are numbered 1 to ${nodes.length}`,
            "number the nodes in the order of nodes(P)'s rows",
          );
    });
    const on = e.on ? onValues(e.item, valueAt(e.item, e.on, env), rows.length) : undefined;
    const labels = e.labels ? textsOf(e.item, e.labels, env, rows.length, 'labels', 'edge') : undefined;
    rows.forEach((row, k) => {
      const v = on?.[k];
      const state: EdgeState = v === undefined ? 'plain' : v <= 0 ? 'off' : v >= 2 ? 'high' : 'on';
      const label =
        labels?.[k] ??
        (graph.circuit
          ? v !== undefined
            ? valueText({ kind: 'number', value: v })
            : undefined
          : row.length > 2
            ? valueText({ kind: 'number', value: row[2] })
            : undefined);
      const toggle = e.on?.toggles?.[k] ?? e.labels?.toggles?.[k];
      edges.push({
        index: edges.length + 1,
        from: row[0],
        to: row[1],
        state,
        ...(label !== undefined ? { label } : {}),
        ...(toggle ? { toggle } : {}),
      });
    });
  }
  return { circuit: graph.circuit, nodes, edges, description: describeGraph(graph.circuit, nodes, edges, words) };
}

function edgeRows(item: string, v: Value): number[][] {
  const rows = v.kind === 'matrix' ? v.rows : v.kind === 'vector' ? [v.items] : undefined;
  if (!rows || rows.some((r) => (r.length !== 2 && r.length !== 3) || !r.every(Number.isFinite)))
    stop(item, 'the edges must be a matrix with one row (from, to) or (from, to, weight) per edge', EDGES_EXAMPLE);
  return rows!.map((r) => r.slice());
}

function onValues(item: string, v: Value, count: number): number[] {
  const entries = entriesOf(v);
  const fix = 'give 0 for absent, 1 for present and 2 for highlighted, e.g. (1, 0, 2)';
  const numbers = entries?.map((e) =>
    e.kind === 'number' ? e.value : e.kind === 'boolean' ? (e.value ? 1 : 0) : Number.NaN,
  );
  if (!numbers || numbers.some((x) => !Number.isFinite(x)))
    stop(item, 'the on/off values must be numbers, one per edge', fix);
  if (numbers!.length !== count)
    stop(item, `${count} edges but ${numbers!.length} on/off values`, 'give one on/off value per edge');
  return numbers!;
}

/** A node's spoken name: its name, with its value ("R = 5" in a circuit, "A (3)" in a graph). */
export function nodeText(circuit: boolean, node: GraphNode, words: Words): string {
  if (node.value === undefined) return node.name;
  const v = words.number(node.value);
  return circuit ? `${node.name} = ${v}` : `${node.name} (${v})`;
}

/** The words an edge is spoken by: "A to B" with its label and state, or the wire sentence. */
export function edgeText(circuit: boolean, nodes: readonly GraphNode[], e: GraphEdge, words: Words): string {
  const name = (i: number) => nodes[i - 1]?.name ?? String(i);
  const from = name(e.from);
  const to = name(e.to);
  if (circuit)
    return e.label !== undefined
      ? words.t('graph.wireCarries', { from, to, value: words.number(e.label) })
      : words.t('graph.wire', { from, to });
  const bits = [words.t('graph.edge', { from, to })];
  if (e.label !== undefined) bits.push(words.number(e.label));
  if (e.state !== 'plain') bits.push(words.t(STATE_KEYS[e.state]));
  return bits.join(', ');
}

/** The sentence that says what a graph or circuit shows. */
export function describeGraph(
  circuit: boolean,
  nodes: readonly GraphNode[],
  edges: readonly GraphEdge[],
  words: Words,
): string {
  const list = edges.map((e) => edgeText(circuit, nodes, e, words));
  return words.t(circuit ? 'graph.circuit' : 'graph.graph', {
    nodes: words.t(circuit ? 'graph.parts' : 'graph.nodes', { n: nodes.length }),
    names: nodes.map((n) => nodeText(circuit, n, words)).join(', '),
    edges: words.t(circuit ? 'graph.wires' : 'graph.edges', { n: edges.length }),
    list: list.length ? `: ${list.join('; ')}` : '',
  });
}

const STATE_KEYS: Readonly<Record<Exclude<EdgeState, 'plain'>, string>> = {
  off: 'graph.absent',
  on: 'graph.present',
  high: 'graph.highlighted',
};

/** The author check of a graph or circuit view: its items read and evaluated at the starting values. */
export function checkGraph(
  show: readonly string[],
  circuit: boolean,
  ctx: GraphContext & { readonly words: Words },
): GraphProblem[] {
  const parsed = parseGraphView(show, circuit, ctx);
  if (!parsed.ok) return [parsed.problem];
  const scene = evaluateGraph(parsed.graph, ctx.env, ctx.words);
  return scene.ok ? [] : [scene.problem];
}
