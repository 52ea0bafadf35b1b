// The groups of the contents: front matter, the numbered chapters (or the book's parts) with
// the chapters announced as coming, and back matter.
import { chapterKey } from '../package/model';
import type { ComingChapter } from '../package/book';
import type { ChapterOutline } from './outlines';

/** A chapter of the contents with its place in the book. */
export interface PlacedOutline {
  readonly outline: ChapterOutline;
  readonly index: number;
}

/** An entry of a group: a chapter, or a chapter announced as coming. */
export type ContentsEntry =
  | { readonly kind: 'chapter'; readonly chapter: PlacedOutline }
  | { readonly kind: 'coming'; readonly coming: ComingChapter };

/** One group of the contents. */
export interface ContentsGroup {
  readonly chapters: readonly PlacedOutline[];
  readonly entries: readonly ContentsEntry[];
  readonly front?: true;
  readonly back?: true;
  /** The part's position in the manifest, from 1. */
  readonly number?: number;
  readonly title?: string;
}

/** A part of the book as the manifest lists it. */
export interface BookPart {
  readonly title: string;
  readonly chapters: readonly string[];
}

function entriesOf(chapters: readonly PlacedOutline[], coming: readonly ComingChapter[]): ContentsEntry[] {
  const out: { n: number; order: number; entry: ContentsEntry }[] = [];
  chapters.forEach((c, i) =>
    out.push({ n: c.outline.number ?? Infinity, order: i, entry: { kind: 'chapter', chapter: c } }),
  );
  coming.forEach((c, i) => out.push({ n: c.number, order: chapters.length + i, entry: { kind: 'coming', coming: c } }));
  return out.sort((a, b) => a.n - b.n || a.order - b.order).map((x) => x.entry);
}

/** The groups of the contents, in order. */
export function contentsGroups(
  outlines: readonly ChapterOutline[],
  parts: readonly BookPart[] | undefined,
  coming: readonly ComingChapter[],
): ContentsGroup[] {
  const placed = outlines.map((outline, index) => ({ outline, index }));
  const firstNumbered = placed.findIndex((c) => c.outline.number !== undefined);
  let lastNumbered = -1;
  placed.forEach((c, i) => {
    if (c.outline.number !== undefined) lastNumbered = i;
  });
  const front = firstNumbered < 0 ? placed : placed.slice(0, firstNumbered);
  const back = lastNumbered < 0 ? [] : placed.slice(lastNumbered + 1).filter((c) => c.outline.number === undefined);
  const numbered = placed.filter((c) => c.outline.number !== undefined);
  const groups: ContentsGroup[] = [];
  if (front.length > 0) groups.push({ chapters: front, entries: entriesOf(front, []), front: true });

  if (!parts || parts.length === 0) {
    if (numbered.length > 0 || coming.length > 0 || front.length === 0) {
      groups.push({ chapters: numbered, entries: entriesOf(numbered, coming) });
    }
  } else {
    const partOfChapter = (c: PlacedOutline) =>
      parts.findIndex((p) => p.chapters.some((k) => chapterKey(k) === chapterKey(c.outline.chapter.file)));
    const partOfComing = (c: ComingChapter) =>
      c.id === undefined ? -1 : parts.findIndex((p) => p.chapters.includes(c.id as string));
    parts.forEach((part, p) => {
      const chapters = numbered.filter((c) => partOfChapter(c) === p);
      const announced = coming.filter((c) => partOfComing(c) === p);
      if (chapters.length > 0 || announced.length > 0) {
        groups.push({ chapters, entries: entriesOf(chapters, announced), number: p + 1, title: part.title });
      }
    });
    const loose = numbered.filter((c) => partOfChapter(c) < 0);
    const looseComing = coming.filter((c) => partOfComing(c) < 0);
    if (loose.length > 0 || looseComing.length > 0)
      groups.push({ chapters: loose, entries: entriesOf(loose, looseComing) });
  }
  if (back.length > 0) groups.push({ chapters: back, entries: entriesOf(back, []), back: true });
  return groups;
}

/** The part group that holds the chapter at this index, if any. */
export function partOf(groups: readonly ContentsGroup[], index: number): ContentsGroup | undefined {
  return groups.find((g) => g.number !== undefined && g.chapters.some((c) => c.index === index));
}
