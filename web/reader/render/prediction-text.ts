// The sentence that compares a committed prediction with the true result, once an explore's
// controls unlock: what the learner predicted, what is true, and how far apart they are.
import type { Words } from '../../i18n/words';
import { readNumber } from '../controls/lenient';
import { groupDigits } from './texts';

/** A committed prediction as the sentence reads it (the explore snapshot's `predict`). */
export interface PredictionOutcome {
  readonly answerType: string;
  readonly answer?: unknown;
  readonly correct?: boolean;
  readonly expected?: {
    readonly text: string;
    readonly value?: number;
    readonly point?: { readonly x: number; readonly y: number };
  };
  /** The options of a choice prediction, to name the chosen ones. */
  readonly choices?: readonly { readonly id: string; readonly label: string }[];
  /** What a typed calculation came to (the number checker's reading), when the answer was one. */
  readonly calculated?: { readonly text: string; readonly number?: number };
}

const isRecord = (x: unknown): x is Record<string, unknown> => typeof x === 'object' && x !== null;
const strings = (x: unknown): string[] | undefined =>
  Array.isArray(x) && x.every((s) => typeof s === 'string') ? (x as string[]) : undefined;

/** A distance or difference written briefly: at most three decimals. */
const brief = (x: number, words: Words) => groupDigits(words.number(Math.round(x * 1000) / 1000));

/** The learner's answer as text: a calculation's value, a number, a point, choices or components. */
function mineText(outcome: PredictionOutcome, words: Words): string {
  const { answer } = outcome;
  if (outcome.answerType === 'number' && outcome.calculated) return groupDigits(outcome.calculated.text);
  if (typeof answer === 'string') return groupDigits(answer.trim());
  if (typeof answer === 'number') return brief(answer, words);
  if (!isRecord(answer)) return '';
  if (typeof answer.x === 'number' && typeof answer.y === 'number')
    return `(${brief(answer.x, words)}, ${brief(answer.y, words)})`;
  const chosen = strings(answer.choices);
  if (chosen) return chosen.map((id) => outcome.choices?.find((c) => c.id === id)?.label ?? id).join('; ');
  const components = strings(answer.components);
  if (components) return `(${components.map((c) => groupDigits(c.trim())).join(', ')})`;
  return '';
}

/** The learner's number, when the answer reads as one. */
function mineNumber(outcome: PredictionOutcome, words: Words): number | undefined {
  if (outcome.calculated) return outcome.calculated.number ?? readNumber(outcome.calculated.text, words.decimalComma);
  if (typeof outcome.answer === 'number') return outcome.answer;
  return typeof outcome.answer === 'string' ? readNumber(outcome.answer, words.decimalComma) : undefined;
}

/** The sentence comparing a committed prediction with the true result. */
export function predictionText(outcome: PredictionOutcome, words: Words): string {
  const { expected, correct } = outcome;
  if (!expected || correct === undefined) return words.t('predict.compare.broken');
  const params = { mine: mineText(outcome, words), expected: expected.text };
  const answer = outcome.answer;
  if (outcome.answerType === 'position' && expected.point && isRecord(answer) && typeof answer.x === 'number') {
    const y = typeof answer.y === 'number' ? answer.y : 0;
    const distance = Math.hypot(answer.x - expected.point.x, y - expected.point.y);
    if (!correct) return words.t('predict.compare.offBy', { ...params, off: brief(distance, words) });
    return words.t(distance === 0 ? 'predict.compare.exact' : 'predict.compare.within', params);
  }
  if (outcome.answerType === 'number') {
    if (correct) return words.t('predict.compare.numberRight', params);
    const mine = mineNumber(outcome, words);
    const truth = expected.value ?? readNumber(expected.text, words.decimalComma);
    const off = mine !== undefined && truth !== undefined ? Math.abs(mine - truth) : undefined;
    return off !== undefined && Number.isFinite(off) && off !== 0
      ? words.t('predict.compare.numberOff', { ...params, off: brief(off, words) })
      : words.t('predict.compare.numberMiss', params);
  }
  if (outcome.answerType === 'choice')
    return words.t(correct ? 'predict.compare.choiceRight' : 'predict.compare.choiceMiss', params);
  return words.t(correct ? 'predict.compare.right' : 'predict.compare.miss', params);
}
