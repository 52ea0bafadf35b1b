// The sentences of the review page: what an answered question means for when its topics come
// back, and what the finished review did.
import type { Words } from '../../i18n/words';
import type { ItemSnapshot, RatingSnapshot, SessionSummary } from '../../records/review';
import { daysText } from './days';

/** "Speed and Units come back tomorrow; Time comes back in 3 days": rated concepts grouped by day. */
export function comesBackText(ratings: readonly RatingSnapshot[], now: number, words: Words): string {
  const groups = new Map<string, string[]>();
  for (const r of ratings) {
    const when = daysText(r.dueAt, now, words);
    groups.set(when, [...(groups.get(when) ?? []), r.title]);
  }
  return [...groups]
    .map(([when, names]) => words.t('review.comesBack', { names: words.list(names), when, n: names.length }))
    .join('; ');
}

/** The feedback on an answered review question; `solutionShown` when its revealed solution is on show. */
export function reviewFeedback(item: ItemSnapshot, now: number, words: Words, solutionShown: boolean): string {
  if (item.ratings.length === 0) return words.t('review.notDue');
  const back = comesBackText(item.ratings, now, words);
  const first = item.ratings[0].rating;
  if (first === 'good') return words.t('review.good', { back });
  if (first === 'hard') return words.t('review.hard', { back });
  const laterPass = item.passed && item.submissions > 1;
  const sentences: string[] = [];
  if (item.first?.status === 'revealed') {
    sentences.push(words.t('review.revealedOpening', { back }));
    if (item.passed) sentences.push(words.t('review.thenOnOwn'), words.t('review.practice'));
    else sentences.push(words.t(solutionShown ? 'review.readThenTry' : 'review.tryHereFirst'));
  } else {
    sentences.push(words.t('review.again', { back: capitalise(back) }));
    if (laterPass) sentences.push(words.t('review.thenLater'), words.t('review.practice'));
    else sentences.push(words.t(solutionShown ? 'review.readSolutionThenTry' : 'review.keepWorking'));
  }
  return sentences.join(' ');
}

function capitalise(text: string): string {
  return text.charAt(0).toLocaleUpperCase() + text.slice(1);
}

/** How many questions the finished review answered from memory and how many it revealed. */
export function reviewCountSentence(summary: Pick<SessionSummary, 'answered' | 'revealed'>, words: Words): string {
  const { answered, revealed } = summary;
  if (answered === 0) return words.t('review.noneAnswered');
  const questions = (n: number) => words.t('review.questions', { n });
  if (revealed === 0) return words.t('review.answeredFromMemory', { questions: questions(answered) });
  if (revealed >= answered) return words.t('review.lookedAt', { questions: questions(answered) });
  return words.t('review.answeredAndLooked', {
    questions: questions(answered - revealed),
    revealed: questions(revealed),
  });
}

/** What is due after the review: more questions now, the next review, or nothing. */
export function reviewAfterSentence(
  summary: Pick<SessionSummary, 'dueNow' | 'nextDueAt'>,
  now: number,
  words: Words,
  when: (t: number) => string,
): string {
  if (summary.dueNow > 0) return words.t('review.moreDue', { n: summary.dueNow });
  if (summary.nextDueAt !== undefined) return words.t('review.nothingElseNext', { when: when(summary.nextDueAt) });
  return words.t('review.nothingElse');
}
