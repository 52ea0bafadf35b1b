// The cover rules of a check run: the cover and back cover that book.yml names are images the
// package carries, in the format their names promise, with a size that can be read, near the
// 2:3 shape of a book and tall enough for print.
import type { BookFs } from '../source/book-fs';
import type { CheckContext } from './context';
import { packagedFate } from './package-walk';

/** An image format the checks can tell from its bytes. */
export type ImageFormat = 'png' | 'jpg' | 'gif' | 'webp' | 'svg';

/** What the bytes of an image say: its format and, when readable, its size (pixels, or CSS pixels for SVG). */
export interface ImageFacts {
  readonly format: ImageFormat;
  readonly width?: number;
  readonly height?: number;
}

const FORMAT_NAMES: Readonly<Record<ImageFormat, string>> = {
  png: 'PNG',
  jpg: 'JPEG',
  gif: 'GIF',
  webp: 'WebP',
  svg: 'SVG',
};
const withArticle = (format: ImageFormat) => `${format === 'svg' ? 'an' : 'a'} ${FORMAT_NAMES[format]}`;
const IMAGE_EXTENSIONS = /\.(png|jpe?g|svg)$/i;

const ascii = (bytes: Uint8Array, from: number, length: number) =>
  String.fromCharCode(...bytes.subarray(from, from + length));
const u16 = (b: Uint8Array, at: number, little = false) =>
  little ? b[at] | (b[at + 1] << 8) : (b[at] << 8) | b[at + 1];
const u32 = (b: Uint8Array, at: number) => ((b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]) >>> 0;

/** The size a PNG's header chunk gives. */
function pngFacts(b: Uint8Array): ImageFacts {
  if (b.length < 24 || ascii(b, 12, 4) !== 'IHDR') return { format: 'png' };
  const width = u32(b, 16);
  const height = u32(b, 20);
  return width > 0 && height > 0 ? { format: 'png', width, height } : { format: 'png' };
}

/** Whether an EXIF segment (from its "Exif\0\0") turns the picture a quarter (orientation 5 to 8). */
function exifTurned(b: Uint8Array, start: number, end: number): boolean {
  const tiff = start + 6;
  if (tiff + 8 > end) return false;
  const order = ascii(b, tiff, 2);
  if (order !== 'II' && order !== 'MM') return false;
  const little = order === 'II';
  const u32at = (at: number) =>
    little ? (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24)) >>> 0 : u32(b, at);
  const directory = tiff + u32at(tiff + 4);
  if (directory + 2 > end) return false;
  const count = u16(b, directory, little);
  for (let i = 0; i < count; i++) {
    const entry = directory + 2 + i * 12;
    if (entry + 12 > end) return false;
    if (u16(b, entry, little) === 274) {
      const orientation = u16(b, entry + 8, little);
      return orientation >= 5 && orientation <= 8;
    }
  }
  return false;
}

/** The size of a JPEG's first frame, its sides swapped when EXIF turns it. */
function jpegFacts(b: Uint8Array): ImageFacts {
  let at = 2;
  let turned = false;
  while (at < b.length) {
    if (b[at] !== 0xff) return { format: 'jpg' };
    const marker = b[at + 1];
    if (marker === 0xff) {
      at += 1;
      continue;
    }
    if (marker === 0x01 || (marker >= 0xd0 && marker <= 0xd8)) {
      at += 2;
      continue;
    }
    if (marker === 0xd9 || marker === 0xda || at + 4 > b.length) return { format: 'jpg' };
    const length = u16(b, at + 2);
    if (length < 2 || at + 2 + length > b.length) return { format: 'jpg' };
    const body = at + 4;
    if (marker === 0xe1 && length >= 8 && ascii(b, body, 6) === 'Exif\0\0')
      turned = exifTurned(b, body, at + 2 + length);
    if (marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc && length >= 7) {
      const height = u16(b, at + 5);
      const width = u16(b, at + 7);
      if (width === 0 || height === 0) return { format: 'jpg' };
      return turned ? { format: 'jpg', width: height, height: width } : { format: 'jpg', width, height };
    }
    at += 2 + length;
  }
  return { format: 'jpg' };
}

const PIXELS_PER: Readonly<Record<string, number>> = {
  px: 1,
  pt: 4 / 3,
  pc: 16,
  mm: 96 / 25.4,
  cm: 96 / 2.54,
  in: 96,
};

/** A length in absolute units as CSS pixels, or nothing (a percentage, em, or no number). */
function svgLength(text: string | undefined): number | undefined {
  const m =
    text === undefined ? null : /^\s*([0-9]*\.?[0-9]+(?:[eE][-+]?[0-9]+)?)\s*(px|pt|pc|mm|cm|in)?\s*$/.exec(text);
  if (!m) return undefined;
  const value = Number(m[1]) * PIXELS_PER[m[2] ?? 'px'];
  return Number.isFinite(value) && value > 0 ? value : undefined;
}

/** Whether the text's first 512 bytes open an <svg> element, past a byte-order mark, an XML declaration, comments and a doctype. */
function looksLikeSvg(b: Uint8Array): boolean {
  let head = String.fromCharCode(...b.subarray(0, 512));
  head = head.replace(/^\xef\xbb\xbf/, '');
  const skip = /^\s*(?:<\?xml[^>]*\?>|<!--[\s\S]*?-->|<!DOCTYPE\s+svg[^>]*>)/i;
  for (let m = skip.exec(head); m; m = skip.exec(head)) head = head.slice(m[0].length);
  return /^\s*<svg[\s>]/.test(head);
}

/** The size of an SVG: absolute width and height, else the viewBox scaled to the one side given. */
function svgFacts(b: Uint8Array): ImageFacts {
  const text = new TextDecoder('latin1').decode(b).replace(/<!--[\s\S]*?-->/g, '');
  const tag = /<svg\b[^>]*>/.exec(text)?.[0] ?? '';
  const attribute = (name: string) =>
    new RegExp(`\\s${name}\\s*=\\s*(?:"([^"]*)"|'([^']*)')`)
      .exec(tag)
      ?.slice(1)
      .find((v) => v !== undefined);
  const width = svgLength(attribute('width'));
  const height = svgLength(attribute('height'));
  if (width !== undefined && height !== undefined) return { format: 'svg', width, height };
  const box = (attribute('viewBox') ?? '')
    .trim()
    .split(/[\s,]+/)
    .map(Number);
  if (box.length !== 4 || !box.every(Number.isFinite) || box[2] <= 0 || box[3] <= 0) return { format: 'svg' };
  const [, , w, h] = box;
  if (width !== undefined) return { format: 'svg', width, height: (h * width) / w };
  if (height !== undefined) return { format: 'svg', width: (w * height) / h, height };
  return { format: 'svg', width: w, height: h };
}

/** The format and size an image's bytes declare, or nothing when they are no image the checks know. */
export function imageFacts(bytes: Uint8Array): ImageFacts | undefined {
  if (bytes.length >= 8 && bytes[0] === 0x89 && ascii(bytes, 1, 3) === 'PNG') return pngFacts(bytes);
  if (bytes.length >= 3 && bytes[0] === 0xff && bytes[1] === 0xd8 && bytes[2] === 0xff) return jpegFacts(bytes);
  if (['GIF87a', 'GIF89a'].includes(ascii(bytes, 0, 6))) return { format: 'gif' };
  if (ascii(bytes, 0, 4) === 'RIFF' && ascii(bytes, 8, 4) === 'WEBP') return { format: 'webp' };
  if (looksLikeSvg(bytes)) return svgFacts(bytes);
  return undefined;
}

/** Every PNG, JPEG and SVG under assets/, hidden names skipped, sorted. */
async function assetImages(fs: BookFs): Promise<string[]> {
  const found: string[] = [];
  const walk = async (folder: string) => {
    for (const entry of (await fs.list(folder)) ?? []) {
      if (entry.name.startsWith('.') || entry.name === '__pycache__') continue;
      const path = `${folder}/${entry.name}`;
      if (entry.kind === 'dir') await walk(path);
      else if (entry.kind === 'file' && IMAGE_EXTENSIONS.test(entry.name)) found.push(path);
    }
  };
  await walk('assets');
  return found.sort();
}

const lastName = (path: string) => path.split('/').at(-1)!.toLowerCase();
const round2 = (x: number) => String(Math.round(x * 100) / 100);

/** The cover (which "cover") or back cover ("back-cover") that book.yml names, checked as an image the book carries. */
export async function coverRules(context: CheckContext, fs: BookFs, which: 'cover' | 'back-cover'): Promise<void> {
  const manifest = context.book.manifest as Record<string, unknown> | undefined;
  const path = manifest?.[which === 'cover' ? 'cover' : 'backCover'];
  if (typeof path !== 'string' || path === '') return;
  const words = which === 'cover' ? 'cover' : 'back cover';
  const file = context.files.manifest?.path ?? 'book.yml';
  const line = context.findLine(file, new RegExp(`^${which}:`));
  const error = (rule: string, message: string, fix: string) => context.error(rule, file, line, message, fix);

  const fate = await packagedFate(fs, path);
  if (fate.fate === 'excluded') {
    error(
      'cover-missing',
      `the ${words} ${path} cannot be packaged, so readers would not find it: ${fate.reason}`,
      `make the ${words} a plain image file inside assets/ (not hidden, not a link) and point ${which}: at it`,
    );
    return;
  }
  const images = await assetImages(fs);
  if (fate.fate === 'missing' || !images.includes(path)) {
    const otherCase = images.find((p) => p.toLowerCase() === path.toLowerCase());
    const sameName = images.filter((p) => lastName(p) === lastName(path));
    const suggestion = otherCase ?? (sameName.length === 1 ? sameName[0] : images.length === 1 ? images[0] : undefined);
    error(
      'cover-missing',
      otherCase
        ? `the ${words} ${path} is not in the book: the file is named ${otherCase}, and names in a package match letter case exactly`
        : `the ${words} ${path} is not in the book`,
      suggestion
        ? `did you mean ${which}: ${suggestion}?`
        : `put the ${words} image at ${path} in the book folder, or correct ${which}: in book.yml`,
    );
    return;
  }
  const bytes = (await fs.readBytes(path)) ?? new Uint8Array();
  const expected: ImageFormat = /\.svg$/i.test(path) ? 'svg' : /\.png$/i.test(path) ? 'png' : 'jpg';
  const facts = imageFacts(bytes);
  if (!facts) {
    error(
      'cover-invalid',
      `the ${words} ${path} is not ${withArticle(expected)} image: the file holds something else`,
      `save the ${words} again as PNG, JPEG or SVG (a renamed file of another kind does not work)`,
    );
    return;
  }
  if (facts.format !== expected) {
    const renamed = facts.format === 'png' || facts.format === 'jpg' || facts.format === 'svg';
    const target = path.replace(/\.[^./]*$/, `.${facts.format}`);
    error(
      'cover-invalid',
      `the ${words} ${path} is named as ${withArticle(expected)} image but holds ${withArticle(facts.format)} image`,
      renamed
        ? `rename the file to ${target} and write ${which}: ${target}`
        : `save the ${words} again as PNG, JPEG or SVG; ${FORMAT_NAMES[facts.format]} is not a kind a ${words} may be`,
    );
    return;
  }
  if (facts.width === undefined || facts.height === undefined) {
    if (facts.format === 'svg')
      error(
        'cover-invalid',
        `the ${words} ${path} has no size: its <svg> element has no viewBox, and no width and height in absolute units`,
        'give the <svg> element a viewBox 2 wide by 3 tall, such as viewBox="0 0 1200 1800"',
      );
    else
      error(
        'cover-invalid',
        `the size of the ${words} ${path} cannot be read from the file; it may be damaged`,
        'save the image again as PNG or JPEG',
      );
    return;
  }
  const raster = facts.format !== 'svg';
  const size = `${round2(facts.width)} × ${round2(facts.height)}${raster ? ' pixels' : ''}`;
  if (Math.abs(facts.width / facts.height / (2 / 3) - 1) > 0.08)
    context.warn(
      'cover-shape',
      file,
      line,
      `the ${words} ${path} is ${size}, not close to the 2:3 shape of a book cover: the library shows covers at 2:3, and the printed ${words} page leaves margins around it`,
      raster
        ? 'make it 2 wide by 3 tall, such as 1600 × 2400 pixels'
        : 'make it 2 wide by 3 tall, such as viewBox="0 0 1200 1800"',
    );
  if (raster && facts.height < 1200)
    context.warn(
      'cover-small',
      file,
      line,
      `the ${words} ${path} is ${facts.width} × ${facts.height} pixels, under 1200 pixels tall, so it looks soft in print and on large screens`,
      'use an image at least 1200 pixels tall, such as 1600 × 2400, or an SVG',
    );
}
