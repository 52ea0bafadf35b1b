// The outline of each chapter (address name, title, sections, number) and how chapters are named.
import type { Words } from '../../i18n/words';
import type { Chapter } from '../package/book';
import { childNodes, walk, type ContentNode } from '../package/content';
import { anchors, chapterKey, chapterNumbers, plainText, slug, type Anchors } from '../package/model';

/** A section of a chapter: a level-2 or level-3 heading. */
export interface OutlineSection {
  readonly id: string;
  readonly title: string;
  readonly depth: number;
}

/** One chapter as the pages see it, built once per opened book. */
export interface ChapterOutline {
  readonly chapter: Chapter;
  readonly slug: string;
  readonly title: string;
  readonly titleId?: string;
  readonly sections: readonly OutlineSection[];
  readonly headingIds: Anchors;
  readonly usesCode: boolean;
  readonly number?: number;
}

/** Takes names that have not been taken, adding "-2", "-3" and so on where needed. */
export function uniqueTaker(reserved: Iterable<string>): (base: string) => string {
  const taken = new Set(reserved);
  return (base) => {
    let name = base;
    for (let n = 2; taken.has(name); n++) name = `${base}-${n}`;
    taken.add(name);
    return name;
  };
}

/** The address name of a chapter file: its name without folder, extension and leading number. */
export function chapterSlug(file: string): string {
  const name = file.slice(file.lastIndexOf('/') + 1).replace(/\.[^.]*$/, '');
  return slug(name.replace(/^\d+[-_.\s]*/, '')) || slug(name) || 'chapter';
}

const isCode = (node: ContentNode) =>
  node.type === 'fenn:cell' ||
  (node.type === 'fenn:exercise' && (node.grader !== undefined || node.runtime !== undefined));

/** The outlines of a book's chapters, in book order. */
export function buildOutlines(
  chapters: readonly Chapter[],
  reserved: readonly string[],
  unnumbered: readonly string[] | undefined,
  numbers: Readonly<Record<string, number>> | undefined,
  firstChapter: number,
): ChapterOutline[] {
  const take = uniqueTaker(reserved);
  // The packaged numbers of a book released chapter by chapter win over the count.
  const numbered = chapterNumbers(chapters, unnumbered, firstChapter).map((n, i) => {
    const key = chapterKey(chapters[i].file);
    return n !== undefined && numbers && Object.hasOwn(numbers, key) ? numbers[key] : n;
  });
  return chapters.map((chapter, index) => {
    const ids = anchors(chapter.children);
    let title: string | undefined;
    let titleId: string | undefined;
    const sections: OutlineSection[] = [];
    let usesCode = false;
    walk(chapter.children, (node) => {
      if (isCode(node)) usesCode = true;
      if (node.type !== 'heading') return;
      const depth = typeof node.depth === 'number' ? node.depth : 1;
      const id = ids.headings.get(node);
      if (depth === 1 && title === undefined) {
        title = plainText(node);
        titleId = id;
      } else if ((depth === 2 || depth === 3) && id) {
        sections.push({ id, title: plainText(node), depth });
      }
    });
    const file = chapter.file;
    return {
      chapter,
      slug: take(chapterSlug(file)),
      title: title ?? file.slice(file.lastIndexOf('/') + 1),
      titleId,
      sections,
      headingIds: ids,
      usesCode,
      number: numbered[index],
    };
  });
}

/** "Chapter 3", or the title of an unnumbered chapter. */
export function chapterName(outline: ChapterOutline, words: Words): string {
  return outline.number === undefined ? outline.title : words.t('chapter.name', { n: outline.number });
}

/** "Ch 3", or the title of an unnumbered chapter. */
export function chapterShort(outline: ChapterOutline, words: Words): string {
  return outline.number === undefined ? outline.title : words.t('chapter.short', { n: outline.number });
}

/** "Chapter 3: Speed" with the separator given, or the title alone. */
export function chapterWithTitle(outline: ChapterOutline, separator: string, words: Words): string {
  return outline.number === undefined
    ? outline.title
    : words.t('chapter.withTitle', { n: outline.number, sep: separator, title: outline.title });
}

/** The heading children of a chapter's first level-1 heading (for pages that show it). */
export function titleHeading(outline: ChapterOutline): ContentNode | undefined {
  return childNodes({ type: 'root', children: outline.chapter.children }).find(
    (n) => n.type === 'heading' && n.depth === 1,
  );
}
