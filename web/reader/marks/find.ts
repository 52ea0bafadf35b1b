// Finding a mark's passage again after the book changed: by block id, by the exact quote
// nearest its old place, or by a quote at least 80% similar.
import type { MarkAnchor, MarkRecord } from '../../records/types';
import { chapterKey } from '../package/model';
import type { ChapterOutline } from '../pages/outlines';
import { passages, type Passage } from './passages';

/** How alike two texts are: the Dice coefficient of their two-character sequences. */
export function similarity(a: string, b: string): number {
  const clean = (s: string) =>
    s
      .toLowerCase()
      .replace(/[^\p{L}\p{N}]+/gu, ' ')
      .trim();
  const x = clean(a);
  const y = clean(b);
  const pairs = (s: string) => {
    const counts = new Map<string, number>();
    const points = [...s];
    for (let i = 0; i + 1 < points.length; i++) {
      const pair = points[i] + points[i + 1];
      counts.set(pair, (counts.get(pair) ?? 0) + 1);
    }
    return counts;
  };
  const px = pairs(x);
  const py = pairs(y);
  let total = 0;
  for (const n of px.values()) total += n;
  for (const n of py.values()) total += n;
  if (total === 0) return x === y ? 1 : 0;
  let shared = 0;
  for (const [pair, n] of px) shared += Math.min(n, py.get(pair) ?? 0);
  return (2 * shared) / total;
}

/** The least similarity at which a changed quote still finds its passage. */
export const SIMILAR_ENOUGH = 0.8;

/** The passage an anchor names among these, if it can be found. */
export function findPassage(anchor: MarkAnchor, list: readonly Passage[], similar: boolean): Passage | undefined {
  if (anchor.block !== undefined) {
    const byBlock = list.find((p) => p.block === anchor.block);
    if (byBlock) return byBlock;
  }
  const quote = anchor.quote ?? '';
  if (quote === '') {
    if (anchor.block !== undefined) return undefined;
    return list.find((p) => p.section === anchor.section && p.paragraph === anchor.paragraph && p.quote === '');
  }
  const candidates =
    anchor.block !== undefined ? list.filter((p) => p.block === undefined || p.kind === 'heading') : list;
  const distance = (p: Passage) => [
    p.section === anchor.section ? 0 : 1,
    Math.abs(p.paragraph - (anchor.paragraph ?? 0)),
  ];
  let best: Passage | undefined;
  for (const p of candidates) {
    if (p.quote !== quote) continue;
    if (!best) {
      best = p;
      continue;
    }
    const [s1, d1] = distance(p);
    const [s2, d2] = distance(best);
    if (s1 < s2 || (s1 === s2 && d1 < d2)) best = p;
  }
  if (best || !similar) return best;
  let bestScore = -1;
  for (const p of candidates) {
    if (p.quote === '') continue;
    const score = similarity(p.quote, quote) + (p.section === anchor.section ? 0.001 : 0);
    if (score >= SIMILAR_ENOUGH && score >= bestScore) {
      best = p;
      bestScore = score;
    }
  }
  return best;
}

/** A mark located in the current book. */
export interface MarkEntry {
  readonly mark: MarkRecord;
  readonly outline?: ChapterOutline;
  readonly chapterIndex: number;
  readonly passage?: Passage;
}

/** Quotes at least this long are looked for in other chapters when the mark's chapter lost them. */
const SEARCH_ELSEWHERE = 30;

/** Where a mark stands in this book now. */
export function locateMark(mark: MarkRecord, outlines: readonly ChapterOutline[]): MarkEntry {
  const chapterIndex = outlines.findIndex((o) => chapterKey(o.chapter.file) === mark.chapter);
  const outline = chapterIndex >= 0 ? outlines[chapterIndex] : undefined;
  const found = outline ? findPassage(mark.anchor, passages(outline), true) : undefined;
  if (found) return { mark, outline, chapterIndex, passage: found };
  if (mark.anchor.block !== undefined || (mark.anchor.quote ?? '').length >= SEARCH_ELSEWHERE) {
    for (let i = 0; i < outlines.length; i++) {
      if (i === chapterIndex) continue;
      const elsewhere = findPassage(mark.anchor, passages(outlines[i]), false);
      if (elsewhere) return { mark, outline: outlines[i], chapterIndex: i, passage: elsewhere };
    }
  }
  return { mark, outline, chapterIndex };
}

const group = (m: MarkRecord) => (m.kind === 'question' ? (m.resolvedAt === undefined ? 0 : 2) : 1);
const orMax = (n: number | undefined) => (n === undefined || n < 0 ? Number.MAX_SAFE_INTEGER : n);

/** Open questions, then bookmarks, then resolved questions; each by chapter, passage and id. */
export function compareEntries(a: MarkEntry, b: MarkEntry): number {
  return (
    group(a.mark) - group(b.mark) ||
    orMax(a.chapterIndex) - orMax(b.chapterIndex) ||
    orMax(a.passage?.index) - orMax(b.passage?.index) ||
    (a.mark.id ?? 0) - (b.mark.id ?? 0)
  );
}

/** The section part of a chapter address that names a mark. */
export function markAddress(id: number): string {
  return `@mark-${id}`;
}

/** The mark id an address's section part names, if it names one. */
export function markIdOf(text: string): number | undefined {
  const m = /^@mark-(\d{1,15})$/.exec(text);
  return m ? Number(m[1]) : undefined;
}
