// The chapter outlines of an opened book, as the reader screen and the resume route read them.
import { firstChapterNumber } from '../reader/package/model';
import type { OpenedBook } from '../reader/package/open';
import { buildOutlines, type ChapterOutline } from '../reader/pages/outlines';

/** The view names a chapter's address name may not take. */
export const RESERVED_ROUTES = ['review', 'progress'] as const;

/** The chapter outlines of an opened book. */
export function bookOutlines(opened: OpenedBook): ChapterOutline[] {
  const m = opened.book.manifest;
  return buildOutlines(
    opened.book.chapters,
    RESERVED_ROUTES,
    [...(m.front ?? []), ...(m.back ?? [])],
    m.packaged?.numbers,
    firstChapterNumber(m),
  );
}
