// The map of a view: regions drawn as lettered cells, their colours, and the
// pairs of neighbouring regions.
import type { Env } from '../expr';
import { ViewProblem, type MapFigure, type ViewParam } from './figure-model';
import { valueIn, viewKind } from './view-values';

/** A map as the content tree describes it. */
export interface MapView {
  readonly kind: 'map';
  readonly rows: readonly string[];
  readonly colours: number;
  readonly value?: string;
}

/** The distinct letters of the rows, sorted by code point. */
export function mapRegions(rows: readonly string[]): string[] {
  return [...new Set(rows.flatMap((row) => Array.from(row)))].sort(
    (a, b) => (a.codePointAt(0) ?? 0) - (b.codePointAt(0) ?? 0),
  );
}

/** Each pair of regions that touch (right or below), once, in region order, sorted by the first then the second. */
export function mapNeighbours(rows: readonly string[], regions: readonly string[]): [string, string][] {
  const place = new Map(regions.map((r, i) => [r, i]));
  const grid = rows.map((row) => Array.from(row));
  const seen = new Set<string>();
  const pairs: [string, string][] = [];
  const add = (a: string | undefined, b: string | undefined): void => {
    if (a === undefined || b === undefined || a === b) return;
    const pair: [string, string] = place.get(a)! < place.get(b)! ? [a, b] : [b, a];
    const key = pair.join('\u0000');
    if (seen.has(key)) return;
    seen.add(key);
    pairs.push(pair);
  };
  grid.forEach((row, r) =>
    row.forEach((cell, c) => {
      add(cell, row[c + 1]);
      add(cell, grid[r + 1]?.[c]);
    }),
  );
  return pairs.sort((x, y) => place.get(x[0])! - place.get(y[0])! || place.get(x[1])! - place.get(y[1])!);
}

/** The figure of a map; throws a view problem. */
export function mapFigure(
  view: MapView,
  env: Env,
  show: readonly string[],
  params: readonly ViewParam[] | undefined,
): MapFigure {
  if (show.length > 0) {
    throw new ViewProblem(
      'show',
      'a map draws its regions only; it has no show items',
      'remove :show:, and use readouts for counts',
    );
  }
  const regions = mapRegions(view.rows);
  let values: number[] = regions.map(() => 0);
  let toggle: string | undefined;
  if (view.value !== undefined) {
    const name = view.value.trim();
    const value = valueIn(env, 'view', "the map's colouring", name);
    if (value.kind !== 'vector' || value.items.length !== regions.length) {
      throw new ViewProblem(
        'view',
        `the map's colouring "${name}" must be a vector with one entry per region (${regions.length}: ${regions.join(', ')}), but is ${viewKind(value)}`,
        `write e.g. ${name} = vector(${regions.map(() => '0').join(', ')}) drag`,
      );
    }
    if (!value.items.every((x) => Number.isInteger(x) && x >= 0 && x <= view.colours)) {
      throw new ViewProblem(
        'view',
        `the map's colouring "${name}" must hold whole numbers from 0 (no colour) to ${view.colours}`,
        'use 0 for an uncoloured region and 1 to the number of colours for the rest',
      );
    }
    values = [...value.items];
    if (params?.some((p) => p.name === name && p.drag === true)) toggle = name;
  }
  const colourOf = new Map(regions.map((r, i) => [r, values[i]]));
  const clashes = mapNeighbours(view.rows, regions).filter(
    ([a, b]) => colourOf.get(a) !== 0 && colourOf.get(a) === colourOf.get(b),
  );
  const figure: { -readonly [K in keyof MapFigure]: MapFigure[K] } = {
    kind: 'map',
    cells: [...view.rows],
    regions,
    colours: view.colours,
    values,
    clashes,
  };
  if (toggle !== undefined) figure.toggle = toggle;
  return figure;
}
