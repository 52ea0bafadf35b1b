// The chapter view: a chapter's content tree drawn as an article, with the page's node
// components, the chapter's anchors, its values and its numbered notes.
import { useEffect, useMemo, useState } from 'preact/hooks';
import type { ComponentType } from 'preact';
import { useWords } from '../../i18n/context';
import { afterPaint } from '../after-paint';
import { walk, type ContentNode } from '../package/content';
import { NodeList } from '../render/nodes';
import { RenderContext, useRenderEnv, type NodeProps, type RenderEnv } from '../render/context';
import { valueResolver } from '../render/resolvers';
import { FIRST_FORMULAS, MathDeferral, MathDeferralContext } from '../render/math-deferral';
import type { ChapterOutline } from './outlines';

/** The footnote numbers of a chapter: identifiers with a definition, numbered by first use. */
export function footnoteNumbers(children: readonly ContentNode[]): {
  numbers: Map<string, number>;
  definitions: Map<string, ContentNode>;
} {
  const definitions = new Map<string, ContentNode>();
  walk(children, (node) => {
    if (
      node.type === 'footnoteDefinition' &&
      typeof node.identifier === 'string' &&
      !definitions.has(node.identifier)
    ) {
      definitions.set(node.identifier, node);
    }
  });
  const numbers = new Map<string, number>();
  walk(children, (node) => {
    if (node.type !== 'footnoteReference') return;
    const id = typeof node.identifier === 'string' ? node.identifier : typeof node.label === 'string' ? node.label : '';
    if (definitions.has(id) && !numbers.has(id)) numbers.set(id, numbers.size + 1);
  });
  return { numbers, definitions };
}

const MATH_KINDS = new Set(['inlineMath', 'math', 'fenn:x', 'fenn:xmath']);

function countFormulas(children: readonly ContentNode[]): number {
  let n = 0;
  walk(children, (node) => {
    if (MATH_KINDS.has(node.type)) n++;
  });
  return n;
}

/** The chapter's notes, each with a link back to where it is used. */
export function Footnotes({ numbers, definitions }: ReturnType<typeof footnoteNumbers>) {
  const words = useWords();
  const env = useRenderEnv();
  if (numbers.size === 0) return null;
  return (
    <section class="fenn-footnotes" aria-labelledby="fenn-footnotes-title">
      <h2 class="fenn-footnotes-title" id="fenn-footnotes-title">
        {words.t('render.notes')}
      </h2>
      <ol>
        {[...numbers].map(([id, n]) => (
          <li id={`fn-${id}`} tabIndex={-1} key={id}>
            <NodeList nodes={definitions.get(id)?.children ?? []} />{' '}
            <a
              class="fenn-footnote-back"
              href={env.link(undefined, `fnref-${id}`)}
              aria-label={words.t('render.noteBack', { n })}
            >
              ↩
            </a>
          </li>
        ))}
      </ol>
    </section>
  );
}

/** A chapter with more top-level blocks than this reaches the screen in parts. */
export const PARTED_ABOVE = 60;
/** The blocks drawn before the first paint of a chapter drawn in parts. */
export const FIRST_BLOCKS = 16;
/** The blocks added in each later part. */
export const LATER_BLOCKS = 60;

/**
 * How many top-level blocks are drawn: a long chapter starts with its first screen's worth and
 * adds the rest part by part after the first paint, so the learner sees the chapter at once;
 * `whole` draws everything at once (an address names a place that may lie further down).
 */
function useDrawnBlocks(count: number, whole: boolean): number {
  const parted = !whole && count > PARTED_ABOVE;
  const [drawn, setDrawn] = useState(parted ? FIRST_BLOCKS : count);
  const shown = parted ? Math.min(drawn, count) : count;
  useEffect(() => {
    if (shown >= count) return;
    // Each part waits for a painted frame: an effect run before the first frame (a busy page)
    // would otherwise put the next part into that frame.
    return afterPaint(window, () => setDrawn(Math.min(count, shown + LATER_BLOCKS)));
  }, [shown, count]);
  return shown;
}

/** One chapter as an article; extra node components join those the page registered. */
export function ChapterView({
  outline,
  extraRenderers,
  whole = false,
}: {
  outline: ChapterOutline;
  extraRenderers?: Readonly<Record<string, ComponentType<NodeProps>>>;
  /** Draw the whole chapter before the first paint: the address names a place in it. */
  whole?: boolean;
}) {
  const outer = useRenderEnv();
  const blocks = outline.chapter.children;
  const drawn = useDrawnBlocks(blocks.length, whole);
  const notes = useMemo(() => footnoteNumbers(outline.chapter.children), [outline]);
  // Only a chapter with more formulas than the first screen holds waits for any of them.
  const deferral = useMemo(
    () => (countFormulas(outline.chapter.children) > FIRST_FORMULAS ? new MathDeferral() : null),
    [outline],
  );
  const env: RenderEnv = useMemo(
    () => ({
      ...outer,
      renderers: extraRenderers ? { ...outer.renderers, ...extraRenderers } : outer.renderers,
      anchors: outline.headingIds,
      footnotes: notes.numbers,
      resolver: outer.resolver ?? valueResolver(outer.book.logBase, outer.tex),
    }),
    [outer, outline, notes, extraRenderers],
  );
  return (
    <RenderContext.Provider value={env}>
      <MathDeferralContext.Provider value={deferral}>
        <article class="fenn-chapter" data-chapter={outline.slug}>
          <NodeList nodes={drawn < blocks.length ? blocks.slice(0, drawn) : blocks} />
          {drawn < blocks.length ? null : <Footnotes {...notes} />}
        </article>
      </MathDeferralContext.Provider>
    </RenderContext.Provider>
  );
}
