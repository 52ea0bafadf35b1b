// Trimming a compiled book for the preview so the reader's rules hold while the graph and
// the chapters disagree: repeated exercise ids, unknown concepts and required exercises
// that do not exist are taken out; everything unchanged is passed on as the same object.
import type { ContentNode } from '../reader/package/content';
import type { CompiledChapter } from './chapter';
import type { SourceGraph } from './graph-file';

const stringsOf = (v: unknown): string[] =>
  Array.isArray(v) ? v.filter((x): x is string => typeof x === 'string') : [];

/** The chapters without repeated exercises and without references to unknown concepts or exercises. */
export function pruneToConcepts(chapters: readonly CompiledChapter[], graph: SourceGraph): CompiledChapter[] {
  const known = new Set(Object.keys(graph.concepts));
  const exercises = new Set<string>();
  const collect = (nodes: readonly ContentNode[]) => {
    for (const node of nodes) {
      if (node.type === 'fenn:exercise' && typeof node.id === 'string') exercises.add(node.id);
      if (Array.isArray(node.children)) collect(node.children as ContentNode[]);
    }
  };
  for (const chapter of chapters) collect(chapter.children);
  const seen = new Set<string>();

  /** The node as the preview keeps it: itself, a changed copy, or undefined when removed. */
  const prune = (node: ContentNode): ContentNode | undefined => {
    let out = node;
    if (node.type === 'fenn:exercise') {
      if (typeof node.id === 'string') {
        if (seen.has(node.id)) return undefined;
        seen.add(node.id);
      }
      const concepts = stringsOf(node.concepts);
      if (Array.isArray(node.concepts) && concepts.some((c) => !known.has(c)))
        out = { ...out, concepts: concepts.filter((c) => known.has(c)) };
    } else if (node.type === 'fenn:gate') {
      const certifies = stringsOf(node.certifies);
      const requires = (node.requires ?? {}) as { kind?: string; k?: number; exercises?: unknown };
      const wanted = stringsOf(requires.exercises);
      const kept = [...new Set(wanted.filter((id) => exercises.has(id)))];
      const keptConcepts = certifies.filter((c) => known.has(c));
      if (kept.length === 0 || keptConcepts.length === 0) return undefined;
      if (kept.length !== wanted.length || keptConcepts.length !== certifies.length) {
        const all = requires.kind === 'all';
        out = {
          ...out,
          certifies: keptConcepts,
          requires: all
            ? { ...requires, exercises: kept }
            : { ...requires, kind: 'k-of', k: Math.min(requires.k ?? kept.length, kept.length), exercises: kept },
        };
      }
    }
    if (Array.isArray(node.children)) {
      const children = pruneList(node.children as ContentNode[]);
      if (children !== node.children) out = { ...out, children };
    }
    return out;
  };
  const pruneList = (nodes: ContentNode[]): ContentNode[] => {
    let changed = false;
    const out: ContentNode[] = [];
    for (const node of nodes) {
      const kept = prune(node);
      if (kept !== node) changed = true;
      if (kept) out.push(kept);
    }
    return changed ? out : nodes;
  };
  return chapters.map((chapter) => {
    const children = pruneList(chapter.children);
    return children === chapter.children ? chapter : { ...chapter, children };
  });
}

/** The graph without requirements on unknown concepts; the same object when it has none. */
export function pruneGraph(graph: SourceGraph): SourceGraph {
  const known = new Set(Object.keys(graph.concepts));
  const dangling = Object.values(graph.concepts).some((c) => (c.requires ?? []).some((r) => !known.has(r)));
  if (!dangling) return graph;
  const concepts = Object.fromEntries(
    Object.entries(graph.concepts).map(([id, c]) => [
      id,
      c.requires ? { ...c, requires: c.requires.filter((r) => known.has(r)) } : c,
    ]),
  );
  return { ...graph, concepts };
}
