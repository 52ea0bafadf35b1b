// The blocks of two versions of a chapter paired for the compare views: the chapter's top-level
// nodes grouped into units (a label or comment joins the node after it), matched by their
// content, and what did not match paired again as changed when it reads alike.
import type { ContentNode } from '../reader/package/content';

/** What a unit is, in the words the compare views show. */
export const UNIT_KINDS: Readonly<Record<string, string>> = {
  paragraph: 'paragraph',
  heading: 'heading',
  list: 'list',
  code: 'code',
  math: 'formula',
  blockquote: 'quotation',
  table: 'table',
  admonition: 'note',
  container: 'figure',
  image: 'image',
  thematicBreak: 'rule',
  'fenn:exercise': 'exercise',
  'fenn:explore': 'explore',
  'fenn:check': 'check',
  'fenn:gate': 'checkpoint',
  'fenn:cell': 'code cell',
};

/** How a unit of one version relates to the other version. */
export type UnitChange = 'same' | 'changed' | 'added' | 'removed';

/** One unit of one side: its top-level node range, its change, the key it shares with its partner. */
export interface UnitEntry {
  readonly from: number;
  readonly to: number;
  readonly change: UnitChange;
  readonly key: number;
  readonly kind: string;
}

/** Both sides' units and how many changed, were added or removed. */
export interface UnitDiff {
  readonly before: UnitEntry[];
  readonly after: UnitEntry[];
  readonly counts: { changed: number; added: number; removed: number };
}

interface Unit {
  readonly from: number;
  readonly to: number;
  readonly sig: string;
  readonly words: readonly string[];
  readonly kind: string;
}

const IGNORED = new Set(['position', 'key', 'enumerator', 'html_id']);
const JOINS_NEXT = new Set(['mystTarget', 'comment', 'mystComment']);

function signature(value: unknown): string {
  return JSON.stringify(value, (key, v) => (IGNORED.has(key) ? undefined : v));
}

function wordsOf(nodes: readonly unknown[]): string[] {
  const out: string[] = [];
  const visit = (value: unknown) => {
    if (Array.isArray(value)) value.forEach(visit);
    else if (value !== null && typeof value === 'object') {
      for (const [key, v] of Object.entries(value)) {
        if (key === 'value' && typeof v === 'string')
          out.push(
            ...v
              .toLowerCase()
              .split(/[^\p{L}\p{N}]+/u)
              .filter((w) => w !== ''),
          );
        else if (typeof v === 'object') visit(v);
      }
    }
  };
  visit(nodes);
  return out;
}

function kindOf(node: ContentNode): string {
  const known = UNIT_KINDS[node.type];
  if (known !== undefined) return known;
  if (node.type.startsWith('fenn:')) return node.type.slice('fenn:'.length);
  return 'block';
}

/** A chapter's top-level nodes as units. */
function unitsOf(children: readonly ContentNode[]): Unit[] {
  const units: Unit[] = [];
  let start = 0;
  children.forEach((node, i) => {
    if (JOINS_NEXT.has(node.type) && i < children.length - 1) return;
    const nodes = children.slice(start, i + 1);
    units.push({ from: start, to: i + 1, sig: signature(nodes), words: wordsOf(nodes), kind: kindOf(node) });
    start = i + 1;
  });
  return units;
}

/** Twice the words two lists share (as multisets) over all their words; two empty lists count as 1. */
export function wordSimilarity(a: readonly string[], b: readonly string[]): number {
  if (a.length === 0 && b.length === 0) return 1;
  const left = new Map<string, number>();
  for (const w of a) left.set(w, (left.get(w) ?? 0) + 1);
  let shared = 0;
  for (const w of b) {
    const n = left.get(w) ?? 0;
    if (n > 0) {
      shared += 1;
      left.set(w, n - 1);
    }
  }
  return (2 * shared) / (a.length + b.length);
}

/** Pairs the units of two versions of a chapter. */
export function unitDiff(
  before: { children: readonly ContentNode[] },
  after: { children: readonly ContentNode[] },
): UnitDiff {
  const a = unitsOf(before.children);
  const b = unitsOf(after.children);
  const m = a.length;
  const n = b.length;
  // The longest common subsequence's length from (i, j) to the ends, in one flat table.
  const width = n + 1;
  const table = new Uint32Array((m + 1) * width);
  for (let i = m - 1; i >= 0; i--)
    for (let j = n - 1; j >= 0; j--)
      table[i * width + j] =
        a[i].sig === b[j].sig
          ? table[(i + 1) * width + j + 1] + 1
          : Math.max(table[(i + 1) * width + j], table[i * width + j + 1]);

  const out: UnitDiff = { before: [], after: [], counts: { changed: 0, added: 0, removed: 0 } };
  let key = 0;
  const entry = (u: Unit, change: UnitChange, k: number): UnitEntry => ({
    from: u.from,
    to: u.to,
    change,
    key: k,
    kind: u.kind,
  });
  let removed: Unit[] = [];
  let added: Unit[] = [];
  const flush = () => {
    let lastPaired = -1;
    const partnerOf = new Map<Unit, Unit>();
    const taken = new Set<Unit>();
    for (const r of removed) {
      for (let k = lastPaired + 1; k < added.length; k++) {
        const candidate = added[k];
        if (candidate.kind === r.kind && wordSimilarity(r.words, candidate.words) >= 0.4) {
          partnerOf.set(r, candidate);
          taken.add(candidate);
          lastPaired = k;
          break;
        }
      }
    }
    for (const r of removed) {
      const partner = partnerOf.get(r);
      const k = key++;
      out.before.push(entry(r, partner ? 'changed' : 'removed', k));
      if (partner) {
        out.after.push(entry(partner, 'changed', k));
        out.counts.changed += 1;
      } else out.counts.removed += 1;
    }
    for (const u of added) {
      if (taken.has(u)) continue;
      out.after.push(entry(u, 'added', key++));
      out.counts.added += 1;
    }
    removed = [];
    added = [];
  };
  let i = 0;
  let j = 0;
  while (i < m || j < n) {
    if (i < m && j < n && a[i].sig === b[j].sig) {
      flush();
      const k = key++;
      out.before.push(entry(a[i], 'same', k));
      out.after.push(entry(b[j], 'same', k));
      i++;
      j++;
    } else if (j < n && (i >= m || table[i * width + j + 1] >= table[(i + 1) * width + j])) {
      added.push(b[j++]);
    } else {
      removed.push(a[i++]);
    }
  }
  flush();
  out.after.sort((x, y) => x.from - y.from);
  return out;
}
