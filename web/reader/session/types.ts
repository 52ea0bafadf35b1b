// The shapes a reader session hands to the pages: the snapshot of everything they
// show, and what each operation returns. All of it is plain, frozen data.
import type { ConceptState, AttemptStatus } from '../../records/types';
import type { PassReason } from '../../records/history';
import type { RatingName } from '../../records/cards';
import type { FeedbackDetail } from '../answers/verdict';
import type { Problem } from '../answers/checker';
import type { AnswerInput } from '../answers/input';
import type { AnswerChoice } from '../answers/answer-part';
import type { ExpectedDisplay } from '../predict/prediction';

export type { ExpectedDisplay };

/** A part's verdict in the learner's words. */
export interface LearnerVerdict {
  readonly part: string;
  readonly status: AttemptStatus;
  readonly message: string;
  /** The grader's own words on a passed code part. */
  readonly comment?: string;
  /** The mistake code of a diagnosed fail. */
  readonly code?: string;
  readonly detail?: FeedbackDetail;
  /** The author's message, only when the session shows book errors. */
  readonly bookError?: string;
}

/** An expression's value as text and TeX; "?" and not ok when it has none. */
export interface ComputedValue {
  readonly text: string;
  readonly tex: string;
  readonly ok: boolean;
}

/** Expression text to its computed value. */
export type ComputedValues = Readonly<Record<string, ComputedValue>>;

/** A concept named with its title. */
export interface NamedConcept {
  readonly id: string;
  readonly title: string;
}

/** A hint on screen: asked for, or shown because of a diagnosed mistake. */
export type ShownHint =
  | { readonly index: number; readonly reason: 'request' }
  | { readonly index: number; readonly mistake: string; readonly reason: 'mistake' };

/** The learner's last answer to a part, normalised to one of the input shapes. */
export type LastInput = AnswerInput;

/** What the pages need to draw one answer part. */
export interface PartSnapshot {
  readonly id: string;
  readonly answerType: string;
  readonly previewable: boolean;
  /** The options as the book gives them, with their rich content. */
  readonly choices?: readonly AnswerChoice[];
  readonly multiple?: boolean;
  readonly components?: number;
  readonly view?: unknown;
  readonly units?: string;
  readonly unitGiven?: boolean;
  readonly numeral?: boolean;
  readonly value?: boolean;
  readonly layout?: unknown;
  readonly verdict?: LearnerVerdict;
  readonly lastInput?: LastInput;
}

/** A grader as a code exercise names it. */
export interface GraderRef {
  readonly file: string;
  readonly function: string;
  readonly source: string;
}

/** What the pages need to draw a code exercise. */
export interface CodeSnapshot {
  readonly runtime: string;
  readonly starter: string;
  readonly gradable: boolean;
  readonly lastSource?: string;
  readonly earlierSource?: string;
  readonly verdict?: LearnerVerdict;
  readonly grader?: GraderRef;
  readonly timeoutMs?: number;
  readonly solution?: string;
}

/** Why a fresh variant is offered. */
export type OfferReason = 'counts-sooner' | 'unspent' | 'repeated-misses';

/** One exercise as the pages show it. */
export interface ExerciseSnapshot {
  readonly id: string;
  readonly chapter: string;
  readonly kind: 'declarative' | 'code';
  readonly concepts: readonly string[];
  readonly variants: number;
  readonly variant: number;
  readonly locked: boolean;
  readonly lock?: { readonly gateId: string; readonly missing: readonly NamedConcept[] };
  readonly gated: boolean;
  readonly presented: boolean;
  readonly values: ComputedValues;
  readonly parts: readonly PartSnapshot[];
  readonly hints: readonly ShownHint[];
  readonly hintsAvailable: number;
  readonly hintsUsed: number;
  readonly solutionVisible: boolean;
  readonly canRetry: boolean;
  readonly passed: boolean;
  readonly passedForGate: boolean;
  readonly spent: boolean;
  readonly unspentVariants: number;
  readonly revealSpendsLast: boolean;
  readonly failsOnVariant: number;
  readonly lastStatus?: AttemptStatus;
  readonly lastResponseMs?: number;
  readonly number?: string;
  readonly notCountedReason?: PassReason;
  readonly spentReason?: 'revealed' | 'not-first-choice-submission' | 'eliminated';
  readonly countsAgainAt?: number;
  readonly offer?: { readonly variant: number; readonly reason: OfferReason; readonly countsAgainAt?: number };
  readonly revealed?: { readonly variant: number; readonly values: ComputedValues };
  readonly code?: CodeSnapshot;
}

/** An explore's prediction as the pages show it. */
export interface PredictSnapshot {
  readonly answerType: string;
  readonly committed: boolean;
  readonly start?: { readonly x: number; readonly y: number };
  readonly view?: unknown;
  readonly choices?: readonly { readonly id: string; readonly label: string }[];
  readonly units?: boolean;
  readonly answer?: unknown;
  readonly correct?: boolean;
  readonly expected?: ExpectedDisplay;
}

/** One explore: whether its controls wait for a prediction, and the prediction. */
export interface ExploreSnapshot {
  readonly id: string;
  readonly controlsLocked: boolean;
  readonly predict?: PredictSnapshot;
  readonly bookError?: string;
}

/** One self-check, kept in memory only. */
export interface CheckSnapshot {
  readonly id: string;
  readonly part: PartSnapshot;
  readonly passed: boolean;
  readonly revealed: boolean;
  readonly expected?: string;
  readonly hints: readonly ShownHint[];
  readonly hintsAvailable: number;
}

/** A concept in a gate, with where the learner stands on it. */
export interface GateConceptSnapshot extends NamedConcept {
  readonly state: ConceptState;
}

/** One gate, with the sentences that explain why it is or is not passed. */
export interface GateSnapshot {
  readonly id: string;
  readonly chapter: string;
  readonly passed: boolean;
  readonly passedAt?: number;
  readonly certifies: readonly GateConceptSnapshot[];
  readonly required: number;
  readonly counted: readonly string[];
  readonly uncovered: readonly NamedConcept[];
  readonly missed: readonly NamedConcept[];
  readonly covering: readonly string[];
  readonly notCounted: readonly { readonly exerciseId: string; readonly reason: PassReason }[];
  readonly needsReveal: readonly string[];
  readonly remaining?: number;
  readonly countsAgainAt?: number;
  readonly explanation: readonly string[];
}

/** One concept's state. */
export interface ConceptSnapshot {
  readonly id: string;
  readonly title: string;
  readonly state: ConceptState;
  readonly missing: readonly string[];
  readonly dueAt?: number;
}

/** What reconciling the stored progress reported at opening. */
export interface OpeningIssue {
  readonly conceptId: string;
  readonly kind: string;
}

/** Everything the pages show about the learner's progress in one book; deep-frozen. */
export interface Snapshot {
  readonly version: number;
  readonly bookId: string;
  readonly now: number;
  readonly clockAheadMs: number;
  readonly clockAheadWarning: boolean;
  readonly exercises: Readonly<Record<string, ExerciseSnapshot>>;
  readonly explores: Readonly<Record<string, ExploreSnapshot>>;
  readonly checks: Readonly<Record<string, CheckSnapshot>>;
  readonly gates: Readonly<Record<string, GateSnapshot>>;
  readonly concepts: Readonly<Record<string, ConceptSnapshot>>;
  readonly issues: readonly OpeningIssue[];
}

/** A concept rated by an answer, with its title. */
export interface ConceptRating {
  readonly conceptId: string;
  readonly title: string;
  readonly rating: RatingName;
  readonly state: ConceptState;
  readonly dueAt: number;
}

/** What recording an answer changed. */
export interface Progressed {
  readonly gatesPassed: readonly string[];
  readonly conceptsLearned: readonly string[];
  readonly ratings: readonly ConceptRating[];
}

/** The outcome of submitting a declarative exercise. */
export interface SubmitResult extends Progressed {
  readonly recorded: boolean;
  readonly status: AttemptStatus;
  readonly variant: number;
  readonly responseMs?: number;
  readonly verdicts: readonly LearnerVerdict[];
  readonly snapshot: Snapshot;
}

/** What a code run or grading printed and drew. */
export interface CodeOutput {
  readonly stdout: string;
  readonly stderr: string;
  readonly durationMs: number;
  readonly trace?: unknown;
  readonly charts?: readonly unknown[];
  readonly calls?: unknown;
}

/** Why a code result was not recorded. */
export type NotRecorded = 'blank' | 'runtime' | 'superseded';

/** The outcome of submitting a code exercise. */
export interface CodeResult extends Progressed {
  readonly recorded: boolean;
  readonly notRecorded?: NotRecorded;
  readonly status: AttemptStatus;
  readonly variant: number;
  readonly responseMs?: number;
  readonly verdict: LearnerVerdict;
  readonly output?: CodeOutput;
  readonly engineError?: string;
  readonly snapshot: Snapshot;
}

/** What a reveal would change, worked out without recording. */
export interface RevealPreview {
  readonly variantChanges: boolean;
  readonly nextCounts: boolean;
  readonly passedForGate: boolean;
  readonly needsConfirm: boolean;
  readonly countsAgainAt?: number;
}

/** The outcome of answering a self-check. */
export interface CheckResult {
  readonly verdict: LearnerVerdict;
  readonly passed: boolean;
  readonly expected?: string;
  readonly snapshot: Snapshot;
}

/** The outcome of committing a prediction: committed with what was right, or the problem to fix first. */
export type PredictResult =
  | {
      readonly committed: true;
      readonly correct?: boolean;
      readonly expected?: ExpectedDisplay;
      readonly snapshot: Snapshot;
    }
  | { readonly committed: false; readonly problem: Problem; readonly snapshot: Snapshot };

/** How the review runner or a page tells an answer apart. */
export interface AnswerOptions {
  /** True when the review runner submits. */
  readonly review?: boolean;
  /** When the review runner presented the item. */
  readonly presentedAt?: number;
}

/** Options of a reveal. */
export interface RevealOptions extends AnswerOptions {
  /** The learner was warned that the reveal leaves no version that counts at once. */
  readonly confirmSpendLast?: boolean;
}
