// Saving a figure as a picture: a live SVG or a piece of SVG markup made into a clean standalone
// document (namespaces declared, styles inlined, page-only attributes gone, nothing that runs or
// fetches), its intrinsic size, a PNG drawn from it in the page, and a file name from a title.
import type { Words } from '../../i18n/words';

/** The XML declaration in front of a standalone document. */
export const XML_DECLARATION = '<?xml version="1.0" encoding="UTF-8"?>\n';
const SVG_NS = 'http://www.w3.org/2000/svg';
const XLINK_NS = 'http://www.w3.org/1999/xlink';

/** The presentation properties inlined from the computed style, in this order. */
export const INLINED_PROPERTIES: readonly string[] = Object.freeze([
  'fill',
  'fill-opacity',
  'fill-rule',
  'stroke',
  'stroke-width',
  'stroke-opacity',
  'stroke-dasharray',
  'stroke-dashoffset',
  'stroke-linecap',
  'stroke-linejoin',
  'opacity',
  'font-family',
  'font-size',
  'font-weight',
  'font-style',
  'text-anchor',
  'dominant-baseline',
  'paint-order',
  'marker-start',
  'marker-mid',
  'marker-end',
]);

/** CSS pixels per length unit. */
const UNITS: Readonly<Record<string, number>> = {
  '': 1,
  px: 1,
  pt: 4 / 3,
  pc: 16,
  in: 96,
  cm: 96 / 2.54,
  mm: 96 / 25.4,
};

/** Where the root `<svg …>` tag is in a text, and the tag itself; throws for text without one. */
export function rootTag(text: string): { readonly start: number; readonly end: number; readonly tag: string } {
  const start = text.search(/<svg[\s>/]/u);
  if (start < 0) throw new Error('Not SVG text: no <svg> element.');
  let quote = '';
  for (let i = start + 4; i < text.length; i++) {
    const c = text[i];
    if (quote) {
      if (c === quote) quote = '';
    } else if (c === '"' || c === "'") quote = c;
    else if (c === '>') return { start, end: i, tag: text.slice(start, i + 1) };
  }
  throw new Error('Not SVG text: the <svg> tag is not closed.');
}

/** An attribute of the root tag, read only in the form name="value". */
function rootAttribute(tag: string, name: string): string | undefined {
  const m = new RegExp(`\\s${name}="([^"]*)"`, 'u').exec(tag);
  return m ? m[1] : undefined;
}

const escapeAttr = (s: string) =>
  s.replace(/&/gu, '&amp;').replace(/</gu, '&lt;').replace(/>/gu, '&gt;').replace(/"/gu, '&quot;');

function viewBoxOf(tag: string): number[] | undefined {
  const parts = (rootAttribute(tag, 'viewBox') ?? '')
    .trim()
    .split(/[\s,]+/u)
    .map(Number);
  return parts.length === 4 && parts.every(Number.isFinite) ? parts : undefined;
}

function length(text: string | undefined): number | undefined {
  if (text === undefined) return undefined;
  const m = /^\s*([+-]?(?:\d+\.?\d*|\.\d+)(?:e[+-]?\d+)?)\s*(px|pt|pc|in|cm|mm)?\s*$/iu.exec(text);
  if (!m) return undefined;
  const v = Number(m[1]) * UNITS[(m[2] ?? '').toLowerCase()];
  return v > 0 && Number.isFinite(v) ? v : undefined;
}

/** A drawing's size in whole pixels: its width and height, else from its view box, else 300 × 150. */
export function svgSize(text: string): { readonly width: number; readonly height: number } {
  const { tag } = rootTag(text);
  const vb = viewBoxOf(tag);
  const vw = vb && vb[2] > 0 && vb[3] > 0 ? vb[2] : undefined;
  const vh = vb && vb[2] > 0 && vb[3] > 0 ? vb[3] : undefined;
  let w = length(rootAttribute(tag, 'width'));
  let h = length(rootAttribute(tag, 'height'));
  if (w === undefined && h !== undefined && vw && vh) w = (h * vw) / vh;
  if (h === undefined && w !== undefined && vw && vh) h = (w * vh) / vw;
  if (w === undefined || h === undefined) {
    w ??= vw ?? 300;
    h ??= vh ?? 150;
  }
  return { width: Math.round(w), height: Math.round(h) };
}

/** SVG text made standalone: namespaces declared, an optional background behind everything, the XML declaration first. */
export function standaloneSvg(text: string, background?: string, prolog = true): string {
  let body = text.replace(/^\s*<\?xml[^>]*\?>\s*/u, '');
  const { start, end, tag } = rootTag(body);
  let inserted = '';
  if (rootAttribute(tag, 'xmlns') === undefined) inserted += ` xmlns="${SVG_NS}"`;
  if (/\sxlink:/u.test(body) && rootAttribute(tag, 'xmlns:xlink') === undefined)
    inserted += ` xmlns:xlink="${XLINK_NS}"`;
  body = body.slice(0, start + 4) + inserted + body.slice(start + 4);
  if (background) {
    const closeAt = end + inserted.length + 1;
    const vb = viewBoxOf(tag);
    const size = vb ? undefined : svgSize(body);
    const [x, y, w, h] = vb ?? [0, 0, size!.width, size!.height];
    const rect = `<rect x="${x}" y="${y}" width="${w}" height="${h}" fill="${escapeAttr(background)}"/>`;
    const rest = body.slice(closeAt);
    const title = /^\s*<title[\s>][\s\S]*?<\/title>/u.exec(rest);
    const at = closeAt + (title ? title[0].length : 0);
    body = body.slice(0, at) + rect + body.slice(at);
  }
  return (prolog ? XML_DECLARATION : '') + body.replace(/^\s+/u, '');
}

/** A file name from a title: letters and digits kept, every other run one hyphen, at most 60 characters. */
export function exportFileName(title: string, extension: string, fallback = 'drawing'): string {
  let name = title
    .normalize('NFKC')
    .toLowerCase()
    .replace(/[^\p{L}\p{N}]+/gu, '-')
    .replace(/^-+|-+$/gu, '');
  name = name.slice(0, 60).replace(/-+$/u, '');
  return `${name || fallback}.${extension.replace(/^\./u, '')}`;
}

/** Elements that run, embed a page, or animate attributes; none of them survive. */
const DROPPED = new Set([
  'script',
  'foreignobject',
  'iframe',
  'object',
  'embed',
  'audio',
  'video',
  'canvas',
  'handler',
  'listener',
  'set',
  'animate',
  'animatemotion',
  'animatetransform',
  'animatecolor',
  'discard',
]);

/** Whether a reference stays inside the document (or is an inline image). */
function localReference(value: string, image: boolean): boolean {
  const v = value.replace(/[\u0000-\u0020]/gu, '').toLowerCase();
  return v.startsWith('#') || (image && /^data:image\/(png|jpeg|gif|webp);/u.test(v));
}

/** CSS with every url() that leaves the document and every @import removed. */
function cleanCss(css: string): string {
  return css
    .replace(/@import[^;]*;?/giu, '')
    .replace(/url\(\s*(['"]?)(.*?)\1\s*\)/giu, (all, _q, target: string) =>
      localReference(target, false) ? all : 'none',
    )
    .replace(/expression\s*\(/giu, '(')
    .replace(/javascript:/giu, '');
}

/**
 * SVG markup with nothing left that runs or fetches: no scripts, embedded pages or animations, no
 * event attributes, no references outside the document, no remote styles, no document type (so no
 * entity tricks). What the figure draws is kept as it is.
 */
export function sanitizeSvg(text: string, doc: Document = document): string {
  const body = text.replace(/^\s*<\?xml[^>]*\?>\s*/u, '');
  if (/<!DOCTYPE|<!ENTITY/iu.test(body)) throw new Error('Not SVG text: a document type is not allowed in a drawing.');
  rootTag(body);
  const parsed = new doc.defaultView!.DOMParser().parseFromString(body, 'image/svg+xml');
  const root = parsed.documentElement;
  if (root.localName !== 'svg' || parsed.getElementsByTagName('parsererror').length) {
    throw new Error('Not SVG text: no <svg> element.');
  }
  const walk = (el: Element) => {
    for (const child of [...el.children]) {
      if (DROPPED.has(child.localName.toLowerCase()) || child.namespaceURI !== SVG_NS) {
        child.remove();
        continue;
      }
      walk(child);
    }
    for (const attr of [...el.attributes]) {
      const name = attr.name.toLowerCase();
      const local = attr.localName.toLowerCase();
      if (name.startsWith('on')) el.removeAttributeNode(attr);
      else if (local === 'href' || local === 'src' || name === 'xml:base') {
        if (!localReference(attr.value, el.localName === 'image')) el.removeAttributeNode(attr);
      } else if (name === 'style') attr.value = cleanCss(attr.value);
      else if (/url\(/iu.test(attr.value) || /javascript:/iu.test(attr.value)) attr.value = cleanCss(attr.value);
    }
    if (el.localName === 'style') el.textContent = cleanCss(el.textContent ?? '');
  };
  walk(root);
  return new doc.defaultView!.XMLSerializer().serializeToString(root);
}

/** A live figure as a standalone document: hidden parts left out, computed styles inlined, page attributes removed. */
export function exportSvgElement(svg: SVGSVGElement, title?: string, background?: string): string {
  const doc = svg.ownerDocument;
  const win = doc.defaultView!;
  const copy = svg.cloneNode(true) as SVGSVGElement;
  const live = [svg, ...svg.querySelectorAll('*')];
  const copies = [copy, ...copy.querySelectorAll('*')];
  live.forEach((el, i) => {
    const out = copies[i];
    const style = win.getComputedStyle(el);
    if (i > 0 && (style.display === 'none' || style.visibility === 'hidden')) {
      out.remove();
      return;
    }
    for (const attr of [...out.attributes]) {
      const n = attr.name;
      if (
        ['class', 'style', 'tabindex', 'role', 'focusable'].includes(n) ||
        n.startsWith('data-') ||
        n.startsWith('aria-')
      )
        out.removeAttribute(n);
    }
    const declarations = INLINED_PROPERTIES.map((p) => [p, style.getPropertyValue(p).trim()] as const)
      .filter(([, v]) => v && v !== 'normal' && v !== 'auto')
      .map(([p, v]) => `${p}:${v}`);
    if (declarations.length) out.setAttribute('style', declarations.join(';'));
  });
  const box = svg.getBoundingClientRect();
  if (box.width > 0 && box.height > 0) {
    copy.setAttribute('width', String(Math.round(box.width)));
    copy.setAttribute('height', String(Math.round(box.height)));
  }
  if (title && !copy.querySelector(':scope > title')) {
    const t = doc.createElementNS(SVG_NS, 'title');
    t.textContent = title;
    copy.insertBefore(t, copy.firstChild);
  }
  const text = new win.XMLSerializer().serializeToString(copy);
  return standaloneSvg(sanitizeSvg(text, doc), background);
}

/** SVG text drawn to a PNG in the page, at `scale` times its size, over the background. */
export function svgToPng(
  text: string,
  doc: Document,
  words: Pick<Words, 't'>,
  scale = 2,
  background = '#ffffff',
): Promise<Blob> {
  const { width, height } = svgSize(text);
  const source = text.replace(/^\s*<\?xml[^>]*\?>\s*/u, '');
  return new Promise((resolve, reject) => {
    const image = new doc.defaultView!.Image();
    image.onload = () => {
      const canvas = doc.createElement('canvas');
      canvas.width = Math.max(1, Math.round(width * scale));
      canvas.height = Math.max(1, Math.round(height * scale));
      const g = canvas.getContext('2d');
      if (!g) return reject(new Error(words.t('export.noCanvas')));
      g.fillStyle = background;
      g.fillRect(0, 0, canvas.width, canvas.height);
      g.drawImage(image, 0, 0, canvas.width, canvas.height);
      canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error(words.t('export.noPng')))), 'image/png');
    };
    image.onerror = () => reject(new Error(words.t('export.unreadable')));
    image.src = `data:image/svg+xml;charset=utf-8,${encodeURIComponent(source)}`;
  });
}
