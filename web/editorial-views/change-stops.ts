// The places the compare dialog steps through: one per changed, added or removed unit.
import type { UnitDiff } from '../history/unit-diff';

/** One change to step to: the side it is shown on and the key it shares with its partner. */
export interface ChangeStop {
  readonly side: 'before' | 'after';
  readonly key: number;
}

/** The changes of a unit diff by key, one per key, on the newer side when both sides have it. */
export function changeStops(units: UnitDiff): ChangeStop[] {
  const stops = new Map<number, ChangeStop>();
  for (const u of units.before) if (u.change !== 'same') stops.set(u.key, { side: 'before', key: u.key });
  for (const u of units.after) if (u.change !== 'same') stops.set(u.key, { side: 'after', key: u.key });
  return [...stops.values()].sort((a, b) => a.key - b.key);
}

/** The summary of a comparison: what changed, in one sentence. */
export function compareSummary(counts: UnitDiff['counts']): string {
  const parts = [
    ...(counts.changed > 0 ? [`${counts.changed} changed`] : []),
    ...(counts.added > 0 ? [`${counts.added} added`] : []),
    ...(counts.removed > 0 ? [`${counts.removed} removed`] : []),
  ];
  return parts.length === 0 ? 'The two versions read the same.' : `${parts.join(', ')}.`;
}
