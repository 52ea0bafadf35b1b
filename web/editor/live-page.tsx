// A chapter drawn as the reader draws it, from a compiled chapter and the book around it: the
// edit layer's live page beside the text, and the compare views built on the editor. Each top-level
// block is drawn by a component of its own that draws again only when its block is another object,
// and the render environment stays the same object while the chapter's anchors and notes read the
// same; with the draft worker handing unchanged blocks back as the same objects, a new draft of a
// long chapter redraws the blocks the edit touched, not the chapter.
import { memo } from 'preact/compat';
import { useMemo, useRef } from 'preact/hooks';
import type { ContentNode } from '../reader/package/content';
import { walk } from '../reader/package/content';
import { assetType } from '../reader/package/asset-type';
import type { Anchors } from '../reader/package/model';
import { Footnotes, footnoteNumbers } from '../reader/pages/chapter-view';
import { buildOutlines, type ChapterOutline } from '../reader/pages/outlines';
import { PAGE_RENDERERS } from '../reader/pages/renderers';
import { DEFAULT_RENDER_ENV, RenderContext, type RenderEnv } from '../reader/render/context';
import { FIRST_FORMULAS, MathDeferral, MathDeferralContext } from '../reader/render/math-deferral';
import { NodeList } from '../reader/render/nodes';
import { valueResolver } from '../reader/render/resolvers';
import type { CompiledChapter } from '../source/chapter';
import type { SourceGraph } from '../source/graph-file';
import type { SourceManifest } from '../source/manifest';
import { EditorRenderBoundary } from './render-boundary';

/** Properties of a live page: the chapter, and the book's manifest, graph and assets (base64). */
export interface LivePageProps {
  readonly manifest: SourceManifest;
  readonly graph: SourceGraph;
  readonly assets: Readonly<Record<string, string>>;
  readonly chapter: CompiledChapter;
}

const sameSet = <T,>(a: ReadonlySet<T>, b: ReadonlySet<T>) => a.size === b.size && [...a].every((x) => b.has(x));
const sameMap = <K, V>(a: ReadonlyMap<K, V>, b: ReadonlyMap<K, V>) =>
  a.size === b.size && [...a].every(([k, v]) => b.has(k) && b.get(k) === v);

/** Whether two chapters' anchors give every block the same ids. */
export function sameAnchors(a: Anchors, b: Anchors): boolean {
  return (
    sameSet(a.taken, b.taken) &&
    sameMap(a.headings, b.headings) &&
    sameMap(a.cells, b.cells) &&
    sameSet(a.targetsTaken, b.targetsTaken)
  );
}

/** A value kept while each new one is `same` as it, so what depends on it need not draw again. */
function useKept<T>(value: T, same: (a: T, b: T) => boolean): T {
  const kept = useRef(value);
  if (kept.current !== value && !same(kept.current, value)) kept.current = value;
  return kept.current;
}

const MATH_KINDS = new Set(['inlineMath', 'math', 'fenn:x', 'fenn:xmath']);

/** One top-level block; drawn again only when it is another block or the environment changed. */
const LiveBlock = memo(function LiveBlock({ block }: { block: ContentNode }) {
  return <NodeList nodes={[block]} />;
});

/** Keys that follow a block object across drafts, so a block that moved keeps its elements. */
function useBlockKeys(): (block: ContentNode) => number {
  const keys = useRef({ map: new WeakMap<ContentNode, number>(), next: 0 });
  return (block) => {
    let key = keys.current.map.get(block);
    if (key === undefined) {
      key = ++keys.current.next;
      keys.current.map.set(block, key);
    }
    return key;
  };
}

function LiveChapter({ outline, outer }: { outline: ChapterOutline; outer: RenderEnv }) {
  const blocks = outline.chapter.children;
  const anchors = useKept(outline.headingIds, sameAnchors);
  const notes = useMemo(() => footnoteNumbers(blocks), [blocks]);
  const numbers = useKept<ReadonlyMap<string, number>>(notes.numbers, sameMap);
  // One deferral for the page's life: a new one would set every formula again on each draft.
  const deferral = useRef<MathDeferral | null>(null);
  if (!deferral.current) {
    let formulas = 0;
    walk(blocks, (node) => {
      if (MATH_KINDS.has(node.type)) formulas++;
    });
    if (formulas > FIRST_FORMULAS) deferral.current = new MathDeferral();
  }
  const env: RenderEnv = useMemo(
    () => ({
      ...outer,
      anchors,
      footnotes: numbers,
      resolver: outer.resolver ?? valueResolver(outer.book.logBase, outer.tex),
    }),
    [outer, anchors, numbers],
  );
  const keyOf = useBlockKeys();
  return (
    <RenderContext.Provider value={env}>
      <MathDeferralContext.Provider value={deferral.current}>
        <article class="fenn-chapter" data-chapter={outline.slug}>
          {blocks.map((block) => (
            <LiveBlock key={keyOf(block)} block={block} />
          ))}
          <Footnotes {...notes} />
        </article>
      </MathDeferralContext.Provider>
    </RenderContext.Provider>
  );
}

/** One chapter as a reader sees it, without a reader session. */
export const LivePage = memo(function LivePage({ manifest, graph, assets, chapter }: LivePageProps) {
  const outline = useMemo(
    () =>
      buildOutlines(
        [chapter] as never,
        ['review', 'progress'],
        [...(manifest.front ?? []), ...(manifest.back ?? [])],
        undefined,
        1,
      )[0],
    [chapter, manifest],
  );
  const env: RenderEnv = useMemo(
    () => ({
      ...DEFAULT_RENDER_ENV,
      renderers: PAGE_RENDERERS,
      book: {
        id: manifest.id,
        title: manifest.title,
        version: String(manifest.version ?? ''),
        concepts: graph.concepts as never,
        assetUrl: (name: string) => {
          const type = assetType(name);
          const bytes = Object.hasOwn(assets, name) ? assets[name] : undefined;
          return type && bytes ? `data:${type};base64,${bytes}` : undefined;
        },
      },
    }),
    [manifest, graph, assets],
  );
  return (
    <EditorRenderBoundary inside resetOn={chapter}>
      <LiveChapter outline={outline} outer={env} />
    </EditorRenderBoundary>
  );
});
