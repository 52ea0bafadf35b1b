// An answer figure (number line, tape, grid or map) drawn as one standalone svg element: the
// drawing of its kind wrapped with its namespace, view box, size limit, role and name.
import type { LinesFigure } from '../views/figure-model';
import { renderGrid, renderMap } from './lines-grid';
import { renderLine } from './lines-line';
import type { LinesBody, LinesRenderOptions, RenderedLines } from './lines-parts';
import { renderTape } from './lines-tape';
import { el } from './lines-text';

const SVG_NS = 'http://www.w3.org/2000/svg';

/** The drawing of a figure's kind. */
const RENDERERS: { readonly [K in LinesFigure['kind']]: (fig: never, W: number, o: LinesRenderOptions) => LinesBody } =
  {
    line: renderLine,
    tape: renderTape,
    grid: renderGrid,
    map: renderMap,
  };

/** The figure as SVG markup (width 480 unless given), with its size and geometry. */
export function renderLinesFigure(figure: LinesFigure, options: LinesRenderOptions): RenderedLines {
  const width = options.width ?? 480;
  const body = (RENDERERS[figure.kind] as (fig: LinesFigure, W: number, o: LinesRenderOptions) => LinesBody)(
    figure,
    width,
    options,
  );
  const height = Math.ceil(body.height);
  const svg = el(
    'svg',
    {
      xmlns: SVG_NS,
      class: 'fenn-lines-svg',
      viewBox: `0 0 ${width} ${height}`,
      width: '100%',
      style: `max-width:${width}px;display:block;overflow:visible`,
      role: 'group',
      'aria-label': options.label,
    },
    body.content,
  );
  return { svg, width, height, geometry: body.geometry };
}
