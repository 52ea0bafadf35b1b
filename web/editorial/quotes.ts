// Quotes on the rendered chapter: the text of a selection as it will be quoted, and the way
// back from quoted words to the exact range on the page, through re-rendering, white-space
// differences and rendered mathematics.
import {
  collapseSpace,
  normalizeQuoteText,
  piecesOf,
  renderingOf,
  skippedSelector,
  textIndex,
  type Piece,
  type TextIndex,
} from './quote-text';

/** Finds quoted words in one root: the page range of the first occurrence after `after` (or from the start), or nothing. */
export type QuoteFinder = (quote: string, after?: Node) => Range | null;

/** The quote operations bound to the skipped elements plus one caller's UI selector. */
export interface QuoteTools {
  /** The skipped elements' selector these tools use. */
  readonly skipped: string;
  /** The normalised quoted text of a page range. */
  rangeText(range: Range): string;
  /** The text of a range with white-space runs collapsed but nothing trimmed (for context). */
  rawRangeText(range: Range): string;
  /** A finder over one root; make a new one when the page changes. */
  quoteFinder(root: Node): QuoteFinder;
  /** The one-shot form of a finder. */
  findQuote(root: Node, quote: string, after?: Node): Range | null;
  /** Whether a batch of page changes can have moved or changed quotable words. */
  touchesWords(records: readonly MutationRecord[]): boolean;
}

// Formulas quoted as $...$; what is left of a quote without them.
const FORMULAS = /\$[^$]*\$/g;

// The pieces are in document order, so the first one at or after `after` is found by halving:
// a review record resolves hundreds of anchors over one chapter.
function pieceAfter(pieces: readonly Piece[], after: Node | undefined): number {
  if (!after) return 0;
  const atOrAfter = (p: Piece) =>
    p.node === after || (after.compareDocumentPosition(p.node) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;
  let low = 0;
  let high = pieces.length;
  while (low < high) {
    const mid = (low + high) >>> 1;
    if (atOrAfter(pieces[mid])) high = mid;
    else low = mid + 1;
  }
  return low === pieces.length ? -1 : low;
}

function search(index: TextIndex, pieces: readonly Piece[], quote: string, after: Node | undefined): Range | null {
  const first = pieceAfter(pieces, after);
  if (first < 0) return null;
  const at = index.text.indexOf(quote, index.pieceStarts[first] ?? index.text.length);
  if (at < 0) return null;
  const start = index.starts[at];
  const end = index.ends[at + quote.length - 1];
  const range = start.node.ownerDocument.createRange();
  range.setStart(start.node, start.offset);
  range.setEnd(end.node, end.offset);
  return range;
}

/** The quote operations, bound to the skipped elements plus `ui` (the caller's own controls). */
export function quoteTools(ui: string): QuoteTools {
  const skipped = skippedSelector(ui);

  const joinedText = (range: Range): string => {
    let root: Node = range.commonAncestorContainer;
    root = renderingOf(root) ?? root;
    let out = '';
    for (const piece of piecesOf(root, skipped)) {
      if (!range.intersectsNode(piece.node)) continue;
      if (piece.kind === 'math') {
        out += piece.quoted;
        continue;
      }
      const data = piece.node.data;
      const from = piece.node === range.startContainer ? range.startOffset : 0;
      const to = piece.node === range.endContainer ? range.endOffset : data.length;
      out += data.slice(from, to);
    }
    return out;
  };

  const quoteFinder = (root: Node): QuoteFinder => {
    let pieces: Piece[] | undefined;
    let withMath: TextIndex | undefined;
    let withoutMath: TextIndex | undefined;
    return (quote, after) => {
      const wanted = normalizeQuoteText(quote);
      if (wanted === '') return null;
      pieces ??= piecesOf(root, skipped);
      withMath ??= textIndex(pieces, true);
      const found = search(withMath, pieces, wanted, after);
      if (found) return found;
      // The formula may have changed since the quote was taken: find the words around it.
      const words = normalizeQuoteText(wanted.replace(FORMULAS, ' '));
      if (words === '') return null;
      withoutMath ??= textIndex(pieces, false);
      return search(withoutMath, pieces, words, after);
    };
  };

  const harmless = (node: Node): boolean => {
    if (node.nodeType === Node.TEXT_NODE) return (node as Text).data === '';
    if (node.nodeType !== Node.ELEMENT_NODE) return true;
    const el = node as Element;
    return el.matches(skipped) || (el.matches('.fenn-math') && !el.matches('[data-quotable]'));
  };

  return {
    skipped,
    rangeText: (range) => normalizeQuoteText(joinedText(range)),
    rawRangeText: (range) => collapseSpace(joinedText(range)),
    quoteFinder,
    findQuote: (root, quote, after) => quoteFinder(root)(quote, after),
    touchesWords(records) {
      for (const record of records) {
        const target =
          record.target.nodeType === Node.TEXT_NODE ? record.target.parentElement : (record.target as Element);
        if (!target || target.closest(skipped)) continue;
        const math = target.closest('.fenn-math');
        if (math && !math.matches('[data-quotable]')) continue;
        if (record.type === 'childList' && [...record.addedNodes, ...record.removedNodes].every(harmless)) continue;
        return true;
      }
      return false;
    },
  };
}
