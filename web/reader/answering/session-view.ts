// What the answering screens read of the reader session and its snapshot: the narrow shape the
// exercise card, the answer fields and the quick checks act through. The session's own types
// satisfy it; tests give a small session of their own.
import type { AnswerInput } from '../answers/input';
import type { FeedbackDetail, PartStatus } from '../answers/verdict';

/** A verdict as the learner reads it under a field. */
export interface LearnerVerdict {
  readonly part?: string;
  readonly status: PartStatus | string;
  readonly message?: string;
  readonly code?: string;
  readonly comment?: string;
  readonly detail?: FeedbackDetail;
  /** A fault in the book, shown to authors. */
  readonly bookError?: string;
}

/** The layout a structured part carries (matrix, order, table, text, fraction or figure). */
export interface PartLayout {
  readonly kind: string;
  readonly rows?: unknown;
  readonly cols?: number;
  readonly items?: readonly {
    readonly id: string;
    readonly label?: string;
    readonly indent?: number;
    /** Rich content of the item, as content nodes. */
    readonly children?: unknown;
    /** The item is a line of code. */
    readonly code?: boolean;
  }[];
  readonly indent?: boolean;
  readonly distractors?: boolean;
  readonly alphabet?: string;
  readonly caseSensitive?: boolean;
  readonly numeric?: boolean;
  readonly mixed?: string;
  readonly figure?: unknown;
  readonly align?: readonly unknown[];
  readonly values?: Readonly<Record<string, ValueView>>;
}

/** A part's layout when it has one (an object with a `kind`). */
export function layoutOf(part: Pick<PartView, 'layout'>): PartLayout | undefined {
  const layout = part.layout as { kind?: unknown } | null | undefined;
  return typeof layout === 'object' && layout !== null && typeof layout.kind === 'string'
    ? (layout as PartLayout)
    : undefined;
}

/** One choice of a choice or order part. */
export interface PartChoice {
  readonly id: string;
  readonly label?: string;
  /** Rich content of the choice, as content nodes. */
  readonly children?: unknown;
}

/** One answer part as the snapshot gives it. */
export interface PartView {
  readonly id: string;
  readonly answerType: string;
  readonly previewable?: boolean;
  readonly choices?: readonly PartChoice[];
  readonly multiple?: boolean;
  readonly components?: number;
  readonly units?: string;
  readonly unitGiven?: boolean;
  readonly numeral?: boolean;
  readonly value?: boolean;
  readonly view?: unknown;
  /** The layout of a structured part; read it through `layoutOf`. */
  readonly layout?: unknown;
  readonly verdict?: LearnerVerdict;
  readonly lastInput?: AnswerInput;
}

/** What a preview of typed text gives: its reading as TeX, notes on how it was read, or the problem found. */
export interface PreviewView {
  readonly tex?: string;
  readonly notes?: readonly ({ readonly message: string } | string)[];
  readonly problem?: { readonly message: string; readonly code?: string };
}

/** A computed value of the variant: its text and TeX. */
export interface ValueView {
  readonly text: string;
  readonly tex: string;
  readonly ok: boolean;
}

/** A hint to show: its index among the exercise's hints and why it shows. */
export interface HintView {
  readonly index: number;
  readonly reason: 'request' | 'mistake' | string;
  readonly mistake?: string;
}

/** A fresh variant on offer. */
export interface OfferView {
  readonly variant: number;
  readonly reason: 'repeated-misses' | 'unspent' | 'counts-sooner' | string;
  readonly countsAgainAt?: number;
}

/** One exercise as the snapshot gives it. */
export interface ExerciseView {
  readonly id: string;
  readonly variant: number;
  readonly values?: Readonly<Record<string, ValueView>>;
  readonly revealed?: { readonly variant: number; readonly values?: Readonly<Record<string, ValueView>> };
  readonly presented?: boolean;
  readonly locked?: boolean;
  readonly lock?: {
    readonly gateId: string;
    readonly missing: readonly { readonly id: string; readonly title: string }[];
  };
  readonly parts: readonly PartView[];
  readonly hints: readonly HintView[];
  readonly hintsAvailable: number;
  readonly solutionVisible?: boolean;
  readonly canRetry?: boolean;
  readonly lastStatus?: string;
  readonly passedForGate?: boolean;
  readonly gated?: boolean;
  readonly notCountedReason?: string;
  readonly spent?: boolean;
  readonly countsAgainAt?: number;
  readonly offer?: OfferView;
  readonly lastResponseMs?: number;
}

/** One quick check as the snapshot gives it. */
export interface CheckView {
  readonly id: string;
  readonly part: PartView;
  readonly passed: boolean;
  readonly revealed: boolean;
  /** The expected answer's text once passed or revealed (a choice or order answer's ids joined by ", "). */
  readonly expected?: string;
  readonly hints: readonly HintView[];
  readonly hintsAvailable: number;
}

/** A gate as a checkpoint sentence reads it. */
export interface GateView {
  readonly explanation?: readonly string[];
  readonly certifies?: readonly { readonly id: string; readonly title: string }[];
}

/** The snapshot as the answering screens read it. */
export interface SnapshotView {
  readonly version?: number;
  readonly now?: number;
  readonly exercises: Readonly<Record<string, ExerciseView>>;
  readonly checks?: Readonly<Record<string, CheckView>>;
  readonly gates?: Readonly<Record<string, GateView>>;
}

/** What a submission answers. */
export interface SubmitResult {
  readonly recorded: boolean;
  readonly status: string;
  readonly variant: number;
  /** The learner verdicts of the parts (of the blank or unreadable parts only, when not recorded). */
  readonly verdicts: readonly LearnerVerdict[];
  readonly gatesPassed?: readonly string[];
  readonly responseMs?: number;
  readonly snapshot: SnapshotView;
}

/** What a reveal would change, before it is made. */
export interface RevealFacts {
  readonly variantChanges: boolean;
  readonly nextCounts: boolean;
  readonly needsConfirm: boolean;
  readonly passedForGate: boolean;
  readonly countsAgainAt?: number;
}

/** What checking a quick check answers. */
export interface CheckResult {
  readonly verdict: LearnerVerdict;
  readonly passed: boolean;
  readonly expected?: unknown;
  readonly snapshot: SnapshotView;
}

/** The session operations the answering screens call. */
export interface AnsweringSession {
  snapshot(): SnapshotView;
  subscribe(listener: (snapshot: SnapshotView) => void): () => void;
  present(id: string): Promise<unknown>;
  submit(id: string, answers: Readonly<Record<string, AnswerInput>>, options?: object): Promise<SubmitResult>;
  requestHint(id: string): Promise<SnapshotView>;
  revealPreview(id: string): RevealFacts | undefined;
  reveal(id: string, options: { confirmSpendLast: boolean }): Promise<unknown>;
  continueAfterReveal(id: string): Promise<unknown>;
  acceptFreshVariant(id: string): Promise<unknown>;
  preview(id: string, partId: string, text: string): PreviewView | undefined;
  checkInline(id: string, answer: AnswerInput | undefined): CheckResult;
  previewCheck(id: string, text: string): PreviewView | undefined;
  revealCheck(id: string): unknown;
}

/** The current review item as the card reads it, when the card answers inside a review run. */
export interface ReviewRunView {
  /** The run's current item for this exercise: its hints, whether it passed, whether it has a first answer. */
  readonly item: {
    readonly hints: readonly HintView[];
    readonly passed: boolean;
    readonly fresh: boolean;
    readonly firstAnswer: boolean;
  };
  submit(id: string, answers: Readonly<Record<string, AnswerInput>>): Promise<SubmitResult>;
  reveal(id: string): Promise<unknown>;
  /** Checks code through the run (a code exercise's item); what the session's `submitCode` gives. */
  submitCode?(id: string, source: string): Promise<unknown>;
}
