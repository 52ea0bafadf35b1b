// The web fonts a chapter is set in beyond the first frame's (`first-frame.ts`), asked for before
// the chapter is drawn. A face still loading when text is first styled sends the engine down the
// rest of its font list, looking up every family the system lacks for every size, weight and style
// on the page: in a book's first chapter that was most of the first style pass. Loaded faces are
// used at once.

/** The chapter's text faces the first frame does not load: the body's italic and the code face (their Latin subsets). */
export const TEXT_FACES: readonly string[] = ['italic 1em "Literata Variable"', '1em "JetBrains Mono"'];

/** The formula faces most formulas are set in; their rules come with the typesetting module's style sheet. */
export const FORMULA_FACES: readonly string[] = ['1em KaTeX_Main', 'italic 1em KaTeX_Math'];

/** Starts loading the faces named (a font shorthand each); nothing where the page has no font set. */
export function loadFaces(doc: Document | undefined, faces: readonly string[]): void {
  const fonts = doc?.fonts;
  if (!fonts || typeof fonts.load !== 'function') return;
  for (const face of faces) fonts.load(face).catch(() => undefined);
}
