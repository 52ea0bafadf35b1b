// One version of a chapter drawn read-only as the reader draws it, its blocks grouped into the
// units of the comparison, each changed, added or removed unit tagged.
import { useEffect, useMemo } from 'preact/hooks';
import { assetType } from '../reader/package/asset-type';
import type { ContentNode } from '../reader/package/content';
import { ChapterView } from '../reader/pages/chapter-view';
import { buildOutlines } from '../reader/pages/outlines';
import { PAGE_RENDERERS } from '../reader/pages/renderers';
import { NodeList } from '../reader/render/nodes';
import { DEFAULT_RENDER_ENV, type NodeProps, RenderContext, type RenderEnv } from '../reader/render/context';
import type { UnitEntry } from '../history/unit-diff';
import type { CompiledChapter } from '../source/chapter';
import type { SourceGraph } from '../source/graph-file';
import type { SourceManifest } from '../source/manifest';

/** The node kind a unit of the comparison is drawn as. */
export const DIFF_NODE = 'fenn:ed-diff';

const TAGS: Readonly<Record<string, string>> = { changed: 'Changed', added: 'Added', removed: 'Removed' };

/** A unit of the comparison on the page: its blocks, tagged unless the unit is the same. */
function DiffUnit({ node }: NodeProps) {
  const change = String(node.change);
  const tag = TAGS[change];
  return (
    <div class={`fenn-ed-unit fenn-ed-unit--${change}`} data-change={change} data-key={String(node.key)} tabIndex={-1}>
      {tag && (
        <span class="fenn-ed-unit-tag">
          {tag}
          <span class="fenn-ed-visually-hidden"> {String(node.kind)}</span>
        </span>
      )}
      <NodeList nodes={(node.children as ContentNode[] | undefined) ?? []} />
    </div>
  );
}

const RENDERERS = { [DIFF_NODE]: DiffUnit };

/** The chapter's top-level nodes grouped unit by unit; nodes outside every unit stay as they are. */
export function groupedChapter(chapter: CompiledChapter, units: readonly UnitEntry[]): CompiledChapter {
  if (units.length === 0) return chapter;
  const children: ContentNode[] = [];
  let at = 0;
  for (const unit of [...units].sort((a, b) => a.from - b.from)) {
    children.push(...chapter.children.slice(at, unit.from));
    children.push({
      type: DIFF_NODE,
      change: unit.change,
      key: unit.key,
      kind: unit.kind,
      children: chapter.children.slice(unit.from, unit.to),
    } as ContentNode);
    at = unit.to;
  }
  children.push(...chapter.children.slice(at));
  return { ...chapter, children };
}

/** A book's version as a pane shows it. */
export interface PaneBook {
  readonly manifest: SourceManifest;
  readonly graph: SourceGraph;
  readonly content: CompiledChapter;
  readonly assets: Readonly<Record<string, string>>;
}

/** Object URLs for a version's images, made when first asked for and released with `release`. */
function assetUrls(assets: Readonly<Record<string, string>>) {
  const made = new Map<string, string>();
  return {
    url(name: string): string | undefined {
      const known = made.get(name);
      if (known) return known;
      const type = assetType(name);
      const data = Object.hasOwn(assets, name) ? assets[name] : undefined;
      if (!type || data === undefined) return undefined;
      const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
      const url = URL.createObjectURL(new Blob([bytes], { type }));
      made.set(name, url);
      return url;
    },
    release() {
      for (const url of made.values()) URL.revokeObjectURL(url);
      made.clear();
    },
  };
}

/** Properties of a pane. */
export interface ComparePaneProps {
  readonly book: PaneBook;
  readonly units: readonly UnitEntry[];
  readonly slug: string;
  /** The chapter's number in the book (compiled alone, it would count as the first). */
  readonly number?: number | undefined;
}

/** One version of the chapter, read-only, with its units marked. */
export function ComparePane({ book, units, slug, number }: ComparePaneProps) {
  const urls = useMemo(() => assetUrls(book.assets), [book.assets]);
  useEffect(() => () => urls.release(), [urls]);
  const outline = useMemo(() => {
    const grouped = { ...groupedChapter(book.content, units), slug };
    const m = book.manifest;
    return buildOutlines(
      [grouped] as never,
      ['review', 'progress'],
      [...(m.front ?? []), ...(m.back ?? [])],
      undefined,
      number ?? 1,
    )[0];
  }, [book, units, slug, number]);
  const env: RenderEnv = useMemo(
    () => ({
      ...DEFAULT_RENDER_ENV,
      renderers: PAGE_RENDERERS,
      book: {
        id: book.manifest.id,
        title: book.manifest.title,
        version: String(book.manifest.version ?? ''),
        concepts: book.graph.concepts as never,
        ...(book.manifest.logBase !== undefined ? { logBase: book.manifest.logBase as 'e' | 10 } : {}),
        assetUrl: (name: string) => urls.url(name),
      },
    }),
    [book, urls],
  );
  return (
    <div class="fenn-ed-pane-page">
      <p class="fenn-ed-note">Read-only: blocks show their text, and nothing done here is recorded.</p>
      <RenderContext.Provider value={env}>
        <ChapterView outline={outline} extraRenderers={RENDERERS} whole />
      </RenderContext.Provider>
    </div>
  );
}
