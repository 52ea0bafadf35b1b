// Anchors on the rendered chapter: the content blocks and sections a comment can be pinned to,
// the anchor of the reader's selection, and the way back from an anchor to its element and words.
import type { Anchor } from './problems';
import { normalizeQuoteText } from './quote-text';
import type { QuoteFinder, QuoteTools } from './quotes';

/** A content block of the chapter. */
export interface ChapterBlock {
  readonly id: string;
  readonly kind: string;
  readonly label: string;
  readonly element: Element;
}

/** The anchor of a selection and where to show the button that comments on it. */
export interface SelectionAnchor {
  readonly anchor: Anchor;
  readonly rect: DOMRect;
}

/** Where an anchor stands on the page: its block or heading, and its words when found. */
export interface ResolvedAnchor {
  readonly element?: Element;
  readonly range?: Range;
}

/** The most characters a quote keeps. */
export const QUOTE_LIMIT = 500;
/** The characters of context kept on each side of a quote. */
export const CONTEXT_LENGTH = 40;

const BLOCK_SELECTOR = 'section.fenn-block[data-block][id]';
const HEADINGS = 'h1[id], h2[id], h3[id], h4[id], h5[id], h6[id]';
const PARAGRAPH_LIKE = 'p, li, h1, h2, h3, h4, h5, h6, td, th, blockquote, figcaption, dt, dd';

// The block id of an element, or nothing when its id lacks its kind's prefix.
function blockId(el: Element): string | null {
  const kind = el.getAttribute('data-block') ?? '';
  const prefix = `${kind}-`;
  return el.id.startsWith(prefix) ? el.id.slice(prefix.length) : null;
}

/** The chapter's content blocks in document order. */
export function chapterBlocks(root: Element): ChapterBlock[] {
  return [...root.querySelectorAll(BLOCK_SELECTOR)].flatMap((element) => {
    const id = blockId(element);
    if (id === null) return [];
    const kind = element.getAttribute('data-block') ?? '';
    const labels = [...element.querySelectorAll('.fenn-block-label')];
    const own = labels.find((l) => l.closest(BLOCK_SELECTOR) === element) ?? labels[0];
    const label = normalizeQuoteText(own?.textContent ?? '') || kind;
    return [{ id, kind, label, element }];
  });
}

const elementOf = (node: Node): Element | null =>
  node.nodeType === Node.ELEMENT_NODE ? (node as Element) : node.parentElement;

// The nearest enclosing block of a node inside the root.
function blockOf(root: Element, node: Node): Element | null {
  for (let el = elementOf(node); el && el !== root && root.contains(el); el = el.parentElement) {
    if (el.matches(BLOCK_SELECTOR) && blockId(el) !== null) return el;
  }
  return null;
}

const levelOf = (heading: Element): number => Number(heading.tagName[1]) || 1;

// The nearest section of the outline the record knows that encloses a node.
function sectionOf(root: Element, node: Node, labels: ReadonlyMap<string, string>): string | undefined {
  const headings = [...root.querySelectorAll(HEADINGS)].filter(
    (h) => h === node || h.contains(node) || (h.compareDocumentPosition(node) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0,
  );
  let lowest = Infinity;
  for (let i = headings.length - 1; i >= 0; i--) {
    const level = levelOf(headings[i]);
    if (level >= lowest) continue;
    lowest = level;
    const label = labels.get(headings[i].id.toLowerCase());
    if (label !== undefined) return label;
  }
  return undefined;
}

// The paragraph-like element holding a node, or the scope when it has none inside the scope.
function paragraphOf(scope: Element, node: Node): Element {
  const para = elementOf(node)?.closest(PARAGRAPH_LIKE);
  return para && scope.contains(para) ? para : scope;
}

function beforeContext(text: string): string {
  const tail = text.slice(-CONTEXT_LENGTH);
  const less = tail.replace(/^\S+\s/, '');
  return normalizeQuoteText(less === '' ? tail : less);
}

function afterContext(text: string): string {
  const head = text.slice(0, CONTEXT_LENGTH);
  const less = head.replace(/\s\S+$/, '');
  return normalizeQuoteText(less === '' ? head : less);
}

/** The anchor of the document's current selection in the chapter, or nothing. */
export function selectionAnchor(
  tools: QuoteTools,
  root: Element,
  sectionLabels: readonly string[],
): SelectionAnchor | null {
  const selection = root.ownerDocument.getSelection();
  if (!selection || selection.rangeCount === 0 || selection.isCollapsed) return null;
  const range = selection.getRangeAt(0);
  if (!root.contains(range.commonAncestorContainer)) return null;
  const quote = tools.rangeText(range).slice(0, QUOTE_LIMIT);
  if (quote === '') return null;

  const labels = new Map(sectionLabels.map((label) => [label.toLowerCase(), label]));
  const anchor: { -readonly [K in keyof Anchor]: Anchor[K] } = {};
  const block = blockOf(root, range.startContainer);
  let scope: Element = root;
  if (block && block.contains(range.endContainer)) {
    anchor.block = blockId(block)!;
    scope = block;
  } else {
    const section = sectionOf(root, range.startContainer, labels);
    if (section !== undefined) anchor.section = section;
  }
  anchor.quote = quote;

  const doc = root.ownerDocument;
  const beforeRange = doc.createRange();
  beforeRange.setStart(paragraphOf(scope, range.startContainer), 0);
  beforeRange.setEnd(range.startContainer, range.startOffset);
  const afterRange = doc.createRange();
  const endPara = paragraphOf(scope, range.endContainer);
  afterRange.setStart(range.endContainer, range.endOffset);
  afterRange.setEnd(endPara, endPara.childNodes.length);
  const before = beforeContext(tools.rawRangeText(beforeRange));
  const after = afterContext(tools.rawRangeText(afterRange));
  if (before !== '') anchor.before = before;
  if (after !== '') anchor.after = after;

  const rects = typeof range.getClientRects === 'function' ? range.getClientRects() : undefined;
  const rect = rects && rects.length > 0 ? rects[rects.length - 1] : range.getBoundingClientRect();
  return { anchor, rect };
}

/** A resolver from anchors to their place in one chapter; its maps are built once, on first use. */
export function anchorResolver(
  tools: QuoteTools,
  root: Element,
): (anchor: Anchor | undefined) => ResolvedAnchor | null {
  let blocks: Map<string, Element> | undefined;
  let headings: Map<string, Element> | undefined;
  let finder: QuoteFinder | undefined;
  const find = (quote: string, after?: Node) => (finder ??= tools.quoteFinder(root))(quote, after);
  return (anchor) => {
    if (!anchor) return null;
    if (anchor.block !== undefined) {
      if (!blocks) {
        blocks = new Map();
        for (const b of chapterBlocks(root)) if (!blocks.has(b.id)) blocks.set(b.id, b.element);
      }
      const element = blocks.get(anchor.block);
      if (!element) return null;
      const range = anchor.quote !== undefined ? find(anchor.quote, element) : null;
      return range && element.contains(range.endContainer) ? { element, range } : { element };
    }
    if (anchor.section !== undefined) {
      if (!headings) {
        headings = new Map();
        for (const h of root.querySelectorAll(HEADINGS))
          if (!headings.has(h.id.toLowerCase())) headings.set(h.id.toLowerCase(), h);
      }
      const element = headings.get(anchor.section.toLowerCase());
      if (!element) return null;
      const range = anchor.quote !== undefined ? find(anchor.quote, element) : null;
      return range ? { element, range } : { element };
    }
    if (anchor.quote === undefined) return null;
    const range = find(anchor.quote);
    return range ? { range } : null;
  };
}

/** Shows ranges under a highlight name; an empty list removes it. Nothing happens where the page has no highlights. */
export function setHighlight(name: string, ranges: readonly Range[]): void {
  const css = globalThis.CSS as (typeof CSS & { highlights?: Map<string, unknown> }) | undefined;
  const Highlight = (globalThis as { Highlight?: new (...ranges: Range[]) => unknown }).Highlight;
  if (!css?.highlights || !Highlight) return;
  if (ranges.length === 0) css.highlights.delete(name);
  else css.highlights.set(name, new Highlight(...ranges));
}
