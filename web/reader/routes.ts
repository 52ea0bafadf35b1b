// The place inside an open book lives in the address's fragment: "#/chapter",
// "#/chapter/section", "#/review" or "#/progress".

/** The views of an open book besides its chapters. */
export type RouteView = 'review' | 'progress';

/** A place in an open book: a view, a chapter and section, or the default (empty). */
export type Route = { view: RouteView } | { chapter: string; section?: string } | Record<string, never>;

function decodePiece(piece: string): string {
  try {
    return decodeURIComponent(piece);
  } catch {
    return piece;
  }
}

/** The route a fragment names, the default route ({}) for an empty one, or undefined. */
export function parseRoute(fragment: string): Route | undefined {
  if (fragment === '' || fragment === '#' || fragment === '#/') return {};
  if (!fragment.startsWith('#/')) return undefined;
  const pieces = fragment.slice(2).split('/').slice(0, 2).map(decodePiece);
  if (pieces.length === 1 && (pieces[0] === 'review' || pieces[0] === 'progress')) return { view: pieces[0] };
  const [chapter, section] = pieces;
  if (chapter === '') return {};
  return section ? { chapter, section } : { chapter };
}
/** Reads a fragment route, under the name the shell uses. */
export const parseHashRoute = parseRoute;

/** The fragment of a chapter, and of a section in it. */
export function chapterRoute(slug: string, section?: string): string {
  const base = `#/${encodeURIComponent(slug)}`;
  return section ? `${base}/${encodeURIComponent(section)}` : base;
}

/** The fragment of a view. */
export function viewRoute(view: RouteView): string {
  return `#/${view}`;
}
