// A laid out graph or circuit written as SVG markup: edges (or wires with arrowheads) under the
// nodes (circles with names beside them, or labelled boxes lit when their value is 1), labels over
// a halo of the ground colour, and the toggles as buttons a click or a key switches.
import type { Words } from '../../i18n/words';
import { layoutGraph, GRAPH_LAYOUT } from './graph-layout';
import { edgeText, nodeText, type EdgeState, type GraphScene } from './graph-scene';

/** What a render gives: the markup and the width and height it is drawn at. */
export interface RenderedGraph {
  readonly svg: string;
  readonly width: number;
  readonly height: number;
}

const SVG_NS = 'http://www.w3.org/2000/svg';

/** Escapes a text for markup, dropping characters a document cannot hold. */
export function escapeMarkup(text: string): string {
  return text
    .replace(/[\u0000-\u0008\u000b\u000c\u000e-\u001f\ufffe\uffff]/gu, '')
    .replace(/[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/gu, '')
    .replace(/&/gu, '&amp;')
    .replace(/</gu, '&lt;')
    .replace(/>/gu, '&gt;')
    .replace(/"/gu, '&quot;');
}

const n2 = (v: number) => String(Math.round(v * 100) / 100);

/** How wide an edge's line is, and its dashes, by state and view. */
const EDGE_LOOK: Readonly<Record<'graph' | 'circuit', Readonly<Record<EdgeState, { width: number; dash?: string }>>>> =
  {
    graph: { plain: { width: 2 }, off: { width: 1.5, dash: '5 4' }, on: { width: 3.5 }, high: { width: 5 } },
    circuit: { plain: { width: 1.5 }, off: { width: 1.5 }, on: { width: 3 }, high: { width: 3 } },
  };

/** A toggle's attributes: spoken by its full text, named to its handler by its bare name. */
const toggleAttrs = (toggle: string | undefined, pressed: boolean, text: string, name: string, key: string) =>
  toggle === undefined
    ? ''
    : ` tabindex="0" role="button" aria-pressed="${pressed}" aria-label="${escapeMarkup(text)}"` +
      ` data-toggle="${escapeMarkup(toggle)}" data-name="${escapeMarkup(name)}" data-key="${key}"`;

/** Draws a scene at a width; the label (else the description) names the figure. */
export function renderGraph(
  scene: GraphScene,
  options: { readonly width?: number; readonly words: Words; readonly label?: string },
): RenderedGraph {
  const width = options.width ?? GRAPH_LAYOUT.width;
  const { words } = options;
  const lay = layoutGraph(scene, width);
  const toggles = scene.nodes.some((n) => n.toggle) || scene.edges.some((e) => e.toggle);
  const height = (width * lay.height) / lay.width;
  const out: string[] = [];
  out.push(
    `<svg xmlns="${SVG_NS}" class="fenn-graph-svg" viewBox="0 0 ${n2(lay.width)} ${n2(lay.height)}"` +
      ` width="${n2(width)}" height="${n2(height)}" role="${toggles ? 'group' : 'img'}"` +
      ` aria-label="${escapeMarkup(options.label ?? scene.description)}" font-family="inherit">`,
  );
  if (scene.circuit)
    out.push(
      '<defs><marker id="fenn-wire-arrow" class="fenn-graph-arrow" viewBox="0 0 8 8" markerWidth="9" markerHeight="9"' +
        ' refX="7" refY="4" orient="auto-start-reverse" markerUnits="userSpaceOnUse"><path d="M0,0 L8,4 L0,8 z"/></marker></defs>',
    );
  const look = EDGE_LOOK[scene.circuit ? 'circuit' : 'graph'];
  const nameOf = (i: number) => scene.nodes[i - 1]?.name ?? String(i);
  scene.edges.forEach((e, i) => {
    const { a, b } = lay.lines[i];
    const { width: w, dash } = look[e.state];
    const text = edgeText(scene.circuit, scene.nodes, e, words);
    const cls = `fenn-graph-edge fenn-graph-edge-${e.state}${scene.circuit ? ' fenn-graph-wire' : ''}${e.toggle ? ' fenn-graph-toggle' : ''}`;
    const pressed = e.state === 'on' || e.state === 'high';
    const coords = `x1="${n2(a.x)}" y1="${n2(a.y)}" x2="${n2(b.x)}" y2="${n2(b.y)}"`;
    const ends = { from: nameOf(e.from), to: nameOf(e.to) };
    const bare = words.t(scene.circuit ? 'graph.wire' : 'graph.edge', ends);
    out.push(`<g class="${cls}"${toggleAttrs(e.toggle, pressed, text, bare, `e${e.index}`)}>`);
    if (e.toggle) out.push(`<line class="fenn-graph-hit" ${coords} stroke-width="16"/>`);
    out.push(
      `<line class="fenn-graph-line" ${coords} stroke-width="${w}"${dash ? ` stroke-dasharray="${dash}"` : ''}` +
        `${scene.circuit ? ' marker-end="url(#fenn-wire-arrow)"' : ''}/>`,
    );
    const label = lay.labels[i];
    if (label && e.label !== undefined)
      out.push(
        `<text class="fenn-graph-label" x="${n2(label.x)}" y="${n2(label.y)}" text-anchor="middle"` +
          ` dominant-baseline="central" font-size="${GRAPH_LAYOUT.textSize}">${escapeMarkup(words.number(e.label))}</text>`,
      );
    out.push('</g>');
  });
  scene.nodes.forEach((node, i) => {
    const c = lay.centres[i];
    const lit = node.value === '1';
    const text = nodeText(scene.circuit, node, words);
    out.push(
      `<g class="fenn-graph-node${lit ? ' fenn-graph-node-lit' : ''}${node.toggle ? ' fenn-graph-toggle' : ''}"` +
        `${toggleAttrs(node.toggle, lit, text, node.name, `n${node.index}`)}>`,
    );
    if (scene.circuit) {
      const h = lay.halves[i];
      out.push(
        `<rect class="fenn-graph-shape" x="${n2(c.x - h.w)}" y="${n2(c.y - h.h)}" width="${n2(2 * h.w)}"` +
          ` height="${n2(2 * h.h)}" rx="5" stroke-width="${lit ? 2.5 : 1.5}"/>`,
      );
      if (node.value === undefined)
        out.push(
          `<text class="fenn-graph-part" x="${n2(c.x)}" y="${n2(c.y)}" text-anchor="middle" dominant-baseline="central"` +
            ` font-size="${GRAPH_LAYOUT.textSize}">${escapeMarkup(node.name)}</text>`,
        );
      else
        out.push(
          `<text class="fenn-graph-part" x="${n2(c.x)}" y="${n2(c.y - 5)}" text-anchor="middle" dominant-baseline="central"` +
            ` font-size="${GRAPH_LAYOUT.textSize}">${escapeMarkup(node.name)}</text>` +
            `<text class="fenn-graph-value" x="${n2(c.x)}" y="${n2(c.y + 7)}" text-anchor="middle" dominant-baseline="central"` +
            ` font-size="11" font-weight="bold">= ${escapeMarkup(words.number(node.value))}</text>`,
        );
    } else {
      out.push(
        `<circle class="fenn-graph-shape" cx="${n2(c.x)}" cy="${n2(c.y)}" r="${GRAPH_LAYOUT.radius}" stroke-width="1.5"/>`,
      );
      if (node.value !== undefined)
        out.push(
          `<text class="fenn-graph-value" x="${n2(c.x)}" y="${n2(c.y)}" text-anchor="middle" dominant-baseline="central"` +
            ` font-size="11">${escapeMarkup(words.number(node.value))}</text>`,
        );
      const name = lay.names[i];
      if (name)
        out.push(
          `<text class="fenn-graph-name" x="${n2(name.x)}" y="${n2(name.y)}" text-anchor="${name.anchor}"` +
            ` dominant-baseline="central" font-size="${GRAPH_LAYOUT.textSize}">${escapeMarkup(node.name)}</text>`,
        );
    }
    out.push('</g>');
  });
  out.push('</svg>');
  return { svg: out.join(''), width, height };
}
