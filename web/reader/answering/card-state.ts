// The exercise card's decisions that need no screen: which state it is in, the sentences it
// says after a submission, the response-time line, and the notes on whether a pass counts.
import type { Words } from '../../i18n/words';
import { mentionsHint, whenText } from '../render/texts';
import type { ExerciseView, LearnerVerdict, OfferView, RevealFacts } from './session-view';

/** The states of an exercise card. */
export type CardState = 'locked' | 'revealed' | 'passed' | 'open' | 'unavailable' | 'elsewhere' | 'pending';

/** What the card's state is computed from. */
export interface CardStateInput {
  readonly exercise: ExerciseView | undefined;
  readonly hasSession: boolean;
  /** The store's backend name: "pending", "busy" (another window holds the progress) or a real one. */
  readonly backend: string;
  /** The learner pressed "Answer it from memory" since the last pass. */
  readonly retried: boolean;
  /** Inside a review run: whether the run's item is passed. */
  readonly review?: { readonly passed: boolean };
}

/** The card's state, first rule that holds. */
export function cardState(input: CardStateInput): CardState {
  const ex = input.exercise;
  if (!ex) {
    if (input.hasSession) return 'unavailable';
    return input.backend === 'busy' ? 'elsewhere' : 'pending';
  }
  if (ex.locked) return 'locked';
  if (ex.revealed) return 'revealed';
  if (input.review) return input.review.passed && ex.solutionVisible ? 'passed' : 'open';
  if (ex.solutionVisible && (!ex.canRetry || (!input.retried && ex.lastStatus === 'pass'))) return 'passed';
  return 'open';
}

/** Longest response time told, in milliseconds. */
export const LONGEST_TOLD_MS = 600_000;

/** "You answered in …", or undefined when the time is unknown, negative or over ten minutes. */
export function responseTimeText(ms: number | undefined, words: Words): string | undefined {
  if (ms === undefined || !Number.isFinite(ms) || ms < 0 || ms > LONGEST_TOLD_MS) return undefined;
  if (ms < 1000) return words.t('time.underSecond');
  if (ms < 9950) return words.t('time.seconds', { s: words.number((Math.round(ms / 100) / 10).toFixed(1)) });
  const whole = Math.round(ms / 1000);
  if (whole < 60) return words.t('time.seconds', { s: whole });
  const m = Math.floor(whole / 60);
  const s = whole % 60;
  return s === 0 ? words.t('time.minutes', { m }) : words.t('time.minutesSeconds', { m, s });
}

/** "toward the checkpoint" for a gated exercise, else "as solved on your own". */
export function towardText(ex: Pick<ExerciseView, 'gated'>, words: Words): string {
  return words.t(ex.gated ? 'exercise.towardCheckpoint' : 'exercise.asSolved');
}

/** The sentence said after a submission that did not pass. */
export function submissionMessage(args: {
  readonly recorded: boolean;
  readonly verdicts: readonly LearnerVerdict[];
  /** Labels of the parts by part id. */
  readonly labels: Readonly<Record<string, string>>;
  readonly several: boolean;
  readonly hintAppeared: boolean;
  readonly words: Words;
}): string {
  const { words } = args;
  const parts = args.verdicts
    .filter((v) => v.message)
    .map((v) => (args.several && v.part ? `${args.labels[v.part] ?? v.part}: ${v.message}` : (v.message as string)))
    .join(' ');
  const hint = args.hintAppeared && !mentionsHint(parts, words) ? ` ${words.t('exercise.hintAppeared')}` : '';
  if (!args.recorded) return `${words.t('exercise.notChecked', { parts })}${hint}`;
  const lead = words.t('exercise.notRightYet');
  if (args.several) return `${lead}${parts ? ` ${parts}` : ''}${hint}`;
  return `${parts || lead}${hint}`;
}

/** The tail said when a recorded miss moved the learner to another variant. */
export function newVersionTail(hasVars: boolean, hasOrderPart: boolean, words: Words): string {
  if (hasVars) return words.t('exercise.newVersionTail');
  return words.t(hasOrderPart ? 'exercise.newVersionShuffled' : 'exercise.newVersionSame');
}

/** The part labels: the author's label, else "Your answer" for one part, else "Answer n". */
export function partLabels(
  parts: readonly { readonly id: string; readonly label?: string }[],
  words: Words,
): Record<string, string> {
  const out: Record<string, string> = {};
  parts.forEach((p, i) => {
    out[p.id] =
      p.label && p.label.trim()
        ? p.label
        : parts.length === 1
          ? words.t('exercise.yourAnswer')
          : words.t('exercise.partN', { n: i + 1 });
  });
  return out;
}

/** What the success panel says about whether the pass counts, and whether it offers a retry. */
export function countText(
  ex: ExerciseView,
  review: boolean,
  now: number,
  words: Words,
): { readonly text: string; readonly retry: boolean } {
  if (review) return { text: '', retry: false };
  if (ex.passedForGate) return { text: ex.gated ? words.t('exercise.countsCheckpoint') : '', retry: false };
  const toward = towardText(ex, words);
  const reason = ex.notCountedReason;
  let text =
    reason === 'revealed'
      ? words.t('exercise.notCountRevealed', { toward })
      : reason === 'locked'
        ? words.t('exercise.notCountLocked')
        : words.t('exercise.notCount', { toward });
  let retry = false;
  if (ex.canRetry) {
    if (ex.offer) text += ` ${words.t('exercise.newVersionDoes')}`;
    else if (ex.countsAgainAt === undefined || ex.countsAgainAt <= now) {
      text += ` ${words.t('exercise.countsAgainNow')}`;
      retry = true;
    } else text += ` ${words.t('exercise.countsFrom', { when: whenText(ex.countsAgainAt, now, words) })}`;
  }
  return { text, retry };
}

/** The note under an open exercise on whether a pass counts, or undefined. */
export function openNote(ex: ExerciseView, now: number, words: Words): string | undefined {
  if (ex.passedForGate) return words.t('exercise.alreadyPassed');
  if (!(ex.spent || ex.solutionVisible) || ex.countsAgainAt === undefined || ex.offer) return undefined;
  const toward = towardText(ex, words);
  if (ex.countsAgainAt <= now) return words.t('exercise.countsNow', { toward });
  return words.t('exercise.countsOnlyFrom', { toward, when: whenText(ex.countsAgainAt, now, words) });
}

/** The fresh-variant offer's sentence. */
export function offerText(offer: OfferView, ex: ExerciseView, now: number, words: Words): string {
  const toward = towardText(ex, words);
  const when = offer.countsAgainAt === undefined ? undefined : whenText(offer.countsAgainAt, now, words);
  switch (offer.reason) {
    case 'repeated-misses':
      return when === undefined
        ? words.t('exercise.offerStuck')
        : `${words.t('exercise.offerStuck')} ${words.t('exercise.offerItCountsFrom', { when })}`;
    case 'unspent':
      return words.t('exercise.offerUnspent');
    default:
      return when === undefined
        ? words.t('exercise.offerSooner', { toward })
        : words.t('exercise.offerFrom', { toward, when });
  }
}

/** The reveal confirmation's text and its optional warning. */
export function revealTexts(args: {
  readonly ex: ExerciseView;
  readonly facts: RevealFacts;
  /** In a review run: whether the run's item already has a first answer. */
  readonly review?: { readonly firstAnswer: boolean };
  readonly now: number;
  readonly words: Words;
}): { readonly text: string; readonly warning?: string } {
  const { ex, facts, review, now, words } = args;
  if (review)
    return { text: words.t(review.firstAnswer ? 'exercise.reviewRevealAfter' : 'exercise.reviewRevealFirst') };
  if (facts.passedForGate) return { text: words.t('exercise.revealPassed') };
  const toward = towardText(ex, words);
  const after = facts.nextCounts
    ? words.t('exercise.revealNew')
    : facts.variantChanges
      ? words.t('exercise.revealPractise')
      : words.t('exercise.revealAgain');
  const text = words.t('exercise.revealNotCount', { toward, after: ` ${after}` });
  if (!facts.needsConfirm) return { text };
  const lead = words.t(ex.spent ? 'exercise.revealRestarts' : 'exercise.revealLast');
  const sooner =
    ex.spent && ex.countsAgainAt !== undefined
      ? ` ${words.t('exercise.revealWithoutIt', { when: whenText(ex.countsAgainAt, now, words) })}`
      : '';
  const warning =
    facts.countsAgainAt === undefined
      ? words.t('exercise.revealAfterPause', { lead, toward, sooner })
      : words.t('exercise.revealCountsFrom', { lead, toward, sooner, when: whenText(facts.countsAgainAt, now, words) });
  return { text, warning };
}

/** The mistake codes of local verdicts that earn a hint not shown yet. */
export function earnedMistakes(
  local: Readonly<Record<string, LearnerVerdict>>,
  hintMistakes: readonly (string | undefined)[],
  shown: readonly { readonly index: number }[],
): number[] {
  const codes = new Set(
    Object.values(local)
      .map((v) => v.code)
      .filter((c): c is string => !!c),
  );
  const shownIndexes = new Set(shown.map((h) => h.index));
  const out: number[] = [];
  hintMistakes.forEach((mistake, index) => {
    if (mistake && codes.has(mistake) && !shownIndexes.has(index)) out.push(index);
  });
  return out;
}
