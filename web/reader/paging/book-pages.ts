// Where a screen page lies in the whole book: the printed page from the book's print page map,
// or an estimated page from the weight of the text, the share of the book read, and their texts.
import type { Words } from '../../i18n/words';
import type { Chapter, PrintPages } from '../package/book';
import { childNodes, type ContentNode } from '../package/content';
import { anchorId, anchors, isVisible } from '../package/model';
import { blockKey } from './block-keys';

/** Characters of text that make one estimated book page. */
export const CHARACTERS_PER_PAGE = 1600;

/** One chapter's place in the book's text: the weight before it and before each of its blocks. */
export interface ChapterText {
  readonly before: number;
  readonly at: ReadonlyMap<string, number>;
}

/** The weight of the book's text by chapter file, and in all. */
export interface TextMap {
  readonly chapters: ReadonlyMap<string, ChapterText>;
  readonly total: number;
}

/** What the pager needs to place a screen page in the book: the text map and the printed or estimated pages. */
export type BookPages =
  { readonly text: TextMap; readonly print: PrintPages } | { readonly text: TextMap; readonly estimate: number };

/** Where a screen page lies in the book. */
export interface BookPosition {
  /** The book pages of the page's first and last block. */
  readonly page: number;
  readonly last: number;
  /** Pages of the printed book, or the estimate. */
  readonly total: number;
  /** The first block's place in the book's text, in whole percent (at most 99). */
  readonly percent: number;
  /** True when the pages are estimated from the text. */
  readonly estimated: boolean;
}

const SILENT = new Set(['comment', 'mystComment', 'html', 'fenn:wrong']);

/** The characters of text a node stands for. */
export function textWeight(node: ContentNode): number {
  if (SILENT.has(node.type)) return 0;
  if (node.type === 'fenn:x') return typeof node.expr === 'string' ? node.expr.length : 0;
  if (node.type === 'fenn:xmath') {
    const pieces = Array.isArray(node.tex) ? node.tex : [];
    let sum = 0;
    for (const piece of pieces) if (typeof piece === 'string') sum += piece.length;
    for (const child of childNodes(node)) sum += textWeight(child);
    return sum;
  }
  if (typeof node.value === 'string') return node.value.length;
  let sum = 0;
  for (const child of childNodes(node)) sum += textWeight(child);
  return sum;
}

/** The weight of every chapter and of each of its blocks, keyed as the page engine keys blocks. */
export function textMap(chapters: readonly Chapter[]): TextMap {
  const map = new Map<string, ChapterText>();
  let total = 0;
  for (const chapter of chapters) {
    const ids = anchors(chapter.children);
    const blocks = chapter.children.filter((node) => isVisible(node, ids));
    const blockIds = blocks.map((node) => anchorId(node, ids));
    const at = new Map<string, number>();
    const before = total;
    blocks.forEach((node, i) => {
      const key = blockKey(blockIds, i);
      if (!at.has(key)) at.set(key, total - before);
      total += textWeight(node);
    });
    map.set(chapter.file, { before, at });
  }
  return { chapters: map, total };
}

/** The book's pages: from its print map, else estimated when asked; undefined when there are none. */
export function bookPages(
  chapters: readonly Chapter[],
  options: { readonly print?: PrintPages; readonly estimate?: boolean },
): BookPages | undefined {
  if (!options.print && !options.estimate) return undefined;
  const text = textMap(chapters);
  if (options.print) return { text, print: options.print };
  if (text.total === 0) return undefined;
  return { text, estimate: Math.max(1, Math.round(text.total / CHARACTERS_PER_PAGE)) };
}

/** The entry recorded for the nearest block at or before `index` whose key the map lists. */
function nearest<T>(
  map: ReadonlyMap<string, T> | Readonly<Record<string, T>>,
  ids: readonly (string | undefined)[],
  index: number,
): T | undefined {
  const get = (key: string) =>
    map instanceof Map ? map.get(key) : Object.hasOwn(map, key) ? (map as Record<string, T>)[key] : undefined;
  for (let i = Math.min(index, ids.length - 1); i >= 0; i--) {
    const found = get(blockKey(ids, i));
    if (found !== undefined) return found;
  }
  return undefined;
}

/** Where blocks `first` to `last` of a chapter lie in the book; undefined when the chapter is not mapped. */
export function bookPosition(
  pages: BookPages,
  chapterFile: string,
  blockIds: readonly (string | undefined)[],
  first: number,
  last: number,
): BookPosition | undefined {
  const chapter = pages.text.chapters.get(chapterFile);
  if (!chapter) return undefined;
  const fraction = (index: number) => {
    if (pages.text.total === 0) return 0;
    return Math.min(1, (chapter.before + (nearest(chapter.at, blockIds, index) ?? 0)) / pages.text.total);
  };
  const percent = Math.min(99, Math.floor(fraction(first) * 100));
  if ('print' in pages) {
    const entry = Object.hasOwn(pages.print.chapters, chapterFile) ? pages.print.chapters[chapterFile] : undefined;
    if (!entry) return undefined;
    const pageAt = (index: number) => nearest(entry.at, blockIds, index) ?? entry.start;
    const page = pageAt(first);
    return { page, last: Math.max(page, pageAt(last)), total: pages.print.total, percent, estimated: false };
  }
  const e = pages.estimate;
  const pageAt = (index: number) => Math.min(e, Math.floor(fraction(index) * e) + 1);
  const page = pageAt(first);
  return { page, last: Math.max(page, pageAt(last)), total: e, percent, estimated: true };
}

/** A page number as the language groups it: English from four digits with ",", others from five with a no-break space. */
export function groupPageNumber(n: number, language: string): string {
  const digits = String(Math.trunc(n));
  const english = language.split('-')[0] === 'en';
  if (digits.length < (english ? 4 : 5)) return digits;
  return digits.replace(/\B(?=(\d{3})+(?!\d))/g, english ? ',' : '\u00a0');
}

/** "Page 12 of 300", a range, or their "About" forms for estimated pages. */
export function bookPageText(position: BookPosition, words: Words): string {
  const n = (x: number) => groupPageNumber(x, words.language);
  const about = position.estimated ? 'About' : '';
  if (position.last > position.page)
    return words.t(`pages.bookPages${about}`, { k: n(position.page), l: n(position.last), n: n(position.total) });
  return words.t(`pages.bookPage${about}`, { k: n(position.page), n: n(position.total) });
}
