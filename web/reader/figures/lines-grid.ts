// The grid and the map drawn: cells in shades of grey with their numbers and marks, the cell picker
// and the expected cell; regions painted in series colours with borders, clashes and name chips.
import type { GridFigure, MapFigure } from '../views/figure-model';
import { C, group, type LinesBody, type LinesRenderOptions } from './lines-parts';
import { el, figureNumber, lineEl, n2, textEl } from './lines-text';

const grey = (shade: number): string => {
  const v = Math.round(255 * (1 - Math.min(1, Math.max(0, shade))))
    .toString(16)
    .padStart(2, '0');
  return `#${v}${v}${v}`;
};

/** Whether cells (or regions) toggle: not disabled, and the figure has a toggle or the overlay answers by toggling. */
export function toggles(figure: GridFigure | MapFigure, options: LinesRenderOptions): boolean {
  const overlay = options.overlay ?? {};
  return overlay.disabled !== true && (figure.toggle !== undefined || overlay.answerToggle === true);
}

/** The grid's drawing at width W. */
export function renderGrid(fig: GridFigure, W: number, options: LinesRenderOptions): LinesBody {
  const { words } = options;
  const screen = options.screen !== false;
  const overlay = options.overlay ?? {};
  const room = fig.rowMarks?.length ? 44 : 0;
  const cell = Math.min(40, Math.max(14, Math.floor((W - 20 - room) / fig.cols)));
  const gw = cell * fig.cols;
  const x0 = Math.max(10, (W - room - gw) / 2);
  const y0 = 10;
  const active = screen && toggles(fig, options);
  const focus = typeof overlay.focus === 'number' ? overlay.focus : 0;
  const parts: string[] = [];
  for (let r = 0; r < fig.rows; r++) {
    for (let c = 0; c < fig.cols; c++) {
      const i = r * fig.cols + c;
      const shade = fig.shades[i] ?? 0;
      const x = x0 + c * cell;
      const y = y0 + r * cell;
      let content = el('rect', {
        x,
        y,
        width: cell,
        height: cell,
        style: `fill:${grey(shade)};stroke:${C.muted};stroke-width:1`,
      });
      const number = fig.numbers?.[i];
      if (number) {
        content += textEl(x + cell / 2, y + cell / 2 + Math.min(14, 0.42 * cell) * 0.35, number, {
          fill: shade > 0.5 ? '#ffffff' : '#000000',
          size: Math.min(14, 0.42 * cell),
          anchor: 'middle',
        });
      }
      if (active) {
        parts.push(
          group(
            {
              class: 'fenn-lines-cell',
              'data-cell': String(i),
              role: 'checkbox',
              'aria-checked': shade >= 0.5 ? 'true' : 'false',
              'aria-label': words.t('lines.cell', { row: r + 1, col: c + 1 }),
              tabindex: i === focus ? '0' : '-1',
            },
            content,
          ),
        );
      } else {
        parts.push(content);
      }
    }
  }
  parts.push(
    el('rect', {
      x: x0,
      y: y0,
      width: gw,
      height: cell * fig.rows,
      style: `fill:none;stroke:${C.ink};stroke-width:1.5`,
    }),
  );
  fig.rowMarks?.forEach((m, r) => {
    if (m) parts.push(textEl(x0 + gw + 14, y0 + r * cell + cell / 2 + 4.5, m, { fill: C.ink, size: 13, weight: 600 }));
  });
  fig.colMarks?.forEach((m, c) => {
    if (m)
      parts.push(
        textEl(x0 + c * cell + cell / 2, y0 + fig.rows * cell + 18, m, {
          fill: C.ink,
          size: 13,
          weight: 600,
          anchor: 'middle',
        }),
      );
  });
  const expected = overlay.expected?.at;
  if (Array.isArray(expected)) {
    const [r, c] = expected as readonly [number, number];
    const cx = x0 + (c - 0.5) * cell;
    const cy = y0 + (r - 0.5) * cell;
    const h = Math.min(9, 0.3 * cell);
    parts.push(
      el('path', {
        class: 'fenn-lines-expected',
        d: `M${n2(cx)} ${n2(cy - h)}L${n2(cx + h)} ${n2(cy)}L${n2(cx)} ${n2(cy + h)}L${n2(cx - h)} ${n2(cy)}Z`,
        style: `fill:${C.expected};stroke:${C.halo};stroke-width:1.25`,
      }),
    );
  }
  const position = overlay.position;
  if (position) {
    const at = Array.isArray(position.at) ? (position.at as readonly [number, number]) : undefined;
    const name = position.label ?? words.t('lines.marker');
    const disabled = position.disabled ?? overlay.disabled === true;
    const square = at
      ? el('rect', {
          class: 'fenn-lines-pick',
          x: x0 + (at[1] - 1) * cell + 2.5,
          y: y0 + (at[0] - 1) * cell + 2.5,
          width: cell - 5,
          height: cell - 5,
          rx: 3,
          style: `fill:none;stroke:${C.marker};stroke-width:3.5`,
        })
      : '';
    const attrs = screen
      ? {
          class: 'fenn-lines-position fenn-lines-picker',
          'data-drag': 'position',
          role: 'application',
          'aria-roledescription': words.t('lines.cellPicker'),
          'aria-label': at
            ? words.t('lines.pickerAt', { name, row: at[0], col: at[1] })
            : words.t('lines.pickerNone', { name }),
          'aria-disabled': disabled ? 'true' : undefined,
          tabindex: disabled ? undefined : '0',
        }
      : { class: 'fenn-lines-position' };
    // The picker covers the grid so that a press anywhere on it moves the position.
    const cover = screen
      ? el('rect', { x: x0, y: y0, width: gw, height: cell * fig.rows, style: 'fill:transparent' })
      : '';
    parts.push(group(attrs, cover + square));
  }
  const height = y0 + fig.rows * cell + (fig.colMarks?.length ? 28 : 0) + 10;
  return { content: parts.join(''), height, geometry: { kind: 'grid', x0, y0, cell, rows: fig.rows, cols: fig.cols } };
}

/** The map's rows of region names, one character per cell. */
export function mapCells(fig: MapFigure): string[][] {
  return fig.cells.map((row) => Array.from(row));
}

/** The map's drawing at width W. */
export function renderMap(fig: MapFigure, W: number, options: LinesRenderOptions): LinesBody {
  const { words } = options;
  const screen = options.screen !== false;
  const overlay = options.overlay ?? {};
  const grid = mapCells(fig);
  const rows = grid.length;
  const cols = Math.max(1, ...grid.map((r) => r.length));
  const cell = Math.min(52, Math.max(18, Math.floor((W - 20) / cols)));
  const x0 = Math.max(10, (W - cols * cell) / 2);
  const y0 = 10;
  const index = new Map(fig.regions.map((r, i) => [r, i]));
  const colourOf = (region: string) => fig.values[index.get(region) ?? -1] ?? 0;
  const paint = (region: string) => {
    const v = colourOf(region);
    return v > 0 ? `fill:${C.series(v - 1)};fill-opacity:0.42` : `fill:${C.halo}`;
  };
  const active = screen && toggles(fig, options);
  const focus = typeof overlay.focus === 'string' ? overlay.focus : fig.regions[0];
  const cellsOf = new Map<string, [number, number][]>();
  grid.forEach((row, r) => row.forEach((name, c) => cellsOf.set(name, [...(cellsOf.get(name) ?? []), [r, c]])));

  const regionGroups = fig.regions.map((region) => {
    const cells = (cellsOf.get(region) ?? [])
      .map(([r, c]) =>
        el('rect', {
          x: x0 + c * cell - 0.25,
          y: y0 + r * cell - 0.25,
          width: cell + 0.5,
          height: cell + 0.5,
          style: paint(region),
        }),
      )
      .join('');
    if (!active) return cells;
    const v = colourOf(region);
    return group(
      {
        class: 'fenn-lines-region',
        'data-region': region,
        role: 'button',
        'aria-label':
          v > 0
            ? words.t('lines.regionColour', { name: region, k: v, n: fig.colours })
            : words.t('lines.regionNone', { name: region, n: fig.colours }),
        tabindex: region === focus ? '0' : '-1',
      },
      cells,
    );
  });

  const clash = new Set(fig.clashes.map(([a, b]) => `${a}\u0000${b}`));
  const clashes = (a: string, b: string) => clash.has(`${a}\u0000${b}`) || clash.has(`${b}\u0000${a}`);
  const borders: string[] = [];
  const edge = (xa: number, ya: number, xb: number, yb: number, a: string | undefined, b: string | undefined) => {
    if (a === b) return;
    if (a !== undefined && b !== undefined && clashes(a, b)) {
      borders.push(
        el('line', {
          x1: xa,
          y1: ya,
          x2: xb,
          y2: yb,
          style: `stroke:${C.clash};stroke-width:5;stroke-dasharray:6 4;stroke-linecap:butt`,
        }),
      );
    } else {
      borders.push(
        el('line', { x1: xa, y1: ya, x2: xb, y2: yb, style: `stroke:${C.ink};stroke-width:2.5;stroke-linecap:square` }),
      );
    }
  };
  for (let r = 0; r <= rows; r++) {
    for (let c = 0; c < cols; c++) {
      edge(x0 + c * cell, y0 + r * cell, x0 + (c + 1) * cell, y0 + r * cell, grid[r - 1]?.[c], grid[r]?.[c]);
    }
  }
  for (let r = 0; r < rows; r++) {
    for (let c = 0; c <= cols; c++) {
      edge(x0 + c * cell, y0 + r * cell, x0 + c * cell, y0 + (r + 1) * cell, grid[r][c - 1], grid[r][c]);
    }
  }
  const chips = fig.regions.map((region) => {
    const cells = cellsOf.get(region) ?? [];
    if (!cells.length) return '';
    const mr = cells.reduce((s, [r]) => s + r, 0) / cells.length;
    const mc = cells.reduce((s, [, c]) => s + c, 0) / cells.length;
    let best = cells[0];
    let bestD = Infinity;
    for (const [r, c] of cells) {
      const dist = (r - mr) ** 2 + (c - mc) ** 2;
      if (dist < bestD - 1e-12) {
        best = [r, c];
        bestD = dist;
      }
    }
    const cx = x0 + (best[1] + 0.5) * cell;
    const cy = y0 + (best[0] + 0.5) * cell;
    const v = colourOf(region);
    const h = v > 0 ? 28 : 18;
    return group(
      { class: 'fenn-lines-deco' },
      el('rect', {
        x: cx - 13,
        y: cy - h / 2,
        width: 26,
        height: h,
        rx: 5,
        style: `fill:${C.halo};fill-opacity:0.85`,
      }) +
        textEl(cx, cy + (v > 0 ? -1 : 4.5), region, { fill: C.ink, size: 13, weight: 700, anchor: 'middle' }) +
        (v > 0 ? textEl(cx, cy + 11, figureNumber(v, words), { fill: C.ink, size: 10, anchor: 'middle' }) : ''),
    );
  });
  return {
    content: regionGroups.join('') + group({ class: 'fenn-lines-deco' }, borders.join('')) + chips.join(''),
    height: y0 + rows * cell + 10,
    geometry: { kind: 'map', x0, y0, cell, rows, cols },
  };
}
