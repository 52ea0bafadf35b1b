// Which exercises of a chapter stand in the same section, so a lock note can speak of the
// exercises around the one that is locked.
import { createContext } from 'preact';
import type { Chapter } from '../package/book';
import { childNodes, type ContentNode } from '../package/content';

/** Exercise id to the ids of every exercise in its section group, in document order. */
export type SectionGroups = ReadonlyMap<string, readonly string[]>;

/** The page-wide section groups context; empty until a book is open. */
export const SectionGroupsContext = createContext<SectionGroups>(new Map());

const closesGroup = (node: ContentNode) =>
  node.type === 'heading' && (typeof node.depth === 'number' ? node.depth : 1) <= 2;

/**
 * The section groups of a book's chapters: a chapter's exercises between one heading of depth
 * 1 or 2 and the next. An exercise is a leaf here: exercises inside it are not looked for.
 */
export function sectionGroups(chapters: readonly Chapter[]): SectionGroups {
  const groups = new Map<string, readonly string[]>();
  for (const chapter of chapters) {
    let group: string[] = [];
    // Depth first in document order with an explicit stack: nesting depth is up to the book.
    const stack: ContentNode[] = childNodes({ type: 'root', children: chapter.children }).reverse();
    while (stack.length > 0) {
      const node = stack.pop() as ContentNode;
      if (closesGroup(node)) {
        group = [];
      } else if (node.type === 'fenn:exercise') {
        if (typeof node.id === 'string' && !groups.has(node.id)) {
          group.push(node.id);
          groups.set(node.id, group);
        }
      } else {
        stack.push(...childNodes(node).reverse());
      }
    }
  }
  for (const group of new Set(groups.values())) Object.freeze(group);
  return groups;
}
