// A graph or circuit mounted in the page: the rendered markup in a labelled box, drawn again on
// every update and whenever its host's width changes, with the keyboard focus kept on the same
// part, and its toggles switched by a click or by Enter or Space.
import type { Words } from '../../i18n/words';
import { addStyleSheet } from '../../styles/sheets';
import { GRAPH_LAYOUT } from './graph-layout';
import { renderGraph } from './graph-render';
import type { GraphScene } from './graph-scene';
import { paletteCss } from './palette';

/** What a mounted graph view offers: drawing a new scene, and taking it away. */
export interface GraphView {
  update(scene: GraphScene): void;
  destroy(): void;
}

/** What a graph view is mounted with. */
export interface GraphViewOptions {
  readonly scene: GraphScene;
  readonly words: Words;
  /** At most 480; the host's width when not given. */
  readonly width?: number;
  /** The figure's name (else its description names it). */
  readonly label?: string;
  /** A toggle was pressed: the parameter it switches and the name of the node or edge. */
  readonly onToggle?: (parameter: string, name: string) => void;
}

const LIT = { name: 'lit', light: '#d9ecf7', dark: '#17344a' };

const GRAPH_CSS = `
${paletteCss('.fenn-graph', [LIT])}
.fenn-graph { --fenn-graph-ground: var(--_halo); max-width: ${GRAPH_LAYOUT.width}px; color: var(--_ink); }
.fenn-graph svg { display: block; max-width: 100%; height: auto; overflow: visible; }
.fenn-graph text { fill: var(--_ink); }
.fenn-graph .fenn-graph-name, .fenn-graph .fenn-graph-label, .fenn-graph .fenn-graph-part {
  paint-order: stroke; stroke: var(--_halo); stroke-width: 4px; stroke-linejoin: round;
}
.fenn-graph .fenn-graph-line { stroke: var(--_ink); stroke-linecap: round; fill: none; }
.fenn-graph .fenn-graph-edge-off .fenn-graph-line { stroke: var(--_muted); }
.fenn-graph .fenn-graph-edge-high .fenn-graph-line { stroke: var(--_s0); }
.fenn-graph .fenn-graph-wire .fenn-graph-line { stroke: var(--_muted); }
.fenn-graph .fenn-graph-wire.fenn-graph-edge-on .fenn-graph-line,
.fenn-graph .fenn-graph-wire.fenn-graph-edge-high .fenn-graph-line { stroke: var(--_s0); }
.fenn-graph .fenn-graph-arrow path { fill: var(--_muted); }
.fenn-graph .fenn-graph-shape { fill: var(--_halo); stroke: var(--_ink); }
.fenn-graph .fenn-graph-node-lit .fenn-graph-shape { fill: var(--_lit); stroke: var(--_s0); }
.fenn-graph .fenn-graph-hit { stroke: transparent; fill: none; }
.fenn-graph .fenn-graph-toggle { cursor: pointer; outline: none; }
.fenn-graph .fenn-graph-toggle:hover .fenn-graph-line, .fenn-graph .fenn-graph-toggle:hover .fenn-graph-shape { opacity: 0.75; }
.fenn-graph .fenn-graph-toggle:focus-visible .fenn-graph-shape,
.fenn-graph .fenn-graph-toggle:focus-visible .fenn-graph-line { stroke: var(--_focus); }
.fenn-graph .fenn-graph-toggle:focus-visible .fenn-graph-hit { stroke: var(--_focus); stroke-opacity: 0.25; }
`;

/** Adds the graph views' style sheet to a document once. */
export const addGraphStyles = (doc: Document) => addStyleSheet(doc, 'fenn-graph-styles', GRAPH_CSS);

/** Mounts a graph or circuit view in a host element. */
export function createGraphView(host: HTMLElement, options: GraphViewOptions): GraphView {
  const doc = host.ownerDocument;
  addGraphStyles(doc);
  // Drawn at the room it has (up to 480), so a narrow window keeps its texts readable: scaled
  // down instead, a graph drawn wide shrinks its names below a readable size.
  const widthFor = (room: number) =>
    Math.min(options.width ?? (room > 0 ? room : GRAPH_LAYOUT.width), GRAPH_LAYOUT.width);
  let width = widthFor(host.clientWidth);
  const box = doc.createElement('div');
  box.className = 'fenn-graph';
  host.appendChild(box);

  let shown = options.scene;
  const draw = (scene: GraphScene) => {
    shown = scene;
    const active = doc.activeElement;
    const key = active && box.contains(active) ? active.getAttribute('data-key') : null;
    box.setAttribute('aria-label', scene.description);
    box.innerHTML = renderGraph(scene, {
      width,
      words: options.words,
      ...(options.label ? { label: options.label } : {}),
    }).svg;
    if (key) (box.querySelector(`[data-key="${key}"]`) as SVGElement | null)?.focus();
  };
  const toggleOf = (target: EventTarget | null) =>
    target instanceof Element ? (target.closest('[data-toggle]') as Element | null) : null;
  const press = (el: Element) =>
    options.onToggle?.(el.getAttribute('data-toggle')!, el.getAttribute('data-name') ?? '');
  const onClick = (event: MouseEvent) => {
    const el = toggleOf(event.target);
    if (el) press(el);
  };
  const onKey = (event: KeyboardEvent) => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    const el = toggleOf(event.target);
    if (!el) return;
    // Space would scroll the page.
    event.preventDefault();
    press(el);
  };
  box.addEventListener('click', onClick);
  box.addEventListener('keydown', onKey);
  draw(options.scene);
  const resized =
    options.width === undefined && typeof ResizeObserver !== 'undefined'
      ? new ResizeObserver(() => {
          const now = widthFor(host.clientWidth);
          if (Math.abs(now - width) < 1) return;
          width = now;
          draw(shown);
        })
      : undefined;
  resized?.observe(host);
  return {
    update: draw,
    destroy() {
      resized?.disconnect();
      box.removeEventListener('click', onClick);
      box.removeEventListener('keydown', onKey);
      box.remove();
    },
  };
}
