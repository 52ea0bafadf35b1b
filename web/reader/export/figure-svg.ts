// What a saved figure holds: the largest picture an explore drew, made standalone in the light
// scheme over the colour it sits on, with its typeset labels (an HTML layer on screen) written in
// as SVG text so the file shows them without the page.
import { exportSvgElement } from '../figures/svg-export';
import { labelText } from './label-text';

/** The font stack a saved label is written in, close to the page's mathematics. */
export const LABEL_FONTS = "'Latin Modern Math', 'STIX Two Math', 'Cambria Math', 'Times New Roman', serif";

/** How much larger a saved label is than on screen: the maths font sets smaller than the page's. */
const LABEL_SCALE = 1.12;
/** The width of the halo under a saved label, in view-box units. */
const HALO = 3;

const num = (x: number) => String(Math.round(x * 100) / 100);
const escapeText = (s: string) => s.replace(/&/gu, '&amp;').replace(/</gu, '&lt;').replace(/>/gu, '&gt;');
const escapeAttr = (s: string) => escapeText(s).replace(/"/gu, '&quot;');

const area = (el: Element) => {
  const r = el.getBoundingClientRect();
  return r.width * r.height;
};

/** The largest SVG picture in a block that is not inside another, by its area on screen. */
export function largestSvg(block: Element): SVGSVGElement | undefined {
  let best: SVGSVGElement | undefined;
  let bestArea = 0;
  for (const svg of block.querySelectorAll('svg')) {
    if (svg.parentElement?.closest('svg')) continue;
    const a = area(svg);
    if (a > bestArea) {
      best = svg as SVGSVGElement;
      bestArea = a;
    }
  }
  return best;
}

const transparent = (colour: string) =>
  colour === '' || colour === 'transparent' || /^rgba\(.*,\s*0\s*\)$/u.test(colour.replace(/\s+/gu, ' '));

/** The colour an element is drawn on: the background of its nearest ancestor that has one, else white. */
export function backgroundBehind(el: Element): string {
  const win = el.ownerDocument.defaultView!;
  for (let at: Element | null = el; at; at = at.parentElement) {
    const colour = win.getComputedStyle(at).backgroundColor.trim();
    if (!transparent(colour)) return colour;
  }
  return '#ffffff';
}

function viewBox(svg: SVGSVGElement): { x: number; y: number; width: number; height: number } {
  const parts = (svg.getAttribute('viewBox') ?? '')
    .trim()
    .split(/[\s,]+/u)
    .map(Number);
  if (parts.length === 4 && parts.every(Number.isFinite) && parts[2] > 0 && parts[3] > 0)
    return { x: parts[0], y: parts[1], width: parts[2], height: parts[3] };
  const box = svg.getBoundingClientRect();
  return { x: 0, y: 0, width: box.width || 300, height: box.height || 150 };
}

/** A label's place as a fraction of its layer, from its left and top percentages (else its box). */
function placeOf(label: HTMLElement, layer: Element): { fx: number; fy: number } {
  const pct = (v: string) => (/%\s*$/u.test(v) ? Number.parseFloat(v) / 100 : Number.NaN);
  const fx = pct(label.style.left);
  const fy = pct(label.style.top);
  if (Number.isFinite(fx) && Number.isFinite(fy)) return { fx, fy };
  const l = layer.getBoundingClientRect();
  const r = label.getBoundingClientRect();
  return { fx: l.width > 0 ? (r.left - l.left) / l.width : 0, fy: l.height > 0 ? (r.top - l.top) / l.height : 0 };
}

/** The visible typeset labels laid over a picture, as SVG text elements in its view box. */
export function labelMarkup(svg: SVGSVGElement, background: string): string {
  const layer = svg.parentElement?.querySelector(':scope > .fenn-fig-labels');
  if (!layer) return '';
  const win = svg.ownerDocument.defaultView!;
  const vb = viewBox(svg);
  const shown = svg.getBoundingClientRect().width;
  const perPixel = shown > 0 ? vb.width / shown : 1;
  const out: string[] = [];
  for (const label of layer.querySelectorAll<HTMLElement>('.fenn-fig-label')) {
    const style = win.getComputedStyle(label);
    if (style.display === 'none' || style.visibility === 'hidden') continue;
    const text = labelText(label);
    if (text === '') continue;
    const { fx, fy } = placeOf(label, layer);
    const anchor = label.classList.contains('is-end')
      ? 'end'
      : label.classList.contains('is-middle')
        ? 'middle'
        : 'start';
    const size = (Number.parseFloat(style.fontSize) || 16) * LABEL_SCALE * perPixel;
    out.push(
      `<text x="${num(vb.x + fx * vb.width)}" y="${num(vb.y + fy * vb.height)}" text-anchor="${anchor}" ` +
        `dominant-baseline="middle" font-family="${escapeAttr(LABEL_FONTS)}" font-size="${num(size)}" ` +
        `fill="${escapeAttr(style.color)}" stroke="${escapeAttr(background)}" stroke-width="${HALO}" ` +
        `stroke-linejoin="round" paint-order="stroke">${escapeText(text)}</text>`,
    );
  }
  return out.join('');
}

/** Runs `read` with the light scheme in force on the element's document, then puts the scheme back. */
export function inLightScheme<T>(doc: Document, read: () => T): T {
  const root = doc.documentElement;
  const had = root.getAttribute('data-theme');
  root.setAttribute('data-theme', 'light');
  try {
    return read();
  } finally {
    if (had === null) root.removeAttribute('data-theme');
    else root.setAttribute('data-theme', had);
  }
}

/** A block's figure as a standalone SVG document titled `title`, or nothing when it draws no picture. */
export function figureSvg(block: Element, title: string): string | undefined {
  const svg = largestSvg(block);
  if (!svg) return undefined;
  return inLightScheme(block.ownerDocument, () => {
    const background = backgroundBehind(svg);
    const text = exportSvgElement(svg, title, background);
    const labels = labelMarkup(svg, background);
    const close = text.lastIndexOf('</svg>');
    return labels && close >= 0 ? text.slice(0, close) + labels + text.slice(close) : text;
  });
}
