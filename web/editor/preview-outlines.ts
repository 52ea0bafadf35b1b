// The chapter outlines of the book in the preview, numbered as the reader numbers them.
import { buildOutlines, type ChapterOutline } from '../reader/pages/outlines';
import type { PreviewBook } from '../source/preview-read';

/** The outlines of the preview's chapters, with the reader's own routes kept out of their slugs. */
export function previewOutlines(book: PreviewBook | null | undefined): ChapterOutline[] {
  if (!book) return [];
  const m = book.manifest;
  return buildOutlines(
    book.chapters as never,
    ['review', 'progress'],
    [...(m.front ?? []), ...(m.back ?? [])],
    undefined,
    1,
  );
}
