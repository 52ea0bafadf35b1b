// A chapter drawn as the reader draws it, from a compiled chapter and the book around it: the
// edit layer's live page beside the text, and the compare views built on the editor.
import { useMemo } from 'preact/hooks';
import { assetType } from '../reader/package/asset-type';
import { ChapterView } from '../reader/pages/chapter-view';
import { buildOutlines } from '../reader/pages/outlines';
import { PAGE_RENDERERS } from '../reader/pages/renderers';
import { DEFAULT_RENDER_ENV, RenderContext, type RenderEnv } from '../reader/render/context';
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

/** One chapter as a reader sees it, without a reader session. */
export function LivePage({ manifest, graph, assets, chapter }: LivePageProps) {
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
    <EditorRenderBoundary inside key={chapter}>
      <RenderContext.Provider value={env}>
        <ChapterView outline={outline} whole />
      </RenderContext.Provider>
    </EditorRenderBoundary>
  );
}
