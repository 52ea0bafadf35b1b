// Syntax colours the reader's paper can carry: each colour of the editor's highlighting is
// darkened (light theme) or lightened (dark theme) only as far as a contrast of 4.6 to 1 needs.
import { defaultHighlightStyle } from '@codemirror/language';

/** The style element's id; it is added once per document. */
export const SYNTAX_STYLE_ID = 'fenn-code-syntax-dark';
/** The contrast every token keeps. */
export const MIN_CONTRAST = 4.6;
const PAPER: Rgb = [242, 237, 227];
const DARK_SURFACE: Rgb = [44, 42, 38];

type Rgb = readonly [number, number, number];

/** A hex colour (three or six digits) as red, green and blue, or undefined. */
export function parseHex(hex: string): Rgb | undefined {
  const m = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(hex.trim());
  if (!m) return undefined;
  const h = m[1].length === 3 ? [...m[1]].map((c) => c + c).join('') : m[1];
  return [0, 2, 4].map((i) => parseInt(h.slice(i, i + 2), 16)) as unknown as Rgb;
}

const channel = (c: number) => {
  const s = c / 255;
  return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
};
const luminance = ([r, g, b]: Rgb) => 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);

/** The contrast ratio of two colours. */
export function contrast(a: Rgb, b: Rgb): number {
  const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
}

function toHsl([r, g, b]: Rgb): [number, number, number] {
  const [R, G, B] = [r / 255, g / 255, b / 255];
  const max = Math.max(R, G, B);
  const min = Math.min(R, G, B);
  const l = (max + min) / 2;
  if (max === min) return [0, 0, l];
  const d = max - min;
  const s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
  const h = max === R ? (G - B) / d + (G < B ? 6 : 0) : max === G ? (B - R) / d + 2 : (R - G) / d + 4;
  return [h / 6, s, l];
}

function fromHsl(h: number, s: number, l: number): Rgb {
  if (s === 0) return [l, l, l].map((v) => Math.round(v * 255)) as unknown as Rgb;
  const q = l < 0.5 ? l * (1 + s) : l + s - l * s;
  const p = 2 * l - q;
  const hue = (t: number) => {
    const u = t < 0 ? t + 1 : t > 1 ? t - 1 : t;
    if (u < 1 / 6) return p + (q - p) * 6 * u;
    if (u < 1 / 2) return q;
    if (u < 2 / 3) return p + (q - p) * (2 / 3 - u) * 6;
    return p;
  };
  return [hue(h + 1 / 3), hue(h), hue(h - 1 / 3)].map((v) => Math.round(v * 255)) as unknown as Rgb;
}

const hex = (rgb: Rgb) => '#' + rgb.map((v) => v.toString(16).padStart(2, '0')).join('');

/** The light theme's colour: unchanged with enough contrast on the paper, else darkened until it has it. */
export function lightColour(colour: string): string {
  const rgb = parseHex(colour);
  if (!rgb) return colour;
  if (contrast(rgb, PAPER) >= MIN_CONTRAST) return colour;
  const [h, s, l] = toHsl(rgb);
  for (let step = Math.min(l, 0.6); step >= 0.05 - 1e-9; step -= 0.02) {
    const next = fromHsl(h, s, step);
    if (contrast(next, PAPER) >= MIN_CONTRAST) return hex(next);
  }
  return '#1f1d1a';
}

/** The dark theme's colour: saturation capped at 0.85, lightened until it reads on the dark surface. */
export function darkColour(colour: string): string {
  const rgb = parseHex(colour);
  if (!rgb) return colour;
  const [h, s, l] = toHsl(rgb);
  const sat = Math.min(s, 0.85);
  for (let step = Math.max(l, 0.62); step <= 0.96 + 1e-9; step += 0.02) {
    const next = fromHsl(h, sat, step);
    if (contrast(next, DARK_SURFACE) >= MIN_CONTRAST) return hex(next);
  }
  return '#f2efe8';
}

/** The class → hex colour rules of a style sheet's text. */
export function colourRules(css: string): { selector: string; colour: string }[] {
  const out: { selector: string; colour: string }[] = [];
  for (const m of css.matchAll(/([^{}]+)\{([^{}]*)\}/g)) {
    const colour = /(?:^|;)\s*color\s*:\s*(#[0-9a-f]{3,6})\b/i.exec(m[2])?.[1];
    const selector = m[1].trim();
    if (colour && parseHex(colour) && /^\.[^\s,]+$/.test(selector)) out.push({ selector, colour });
  }
  return out;
}

/** The style sheet text of the adjusted colours. */
export function syntaxColourSheet(css: string): string {
  const rules = colourRules(css);
  const light = rules
    .filter((r) => lightColour(r.colour) !== r.colour)
    .map((r) => `.fenn-cm ${r.selector} { color: ${lightColour(r.colour)}; }`);
  const dark = (prefix: string) =>
    rules.map((r) => `${prefix} .fenn-cm ${r.selector} { color: ${darkColour(r.colour)}; }`);
  return [
    ...light,
    `@media (prefers-color-scheme: dark) {\n${dark(':root:not([data-theme="light"])').join('\n')}\n}`,
    ...dark(':root[data-theme="dark"]'),
  ].join('\n');
}

/** Adds the adjusted colours of the editor's highlighting to the document, once. */
export function addSyntaxColours(doc: Document): void {
  if (doc.getElementById(SYNTAX_STYLE_ID)) return;
  const style = doc.createElement('style');
  style.id = SYNTAX_STYLE_ID;
  style.textContent = syntaxColourSheet(defaultHighlightStyle.module?.getRules() ?? '');
  doc.head.appendChild(style);
}
