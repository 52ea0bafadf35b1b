// The sentences under a gate that say why it is passed or what it still needs,
// in the order the learner should act on them.
import type { Words } from '../../i18n/words';
import type { PassReason } from '../../records/history';
import type { GateStatus } from '../../records/progress';

/** What the explanation reads beside the gate's status. */
export interface GateContext {
  readonly words: Words;
  readonly now: number;
  readonly title: (conceptId: string) => string;
  readonly learned: (conceptId: string) => boolean;
  /** Whether an exercise still has a variant that is not spent. */
  readonly hasUnspent: (exerciseId: string) => boolean;
}

/** The sentence key of each reason a pass does not count, beside the revealed ones. */
const NOT_COUNTED: readonly (readonly [Exclude<PassReason, 'revealed'>, string])[] = [
  ['locked', 'gate.notCountLocked'],
  ['not-first-choice-submission', 'gate.notCountNotFirst'],
  ['eliminated', 'gate.notCountEliminated'],
];

/** The explanation of one gate as a list of sentences. */
export function gateExplanation(status: GateStatus, context: GateContext): string[] {
  const { words } = context;
  const list = (ids: readonly string[]) => words.list(ids.map(context.title));
  const out: string[] = [];
  if (status.passed) {
    const shown = status.certifies.filter((c) => !status.awaiting.includes(c) && context.learned(c));
    if (shown.length > 0) out.push(words.t('gate.shownWorkWith', { list: list(shown) }));
    if (status.awaiting.length > 0) out.push(words.t('gate.stillToShow', { list: list(status.awaiting) }));
    return out;
  }
  if (status.remaining === undefined) out.push(words.t('gate.cannotPass'));
  else if (status.remaining > 0) {
    out.push(
      words.t('gate.passMore', { n: status.remaining, counted: status.counted.length, required: status.required }),
    );
  }
  if (status.uncovered.length > 0) out.push(words.t('gate.stillToShow', { list: list(status.uncovered) }));
  const revealed = status.notCounted.filter((n) => n.reason === 'revealed');
  if (revealed.length > 0) {
    const after = revealed.some((n) => context.hasUnspent(n.exerciseId)) ? 'gate.freshCounts' : 'gate.pauseCounts';
    out.push(`${words.t('gate.notCountRevealed', { n: revealed.length })} ${words.t(after)}`);
  }
  for (const [reason, key] of NOT_COUNTED) {
    const n = status.notCounted.filter((x) => x.reason === reason).length;
    if (n > 0) out.push(words.t(key, { n }));
  }
  if (status.needsReveal.length > 0) out.push(words.t('gate.narrowed'));
  if (status.countsAgainAt !== undefined) {
    out.push(words.t(status.countsAgainAt <= context.now ? 'gate.countsAgainNow' : 'gate.countsAgainLater'));
  }
  return out;
}
