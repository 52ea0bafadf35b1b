// What an enclosing page gives the content renderer: components for the format's interactive
// nodes, the session, how values are resolved, the chapter's anchors, how links are built,
// footnote numbers and the book.
import { createContext } from 'preact';
import { useContext } from 'preact/hooks';
import type { ComponentType } from 'preact';
import type { Anchors } from '../package/model';
import type { Concept } from '../package/book';
import type { ContentNode } from '../package/content';
import type { TexWriter, ValueResolver } from './resolvers';
import { bookTexWriter } from './tex-writer';

/** The reader session as the renderer hands it on; its shape belongs to the session. */
export interface SessionContext {
  readonly session: unknown;
  /** The store's backend name ("pending" until it is known). */
  readonly backend: string;
  readonly now: () => number;
  /** True inside the desktop program. */
  readonly inApp: boolean;
}

/** What a registered node component receives. */
export interface NodeProps {
  readonly node: ContentNode;
  readonly session: SessionContext;
}

/** The book as the renderer reads it. */
export interface RenderBook {
  readonly id: string;
  readonly title: string;
  readonly version: string;
  readonly concepts: Readonly<Record<string, Concept>>;
  readonly logBase?: 'e' | 10;
  /** An address for an asset's bytes, or undefined when the package has no such file. */
  readonly assetUrl?: (path: string) => string | undefined;
}

/** Everything the renderer reads from its page. */
export interface RenderEnv {
  readonly renderers: Readonly<Record<string, ComponentType<NodeProps>>>;
  readonly session: SessionContext;
  readonly resolver?: ValueResolver;
  readonly anchors: Anchors;
  readonly link: (file: string | undefined, anchor: string) => string;
  readonly footnotes: ReadonlyMap<string, number>;
  readonly book: RenderBook;
  readonly tex: TexWriter;
}

/** The renderer's defaults when no page provides anything. */
export const DEFAULT_RENDER_ENV: RenderEnv = Object.freeze({
  renderers: {},
  session: Object.freeze({ session: null, backend: 'pending', now: () => 0, inApp: false }),
  resolver: undefined,
  anchors: { taken: new Set<string>(), headings: new Map(), cells: new Map(), targetsTaken: new Set<ContentNode>() },
  link: (_file: string | undefined, anchor: string) => `#${encodeURIComponent(anchor)}`,
  footnotes: new Map<string, number>(),
  book: Object.freeze({ id: '', title: '', version: '', concepts: {} }),
  tex: bookTexWriter,
});

/** The render environment in force. */
export const RenderContext = createContext<RenderEnv>(DEFAULT_RENDER_ENV);

/** The nearest render environment. */
export function useRenderEnv(): RenderEnv {
  return useContext(RenderContext);
}

/** A render environment with some fields replaced. */
export function withEnv(base: RenderEnv, changes: Partial<RenderEnv>): RenderEnv {
  return { ...base, ...changes };
}
