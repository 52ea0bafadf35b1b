// The comments laid over the chapter's page: the commented words highlighted by tone, the
// commented elements marked, and a mark in the right margin of the page beside each line that
// carries comments; a click on a mark or on highlighted words shows the thread in the margin.
import { useEffect, useRef, useState } from 'preact/hooks';
import { anchorResolver, setHighlight } from '../editorial/anchors';
import { quoteTools } from '../editorial/quotes';
import type { PlacedThread } from '../history/editorial-ops';

/** The quote tools of the editor's page: its own interface is never quoted. */
export const EDITOR_QUOTES = quoteTools('.fenn-ed-ui');

/** How long the page's words must be quiet before the anchors are found again, in ms. */
export const COMMENT_RELOCATE_MS = 250;

/** The tone a thread is marked in: none for a resolved one. */
export type CommentTone = 'open' | 'addressed';

/** A thread's tone, or undefined when it is not marked. */
export const commentTone = (thread: Pick<PlacedThread, 'status'>): CommentTone | undefined =>
  thread.status === 'resolved' ? undefined : thread.status === 'addressed' ? 'addressed' : 'open';

/** The tone of several threads marked together: open when any is open. */
export const mergedTone = (tones: readonly CommentTone[]): CommentTone =>
  tones.includes('open') ? 'open' : 'addressed';

/** The chapter's article on the editor's page. */
export const pageArticle = (): HTMLElement | null => document.querySelector('#main article.fenn-chapter');

/** A thread found on the page. */
export interface LocatedThread {
  readonly id: string;
  readonly tone: CommentTone;
  readonly element?: Element;
  readonly range?: Range;
  /** What the thread is on, in words. */
  readonly words: string;
}

/** One mark beside the page. */
export interface CommentMark {
  readonly ids: readonly string[];
  readonly tone: CommentTone;
  readonly left: number;
  readonly top: number;
  readonly label: string;
}

/** Finds every marked thread on the page: its element, its words' range and what it is on. */
export function locateThreads(article: Element, threads: readonly PlacedThread[]): LocatedThread[] {
  const resolve = anchorResolver(EDITOR_QUOTES, article);
  const out: LocatedThread[] = [];
  for (const thread of threads) {
    const tone = commentTone(thread);
    if (!tone) continue;
    const { anchor } = thread;
    const pinned = anchor && (anchor.block !== undefined || anchor.section !== undefined || anchor.quote !== undefined);
    if (!pinned) {
      const h1 = article.querySelector('h1');
      if (h1) out.push({ id: thread.id, tone, element: h1, words: 'on the whole chapter' });
      continue;
    }
    const place = resolve(anchor);
    if (!place) continue;
    const words =
      place.range && anchor.quote !== undefined
        ? `on the words “${anchor.quote}”`
        : anchor.block !== undefined
          ? 'on this block'
          : 'on this section';
    out.push({ id: thread.id, tone, ...place, words });
  }
  return out;
}

const rectOf = (located: LocatedThread): DOMRect | undefined => {
  const rects = located.range ? [...(located.range.getClientRects?.() ?? [])] : [];
  const first = rects.find((r) => r.width > 0 || r.height > 0);
  if (first) return first;
  const own = located.element?.getBoundingClientRect();
  return own && (own.width > 0 || own.height > 0) ? own : undefined;
};

/** Lays the located threads out as marks: threads on one line (tops within 8 px) share one. */
export function layoutMarks(
  located: readonly LocatedThread[],
  place: { articleLeft: number; marginLeft: number | undefined; width: number; scrollY: number },
): (CommentMark & { rectTop: number })[] {
  const groups = new Map<number, { ids: string[]; tones: CommentTone[]; top: number; words: string }>();
  for (const thread of located) {
    const rect = rectOf(thread);
    if (!rect) continue;
    const line = Math.round((rect.top + place.scrollY) / 8);
    const group = groups.get(line);
    if (group) {
      group.ids.push(thread.id);
      group.tones.push(thread.tone);
    } else groups.set(line, { ids: [thread.id], tones: [thread.tone], top: rect.top, words: thread.words });
  }
  const left = Math.max((place.marginLeft ?? place.width) - 46, place.articleLeft + 24);
  return [...groups.values()].map((g) => ({
    ids: g.ids,
    tone: mergedTone(g.tones),
    left,
    top: g.top,
    rectTop: g.top,
    label: g.ids.length === 1 ? `Comment ${g.words}` : `${g.ids.length} comments here`,
  }));
}

const HIGHLIGHTS = ['fenn-comment', 'fenn-comment-addressed', 'fenn-comment-active'] as const;
const INTERACTIVE = 'a, button, input, select, textarea, label, [contenteditable=""], [contenteditable="true"]';

/** The caret position under a point, where the engine can tell. */
function caretAt(x: number, y: number): { node: Node; offset: number } | undefined {
  const doc = document as Document & {
    caretPositionFromPoint?: (x: number, y: number) => { offsetNode: Node; offset: number } | null;
    caretRangeFromPoint?: (x: number, y: number) => Range | null;
  };
  const position = doc.caretPositionFromPoint?.(x, y);
  if (position) return { node: position.offsetNode, offset: position.offset };
  const range = doc.caretRangeFromPoint?.(x, y);
  return range ? { node: range.startContainer, offset: range.startOffset } : undefined;
}

/** The marks and highlights of the chapter's threads. */
export function CommentMarks({
  threads,
  active,
  open,
}: {
  threads: readonly PlacedThread[];
  active: string | undefined;
  open: (threadId: string) => void;
}) {
  const [marks, setMarks] = useState<CommentMark[]>([]);
  const located = useRef<LocatedThread[]>([]);
  const frame = useRef(0);
  const marked = useRef<Element[]>([]);
  const openRef = useRef(open);
  openRef.current = open;

  const layer = useRef<HTMLDivElement>(null);
  // The window's scroll when the marks were last laid out: scrolling the window only moves the
  // layer that holds them, with nothing read from the page's layout.
  const laidAtY = useRef(0);
  const follow = () => {
    if (layer.current) layer.current.style.transform = `translateY(${laidAtY.current - window.scrollY}px)`;
  };

  const layout = () => {
    cancelAnimationFrame(frame.current);
    frame.current = requestAnimationFrame(() => {
      const article = pageArticle();
      if (!article) return setMarks([]);
      const margin = document.querySelector('.fenn-ed-margin[data-mode="docked"]');
      laidAtY.current = window.scrollY;
      const all = layoutMarks(located.current, {
        articleLeft: article.getBoundingClientRect().left,
        marginLeft: margin ? margin.getBoundingClientRect().left : undefined,
        width: window.innerWidth,
        scrollY: window.scrollY,
      });
      follow();
      setMarks(all);
    });
  };
  // A scroll of the window moves the layer; one inside the page (a table, a code block) may move
  // the words themselves, so the marks are laid out again.
  const scrolled = (e: Event) => (e.target === document || e.target === window ? follow() : layout());

  const locate = () => {
    const article = pageArticle();
    for (const el of marked.current) el.removeAttribute('data-ed-commented');
    marked.current = [];
    located.current = article ? locateThreads(article, threads) : [];
    const tones = new Map<Element, CommentTone[]>();
    for (const t of located.current) {
      if (t.element) tones.set(t.element, [...(tones.get(t.element) ?? []), t.tone]);
    }
    for (const [el, list] of tones) {
      el.setAttribute('data-ed-commented', mergedTone(list));
      marked.current.push(el);
    }
    const ranges = (tone: CommentTone) =>
      located.current.filter((t) => t.tone === tone && t.range).map((t) => t.range!);
    setHighlight('fenn-comment', ranges('open'));
    setHighlight('fenn-comment-addressed', ranges('addressed'));
    layout();
  };

  useEffect(() => {
    const first = requestAnimationFrame(locate);
    return () => cancelAnimationFrame(first);
  }, [threads]);

  useEffect(() => {
    const range = located.current.find((t) => t.id === active)?.range;
    setHighlight('fenn-comment-active', range ? [range] : []);
  }, [active, threads]);

  useEffect(() => {
    let quiet: ReturnType<typeof setTimeout> | undefined;
    const main = document.querySelector('#main');
    const observer = new MutationObserver((records) => {
      layout();
      if (EDITOR_QUOTES.touchesWords(records)) {
        clearTimeout(quiet);
        quiet = setTimeout(locate, COMMENT_RELOCATE_MS);
      }
    });
    if (main) observer.observe(main, { childList: true, subtree: true, characterData: true });
    // Blocks drawn only once they near the view take their real height then, moving the words
    // below them with no change to the page's nodes: the marks follow the page's size.
    const sized = typeof ResizeObserver === 'undefined' ? undefined : new ResizeObserver(() => layout());
    for (const el of [main, pageArticle()]) if (el) sized?.observe(el);
    const click = (e: MouseEvent) => {
      if (e.defaultPrevented || e.button !== 0) return;
      const target = e.target as Element | null;
      if (!target?.closest || target.closest(INTERACTIVE) || !pageArticle()?.contains(target)) return;
      if (!(document.getSelection()?.isCollapsed ?? true)) return;
      const caret = caretAt(e.clientX, e.clientY);
      if (!caret) return;
      const hit = located.current.find((t) => t.range?.isPointInRange?.(caret.node, caret.offset));
      if (hit) openRef.current(hit.id);
    };
    window.addEventListener('scroll', scrolled, { capture: true, passive: true });
    window.addEventListener('resize', layout);
    document.addEventListener('click', click);
    return () => {
      observer.disconnect();
      sized?.disconnect();
      clearTimeout(quiet);
      cancelAnimationFrame(frame.current);
      window.removeEventListener('scroll', scrolled, true);
      window.removeEventListener('resize', layout);
      document.removeEventListener('click', click);
      for (const name of HIGHLIGHTS) setHighlight(name, []);
      for (const el of marked.current) el.removeAttribute('data-ed-commented');
    };
  }, [threads]);

  return (
    <div class="fenn-ed-marks fenn-ed-ui" ref={layer}>
      {marks.map((m) => (
        <button
          key={m.ids.join(' ')}
          type="button"
          class={`fenn-ed-mark fenn-ed-mark--${m.tone}`}
          style={{ left: `${m.left}px`, top: `${m.top}px` }}
          aria-pressed={active !== undefined && m.ids.includes(active)}
          aria-label={`${m.label}, ${m.tone}: show it in the margin`}
          onClick={() => open(m.ids[0])}
        >
          <svg viewBox="0 0 16 16" width="14" height="14" aria-hidden="true">
            <path d="M2 3h12v8H7l-3 3v-3H2z" fill="currentColor" />
          </svg>
          <span>{m.ids.length}</span>
        </button>
      ))}
    </div>
  );
}
