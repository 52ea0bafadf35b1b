// What a screen reader hears in place of an answer figure: the whole figure described in
// sentences, and the short state an explore speaks after a change.
import type { GridFigure, LineFigure, LinesFigure, MapFigure, TapeFigure } from '../views/figure-model';
import { mapNeighbours } from '../views/map-view';
import type { LinesWords } from './lines-parts';
import { figureNumber, lineValueText } from './lines-text';

type W = LinesWords;

function describeLine(fig: LineFigure, words: W): string {
  const d = fig.fractions && fig.fractions > 1 ? fig.fractions : undefined;
  const num = (v: number) => lineValueText(v, d, words);
  let head: string;
  if (fig.axes.length >= 2) {
    const [a, b] = fig.axes;
    head = words.t('lines.double', {
      top: a.label ? `${a.label} ` : '',
      a0: figureNumber(a.lo, words),
      a1: figureNumber(a.hi, words),
      bottom: b.label ? `${b.label} ` : '',
      b0: figureNumber(b.lo, words),
      b1: figureNumber(b.hi, words),
    });
  } else {
    const a = fig.axes[0];
    const marked =
      d === 2
        ? words.t('lines.markedHalves')
        : d === 4
          ? words.t('lines.markedQuarters')
          : d
            ? words.t('lines.markedSteps', { d })
            : '';
    head = words.t('lines.single', { lo: num(a.lo), hi: num(a.hi), marked });
  }
  if (!fig.items.length) return head;
  const items = fig.items.map((item) => {
    const where = item.axis === 1 && fig.axes.length > 1 ? words.t('lines.lower') : '';
    const labelled = (label: string | undefined) => (label ? ` (${label})` : '');
    switch (item.kind) {
      case 'marker':
        return words.t('lines.itemMarker', { label: item.label, at: num(item.at), where });
      case 'point': {
        const at = num(item.at);
        return item.label && item.label !== at
          ? words.t('lines.itemPointLabelled', { label: item.label, at, where })
          : words.t('lines.itemPoint', { at, where });
      }
      case 'jump':
        return words.t('lines.itemJump', {
          from: num(item.from),
          to: num(item.to),
          label: labelled(item.label),
          where,
        });
      case 'interval':
        return words.t('lines.itemInterval', {
          from: num(item.from),
          to: num(item.to),
          label: labelled(item.label),
          where,
        });
    }
  });
  return words.t('lines.shows', { lines: head, items: words.list(items) });
}

function describeTape(fig: TapeFigure, words: W): string {
  const num = (v: number) => figureNumber(v, words);
  const head = fig.rows.length > 1 ? words.t('lines.tapeBars', { n: fig.rows.length }) : words.t('lines.tape');
  const rows = fig.rows.map((row, i) => {
    const name = row.label || words.t('lines.bar', { n: i + 1 });
    const parts = row.segments.map((s) => {
      const len = num(s.to - s.from);
      return s.label && s.label !== len ? words.t('lines.partLong', { label: s.label, len }) : len;
    });
    const braces = row.braces.length
      ? words.t('lines.with', {
          items: words.list(
            row.braces.map((b) =>
              words.t('lines.brace', {
                from: num(b.from),
                to: num(b.to),
                marked: b.label ? words.t('lines.braceMarked', { label: b.label }) : '',
              }),
            ),
          ),
        })
      : '';
    return parts.length === 1
      ? words.t('lines.rowOne', { name, part: parts[0], braces })
      : words.t('lines.rowParts', { name, parts: words.list(parts), braces });
  });
  return [head, ...rows].join(' ');
}

/** A shade as the description says it: its number, its 0 or 1, or whole percent. */
function shadeWord(fig: GridFigure, i: number, binary: boolean, words: W): string {
  const number = fig.numbers?.[i];
  if (number) return number;
  const s = fig.shades[i] ?? 0;
  return binary ? String(s) : `${figureNumber(Math.round(s * 100), words)}%`;
}

function describeGrid(fig: GridFigure, words: W): string {
  const n = fig.rows * fig.cols;
  const binary = fig.shades.every((s) => s === 0 || s === 1);
  const shaded = fig.shades.filter((s) => s >= 0.5).length;
  const numbered = (fig.numbers ?? []).some(Boolean);
  let text = words.t('lines.grid', {
    rows: words.t('lines.rows', { n: fig.rows }),
    cols: words.t('lines.cols', { n: fig.cols }),
    shaded: binary ? words.t('lines.gridShaded', { k: shaded, n }) : '',
  });
  if (binary && !numbered) text += words.t('lines.binaryKey');
  if (n <= 400) {
    for (let r = 0; r < fig.rows; r++) {
      const cells = Array.from({ length: fig.cols }, (_, c) => shadeWord(fig, r * fig.cols + c, binary, words));
      const mark = fig.rowMarks?.[r];
      text += ` ${words.t('lines.gridRow', {
        r: r + 1,
        cells: cells.join(', '),
        mark: mark ? words.t('lines.gridRowMark', { m: mark }) : '',
      })}`;
    }
  }
  const marks = (fig.colMarks ?? []).filter(Boolean);
  if (marks.length) text += words.t('lines.gridCols', { marks: marks.join(', ') });
  return text;
}

function describeMap(fig: MapFigure, words: W): string {
  const pairs = mapNeighbours(fig.cells, fig.regions);
  let text = words.t('lines.map', { n: fig.regions.length, regions: words.list(fig.regions) });
  for (const region of fig.regions) {
    const near = pairs.filter((p) => p.includes(region)).map((p) => (p[0] === region ? p[1] : p[0]));
    if (near.length) text += ` ${words.t('lines.borders', { name: region, list: words.list(near) })}`;
  }
  if (fig.values.every((v) => v === 0)) return `${text} ${words.t('lines.mapBlank', { n: fig.colours })}`;
  const list = fig.regions
    .map((name, i) =>
      fig.values[i] > 0
        ? words.t('lines.regionColourShort', { name, k: fig.values[i] })
        : words.t('lines.regionNoneShort', { name }),
    )
    .join(', ');
  return `${text} ${words.t('lines.colours', { list, clash: clashText(fig, words) })}`.trim();
}

function clashText(fig: MapFigure, words: W): string {
  return fig.clashes.length
    ? words.t('lines.clash', { pairs: words.list(fig.clashes.map(([a, b]) => words.t('lines.pair', { a, b }))) })
    : words.t('lines.noClash');
}

/** The full description of an answer figure. */
export function describeLinesFigure(figure: LinesFigure, words: W): string {
  switch (figure.kind) {
    case 'line':
      return describeLine(figure, words);
    case 'tape':
      return describeTape(figure, words);
    case 'grid':
      return describeGrid(figure, words);
    case 'map':
      return describeMap(figure, words);
  }
}

/** The short state an explore speaks after a change: shaded cells and marks, or coloured regions; nothing for a line or tape. */
export function linesShortState(figure: LinesFigure, words: W): string {
  if (figure.kind === 'grid') {
    const n = figure.rows * figure.cols;
    const parts = [words.t('lines.shaded', { k: figure.shades.filter((s) => s >= 0.5).length, n })];
    const rowMarks = (figure.rowMarks ?? []).filter(Boolean);
    const colMarks = (figure.colMarks ?? []).filter(Boolean);
    if (rowMarks.length) parts.push(words.t('lines.rowMarks', { marks: rowMarks.join(', ') }));
    if (colMarks.length) parts.push(words.t('lines.colMarks', { marks: colMarks.join(', ') }));
    return parts.join('; ');
  }
  if (figure.kind === 'map') {
    const k = figure.values.filter((v) => v > 0).length;
    return words.t('lines.coloured', { k, n: figure.regions.length, clash: clashText(figure, words) }).trim();
  }
  return '';
}
