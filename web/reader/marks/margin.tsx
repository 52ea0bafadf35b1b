// The page margin of a chapter: a "?" marker beside each passage the learner has an open
// question on, placed from the laid-out page and placed again whenever the page changes size.
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import type { ComponentChildren } from 'preact';
import { useWords } from '../../i18n/context';
import { chapterKey } from '../package/model';
import type { ChapterOutline } from '../pages/outlines';
import { cutText, passageLabel } from './labels';
import type { MarksState } from './marks-state';
import { MARKER, placeMarkers, type MarkerPlace } from './markers';
import { addMarksStyles } from './marks-views';
import type { MarkEntry } from './find';

import { passages, type Passage } from './passages';
import { blockElements } from '../paging/block-map';
import { bringIntoView } from '../paging/page-engine';

/** How long a revealed passage stays outlined. */
export const REVEAL_OUTLINE_MS = 1800;

/** How long the hover "?" stays after the pointer leaves its passage. */
export const HOVER_LINGER_MS = 700;

// A touch on these is the learner using them, not pointing at the passage.
const TOUCH_IGNORED =
  'a, button, input, select, textarea, label, summary, [contenteditable]:not([contenteditable="false"]), ' +
  '.fenn-slider, .cm-editor, canvas, svg, .fenn-scratch-pad';

/** The top-level element of the article that holds `target`. */
function blockOf(article: Element, target: EventTarget | null): Element | null {
  let node = target instanceof Node ? (target as Node) : null;
  while (node && node.parentNode !== article) node = node.parentNode;
  return node instanceof Element ? node : null;
}

/** Where the margin's markers, hover "?" and outline go, measured from the laid-out chapter. */
interface MarginLayout {
  places: MarkerPlace[];
  gutter: boolean;
  outline?: DOMRect;
  hover?: MarkerPlace;
  /** Markers whose passage is on another page of a paged chapter (its block is not laid out). */
  offPage?: readonly boolean[];
}

/** The layout of a margin with nothing to show. */
const NOTHING_PLACED: MarginLayout = { places: [], gutter: false };

/** The chapter with its question markers; `highlight` outlines a passage (chosen in the dialog). */
export function MarksMargin(props: {
  marks: MarksState;
  outline: ChapterOutline;
  highlight?: number;
  onOpen: (id: number, opener: HTMLElement) => void;
  /** A mark the address names, to be shown once the marks are read. */
  revealId?: number;
  /** Called once the reveal was handled; with the entry when the mark lies in another chapter. */
  onRevealDone?: (elsewhere?: MarkEntry) => void;
  /** Opens a new question on a passage; without it, pointing at a passage offers nothing. */
  onAsk?: (passage: number, opener: HTMLElement) => void;
  children: ComponentChildren;
}) {
  const words = useWords();
  const root = useRef<HTMLDivElement>(null);
  const [layout, setLayout] = useState<MarginLayout>(NOTHING_PLACED);
  const [flash, setFlash] = useState<number | undefined>(undefined);
  // The passage the pointer is on, offered a new question by the hover "?".
  const [hover, setHover] = useState<number | undefined>(undefined);
  const linger = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  // The chapter's passages are worked out the first time something needs them (a marker, the
  // pointer, an outlined passage), not while the chapter is first drawn.
  const listOf = () => passages(props.outline);
  const key = chapterKey(props.outline.chapter.file);
  const questions = props.marks.entries.value.filter(
    (e) =>
      e.mark.kind === 'question' &&
      e.mark.resolvedAt === undefined &&
      e.passage &&
      e.outline === props.outline &&
      key === e.mark.chapter,
  );

  const measure = () => {
    const el = root.current;
    const article = el?.querySelector<HTMLElement>('.fenn-chapter');
    if (!el || !article) return;
    const shown = props.highlight ?? flash;
    // With no marker, no hover "?" and no outline there is nothing to measure: the chapter's first
    // layout is left to the page layout, which needs it anyway, instead of being forced here and
    // again there.
    if (questions.length === 0 && hover === undefined && shown === undefined) {
      setLayout(NOTHING_PLACED);
      return;
    }
    const list = listOf();
    const map = blockElements(list, article);
    const base = el.getBoundingClientRect();
    const column = article.getBoundingClientRect();
    const box = (p: Passage | undefined) => {
      const r = p ? map.get(p.index)?.getBoundingClientRect() : undefined;
      return r
        ? { top: r.top - base.top, height: r.height, right: r.right - base.left }
        : { top: 0, height: 0, right: column.right - base.left };
    };
    const win = el.ownerDocument.defaultView;
    const gutter = el.style.paddingRight === `${MARKER.gutter}px` ? MARKER.gutter : 0;
    const markers = questions.map((q) => ({ passage: q.passage!.index, box: box(q.passage) }));
    const paged = !!article.closest('[data-fenn-pages]');
    const offPage = questions.map((q) => {
      const at = paged ? map.get(q.passage!.index) : undefined;
      return at !== undefined && at.getClientRects().length === 0;
    });
    // The hover "?" takes the next place on its passage, below any markers already there.
    const pointed = hover === undefined ? [] : [{ passage: hover, box: box(list[hover]) }];
    const placed = placeMarkers(
      column.right - base.left,
      (win?.innerWidth ?? base.right) - base.left,
      [...markers, ...pointed],
      column.right - base.left + gutter,
    );
    const lit = shown === undefined ? undefined : map.get(shown);
    setLayout({
      places: placed.places.slice(0, markers.length),
      gutter: markers.length > 0 && placed.gutter,
      hover: hover === undefined ? undefined : placed.places[markers.length],
      outline: lit?.getBoundingClientRect(),
      offPage,
    });
  };

  useLayoutEffect(measure, [props.marks.entries.value, props.outline, props.highlight, flash, hover]);
  // Resizes and loaded fonts measure with the latest marks, outline and hover, not those of the
  // render that set the observers up.
  const latestMeasure = useRef(measure);
  latestMeasure.current = measure;

  const keepHover = () => {
    if (linger.current !== undefined) clearTimeout(linger.current);
    linger.current = undefined;
  };
  const dropHover = () => {
    keepHover();
    linger.current = setTimeout(() => {
      linger.current = undefined;
      setHover(undefined);
    }, HOVER_LINGER_MS);
  };
  useEffect(() => keepHover, []);
  // The passage under the pointer (or under a touch that is not on a control), as a passage index.
  const pointedPassage = (e: PointerEvent): number | undefined => {
    const article = root.current?.querySelector('.fenn-chapter');
    if (!article) return undefined;
    const element = blockOf(article, e.target);
    if (!element) return undefined;
    for (const [passage, at] of blockElements(listOf(), article)) if (at === element) return passage;
    return undefined;
  };
  const onPointerOver = (e: PointerEvent) => {
    if (!props.onAsk || (e.pointerType !== 'mouse' && e.pointerType !== 'pen')) return;
    const passage = pointedPassage(e);
    if (passage === undefined) return;
    keepHover();
    setHover(passage);
  };
  const onPointerOut = (e: PointerEvent) => {
    if (!props.onAsk || e.pointerType === 'touch') return;
    const to = e.relatedTarget;
    if (to instanceof Node && root.current?.querySelector('.fenn-chapter')?.contains(to)) return;
    dropHover();
  };
  const onPointerUp = (e: PointerEvent) => {
    if (!props.onAsk || e.pointerType !== 'touch') return;
    if (e.target instanceof Element && e.target.closest(TOUCH_IGNORED)) return;
    const passage = pointedPassage(e);
    if (passage === undefined) return;
    keepHover();
    setHover(passage);
  };

  // A mark named in the address: shown once the marks are read.
  const available = props.marks.available.value;
  useEffect(() => {
    const id = props.revealId;
    const el = root.current;
    if (id === undefined || !available || !el) return;
    const entry = props.marks.entries.value.find((e) => e.mark.id === id);
    if (!entry) {
      props.marks.say(words.t('marks.gone'));
      props.onRevealDone?.();
      return;
    }
    if (entry.outline && entry.outline !== props.outline) {
      props.onRevealDone?.(entry);
      return;
    }
    const article = el.querySelector<HTMLElement>('.fenn-chapter');
    const target = article && entry.passage ? blockElements(listOf(), article).get(entry.passage.index) : undefined;
    if (target && entry.passage) {
      // Paged, the passage's page is shown first.
      bringIntoView(target, 'center');
      if (!target.hasAttribute('tabindex')) target.setAttribute('tabindex', '-1');
      target.focus();
      setFlash(entry.passage.index);
      setTimeout(() => setFlash(undefined), REVEAL_OUTLINE_MS);
    } else {
      el.ownerDocument.defaultView?.scrollTo?.(0, 0);
      const title = props.outline.titleId ? el.ownerDocument.getElementById(props.outline.titleId) : null;
      title?.focus();
      props.marks.say(words.t('marks.changedHere'));
    }
    props.onRevealDone?.();
  }, [props.revealId, available]);
  useEffect(() => {
    const el = root.current;
    if (!el) return;
    addMarksStyles(el.ownerDocument);
    const win = el.ownerDocument.defaultView;
    const observer = win && 'ResizeObserver' in win ? new win.ResizeObserver(() => latestMeasure.current()) : undefined;
    observer?.observe(el);
    const article = el.querySelector('.fenn-chapter');
    if (article) observer?.observe(article);
    const remeasure = () => latestMeasure.current();
    win?.addEventListener('resize', remeasure);
    void el.ownerDocument.fonts?.ready.then(remeasure);
    return () => {
      observer?.disconnect();
      win?.removeEventListener('resize', remeasure);
    };
  }, [props.outline]);

  const base = root.current?.getBoundingClientRect();
  return (
    <div
      class="fenn-marks-page"
      ref={root}
      style={{ position: 'relative', paddingRight: layout.gutter ? `${MARKER.gutter}px` : undefined }}
      onPointerOver={onPointerOver}
      onPointerOut={onPointerOut}
      onPointerUp={onPointerUp}
    >
      {props.children}
      {hover !== undefined && layout.hover && props.onAsk ? (
        // A pointer's shortcut only: the keyboard reaches the same through "I don't get this" in the bar.
        <button
          type="button"
          class="fenn-marks-marker fenn-marks-hover"
          aria-hidden="true"
          tabIndex={-1}
          title={words.t('marks.ask')}
          data-passage={String(hover)}
          style={{ left: `${layout.hover.left}px`, top: `${layout.hover.top}px` }}
          onPointerEnter={keepHover}
          onPointerLeave={dropHover}
          onClick={(e) => props.onAsk?.(hover, e.currentTarget as HTMLElement)}
        >
          ?
        </button>
      ) : null}
      {questions.length > 0 ? (
        <ul
          class="fenn-marks-margin"
          aria-label={words.t('marks.margin')}
          style={{ listStyle: 'none', margin: 0, padding: 0 }}
        >
          {questions.map((q, i) => {
            const place = layout.places[i] ?? { left: 0, top: 0 };
            const note = q.mark.note ? words.t('marks.markerNote', { note: cutText(q.mark.note, 80) }) : '';
            return (
              <li key={q.mark.id} hidden={layout.offPage?.[i] || undefined}>
                <button
                  type="button"
                  class="fenn-marks-marker"
                  data-mark-id={String(q.mark.id)}
                  style={{ left: `${place.left}px`, top: `${place.top}px` }}
                  aria-label={words.t('marks.marker', { passage: passageLabel(q.passage!, 48, words), note })}
                  onClick={(e) => props.onOpen(q.mark.id ?? 0, e.currentTarget as HTMLElement)}
                >
                  ?
                </button>
              </li>
            );
          })}
        </ul>
      ) : null}
      {layout.outline && base ? (
        <div
          class="fenn-marks-outline"
          aria-hidden="true"
          style={{
            left: `${layout.outline.left - base.left - 10}px`,
            top: `${layout.outline.top - base.top - 6}px`,
            width: `${layout.outline.width + 20}px`,
            height: `${layout.outline.height + 12}px`,
          }}
        />
      ) : null}
    </div>
  );
}
