// The author checks of a prediction: its part probed as the answer checks probe
// answers, worded for a prediction, with the marker's start as one more input a
// learner gives for free.
import type { AuthorCheckOptions, AuthorFinding, FindingKind } from '../answers/author-checks';
import { NUMERAL_FIX } from '../answers/author-checks';
import type { PartVerdict } from '../answers/verdict';
import type { ContentNode } from '../package/content';
import { predictionLabel } from './explore-scope';
import { preparePrediction } from './prediction';

const statusText = (v: PartVerdict): string => `${v.status}${v.code !== undefined ? ` (${v.code})` : ''}`;

/** What is wrong with an explore's prediction, for its author; nothing for an explore without one. */
export function authorChecksOfPrediction(explore: ContentNode, options: AuthorCheckOptions): AuthorFinding[] {
  const prepared = preparePrediction(explore, options);
  const label = `predict in ${predictionLabel(explore)}`;
  const findings: AuthorFinding[] = [];
  const add = (kind: FindingKind, message: string): void => {
    findings.push({
      exercise: prepared.exploreId,
      part: 'predict',
      kind,
      severity: kind === 'display-rounding' ? 'warning' : 'error',
      message,
    });
  };
  const { part } = prepared;
  if (part.authorError) {
    add(part.authorError.code === 'sampling-failed' ? 'sampling-failed' : 'author-error', part.authorError.message);
    return findings;
  }
  const probes = part.probes;
  if (!probes) return findings;

  for (const problem of probes.problems()) add(problem.kind as FindingKind, `${label}: ${problem.message}`);

  const expected = probes.expected();
  if (expected.status !== 'pass') {
    add(
      'expect-fails',
      `${label}: expect does not pass its own check: ${statusText(expected)}${expected.message !== undefined ? `: ${expected.message}` : ''}`,
    );
  }

  const input = probes.expectedText ?? probes.expectedInput;
  if (input !== undefined) {
    const text = probes.expectedText ?? JSON.stringify(probes.expectedInput);
    const verdict = part.check(input);
    if (verdict.status === 'grader-error') {
      add('author-error', verdict.message ?? `${label}: grader-error`);
    } else if (verdict.status !== 'pass' && probes.numeral && verdict.code === 'syntax') {
      add(
        'expect-text-fails',
        `${label}: the expected value as displayed, "${text}", cannot be read as an answer (${verdict.code}: ${verdict.message ?? ''}). Fix: ${NUMERAL_FIX.replace('{text}', text)}`,
      );
    } else if (verdict.status !== 'pass') {
      add(
        'display-rounding',
        `${label}: the expected value as displayed, "${text}", does not pass (${verdict.code ?? verdict.status}), so a learner who types the value shown after committing fails. Fix: widen the tolerance`,
      );
    }
  }

  const free = [...probes.defaults];
  const start = prepared.start;
  if (start && (start.x !== 0 || start.y !== 0)) free.push({ label: 'the marker left where it starts', input: start });
  for (const given of free) {
    if (part.check(given.input).status === 'pass') {
      add(
        'blank-passes',
        `${label}: ${given.label} passes, so the prediction is given for free. Fix: change expect, the parameter defaults or :start:`,
      );
    }
  }
  return findings;
}
