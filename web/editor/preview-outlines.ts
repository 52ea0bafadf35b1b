// The chapter outlines of the book in the preview, numbered as the reader numbers them, and the
// one the page shows at the address it is at.
import { useEffect, useState } from 'preact/hooks';
import { buildOutlines, type ChapterOutline } from '../reader/pages/outlines';
import { parseRoute } from '../reader/routes';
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

/** The page's address fragment, followed as it changes. */
export function useHash(): string {
  const [hash, setHash] = useState(() => location.hash);
  useEffect(() => {
    const on = () => setHash(location.hash);
    window.addEventListener('hashchange', on);
    return () => window.removeEventListener('hashchange', on);
  }, []);
  return hash;
}

/** The outline of the chapter an address shows: its route's chapter, the first on no route, none on other views. */
export function shownOutline(outlines: readonly ChapterOutline[], hash: string): ChapterOutline | undefined {
  const route = parseRoute(hash);
  if (route && 'view' in route) return undefined;
  return route && 'chapter' in route ? outlines.find((o) => o.slug === route.chapter) : outlines[0];
}
