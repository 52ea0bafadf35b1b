// Which element of a chapter article shows each content block. The rendered article and the
// content tree do not line up one to one (a wrapper may hold several blocks, some blocks render
// nothing, a target label renders an empty span), so blocks are paired with elements by id and
// the runs between two pairs are filled in order.

/** A content block as the mapping reads it: its index and, when it renders with one, its DOM id. */
export interface MappedBlock {
  readonly index: number;
  readonly domId?: string;
}

/** Whether an element is no content block: the chapter's notes, or an empty span (a target label). */
function notABlock(element: Element): boolean {
  if (element.classList.contains('fenn-footnotes')) return true;
  return element.tagName === 'SPAN' && element.children.length === 0 && (element.textContent ?? '').trim() === '';
}

/** The article's element children that stand for content blocks (for layout every child counts instead). */
export function contentElements(article: Element): HTMLElement[] {
  return ([...article.children] as HTMLElement[]).filter((element) => !notABlock(element));
}

/**
 * Which element shows each block, by block index. An element with an id goes to the next block
 * with that id after the last pair (ids pair in increasing order only); the elements between two
 * pairs go in order to the blocks between them. A block left over has no element.
 */
export function blockElements(blocks: readonly MappedBlock[], article: Element): Map<number, HTMLElement> {
  const elements = contentElements(article);
  const pairs: { element: number; block: number }[] = [];
  let from = 0;
  elements.forEach((element, at) => {
    if (!element.id) return;
    const block = blocks.findIndex((b, i) => i >= from && b.domId === element.id);
    if (block < 0) return;
    pairs.push({ element: at, block });
    from = block + 1;
  });
  const out = new Map<number, HTMLElement>();
  const bounds = [{ element: -1, block: -1 }, ...pairs, { element: elements.length, block: blocks.length }];
  for (let k = 0; k + 1 < bounds.length; k++) {
    const a = bounds[k];
    const b = bounds[k + 1];
    if (a.block >= 0) out.set(blocks[a.block].index, elements[a.element]);
    for (let e = a.element + 1, p = a.block + 1; e < b.element && p < b.block; e++, p++)
      out.set(blocks[p].index, elements[e]);
  }
  return out;
}
