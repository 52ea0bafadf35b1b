// The text of a rendered chapter as quotes see it: which elements never enter a quote, how
// rendered mathematics is quoted (its TeX between dollar signs), and the text index that
// maps each quoted character back to its place on the page.

// Page furniture and rendered mathematics; the caller adds its own controls.
const SKIPPED_BASE =
  '.katex, .fenn-block-label, .fenn-admonition-title--default, .fenn-ans-preview, button, input, textarea, select, ' +
  ".fenn-visually-hidden, [aria-hidden='true'], sup.fenn-footnote-ref";

const WS = '[\\t-\\r \\u00a0\\u1680\\u2000-\\u200a\\u2028\\u2029\\u202f\\u205f\\u3000\\ufeff]';
const WS_RUN = new RegExp(`${WS}+`, 'g');
const WS_EDGES = new RegExp(`^${WS}+|${WS}+$`, 'g');
const IS_WS = new RegExp(`^${WS}$`);

/** The selector of elements whose text never enters a quote, with the caller's own UI selector. */
export const skippedSelector = (ui: string): string => `${SKIPPED_BASE}, ${ui}`;

/** A quote's text: NFC, each run of white space one space, trimmed. */
export function normalizeQuoteText(text: string): string {
  return text.normalize('NFC').replace(WS_RUN, ' ').replace(WS_EDGES, '');
}

/** Each run of white space one space, nothing trimmed. */
export const collapseSpace = (text: string): string => text.replace(WS_RUN, ' ');

/** A place on the page: a text node and an offset in it. */
export interface PagePoint {
  readonly node: Text;
  readonly offset: number;
}

/** A text node that quotes see. */
export interface TextPiece {
  readonly kind: 'text';
  readonly node: Text;
}

/** A rendered formula that quotes as `$tex$`, standing on the page from its first to its last rendered character. */
export interface MathPiece {
  readonly kind: 'math';
  readonly node: Element;
  readonly quoted: string;
  readonly first: Text;
  readonly last: Text;
}

/** What quotes are made of, in document order. */
export type Piece = TextPiece | MathPiece;

/** The quotable text of a list of pieces, each character with its start and end on the page. */
export interface TextIndex {
  readonly text: string;
  readonly starts: readonly PagePoint[];
  readonly ends: readonly PagePoint[];
  /** Where each piece begins in `text`, piece by piece. */
  readonly pieceStarts: readonly number[];
}

const elementOf = (node: Node): Element | null =>
  node.nodeType === Node.ELEMENT_NODE ? (node as Element) : node.parentElement;

/** The rendering of mathematics a node lies in, if any. */
export const renderingOf = (node: Node): Element | null => elementOf(node)?.closest('.katex') ?? null;

/** The math piece of a rendering, or nothing when it is not quotable under `skipped`. */
export function mathPiece(katex: Element, skipped: string): MathPiece | null {
  const parent = katex.parentElement;
  if (!parent || !parent.closest('.fenn-math[data-quotable]') || parent.closest(skipped)) return null;
  const annotation = katex.querySelector('annotation[encoding="application/x-tex"]');
  const tex = normalizeQuoteText(annotation?.textContent ?? '');
  if (tex === '') return null;
  const shown = katex.querySelector('.katex-html') ?? katex;
  const texts: Text[] = [];
  const walker = katex.ownerDocument.createTreeWalker(shown, NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) if ((n as Text).data !== '') texts.push(n as Text);
  if (texts.length === 0) return null;
  return { kind: 'math', node: katex, quoted: `$${tex}$`, first: texts[0], last: texts[texts.length - 1] };
}

/** The pieces of a root: its text nodes outside skipped elements, and its quotable formulas. */
export function piecesOf(root: Node, skipped: string): Piece[] {
  const rendering = renderingOf(root);
  if (rendering) {
    const piece = mathPiece(rendering, skipped);
    return piece ? [piece] : [];
  }
  const element = elementOf(root);
  if (element?.closest(skipped)) return [];
  if (root.nodeType === Node.TEXT_NODE) return [{ kind: 'text', node: root as Text }];
  const pieces: Piece[] = [];
  const doc = root.ownerDocument ?? (root as Document);
  const walker = doc.createTreeWalker(root, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT, {
    acceptNode(node) {
      if (node.nodeType === Node.TEXT_NODE) return NodeFilter.FILTER_ACCEPT;
      const el = node as Element;
      if (el.matches('.katex')) {
        const piece = mathPiece(el, skipped);
        if (piece) pieces.push(piece);
        return NodeFilter.FILTER_REJECT;
      }
      return el.matches(skipped) ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_SKIP;
    },
  });
  for (let n = walker.nextNode(); n; n = walker.nextNode()) pieces.push({ kind: 'text', node: n as Text });
  return pieces;
}

/** The text index of pieces, formulas included as `$tex$` or left out. */
export function textIndex(pieces: readonly Piece[], withMath: boolean): TextIndex {
  let text = '';
  const starts: PagePoint[] = [];
  const ends: PagePoint[] = [];
  const pieceStarts: number[] = [];
  const push = (char: string, start: PagePoint, end: PagePoint) => {
    text += char;
    starts.push(start);
    ends.push(end);
  };
  for (const piece of pieces) {
    pieceStarts.push(text.length);
    if (piece.kind === 'math') {
      if (!withMath) continue;
      const start = { node: piece.first, offset: 0 };
      const end = { node: piece.last, offset: piece.last.data.length };
      for (const char of piece.quoted) for (const unit of char.split('')) push(unit, start, end);
      continue;
    }
    const data = piece.node.data;
    for (let i = 0; i < data.length; i++) {
      const char = data[i];
      if (IS_WS.test(char)) {
        if (text === '' || text.endsWith(' ')) continue;
        push(' ', { node: piece.node, offset: i }, { node: piece.node, offset: i + 1 });
      } else {
        push(char, { node: piece.node, offset: i }, { node: piece.node, offset: i + 1 });
      }
    }
  }
  return { text, starts, ends, pieceStarts };
}
