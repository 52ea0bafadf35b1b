// Where a chapter's pages start: the measured blocks broken into window-high pages, headings
// kept with what follows them, a paragraph kept with the figure it introduces, every section
// on a page of its own, and a block taller than the window on a page of its own.

/** One block as measured for breaking, in page coordinates. */
export interface MeasuredBlock {
  readonly top: number;
  readonly bottom: number;
  /** Space taken above the block when it starts a page after the first. */
  readonly lead: number;
  /** The block goes on the page of the block after it (headings, empty blocks, a figure's lead-in). */
  readonly keepWithNext: boolean;
  /** Running text: a paragraph, list or quotation that is not a figure. */
  readonly prose: boolean;
  /** A section starts here, so a page break comes before it. */
  readonly breakBefore: boolean;
}

/** The room a page has. */
export interface PageArea {
  /** The height a page may take. */
  readonly height: number;
  /** The first page's start below the container's top (the chapter head above the first block). */
  readonly firstOffset: number;
}

/** A stretch of a figure's lead-in and the headings above it that may follow the figure to its page, as a share of the page. */
const LEAD_IN_SHARE = 0.4;

/**
 * The first block index of each page from `from` on (the pages before it are the caller's), for
 * blocks b[0..n); an empty chapter has the one page [0].
 */
export function paginate(blocks: readonly MeasuredBlock[], area: PageArea, from = 0): number[] {
  const n = blocks.length;
  if (n === 0) return from === 0 ? [0] : [];
  const h = Math.max(1, area.height);
  const starts: number[] = [];
  let a = Math.max(0, from);
  while (a < n) {
    starts.push(a);
    const start = a;
    const used = (t: number) =>
      (start === 0 ? area.firstOffset : blocks[start].lead) + blocks[t].bottom - blocks[start].top;
    // A section heading breaks the page once the page holds something besides kept-with-next blocks.
    const breaksAt = (i: number) => {
      if (!blocks[i].breakBefore) return false;
      for (let j = start; j < i; j++) if (!blocks[j].keepWithNext) return true;
      return false;
    };
    let d = start;
    while (d + 1 < n && used(d + 1) <= h && !breaksAt(d + 1)) d++;
    const next = d + 1;
    if (next >= n) break;
    if (breaksAt(next)) {
      a = next;
      continue;
    }
    if (blocks[next].bottom - blocks[next].top > h) {
      const moved = leadInBefore(blocks, start, d, h);
      if (moved !== undefined) {
        a = moved > start ? moved : next + 1;
        continue;
      }
    }
    if (blocks[d].keepWithNext) {
      let r = d;
      while (r - 1 >= start && blocks[r - 1].keepWithNext) r--;
      a = r > start ? r : next + 1;
      continue;
    }
    a = next;
  }
  return starts;
}

/**
 * Before a block too tall for any page: the first block of the headings and lead-in prose that
 * should go with it, when they are short enough to follow it; undefined when nothing should move.
 */
function leadInBefore(blocks: readonly MeasuredBlock[], start: number, d: number, h: number): number | undefined {
  let k = d;
  while (k >= start && blocks[k].prose) k--;
  let r = k;
  while (r >= start && blocks[r].keepWithNext) r--;
  if (r === k) return undefined;
  const first = r + 1;
  if (blocks[d].bottom - blocks[first].top > LEAD_IN_SHARE * h) return undefined;
  return first;
}

/** Whether page starts are usable as they stand: from 0, increasing, all below `end`. */
export function validStarts(starts: readonly number[], end: number): boolean {
  if (starts[0] !== 0) return false;
  for (let i = 1; i < starts.length; i++) if (starts[i] <= starts[i - 1] || starts[i] >= end) return false;
  return true;
}

/** The page holding block `index` among page starts. */
export function pageOf(starts: readonly number[], index: number): number {
  let p = 0;
  while (p + 1 < starts.length && starts[p + 1] <= index) p++;
  return p;
}

/** The last block index of page `p`. */
export function pageEnd(starts: readonly number[], p: number, count: number): number {
  return p + 1 < starts.length ? starts[p + 1] - 1 : Math.max(0, count - 1);
}
