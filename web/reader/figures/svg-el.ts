// Making SVG elements: the namespace, attributes written at two decimals. Every figure builds its
// drawing through these so that numbers in the markup read the same everywhere.

/** The SVG namespace. */
export const SVG_NS = 'http://www.w3.org/2000/svg';

/** A number at two decimals as an attribute text ("0" for anything that rounds to zero). */
export const r2 = (v: number): string => {
  const r = Math.round(v * 100) / 100;
  return r === 0 ? '0' : String(r);
};

/** Makes an SVG element with attributes (numbers at two decimals; undefined ones left out). */
export function el<K extends keyof SVGElementTagNameMap>(
  doc: Document,
  tag: K,
  attrs: Readonly<Record<string, string | number | undefined>> = {},
): SVGElementTagNameMap[K] {
  const e = doc.createElementNS(SVG_NS, tag);
  for (const [k, v] of Object.entries(attrs)) if (v !== undefined) e.setAttribute(k, typeof v === 'number' ? r2(v) : v);
  return e;
}

/** Sets an attribute only when its text changes, so a redraw writes nothing that stays the same. */
export function setAttr(e: Element, name: string, value: string | number | undefined): void {
  if (value === undefined) {
    if (e.hasAttribute(name)) e.removeAttribute(name);
    return;
  }
  const text = typeof value === 'number' ? r2(value) : value;
  if (e.getAttribute(name) !== text) e.setAttribute(name, text);
}
