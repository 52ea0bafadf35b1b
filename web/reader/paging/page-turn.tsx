// The page-turn view: a chapter read page by page, turned with the pager's buttons, the arrow
// and page keys and swipes, with the pager's place in the chapter and the book, and a way back
// after following a link inside the chapter.
import type { ComponentChildren } from 'preact';
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import type { Words } from '../../i18n/words';
import type { ChapterOutline } from '../pages/outlines';
import { useRenderEnv } from '../render/context';
import { type BookPages, type BookPosition, bookPageText, bookPosition, groupPageNumber } from './book-pages';
import { type PageInfo, type PageReason, PageEngine, readingPosition, scrollPaddingTop } from './page-engine';
import { dialogOpen, isBackKey, pageKey, swipeMayStart, swipeTurn, type TurnDirection } from './page-keys';
import { addPagesStyles } from './pages-styles';

/** A neighbouring chapter as the pager links it. */
export interface NeighbourChapter {
  readonly href: string;
  readonly title: string;
}

/** What the page-turn view is given. */
export interface PageTurnProps {
  /** Whether the chapter is read page by page (else it scrolls as one column). */
  enabled: boolean;
  outline: ChapterOutline;
  /** The anchor to open a new chapter at. */
  at?: string;
  /** The chapter head above the chapter, shown on its first page only. */
  head?: ComponentChildren;
  prev?: NeighbourChapter;
  next?: NeighbourChapter;
  /** The book's printed or estimated pages, when it has them. */
  pages?: BookPages;
  /** Told of every change of the shown page. */
  onPage?: (info: PageInfo, reason: PageReason) => void;
  children: ComponentChildren;
}

/** A place remembered before following a link, to come back to. */
export type BackPlace =
  | {
      readonly kind: 'page';
      readonly anchor: string;
      readonly page: number;
      readonly first: number;
      readonly last: number;
      readonly position?: BookPosition;
    }
  | { readonly kind: 'scroll'; readonly anchor: string; readonly offset: number; readonly y: number };

/** How long after a click on a link inside the chapter its jump counts as one to come back from. */
export const BACK_WINDOW_MS = 2000;

/** The back button's words for a remembered place, seen from where the reader is now. */
export function backText(place: BackPlace, now: BookPosition | undefined, words: Words): string {
  if (place.kind === 'scroll') return words.t('pages.backToPlace');
  if (place.position) {
    if (now && place.position.page === now.page && place.position.last === now.last)
      return words.t('pages.backToPlace');
    return words.t('pages.backToPage', { k: groupPageNumber(place.position.page, words.language) });
  }
  return words.t('pages.backToPage', { k: words.number(place.page + 1) });
}

/** What a live region reads on a page turn. */
export function pageAnnouncement(info: PageInfo, position: BookPosition | undefined, words: Words): string {
  const title = info.section?.title;
  if (position) return title ? `${bookPageText(position, words)}, ${title}` : bookPageText(position, words);
  return words.t('pages.page', {
    k: words.number(info.index + 1),
    n: words.number(info.count),
    section: title ? `, ${title}` : '',
  });
}

function sectionsOf(outline: ChapterOutline): Map<string, string> {
  return new Map(outline.sections.filter((s) => s.depth === 2).map((s) => [s.id, s.title]));
}

const FIRST_PAGE: PageInfo = { index: 0, count: 1, first: 0, last: 0 };

/** The chapter read by pages or by scrolling, with its pager and way back. */
export function PageTurn({ enabled, outline, at, head, prev, next, pages, onPage, children }: PageTurnProps) {
  const words = useWords();
  const session = useRenderEnv().session.session as { subscribe?: (f: () => void) => () => void } | null;
  const root = useRef<HTMLDivElement>(null);
  const pager = useRef<HTMLElement>(null);
  const engineRef = useRef<PageEngine | null>(null);
  const [info, setInfo] = useState<PageInfo>(FIRST_PAGE);
  const [announced, setAnnounced] = useState('');
  const [back, setBack] = useState<BackPlace | null>(null);
  const remembered = useRef<{ place: BackPlace; at: number } | null>(null);
  const pending = useRef<string | undefined>(undefined);
  const shown = useRef<ChapterOutline | null>(null);
  const latest = useRef({ onPage, pages, outline, words });
  latest.current = { onPage, pages, outline, words };

  const positionOf = (engine: PageEngine, i: PageInfo) => {
    const { pages: book, outline: o } = latest.current;
    return book ? bookPosition(book, o.chapter.file, engine.blockIds(), i.first, i.last) : undefined;
  };

  useLayoutEffect(() => {
    addPagesStyles(document);
    const engine = new PageEngine(root.current!, sectionsOf(outline));
    engine.reserve = () => pager.current?.getBoundingClientRect().height ?? 0;
    engine.onChange = (i, reason) => {
      setInfo(i);
      if (reason === 'turn' || reason === 'start') {
        pending.current = undefined;
        setAnnounced(pageAnnouncement(i, positionOf(engine, i), latest.current.words));
      }
      const kept = remembered.current;
      if (reason === 'reveal' && kept?.place.kind === 'page' && Date.now() - kept.at <= BACK_WINDOW_MS) {
        if (i.index !== kept.place.page) setBack(kept.place);
      }
      latest.current.onPage?.(i, reason);
    };
    engineRef.current = engine;
    return () => {
      engine.dispose();
      engineRef.current = null;
    };
  }, []);

  // Turning on or off, and a new chapter.
  useLayoutEffect(() => {
    const engine = engineRef.current!;
    engine.setSections(sectionsOf(outline));
    const newChapter = shown.current !== outline;
    shown.current = outline;
    if (newChapter || enabled !== engine.enabled) {
      remembered.current = null;
      setBack(null);
    }
    if (!enabled) {
      engine.disable();
      pending.current = undefined;
      return;
    }
    if (newChapter) {
      const target = at ? engine.resolve(at) : null;
      // A place not drawn yet (a long chapter comes in parts) is shown once it arrives; a mark's
      // address is the marks margin's to reveal.
      pending.current = at && !target && !at.startsWith('@') ? at : undefined;
      engine.enable(target ?? 0, 'reveal');
    } else if (!engine.enabled) {
      engine.enable(undefined, 'start');
      window.scrollTo(0, 0);
    }
  }, [enabled, outline]);

  // While paged, every change of size or content lays the pages out again.
  useEffect(() => {
    const engine = engineRef.current;
    const article = root.current?.querySelector('.fenn-chapter');
    if (!enabled || !engine || !article) return;
    const schedule = () => engine.schedule();
    const resizes =
      typeof ResizeObserver === 'undefined'
        ? null
        : new ResizeObserver((entries) => {
            for (const entry of entries) engine.resized(entry.target);
          });
    const observeBlocks = () => {
      for (const block of article.children) resizes?.observe(block);
    };
    observeBlocks();
    const children = new MutationObserver(() => {
      observeBlocks();
      schedule();
      const wanted = pending.current;
      const target = wanted ? engine.resolve(wanted) : null;
      if (target) {
        pending.current = undefined;
        engine.reveal(target, 'reveal');
        engine.scrollTo(target);
      }
    });
    children.observe(article, { childList: true });
    const images = (e: Event) => {
      if (e.target instanceof HTMLImageElement) schedule();
    };
    article.addEventListener('load', images, true);
    window.addEventListener('resize', schedule);
    document.fonts?.addEventListener?.('loadingdone', schedule);
    const unsubscribe = session?.subscribe?.(schedule);
    return () => {
      resizes?.disconnect();
      children.disconnect();
      article.removeEventListener('load', images, true);
      window.removeEventListener('resize', schedule);
      document.fonts?.removeEventListener?.('loadingdone', schedule);
      unsubscribe?.();
    };
  }, [enabled, outline, session]);

  const turn = (dir: TurnDirection): boolean => engineRef.current?.turn(dir) ?? false;

  // A turn by the pager's Previous or Next keeps the focus in the pager, so the next Enter or Tab
  // goes on from the control that was used: the same side after the render (the button, or the
  // chapter link that takes its place on the last or first page), else the other side when the
  // used one is now disabled.
  const refocus = useRef<TurnDirection | null>(null);
  const turnFromPager = (dir: TurnDirection): boolean => {
    refocus.current = dir;
    const turned = engineRef.current?.turn(dir, false) ?? false;
    if (!turned) refocus.current = null;
    return turned;
  };
  useLayoutEffect(() => {
    const dir = refocus.current;
    refocus.current = null;
    const bar = pager.current;
    if (!dir || !bar) return;
    const sideOf = (d: TurnDirection) =>
      bar.querySelector<HTMLElement>(`.fenn-pager-turn--${d === -1 ? 'prev' : 'next'}`);
    const usable = (el: HTMLElement | null) => !!el && !(el as HTMLButtonElement).disabled;
    const same = sideOf(dir);
    const target = usable(same) ? same : usable(sideOf(dir === 1 ? -1 : 1)) ? sideOf(dir === 1 ? -1 : 1) : null;
    if (target && document.activeElement !== target) target.focus({ preventScroll: true });
  });

  const goBack = () => {
    const engine = engineRef.current;
    const place = back;
    if (!engine || !place) return;
    setBack(null);
    remembered.current = null;
    const target = engine.resolve(place.anchor);
    if (place.kind === 'page') {
      engine.goTo(target ?? place.first, 'turn');
      return;
    }
    if (!target) {
      window.scrollTo(0, place.y);
      return;
    }
    const top = target.getBoundingClientRect().top + window.scrollY - scrollPaddingTop() - place.offset;
    window.scrollTo(0, top);
    if (!target.hasAttribute('tabindex') && target.tabIndex < 0) target.setAttribute('tabindex', '-1');
    target.focus({ preventScroll: true });
  };

  // Keys: page turns while paged, and the way back anywhere outside fields and dialogs.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const engine = engineRef.current;
      const dialog = dialogOpen(document);
      if (back && isBackKey(e, dialog)) {
        e.preventDefault();
        goBack();
        return;
      }
      if (!engine?.enabled) return;
      const key = pageKey(e, dialog);
      if (!key) return;
      if (key.paging && engine.canScroll(key.dir)) return;
      if (turn(key.dir)) e.preventDefault();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  });

  // Swipes, and remembering the place before a jump inside the chapter.
  useEffect(() => {
    const el = root.current;
    const engine = engineRef.current;
    if (!el || !engine) return;
    let start: { x: number; y: number; t: number } | null = null;
    const touchStart = (e: TouchEvent) => {
      const touch = e.touches[0];
      start =
        e.touches.length === 1 && swipeMayStart(e.target)
          ? { x: touch.clientX, y: touch.clientY, t: e.timeStamp }
          : null;
    };
    const touchEnd = (e: TouchEvent) => {
      const begun = start;
      if (e.touches.length > 0) return;
      start = null;
      const touch = e.changedTouches[0];
      if (!begun || !touch || !engine.enabled || document.getSelection()?.toString()) return;
      const dir = swipeTurn(touch.clientX - begun.x, touch.clientY - begun.y, e.timeStamp - begun.t);
      if (dir) turn(dir);
    };
    const click = (e: MouseEvent) => {
      if (e.button !== 0 || e.altKey || e.ctrlKey || e.metaKey || e.shiftKey) return;
      const link = e.target instanceof Element ? e.target.closest('a[href^="#"]') : null;
      const article = el.querySelector('.fenn-chapter');
      if (!link || !article?.contains(link)) return;
      remembered.current = { place: placeNow(engine, article), at: Date.now() };
    };
    const scrolled = () => {
      const kept = remembered.current;
      if (!kept || kept.place.kind !== 'scroll' || Date.now() - kept.at > BACK_WINDOW_MS) return;
      if (Math.abs(window.scrollY - kept.place.y) > window.innerHeight) setBack(kept.place);
    };
    const placeNow = (e: PageEngine, article: Element): BackPlace => {
      if (e.enabled) {
        const i = e.info();
        const position = positionOf(e, i);
        return {
          kind: 'page',
          anchor: e.blockKey(i.first),
          page: i.index,
          first: i.first,
          last: i.last,
          ...(position ? { position } : {}),
        };
      }
      const blocks = [...article.children];
      const pad = scrollPaddingTop();
      const index = readingPosition(blocks, pad, window.innerHeight);
      const top = blocks[index]?.getBoundingClientRect().top ?? pad;
      return { kind: 'scroll', anchor: e.blockKey(index), offset: top - pad, y: window.scrollY };
    };
    el.addEventListener('touchstart', touchStart, { passive: true });
    el.addEventListener('touchend', touchEnd, { passive: true });
    el.addEventListener('click', click, true);
    window.addEventListener('scroll', scrolled, { passive: true });
    return () => {
      el.removeEventListener('touchstart', touchStart);
      el.removeEventListener('touchend', touchEnd);
      el.removeEventListener('click', click, true);
      window.removeEventListener('scroll', scrolled);
    };
  }, []);

  const engine = engineRef.current;
  const position = enabled && engine ? positionOf(engine, info) : undefined;
  const backButton = back ? (
    <button type="button" class="fenn-pages-back" aria-keyshortcuts="Alt+ArrowLeft" onClick={goBack}>
      <span aria-hidden="true">← </span>
      {backText(back, position, words)}
    </button>
  ) : null;
  return (
    <div class="fenn-pages" ref={root} data-paged={enabled ? '' : undefined}>
      {head ? <div class="fenn-pages-head">{head}</div> : null}
      {children}
      {enabled ? (
        <Pager
          pagerRef={pager}
          info={info}
          position={position}
          prev={prev}
          next={next}
          back={backButton}
          words={words}
          onTurn={turnFromPager}
        />
      ) : backButton ? (
        <div class="fenn-pages-dock">{backButton}</div>
      ) : null}
      <div class="fenn-visually-hidden" role="status" aria-live="polite">
        {announced}
      </div>
    </div>
  );
}

/** The bar at the foot of the window: the way back, the progress line, the turns and where the page lies. */
function Pager({
  pagerRef,
  info,
  position,
  prev,
  next,
  back,
  words,
  onTurn,
}: {
  pagerRef: { current: HTMLElement | null };
  info: PageInfo;
  position: BookPosition | undefined;
  prev?: NeighbourChapter;
  next?: NeighbourChapter;
  back: ComponentChildren;
  words: Words;
  onTurn: (dir: TurnDirection) => boolean;
}) {
  const first = info.index === 0;
  const last = info.index >= info.count - 1;
  const filled = Math.round(((info.index + 1) / info.count) * 1000) / 10;
  const where = position
    ? bookPageText(position, words)
    : words.t('pages.count', { k: words.number(info.index + 1), n: words.number(info.count) });
  const bookAttrs = position
    ? {
        'data-book-page': String(position.page),
        'data-book-page-last': String(position.last),
        'data-book-pages': String(position.total),
        'data-book-estimate': String(position.estimated),
      }
    : {};
  const side = (dir: TurnDirection) => {
    const chapter = dir === -1 ? (first ? prev : undefined) : last ? next : undefined;
    const cls = `fenn-pager-turn fenn-pager-turn--${dir === -1 ? 'prev' : 'next'}`;
    const arrow = <span aria-hidden="true">{dir === -1 ? '←' : '→'}</span>;
    // The arrow points the way the turn goes: before the word going back, after it going on.
    const withArrow = (word: ComponentChildren) =>
      dir === -1 ? (
        <>
          {arrow}
          {word}
        </>
      ) : (
        <>
          {word}
          {arrow}
        </>
      );
    if (chapter) {
      const key = dir === -1 ? 'previousChapter' : 'nextChapter';
      const word = <span class="fenn-pager-word">{words.t(`pages.${key}`)}</span>;
      return (
        <a
          class={`${cls} fenn-pager-turn--chapter`}
          href={chapter.href}
          rel={dir === -1 ? 'prev' : 'next'}
          aria-label={words.t(`pages.${key}Named`, { title: chapter.title })}
        >
          {withArrow(word)}
        </a>
      );
    }
    const word = (
      <span class="fenn-pager-word">
        {words.t(dir === -1 ? 'pages.previous' : 'pages.next')}
        <span class="fenn-visually-hidden">{words.t('pages.pageWord')}</span>
      </span>
    );
    return (
      <button
        type="button"
        class={cls}
        disabled={dir === -1 ? first : last}
        aria-keyshortcuts={dir === -1 ? 'ArrowLeft PageUp' : 'ArrowRight PageDown'}
        onClick={() => onTurn(dir)}
      >
        {withArrow(word)}
      </button>
    );
  };
  return (
    <nav
      class="fenn-pager"
      ref={pagerRef}
      aria-label={words.t('pages.nav')}
      data-page={String(info.index)}
      data-pages={String(info.count)}
    >
      {back ? <div class="fenn-pager-back-row">{back}</div> : null}
      <div class="fenn-pager-line" aria-hidden="true">
        <div class="fenn-pager-fill" style={{ width: `${filled}%` }} />
      </div>
      <div class="fenn-pager-row">
        {side(-1)}
        <div class="fenn-pager-where">
          <div class="fenn-pager-where-line">
            <span class="fenn-pager-page" {...bookAttrs}>
              {where}
            </span>
            {info.section ? <span class="fenn-pager-section"> · {info.section.title}</span> : null}
          </div>
          {position ? (
            <span class="fenn-pager-share">{words.t('pages.bookShare', { p: position.percent })}</span>
          ) : null}
        </div>
        {side(1)}
      </div>
    </nav>
  );
}

/** Memoised neighbour links for the pager, from chapter outlines and a route maker. */
export function useNeighbours(
  prev: ChapterOutline | undefined,
  next: ChapterOutline | undefined,
  href: (o: ChapterOutline) => string,
): { prev?: NeighbourChapter; next?: NeighbourChapter } {
  return useMemo(
    () => ({
      ...(prev ? { prev: { href: href(prev), title: prev.title } } : {}),
      ...(next ? { next: { href: href(next), title: next.title } } : {}),
    }),
    [prev, next],
  );
}
