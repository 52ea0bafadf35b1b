// The page layout engine: measures a chapter's blocks, breaks them into window-high pages and
// shows one page at a time by hiding the other blocks with a generated style sheet, so every
// block stays in the document (find, links, assistive technology and printing keep working).
// It keeps the learner's place when the content changes size and names pages by anchors.
import { blockKey, pageAnchor, resolveKey } from './block-keys';
import { type MeasuredBlock, type PageArea, pageEnd, pageOf, paginate, validStarts } from './page-breaks';

/** Why the shown page changed: a turn, a revealed element, a new layout, paging switched on, or the owner's own. */
export type PageReason = 'start' | 'turn' | 'reveal' | 'layout' | (string & {});

/** A section a page lies in: its heading's id and title. */
export interface PageSection {
  readonly id: string;
  readonly title: string;
}

/** The shown page as the owner sees it. */
export interface PageInfo {
  /** The page's index, from 0. */
  readonly index: number;
  /** How many pages the chapter has (at least 1). */
  readonly count: number;
  /** The page's anchor; the first page has none. */
  readonly anchor?: string;
  /** Block indexes of the page's first and last blocks. */
  readonly first: number;
  readonly last: number;
  /** The section the page's first block lies in. */
  readonly section?: PageSection;
}

/** Space kept free under a page, in pixels, so its last line never touches the window's edge. */
const PAGE_MARGIN = 12;
/** Changes smaller than this many pixels leave the layout as it is. */
const HEIGHT_EPSILON = 0.5;

let scopes = 0;
const engines = new WeakMap<Element, PageEngine>();

const PROSE_TAGS = new Set(['P', 'UL', 'OL', 'DL', 'BLOCKQUOTE']);
const HEADING_TAGS = new Set(['H1', 'H2', 'H3', 'H4', 'H5', 'H6']);

function isFigureLike(el: Element): boolean {
  if (el.tagName === 'FIGURE' || el.tagName === 'IMG' || el.getAttribute('data-block') === 'explore') return true;
  if (el.tagName !== 'P' || el.children.length !== 1) return false;
  const only = el.children[0];
  return (only.tagName === 'FIGURE' || only.tagName === 'IMG') && el.textContent === only.textContent;
}

/** The top line of the reading area: the document's scroll padding at the top (under the app bar). */
export function scrollPaddingTop(doc: Document = document): number {
  const value = parseFloat(doc.defaultView?.getComputedStyle(doc.documentElement).scrollPaddingTop ?? '');
  return Number.isFinite(value) ? value : 0;
}

/** The chapter article inside a paged root. */
function articleOf(root: Element): Element | null {
  return root.classList.contains('fenn-chapter') ? root : root.querySelector('.fenn-chapter');
}

/** The direct child of `article` that holds `el`, or null. */
function blockOf(article: Element, el: Node | null): Element | null {
  let at: Node | null = el;
  while (at && at.parentNode !== article) at = at.parentNode;
  return at instanceof Element ? at : null;
}

interface Layout {
  readonly elements: readonly Element[];
  readonly blocks: readonly MeasuredBlock[];
  readonly area: PageArea;
}

/** The layout engine of one paged container (the chapter head and the chapter article). */
export class PageEngine {
  /** Whether pages are shown. */
  enabled = false;
  /** The height the owner keeps under the page (its page-turn bar). */
  reserve: () => number = () => 0;
  /** Told of every change of the shown page, with its reason. */
  onChange: (info: PageInfo, reason: PageReason) => void = () => {};

  private readonly scope = String(++scopes);
  private readonly style: HTMLStyleElement;
  private readonly win: Window;
  private page = 0;
  private starts: number[] = [0];
  private layout: Layout = { elements: [], blocks: [], area: { height: 0, firstOffset: 0 } };
  private heights = new WeakMap<Element, number>();
  private working: Element | null = null;
  private frame = 0;
  private styleText = '';
  /** Something may have changed size since the last measurement (a layout was asked for). */
  private stale = true;
  /** The window height, reserve and container top the last measurement saw. */
  private measuredFor = '';

  constructor(
    readonly root: HTMLElement,
    private sections: ReadonlyMap<string, string> = new Map(),
  ) {
    const doc = root.ownerDocument;
    this.win = doc.defaultView ?? window;
    root.setAttribute('data-fenn-pages', this.scope);
    this.style = doc.createElement('style');
    this.style.setAttribute('data-fenn-pages-style', this.scope);
    doc.head.appendChild(this.style);
    engines.set(root, this);
    root.addEventListener('pointerdown', this.remember, true);
    root.addEventListener('focusin', this.remember);
  }

  /** Removes everything the engine added to the document. */
  dispose(): void {
    if (this.frame) this.win.cancelAnimationFrame(this.frame);
    this.root.removeEventListener('pointerdown', this.remember, true);
    this.root.removeEventListener('focusin', this.remember);
    this.style.remove();
    this.root.removeAttribute('data-fenn-pages');
    engines.delete(this.root);
  }

  /** The second-level headings the owner lists as sections, by id with their titles. */
  setSections(sections: ReadonlyMap<string, string>): void {
    this.sections = sections;
  }

  private readonly remember = (e: Event) => {
    const article = articleOf(this.root);
    const block = article ? blockOf(article, e.target as Node) : null;
    if (block) this.working = block;
  };

  private article(): Element | null {
    return articleOf(this.root);
  }

  private elements(): Element[] {
    const article = this.article();
    return article ? [...article.children] : [];
  }

  /** Switches paging on and shows the page holding `block`, a block index or an element (default: the place in the column). */
  enable(block?: number | Element, reason: PageReason = 'start'): void {
    const at = typeof block === 'number' ? block : block === undefined ? this.placeInColumn() : 0;
    this.enabled = true;
    // Blocks far from the screen must be laid out at their real height before they are measured.
    this.writeStyle(this.baseRule());
    this.measure(false);
    const index = block instanceof Element ? Math.max(0, this.indexOf(block)) : at;
    this.show(pageOf(this.starts, index));
    this.onChange(this.info(), reason);
  }

  /** Switches paging off; the page's first block stays at the top of the window. */
  disable(): void {
    if (!this.enabled) return;
    const first = this.page > 0 ? this.layout.elements[this.starts[this.page]] : undefined;
    this.enabled = false;
    this.page = 0;
    this.writeStyle('');
    if (first?.isConnected) first.scrollIntoView({ block: 'start' });
  }

  /** The shown page. */
  info(): PageInfo {
    const ids = this.blockIds();
    const first = this.starts[this.page] ?? 0;
    const last = pageEnd(this.starts, this.page, this.layout.elements.length);
    const anchor = pageAnchor(ids, this.page, first);
    const section = this.sectionAt(first);
    return {
      index: this.page,
      count: Math.max(1, this.starts.length),
      ...(anchor !== undefined ? { anchor } : {}),
      first,
      last,
      ...(section ? { section } : {}),
    };
  }

  /** The id of each block, or undefined for a block without one. */
  blockIds(): (string | undefined)[] {
    const elements = this.layout.elements.length ? this.layout.elements : this.elements();
    return elements.map((el) => el.id || undefined);
  }

  /** The key of block `index` (its id, or a relative anchor). */
  blockKey(index: number): string {
    return blockKey(this.blockIds(), index);
  }

  /** The element with that id inside the container, else the block a page anchor names. */
  resolve(id: string): HTMLElement | null {
    const found = this.root.querySelector<HTMLElement>(`[id="${CSS.escape(id)}"]`);
    if (found) return found;
    const elements = this.elements();
    const at = resolveKey(
      elements.map((el) => el.id || undefined),
      id,
    );
    return at === undefined ? null : (elements[at] as HTMLElement);
  }

  /**
   * Shows the next (1) or previous (-1) page; false at either end. The focus goes to the page's
   * start unless `focus` is false (a turn by the pager's own buttons keeps it on them).
   */
  turn(dir: 1 | -1, focus = true): boolean {
    if (!this.enabled) return false;
    this.measureIfChanged();
    const target = this.page + dir;
    if (target < 0 || target >= this.starts.length) {
      this.show(this.page);
      return false;
    }
    this.show(target);
    this.win.scrollTo(0, 0);
    if (focus) this.focusStart();
    this.onChange(this.info(), 'turn');
    return true;
  }

  /** Lays out again and shows the page holding `target` (a block index or an element) at the top of the window, focused at its start. */
  goTo(target: number | Element, reason: PageReason = 'turn'): void {
    if (!this.enabled) return;
    this.measure(false);
    const index = typeof target === 'number' ? target : Math.max(0, this.indexOf(target));
    this.show(pageOf(this.starts, index));
    this.win.scrollTo(0, 0);
    this.focusStart();
    this.onChange(this.info(), reason);
  }

  /** Shows the page holding `element`; false when paging is off. */
  reveal(element: Element, reason: PageReason = 'reveal'): boolean {
    if (!this.enabled) return false;
    this.measureIfChanged();
    const index = this.indexOf(element);
    const target = index < 0 ? this.page : pageOf(this.starts, index);
    const changed = target !== this.page;
    this.show(target);
    if (changed) this.onChange(this.info(), reason);
    return true;
  }

  /** Scrolls the window to the top, then brings `element` into view when it lies below the usable window. */
  scrollTo(element: Element, block: ScrollLogicalPosition = 'start'): void {
    this.win.scrollTo(0, 0);
    const box = element.getBoundingClientRect();
    if (box.bottom > this.usableBottom() && box.top > scrollPaddingTop(this.root.ownerDocument))
      element.scrollIntoView?.({ block });
  }

  /** Focuses the page's first block that has a size, without scrolling; false when it has none. */
  focusStart(): boolean {
    const { elements } = this.layout;
    const last = pageEnd(this.starts, this.page, elements.length);
    for (let i = this.starts[this.page] ?? 0; i <= last && i < elements.length; i++) {
      const el = elements[i] as HTMLElement;
      const box = el.getBoundingClientRect();
      if (box.width === 0 && box.height === 0) continue;
      if (!el.hasAttribute('tabindex') && el.tabIndex < 0) el.setAttribute('tabindex', '-1');
      el.focus({ preventScroll: true });
      return true;
    }
    return false;
  }

  /** Whether the shown page itself can scroll further forward (1) or back (-1). */
  canScroll(dir: 1 | -1): boolean {
    const { elements } = this.layout;
    if (dir === 1) {
      const last = elements[pageEnd(this.starts, this.page, elements.length)];
      return !!last && last.getBoundingClientRect().bottom > this.usableBottom() + 2;
    }
    const first = elements[this.starts[this.page] ?? 0];
    return (
      this.win.scrollY > 0 &&
      !!first &&
      first.getBoundingClientRect().top < scrollPaddingTop(this.root.ownerDocument) - 2
    );
  }

  /** Lays out again on the next animation frame (once, however often it is asked). */
  schedule(): void {
    this.stale = true;
    if (!this.enabled || this.frame) return;
    this.frame = this.win.requestAnimationFrame(() => {
      this.frame = 0;
      this.relayout();
    });
  }

  /** Asks for a new layout when a block's height changed since it was measured. */
  resized(element: Element): void {
    const height = element.getBoundingClientRect().height;
    if (height === 0) return;
    const before = this.heights.get(element);
    if (before === undefined || Math.abs(before - height) >= 1) this.schedule();
  }

  /** Lays out again keeping the block the learner works in where it is on screen. */
  relayout(): void {
    if (!this.enabled) return;
    const before = this.info();
    const { elements } = this.layout;
    const onPage = (el: Element | null) => {
      const i = el ? elements.indexOf(el) : -1;
      return i >= before.first && i <= before.last ? el : null;
    };
    const article = this.article();
    const focused = article ? blockOf(article, this.root.ownerDocument.activeElement) : null;
    const anchor = onPage(focused) ?? onPage(this.working) ?? elements[before.first] ?? null;
    const top = anchor?.isConnected ? anchor.getBoundingClientRect().top : undefined;
    this.measure(true);
    const index = anchor ? this.layout.elements.indexOf(anchor) : -1;
    this.show(pageOf(this.starts, index >= 0 ? index : before.first));
    if (anchor && top !== undefined && anchor.isConnected) {
      const moved = anchor.getBoundingClientRect().top - top;
      if (Math.abs(moved) > 1) this.win.scrollBy(0, moved);
    }
    const after = this.info();
    if (
      after.index !== before.index ||
      after.count !== before.count ||
      after.anchor !== before.anchor ||
      after.last !== before.last
    )
      this.onChange(after, 'layout');
  }

  /** The block index holding `element`, or -1. */
  indexOf(element: Element): number {
    const article = this.article();
    const block = article ? blockOf(article, element) : null;
    return block ? this.layout.elements.indexOf(block) : -1;
  }

  private usableBottom(): number {
    return this.win.innerHeight - this.reserve();
  }

  private sectionAt(index: number): PageSection | undefined {
    let section: PageSection | undefined;
    const { elements } = this.layout;
    for (let i = 0; i <= index && i < elements.length; i++) {
      const el = elements[i];
      if (el.tagName === 'H1') section = undefined;
      else if (el.tagName === 'H2' && el.id && this.sections.has(el.id))
        section = { id: el.id, title: this.sections.get(el.id) as string };
    }
    return section;
  }

  /** The block to start paging at: where the learner is in the scrolling column. */
  private placeInColumn(): number {
    const elements = this.elements();
    const pad = scrollPaddingTop(this.root.ownerDocument);
    const article = this.article();
    const inWindow = (el: Element | null) => {
      if (!el) return -1;
      const box = el.getBoundingClientRect();
      if (box.width === 0 && box.height === 0) return -1;
      return box.top >= pad && box.top < this.win.innerHeight ? elements.indexOf(el) : -1;
    };
    const focused = article ? blockOf(article, this.root.ownerDocument.activeElement) : null;
    const known = inWindow(focused);
    if (known >= 0) return known;
    const worked = inWindow(this.working);
    if (worked >= 0) return worked;
    for (let i = 0; i < elements.length; i++) {
      const box = elements[i].getBoundingClientRect();
      if ((box.width > 0 || box.height > 0) && box.bottom > pad + 1) return i;
    }
    return 0;
  }

  /** What the page area depends on besides the blocks: the window's height, the reserve and the container's top. */
  private areaKey(): string {
    return `${this.win.innerHeight}|${this.reserve()}|${this.root.getBoundingClientRect().top + this.win.scrollY}`;
  }

  /**
   * Measures again (keeping the shown page) unless nothing can have changed since the last
   * measurement: no layout was asked for and the area is the same. Measuring lays out every
   * block of the chapter, so a plain page turn of a long chapter skips it.
   */
  private measureIfChanged(): void {
    if (this.stale || this.areaKey() !== this.measuredFor) this.measure(true);
  }

  /** Measures every block with nothing hidden and breaks the pages, keeping the shown one when it can. */
  private measure(keep: boolean): void {
    const elements = this.elements();
    for (const img of this.root.querySelectorAll('img[loading="lazy"]')) img.setAttribute('loading', 'eager');
    const { scrollX, scrollY } = this.win;
    this.root.setAttribute('data-fenn-measuring', '');
    const rootTop = this.root.getBoundingClientRect().top + scrollY;
    const boxes = elements.map((el) => el.getBoundingClientRect());
    this.root.removeAttribute('data-fenn-measuring');
    if (this.win.scrollX !== scrollX || this.win.scrollY !== scrollY) this.win.scrollTo(scrollX, scrollY);

    const empty = boxes.map((b) => b.width === 0 && b.height === 0);
    const blocks: MeasuredBlock[] = [];
    let previous = rootTop;
    const breakAt = new Set<number>();
    for (let i = 0; i < elements.length; i++) {
      if (elements[i].tagName !== 'H2') continue;
      let j = i;
      while (j - 1 >= 0 && empty[j - 1]) j--;
      breakAt.add(j);
    }
    const figure = elements.map(isFigureLike);
    for (let i = 0; i < elements.length; i++) {
      const el = elements[i];
      const top = empty[i] ? previous : boxes[i].top + scrollY;
      const bottom = empty[i] ? previous : boxes[i].bottom + scrollY;
      previous = bottom;
      const prose = PROSE_TAGS.has(el.tagName) && !figure[i];
      let next = i + 1;
      while (next < elements.length && empty[next]) next++;
      const keepWithNext =
        empty[i] || HEADING_TAGS.has(el.tagName) || (prose && next < elements.length && figure[next]);
      blocks.push({ top, bottom, lead: 0, keepWithNext, prose, breakBefore: breakAt.has(i) });
    }
    const area: PageArea = {
      height: this.win.innerHeight - rootTop - this.reserve() - PAGE_MARGIN,
      firstOffset: Math.max(0, (blocks[0]?.top ?? rootTop) - rootTop),
    };

    const old = this.layout;
    let changed = -1;
    const shorter = Math.min(old.elements.length, elements.length);
    for (let i = 0; i < shorter && changed < 0; i++) {
      const was = old.blocks[i].bottom - old.blocks[i].top;
      const is = blocks[i].bottom - blocks[i].top;
      if (old.elements[i] !== elements[i] || Math.abs(was - is) >= HEIGHT_EPSILON) changed = i;
    }
    if (changed < 0 && old.elements.length !== elements.length) changed = shorter;

    const first = this.starts[this.page] ?? 0;
    const sameArea =
      Math.abs(old.area.height - area.height) < HEIGHT_EPSILON &&
      Math.abs(old.area.firstOffset - area.firstOffset) < HEIGHT_EPSILON;
    let starts: number[];
    if (keep && sameArea && old.elements.length > 0 && (changed < 0 || changed >= first) && first < elements.length) {
      const before = this.starts.slice(0, this.page + 1);
      if (!validStarts(before, elements.length)) starts = paginate(blocks, area);
      else {
        const oldLast = pageEnd(this.starts, this.page, old.elements.length);
        const natural = paginate(blocks, area, first);
        let end = natural.length > 1 ? natural[1] - 1 : elements.length - 1;
        const article = this.article();
        const focused = article ? blockOf(article, this.root.ownerDocument.activeElement) : null;
        for (const el of [focused, this.working]) {
          const i = el ? elements.indexOf(el) : -1;
          if (i >= first && i <= oldLast) end = Math.max(end, i);
        }
        // A change past the page leaves the page as it was; one on the page re-breaks it, so a
        // grown block pushes the blocks after it to the next page instead of under the pager.
        if (changed > oldLast) end = Math.max(end, Math.min(oldLast, elements.length - 1));
        starts = [...before, ...paginate(blocks, area, end + 1)];
      }
    } else starts = paginate(blocks, area);

    for (let i = 0; i < elements.length; i++) this.heights.set(elements[i], boxes[i].height);
    this.layout = { elements, blocks, area };
    this.stale = false;
    this.measuredFor = this.areaKey();
    this.starts = starts;
    if (this.page >= starts.length) this.page = starts.length - 1;
  }

  /** Shows page `p` by rewriting the scoped style sheet. */
  private show(p: number): void {
    this.page = Math.max(0, Math.min(p, this.starts.length - 1));
    const { elements, blocks } = this.layout;
    const first = this.starts[this.page] ?? 0;
    const last = pageEnd(this.starts, this.page, elements.length);
    const scope = `[data-fenn-pages="${this.scope}"]`;
    const shown = `${scope}:not([data-fenn-measuring])`;
    const child = `.fenn-chapter > :nth-child`;
    const hidden = [`${shown} ${child}(n+${last + 2})`];
    if (first > 0) hidden.push(`${shown} ${child}(-n+${first})`);
    if (this.page > 0) hidden.push(`${shown} .fenn-pages-head`);
    const rules = [`${hidden.join(',\n')} { display: none !important; }`];
    const sized = (i: number) => blocks[i] && blocks[i].bottom > blocks[i].top;
    let top = first;
    while (top < last && !sized(top)) top++;
    let bottom = last;
    while (bottom > first && !sized(bottom)) bottom--;
    if (this.page > 0) rules.push(`${shown} ${child}(${top + 1}) { margin-top: 0 !important; }`);
    rules.push(`${shown} ${child}(${bottom + 1}) { margin-bottom: 0 !important; }`);
    this.writeStyle(`${this.baseRule()}\n@media screen {\n${rules.join('\n')}\n}`);
  }

  /** While paged, every block is laid out at its real size, near the screen or not. */
  private baseRule(): string {
    return `[data-fenn-pages="${this.scope}"] .fenn-chapter > * { content-visibility: visible; }`;
  }

  private writeStyle(text: string): void {
    if (text === this.styleText) return;
    this.styleText = text;
    this.style.textContent = text;
  }
}

/** The enabled engine of the nearest paged container around `element`, if any. */
export function pagedEngineOf(element: Element): PageEngine | undefined {
  for (
    let at: Element | null = element.closest('[data-fenn-pages]');
    at;
    at = at.parentElement?.closest('[data-fenn-pages]') ?? null
  ) {
    const engine = engines.get(at);
    if (engine?.enabled) return engine;
  }
  return undefined;
}

/** The engine registered for a paged container, enabled or not. */
export function engineOfRoot(root: Element): PageEngine | undefined {
  return engines.get(root);
}

/** Brings `element` into view: its page revealed and scrolled to when paged, else scrolled into view. */
export function bringIntoView(element: Element, block: ScrollLogicalPosition = 'start'): void {
  const engine = pagedEngineOf(element);
  if (engine) {
    engine.reveal(element);
    engine.scrollTo(element, block);
  } else element.scrollIntoView?.({ block });
}

/** Focuses the page start of a paged container; false when it is not paged or shows nothing. */
export function focusPageStart(root: Element): boolean {
  const engine = engines.get(root);
  return !!engine?.enabled && engine.focusStart();
}

/** The element an id names inside a container: by id, or through its engine's page anchors. */
export function resolveIn(root: Element, id: string): HTMLElement | null {
  const engine =
    engines.get(root) ?? [...root.querySelectorAll('[data-fenn-pages]')].map((r) => engines.get(r)).find(Boolean);
  if (engine) return engine.resolve(id);
  return root.querySelector<HTMLElement>(`[id="${CSS.escape(id)}"]`);
}

/**
 * The reading position among `elements`: the first mostly in view below the top line (the first
 * whose top is at or below it, or whose visible part is at least the smaller of half its height
 * and a third of the space below the line); the last considered when none qualifies.
 */
export function readingPosition(elements: readonly Element[], topLine: number, windowHeight: number): number {
  let considered = -1;
  for (let i = 0; i < elements.length; i++) {
    const box = elements[i].getBoundingClientRect();
    if ((box.width === 0 && box.height === 0) || box.bottom <= topLine) continue;
    considered = i;
    if (box.top >= topLine - 1) return i;
    const visible = Math.min(box.bottom, windowHeight) - topLine;
    if (visible >= Math.min(box.height / 2, (windowHeight - topLine) / 3)) return i;
  }
  return considered < 0 ? 0 : considered;
}
