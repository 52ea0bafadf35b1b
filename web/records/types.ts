/** The learner records as callers pass them and get them back; optional fields are left out, never null. */

export type AttemptStatus = 'pass' | 'fail' | 'error' | 'timeout' | 'grader-error';
export const ATTEMPT_STATUSES: readonly AttemptStatus[] = ['pass', 'fail', 'error', 'timeout', 'grader-error'];

export type ConceptState = 'locked' | 'open' | 'learned' | 'due' | 'shaky';
export const CONCEPT_STATES: readonly ConceptState[] = ['locked', 'open', 'learned', 'due', 'shaky'];

export type Pointer = 'pen' | 'touch' | 'mouse';
export const POINTERS: readonly Pointer[] = ['pen', 'touch', 'mouse'];

export type MarkKind = 'bookmark' | 'question';
export const MARK_KINDS: readonly MarkKind[] = ['bookmark', 'question'];

export interface BookRecord {
  bookId: string;
  version: string;
  installedAt: number;
  runtimeProfile?: string;
}

export interface PartVerdict {
  part: string;
  status: AttemptStatus;
  code?: string;
  message?: string;
  [more: string]: unknown;
}

export interface AttemptRecord {
  id?: number;
  bookId: string;
  exerciseId: string;
  variant: number;
  ts: number;
  status: AttemptStatus;
  parts: PartVerdict[];
  hintsUsed: number;
  revealed: boolean;
  review: boolean;
  durationMs?: number;
  submission?: unknown;
}

export interface ShownRecord {
  bookId: string;
  exerciseId: string;
  variant: number;
  ts: number;
}

export interface HintRecord {
  bookId: string;
  exerciseId: string;
  variant: number;
  ts: number;
  hint: number;
  requested: boolean;
  mistake?: string;
}

export interface PredictionRecord {
  id?: number;
  bookId: string;
  exploreId: string;
  ts: number;
  answer: unknown;
  correct?: boolean;
}

export interface ConceptRecord {
  bookId: string;
  conceptId: string;
  state: ConceptState;
  card?: unknown;
  dueAt?: number;
}

export interface GateRecord {
  bookId: string;
  gateId: string;
  passedAt: number;
}

export interface WorkingRecord {
  bookId: string;
  exerciseId: string;
  variant: number;
  lines: string[];
  updatedAt: number;
}

export interface Stroke {
  pointer: Pointer;
  points: number[];
}

export interface ScratchRecord {
  bookId: string;
  exerciseId: string;
  variant: number;
  strokes: Stroke[];
  updatedAt: number;
}

export interface MarkAnchor {
  block?: string;
  section?: string;
  paragraph?: number;
  quote?: string;
}

export interface MarkRecord {
  id?: number;
  bookId: string;
  chapter: string;
  kind: MarkKind;
  anchor: MarkAnchor;
  note?: string;
  createdAt: number;
  updatedAt: number;
  resolvedAt?: number;
}

export type RecordKind =
  | 'book' | 'attempt' | 'shown' | 'hint' | 'prediction'
  | 'concept' | 'gate' | 'working' | 'scratch' | 'mark';

/** `new` records leave ids to the store; `stored` ones (updates, imports) carry them. */
export type ValidationMode = 'new' | 'stored';
