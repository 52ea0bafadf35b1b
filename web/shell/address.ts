// The page's address follows the screen, so that a reload comes back to it.
// Both writers replace the history entry; neither adds one.
import { chapterRoute, viewRoute } from '../reader/routes';
import { resumePoint } from './places-store';

/** The address of a book shown: no package or library; `book=last` for a packaged book; the route as fragment. */
export function bookAddress(href: string, packaged: boolean, route: string | undefined): string {
  const url = new URL(href);
  url.searchParams.delete('package');
  url.searchParams.delete('library');
  if (packaged) url.searchParams.set('book', 'last');
  else url.searchParams.delete('book');
  url.hash = route ?? '';
  return url.toString().replace(/#$/, '');
}

/** The address of the library: "?library" first, then any other parameters; no fragment. */
export function libraryAddress(href: string): string {
  const url = new URL(href);
  for (const name of ['package', 'book', 'library']) url.searchParams.delete(name);
  const rest = url.searchParams.toString();
  url.search = rest === '' ? '?library' : `?library&${rest}`;
  url.hash = '';
  return url.toString().replace(/#$/, '');
}

/** A mark anchor names a passage the marks reveal, never a place to resume at. */
const MARK_ANCHOR = /^@mark-\d+$/;

/** The route a book opens at from the shelf: the review view, or where the learner was when that chapter still exists. */
export function resumeRoute(
  reason: 'continue' | 'review',
  book: { id: string; language: string; slugs: readonly string[] },
  storage: Storage | undefined,
): string | undefined {
  if (reason === 'review') return viewRoute('review');
  const point = resumePoint(storage, book.id, book.language);
  if (!point || !book.slugs.includes(point.chapter)) return undefined;
  const section = point.section && !MARK_ANCHOR.test(point.section) ? point.section : undefined;
  return chapterRoute(point.chapter, section);
}
