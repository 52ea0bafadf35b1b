// The progress of a book by part: one bar per part of its chapters, counting checkpoints.
import type { Words } from '../i18n/words';
import type { ProgressSummary } from '../records/progress';
import type { Card } from './cards';

/** One bar of the panel: its label and the chapter files it counts. */
export interface PartBar {
  label: string;
  files: ReadonlySet<string>;
}

const bare = (name: string) => name.replace(/\.md$/, '').normalize('NFC');

/** The part bars of a card: whole book without parts, else one per part and the chapters no part took. */
export function partBars(card: Card, words: Words): PartBar[] {
  const matter = new Set([...(card.front ?? []), ...(card.back ?? [])].map(bare));
  const files = card.chapters.map((c) => c.file).filter((f) => !matter.has(bare(f)));
  if (!card.parts || card.parts.length === 0) return [{ label: words.t('library.wholeBook'), files: new Set(files) }];
  const taken = new Set<string>();
  const bars: PartBar[] = card.parts.map((part, i) => {
    const names = new Set(part.chapters.map(bare));
    const mine = files.filter((f) => !taken.has(f) && names.has(bare(f)));
    for (const f of mine) taken.add(f);
    return { label: words.t('library.partBar', { n: i + 1, title: part.title }), files: new Set(mine) };
  });
  const rest = files.filter((f) => !taken.has(f));
  if (rest.length > 0) bars.push({ label: words.t('library.otherChapters'), files: new Set(rest) });
  return bars;
}

/** What one bar shows: its count text and how full it is. */
export function barFill(
  bar: PartBar,
  summary: ProgressSummary | undefined,
  storeBusy: boolean,
  words: Words,
): { count: string; percent: number } {
  if (!summary) return { count: storeBusy ? '—' : '…', percent: 0 };
  const gates = summary.gates.filter((g) => bar.files.has(g.chapter));
  if (gates.length === 0) return { count: words.t('library.noCheckpoints'), percent: 0 };
  const passed = gates.filter((g) => g.passed).length;
  return { count: words.t('library.ofCount', { k: passed, n: gates.length }), percent: (100 * passed) / gates.length };
}
