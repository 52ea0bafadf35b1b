// The review runner's view of the reader session: each review operation maps to
// the session's own, marked as coming from a review and timed from the presentation.
import type { HostResult, Presentation, ReviewHost } from '../../records/review';
import type { ReviewedSession } from './reviewed-session';
import type { CodeResult, SubmitResult } from './types';

/** What the host needs of the session beyond its public operations. */
export interface HostParts {
  readonly session: ReviewedSession;
  readonly clock: () => number;
  readonly kindOf: (exerciseId: string) => 'declarative' | 'code';
  readonly presentReview: (exerciseId: string, variant: number) => Promise<Presentation>;
  readonly hintsUsed: (exerciseId: string, since: number) => number;
  readonly release: (exerciseId: string, ts: number) => void;
  readonly since: ReviewHost['since'];
}

/** A recorded answer as the review runner reads it: the session's result with its ratings as a list of its own. */
const hostResult = (result: SubmitResult | CodeResult): HostResult => ({ ...result, ratings: [...result.ratings] });

/** The review host over a session. */
export function reviewHost(parts: HostParts): ReviewHost {
  const { session } = parts;
  const review = (presentedAt: number) => ({ review: true, presentedAt });
  return {
    clock: parts.clock,
    title: (conceptId) => session.index.concepts.get(conceptId)?.title ?? conceptId,
    kindOf: parts.kindOf,
    present: parts.presentReview,
    submit: async (exerciseId, answer, _first, presentedAt) =>
      hostResult(
        await session.submit(
          exerciseId,
          (answer ?? {}) as Parameters<ReviewedSession['submit']>[1],
          review(presentedAt),
        ),
      ),
    submitCode: async (exerciseId, code, _first, presentedAt) =>
      hostResult(await session.submitCode(exerciseId, code, review(presentedAt))),
    reveal: async (exerciseId, confirmSpendLast, _first, presentedAt) => {
      const result = await session.revealRated(exerciseId, { ...review(presentedAt), confirmSpendLast }, true);
      return { snapshot: result.snapshot, ratings: [...result.ratings] };
    },
    runCode: (exerciseId, code) => session.runCode(exerciseId, code),
    hintsUsed: parts.hintsUsed,
    release: parts.release,
    since: parts.since,
    due: (now) => {
      const queue = session.reviewSession(now);
      return { items: queue.items.length, unavailable: [...queue.unavailable] };
    },
    nextDueAt: (now) => session.nextDueAt(now),
    isDue: (conceptId, now) =>
      session.index.concepts.has(conceptId) && session.progress.conceptState(conceptId, now) === 'due',
    subscribe: (listener) => session.subscribe(() => listener()),
  };
}
