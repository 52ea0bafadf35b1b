// The six marker shapes of scatter classes and legends: their names, how each is drawn (filled,
// hollow or stroked), their spoken plural names and their SVG path geometry.

/** The marker shapes by index. */
export const MARK_SHAPES = Object.freeze(['circle', 'triangle', 'square', 'diamond', 'plus', 'down'] as const);

/** One marker shape's name. */
export type MarkShape = (typeof MARK_SHAPES)[number];

/** How each shape is painted and the catalogue key of its plural name. */
export const MARK_STYLE: Readonly<Record<MarkShape, { readonly paint: string; readonly plural: string }>> =
  Object.freeze({
    circle: { paint: 'is-filled', plural: 'figure.circles' },
    triangle: { paint: 'is-hollow', plural: 'figure.triangles' },
    square: { paint: 'is-filled', plural: 'figure.squares' },
    diamond: { paint: 'is-hollow', plural: 'figure.diamonds' },
    plus: { paint: 'is-stroked', plural: 'figure.crosses' },
    down: { paint: 'is-filled', plural: 'figure.downTriangles' },
  });

/** The shape of an index: a whole number from 0 to 5, else the circle. */
export function markShape(index: unknown): MarkShape {
  return typeof index === 'number' && Number.isInteger(index) && index >= 0 && index <= 5
    ? MARK_SHAPES[index]
    : 'circle';
}

const n2 = (v: number) => {
  const r = Math.round(v * 100) / 100;
  return String(r === 0 ? 0 : r);
};

/** The path data of a mark of radius r at (x, y), every number at two decimals. */
export function markPath(shape: MarkShape, x: number, y: number, r: number): string {
  switch (shape) {
    case 'square': {
      const h = 0.88 * r;
      return `M${n2(x - h)} ${n2(y - h)}H${n2(x + h)}V${n2(y + h)}H${n2(x - h)}Z`;
    }
    case 'triangle':
    case 'down': {
      const e = 1.25 * r;
      const s = shape === 'down' ? -1 : 1;
      return `M${n2(x)} ${n2(y - s * e)}L${n2(x + 0.866 * e)} ${n2(y + s * 0.5 * e)}L${n2(x - 0.866 * e)} ${n2(y + s * 0.5 * e)}Z`;
    }
    case 'diamond': {
      const e = 1.2 * r;
      return `M${n2(x)} ${n2(y - e)}L${n2(x + e)} ${n2(y)}L${n2(x)} ${n2(y + e)}L${n2(x - e)} ${n2(y)}Z`;
    }
    case 'plus': {
      const e = 1.15 * r;
      return `M${n2(x - e)} ${n2(y)}H${n2(x + e)}M${n2(x)} ${n2(y - e)}V${n2(y + e)}`;
    }
    default:
      return `M${n2(x - r)} ${n2(y)}A${n2(r)} ${n2(r)} 0 1 0 ${n2(x + r)} ${n2(y)}A${n2(r)} ${n2(r)} 0 1 0 ${n2(x - r)} ${n2(y)}Z`;
  }
}
