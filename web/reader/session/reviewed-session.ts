// What the review runner's host calls on the reader session: its public operations,
// named here so the host and the session each depend on this file and not on each other.
import type { Progress, ReviewQueue } from '../../records/progress';
import type { ProgressIndex } from '../../records/progress-index';
import type { RunResult } from '../answers/code-run';
import type { AnswerInput } from '../answers/input';
import type { AnswerOptions, CodeResult, ConceptRating, RevealOptions, Snapshot, SubmitResult } from './types';

/** The reader session's operations a review host maps its own to. */
export interface ReviewedSession {
  readonly index: ProgressIndex;
  readonly progress: Progress;
  submit(
    exerciseId: string,
    answers: Readonly<Record<string, AnswerInput | undefined>>,
    options?: AnswerOptions,
  ): Promise<SubmitResult>;
  submitCode(exerciseId: string, source: string, options?: AnswerOptions): Promise<CodeResult>;
  revealRated(
    exerciseId: string,
    options: RevealOptions,
    fromReviewRunner: boolean,
  ): Promise<{ snapshot: Snapshot; ratings: readonly ConceptRating[] }>;
  runCode(exerciseId: string, source: string): Promise<RunResult>;
  reviewSession(now: number): ReviewQueue;
  nextDueAt(now: number): number | undefined;
  subscribe(listener: (snapshot: Snapshot) => void): () => void;
}
