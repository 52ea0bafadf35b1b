// Where in the book each concept is taught, so a concept can be linked to its place from the
// progress and review pages and from an exercise's lock note.
import { createContext } from 'preact';
import type { Graph } from '../package/book';
import { walk, type ContentNode } from '../package/content';
import { chapterRoute } from '../routes';
import type { ChapterOutline } from './outlines';

/** Where a concept's place came from: the author's pointer or the first exercise practising it. */
export type PlaceSource = 'author' | 'exercise';

/** The place in the book where a concept is taught. */
export interface ConceptPlace {
  readonly outline: ChapterOutline;
  readonly number?: number;
  /** The heading id to scroll to; absent for the chapter's start. */
  readonly anchor?: string;
  /** The section's title, or the chapter's for its start. */
  readonly title: string;
  readonly source: PlaceSource;
}

/** What the pages need to name and link a place in the book, computed once per opened book. */
export interface OutlinesContextValue {
  /** Concept id to the place where it is taught. */
  readonly sections: ReadonlyMap<string, ConceptPlace>;
  /** The link to a chapter, or to a section of it. */
  readonly href: (outline: ChapterOutline, anchor?: string) => string;
  readonly outlines: readonly ChapterOutline[];
}

/** The page-wide outlines context; empty until a book is open. */
export const OutlinesContext = createContext<OutlinesContextValue>({
  sections: new Map(),
  href: (outline, anchor) => chapterRoute(outline.slug, anchor),
  outlines: [],
});

type HeadingPlace = Omit<ConceptPlace, 'source'>;

const depthOf = (node: ContentNode) => (typeof node.depth === 'number' ? node.depth : 1);

const placeAt = (outline: ChapterOutline, anchor: string | undefined, title: string): HeadingPlace =>
  outline.number === undefined ? { outline, anchor, title } : { outline, number: outline.number, anchor, title };

// Heading ids are matched without regard to case, because authors type them by hand in the graph.
function headingIndex(outlines: readonly ChapterOutline[]): Map<string, HeadingPlace> {
  const index = new Map<string, HeadingPlace>();
  const add = (id: string, place: HeadingPlace) => {
    const key = id.toLowerCase();
    if (!index.has(key)) index.set(key, place);
  };
  for (const outline of outlines) {
    if (outline.titleId !== undefined) add(outline.titleId, placeAt(outline, undefined, outline.title));
    for (const section of outline.sections) add(section.id, placeAt(outline, section.id, section.title));
  }
  return index;
}

const exerciseConcepts = (node: ContentNode): readonly string[] =>
  node.type === 'fenn:exercise' && typeof node.id === 'string' && Array.isArray(node.concepts)
    ? node.concepts.filter((c): c is string => typeof c === 'string')
    : [];

/** Calls `visit` for every exercise of a chapter with the anchor of the last section heading before it. */
function eachExercise(outline: ChapterOutline, visit: (node: ContentNode, anchor: string | undefined) => void): void {
  let anchor: string | undefined;
  walk(outline.chapter.children, (node) => {
    if (node.type === 'heading') {
      if (depthOf(node) >= 2) anchor = outline.headingIds.headings.get(node) ?? anchor;
      return;
    }
    if (node.type === 'fenn:exercise') visit(node, anchor);
  });
}

const sectionPlace = (outline: ChapterOutline, anchor: string | undefined): HeadingPlace => {
  const section = anchor === undefined ? undefined : outline.sections.find((s) => s.id === anchor);
  return placeAt(outline, anchor, section?.title ?? outline.title);
};

/** The section of a chapter that holds an exercise (its chapter's start when no section heading comes before it). */
export function exerciseSection(outline: ChapterOutline, exerciseId: string): Omit<ConceptPlace, 'source'> | undefined {
  let found: HeadingPlace | undefined;
  eachExercise(outline, (node, anchor) => {
    if (found === undefined && node.id === exerciseId) found = sectionPlace(outline, anchor);
  });
  return found;
}

/**
 * The place of every concept that has one: the heading its `section` names, or else where the
 * first exercise practising it stands (the last section heading before it, or the chapter's start).
 */
export function conceptPlaces(outlines: readonly ChapterOutline[], graph: Graph): ReadonlyMap<string, ConceptPlace> {
  const places = new Map<string, ConceptPlace>();
  const index = headingIndex(outlines);
  for (const [id, concept] of Object.entries(graph.concepts)) {
    const heading = typeof concept.section === 'string' ? index.get(concept.section.trim().toLowerCase()) : undefined;
    if (heading) places.set(id, { ...heading, source: 'author' });
  }
  for (const outline of outlines) {
    eachExercise(outline, (node, anchor) => {
      for (const concept of exerciseConcepts(node)) {
        if (!Object.hasOwn(graph.concepts, concept) || places.has(concept)) continue;
        places.set(concept, { ...sectionPlace(outline, anchor), source: 'exercise' });
      }
    });
  }
  return places;
}
