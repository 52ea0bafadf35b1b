// Graph and circuit views: the show items read and refused with their wording, scenes evaluated
// with their problems, toggles found through vectors and model items, the descriptions, the
// layout's scale rules, and the markup a state draws.
import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../../i18n/catalogues';
import type { Words } from '../../i18n/words';
import { exploreEnvironment, type ExploreModel } from './explore-env';
import { layoutGraph, noOverlapScale, nodeHalf } from './graph-layout';
import { parseGraphView } from './graph-parse';
import { renderGraph } from './graph-render';
import { checkGraph, evaluateGraph, type GraphScene } from './graph-scene';

const words = DEFAULT_WORDS;
const choice = (name: string, options: number[]) => ({
  name,
  value: { kind: 'choose' as const, options: options.map((value) => ({ kind: 'number' as const, value })) },
  control: 'segmented',
});
const explore = (fields: Partial<ExploreModel> = {}): ExploreModel => ({ id: 'g', params: [], model: [], ...fields });
const ctxOf = (e: ExploreModel) => ({
  env: exploreEnvironment(e),
  params: (e.params ?? []).map((p) => ({ name: p.name, control: p.control })),
  model: e.model,
  words,
});
const TRIANGLE = 'nodes([[0, 0], [2, 0], [1, 1]]) as [A, B, C]';

/** The scene of a show list, failing the test on a problem. */
function sceneOf(show: string[], circuit = false, e = explore(), w: Words = words): GraphScene {
  const ctx = ctxOf(e);
  const parsed = parseGraphView(show, circuit, ctx);
  if (!parsed.ok) throw new Error(parsed.problem.message);
  const scene = evaluateGraph(parsed.graph, ctx.env, w);
  if (!scene.ok) throw new Error(scene.problem.message);
  return scene.scene;
}

describe('the author check of a graph view', () => {
  it.each([
    [
      'an item that is neither nodes nor edges',
      [TRIANGLE, 'arrow(1, 2)'],
      false,
      '"arrow(1, 2)" is not an item of a graph view',
      'a graph draws nodes(P) as [names] and edges(E [, on [, labels]])',
    ],
    [
      'a second nodes item',
      [TRIANGLE, 'nodes([[5, 5]])'],
      true,
      '"nodes([[5, 5]])": the view already has nodes(...)',
      'list every node in one nodes(P) item, one row of P per node',
    ],
    [
      'nodes with three arguments',
      ['nodes([[0, 0]], (1), (2))'],
      false,
      '"nodes([[0, 0]], (1), (2))": nodes takes the positions and optionally a value per node, found 3 arguments',
      'write nodes(P) as [A, B, C], P a matrix with one row (x, y) per node: nodes([[0, 0], [2, 1], [4, 0]]) as [A, B, C]',
    ],
    [
      'edges named with as',
      [TRIANGLE, 'edges([[1, 2]]) as [road]'],
      false,
      '"edges([[1, 2]]) as [road]": edges take their labels as the third argument, not "as [road]"',
      'write edges(E, on, labels)',
    ],
    [
      'edges with four arguments',
      [TRIANGLE, 'edges([[1, 2]], (1), (2), (3))'],
      false,
      '"edges([[1, 2]], (1), (2), (3))": edges takes the edge matrix, then optionally on/off values and labels, found 4 arguments',
      'write edges(E), E a matrix with one row (from, to) or (from, to, weight) per edge, nodes numbered from 1: edges([[1, 2, 3], [2, 3, 1]])',
    ],
    [
      'no nodes at all',
      ['edges([[1, 2]])'],
      true,
      'a circuit view needs nodes(P) in :show:',
      'write nodes(P) as [A, B, C], P a matrix with one row (x, y) per node: nodes([[0, 0], [2, 1], [4, 0]]) as [A, B, C]',
    ],
    ['an unknown name in an argument', [TRIANGLE, 'edges(roads)'], false, '"edges(roads)": roads: ', undefined],
    [
      'positions that are not points',
      ['nodes((1, 2, 3))'],
      false,
      '"nodes((1, 2, 3))": the positions must be a matrix with one row (x, y) per node',
      'write nodes(P) as [A, B, C], P a matrix with one row (x, y) per node: nodes([[0, 0], [2, 1], [4, 0]]) as [A, B, C]',
    ],
    [
      'two names for three nodes',
      ['nodes([[0, 0], [2, 0], [1, 1]]) as [A, B]'],
      false,
      '"nodes([[0, 0], [2, 0], [1, 1]]) as [A, B]": 3 nodes but 2 names',
      'give one name per node in as [...]',
    ],
    [
      'a matrix of values',
      ['nodes([[0, 0], [2, 0]], [[1, 2], [3, 4]])'],
      true,
      '"nodes([[0, 0], [2, 0]], [[1, 2], [3, 4]])": the values must be a vector or a list, one per node',
      'give one entry per item, e.g. (1, 0, 1)',
    ],
    [
      'an edge joining node 0',
      [TRIANGLE, 'edges([[1, 2], [0, 3]])'],
      false,
      '"edges([[1, 2], [0, 3]])": edge 2 joins node 0, but the nodes are numbered 1 to 3',
      "number the nodes in the order of nodes(P)'s rows",
    ],
    [
      'an edge joining node 4',
      [TRIANGLE, 'edges([[3, 4]])'],
      false,
      '"edges([[3, 4]])": edge 1 joins node 4, but the nodes are numbered 1 to 3',
      "number the nodes in the order of nodes(P)'s rows",
    ],
    [
      'edges that are not rows of two or three',
      [TRIANGLE, 'edges((1, 2, 3, 4))'],
      false,
      '"edges((1, 2, 3, 4))": the edges must be a matrix with one row (from, to) or (from, to, weight) per edge',
      'write edges(E), E a matrix with one row (from, to) or (from, to, weight) per edge, nodes numbered from 1: edges([[1, 2, 3], [2, 3, 1]])',
    ],
    [
      'on/off values as texts',
      [TRIANGLE, 'edges([[1, 2]], "on")'],
      false,
      '"edges([[1, 2]], "on")": the on/off values must be numbers, one per edge',
      'give 0 for absent, 1 for present and 2 for highlighted, e.g. (1, 0, 2)',
    ],
    [
      'two on/off values for one edge',
      [TRIANGLE, 'edges([[1, 2]], (1, 0))'],
      false,
      '"edges([[1, 2]], (1, 0))": 1 edges but 2 on/off values',
      'give one on/off value per edge',
    ],
  ])('finds %s', (_, show, circuit, message, fix) => {
    const found = checkGraph(show, circuit, ctxOf(explore()));
    expect(found).toHaveLength(1);
    expect(found[0].message.startsWith(message)).toBe(true);
    if (fix !== undefined) expect(found[0].fix).toBe(fix);
    if (show.length > 1 || message.startsWith('"')) expect(found[0].item).toBeDefined();
  });

  it('finds nothing in a view that reads and evaluates', () => {
    expect(checkGraph([TRIANGLE, 'edges([[1, 2, 3], [2, 3, 1]])'], false, ctxOf(explore()))).toEqual([]);
  });
});

describe('graph scenes', () => {
  it('draws on values 1, 0 and 2 as present, absent and highlighted, and says so with the weights', () => {
    const scene = sceneOf([TRIANGLE, 'edges([[1, 2, 4], [2, 3, 1.5]], (1, 0))', 'edges((3, 1), (2))']);
    expect(scene.edges.map((e) => [e.state, e.label])).toEqual([
      ['on', '4'],
      ['off', '1.5'],
      ['high', undefined],
    ]);
    expect(scene.description).toBe(
      'A graph with 3 nodes (A, B, C) and 3 edges: A to B, 4, present; B to C, 1.5, absent; C to A, highlighted.',
    );
    const svg = renderGraph(scene, { words }).svg;
    expect(svg).toMatch(
      /fenn-graph-edge-off"><line class="fenn-graph-line" [^>]*stroke-width="1.5" stroke-dasharray="5 4"/,
    );
    expect(svg).toMatch(/fenn-graph-edge-high"><line class="fenn-graph-line" [^>]*stroke-width="5"/);
    expect(svg).toMatch(/fenn-graph-edge-on"><line class="fenn-graph-line" [^>]*stroke-width="3.5"/);
    expect(svg).toContain('role="img"');
  });

  it('names nodes by number without names, reads values, and writes decimals as the words do', () => {
    const scene = sceneOf(['nodes([[0, 0], [1, 0]], (2.5, 7))', 'edges((1, 2))']);
    expect(scene.nodes.map((n) => [n.name, n.value])).toEqual([
      ['1', '2.5'],
      ['2', '7'],
    ]);
    const comma: Words = { ...words, decimalComma: true, number: (v) => String(v).replace('.', ',') };
    expect(sceneOf(['nodes([[0, 0], [1, 0]], (2.5, 7))', 'edges((1, 2))'], false, explore(), comma).description).toBe(
      'A graph with 2 nodes (1 (2,5), 2 (7)) and 1 edge: 1 to 2.',
    );
  });

  it('describes a circuit with its parts and the values its wires carry', () => {
    const scene = sceneOf(
      ['nodes([[0, 0], [3, 0], [6, 0]], (1, 0, 1)) as [Switch, Lamp, Bell]', 'edges([[1, 2], [1, 3]], (0, 1))'],
      true,
    );
    expect(scene.description).toBe(
      'A circuit with 3 parts (Switch = 1, Lamp = 0, Bell = 1) and 2 wires: wire from Switch to Lamp carries 0; wire from Switch to Bell carries 1.',
    );
    const svg = renderGraph(scene, { words }).svg;
    expect(svg.match(/fenn-graph-node fenn-graph-node-lit/g)).toHaveLength(2);
    expect(svg).toContain('marker-end="url(#fenn-wire-arrow)"');
    expect(svg).toContain('<text class="fenn-graph-value"');
  });

  it.each([
    ['written out in a vector', { params: [choice('s', [0, 1])] }, 'edges([[1, 2], [2, 3]], (s, 1))'],
    ['through vector(...)', { params: [choice('s', [0, 1])] }, 'edges([[1, 2], [2, 3]], vector(s, 1))'],
    [
      'through a model item',
      { params: [choice('s', [0, 1])], model: [{ name: 'on', expr: '(s, 1)' }] },
      'edges([[1, 2], [2, 3]], on)',
    ],
  ])('finds a segmented parameter %s and makes its edge a toggle', (_, fields, edges) => {
    const scene = sceneOf([TRIANGLE, edges], false, explore(fields as Partial<ExploreModel>));
    expect(scene.edges.map((e) => e.toggle)).toEqual(['s', undefined]);
    const svg = renderGraph(scene, { words }).svg;
    expect(svg).toContain('role="group"');
    expect(svg).toMatch(
      /<g class="fenn-graph-edge fenn-graph-edge-off fenn-graph-toggle" tabindex="0" role="button" aria-pressed="false" aria-label="A to B, absent" data-toggle="s" data-name="A to B" data-key="e1">/,
    );
  });

  it('makes a circuit part with a segmented value a toggle, pressed while lit', () => {
    const e = explore({ params: [choice('k', [1, 0])] });
    const scene = sceneOf(['nodes([[0, 0], [3, 0]], (k, 0)) as [Key, Lamp]', 'edges((1, 2), (k))'], true, e);
    expect(scene.nodes.map((n) => n.toggle)).toEqual(['k', undefined]);
    expect(renderGraph(scene, { words }).svg).toContain(
      '<g class="fenn-graph-node fenn-graph-node-lit fenn-graph-toggle" tabindex="0" role="button" aria-pressed="true" aria-label="Key = 1" data-toggle="k"',
    );
  });
});

describe('graph layout', () => {
  it('scales three nodes on one horizontal line by the width alone', () => {
    const scene = sceneOf(['nodes([[0, 0], [1, 0], [2, 0]]) as [A, B, C]']);
    const laid = layoutGraph(scene, 480);
    expect(laid.scale).toBe((480 - 2 * 34) / 2);
    expect([laid.width, laid.height]).toEqual([480, 68]);
    expect(laid.centres.map((c) => c.x)).toEqual([34, 240, 446]);
  });

  it('keeps scale 1 when the nodes coincide', () => {
    const laid = layoutGraph(sceneOf(['nodes([[1, 1], [1, 1]])']), 480);
    expect(laid.scale).toBe(1);
  });

  it('spreads nodes that would touch to the least scale at which their boxes stand apart', () => {
    const scene = sceneOf(['nodes([[0, 0], [0.01, 5]]) as [Resistor, Lamp]'], true);
    const halves = scene.nodes.map((n) => nodeHalf(n, true));
    expect(halves.map((h) => h.w)).toEqual([Math.max(22, 4 + 4.2 * 8), 22]);
    // Apart along y needs (13 + 13 + 18) / 5; along x far more: the lesser counts.
    expect(noOverlapScale(scene.nodes, halves, 18)).toBeCloseTo(44 / 5, 9);
  });

  it('grows a crowded figure by 15 % at a time, at most twelve times', () => {
    const long = 'x'.repeat(100);
    const scene = sceneOf(['nodes([[0, 0], [0, 1]])', `edges((1, 2), (1), ("${long}"))`]);
    const laid = layoutGraph(scene, 480);
    expect(laid.crowded).toBe(true);
    expect(laid.scale).toBeCloseTo(0.75 * (480 - 68) * 1.15 ** 12, 6);
  });

  it('puts each name clear of the edges it leaves and of the other nodes', () => {
    const scene = sceneOf([TRIANGLE, 'edges([[1, 2], [2, 3], [3, 1]])']);
    const laid = layoutGraph(scene, 480);
    expect(laid.crowded).toBe(false);
    // Each name takes the side farthest from its edges: the base corners' outwards, the apex's above.
    expect(laid.names.map((n) => n!.anchor)).toEqual(['end', 'start', 'middle']);
    expect(laid.names[0]!.x).toBeLessThan(laid.centres[0].x);
    expect(laid.names[1]!.x).toBeGreaterThan(laid.centres[1].x);
    expect(laid.names[2]!.y).toBeLessThan(laid.centres[2].y);
  });
});
