/** The learner records as callers pass them and get them back; optional fields are left out, never null. */

/** How an attempt ended: passed, failed, an answer that could not be checked, out of time, or a broken grader. */
export type AttemptStatus = 'pass' | 'fail' | 'error' | 'timeout' | 'grader-error';
/** Every attempt status, as validation accepts them. */
export const ATTEMPT_STATUSES: readonly AttemptStatus[] = ['pass', 'fail', 'error', 'timeout', 'grader-error'];

/** Where a concept stands for the learner, from not yet reachable to shaky after a lapse. */
export type ConceptState = 'locked' | 'open' | 'learned' | 'due' | 'shaky';
/** Every concept state, as validation accepts them. */
export const CONCEPT_STATES: readonly ConceptState[] = ['locked', 'open', 'learned', 'due', 'shaky'];

/** What drew a stroke on scratch paper. */
export type Pointer = 'pen' | 'touch' | 'mouse';
/** Every pointer kind, as validation accepts them. */
export const POINTERS: readonly Pointer[] = ['pen', 'touch', 'mouse'];

/** A mark is a bookmark or an "I don't get this" question. */
export type MarkKind = 'bookmark' | 'question';
/** Every mark kind, as validation accepts them. */
export const MARK_KINDS: readonly MarkKind[] = ['bookmark', 'question'];

/** A book the learner has opened in this profile, with the version installed. */
export interface BookRecord {
  bookId: string;
  version: string;
  installedAt: number;
  runtimeProfile?: string;
}

/** The verdict on one part of an answer; graders may add fields of their own. */
export interface PartVerdict {
  part: string;
  status: AttemptStatus;
  code?: string;
  message?: string;
  [more: string]: unknown;
}

/** One checked answer to one exercise variant, with the verdict of each part. */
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

/** That an exercise variant was shown to the learner, and when. */
export interface ShownRecord {
  bookId: string;
  exerciseId: string;
  variant: number;
  ts: number;
}

/** A hint shown on an exercise variant, asked for or offered after a mistake. */
export interface HintRecord {
  bookId: string;
  exerciseId: string;
  variant: number;
  ts: number;
  hint: number;
  requested: boolean;
  mistake?: string;
}

/** A learner's prediction in an explore before trying it, and whether it held. */
export interface PredictionRecord {
  id?: number;
  bookId: string;
  exploreId: string;
  ts: number;
  answer: unknown;
  correct?: boolean;
}

/** A concept's state for the learner, with its review card and when it is next due. */
export interface ConceptRecord {
  bookId: string;
  conceptId: string;
  state: ConceptState;
  card?: unknown;
  dueAt?: number;
}

/** A checkpoint the learner has passed, and when. */
export interface GateRecord {
  bookId: string;
  gateId: string;
  passedAt: number;
}

/** The lines of working a learner has typed for an exercise variant. */
export interface WorkingRecord {
  bookId: string;
  exerciseId: string;
  variant: number;
  lines: string[];
  updatedAt: number;
  /** The rows drawn on the scratch plot and what the plot was set to, when any row is drawn. */
  plot?: WorkingPlot;
}

/** A scratch row on the plot: its place among the lines (from 0) and its series colour (0 to 5). */
export interface WorkingPlotRow {
  line: number;
  series: number;
}

/** The scratch plot kept with its lines: which rows it draws, its range, marker and sliders. */
export interface WorkingPlot {
  rows: WorkingPlotRow[];
  lo: number;
  hi: number;
  x: number;
  /** The learner set the range (else it follows the rows). */
  ranged: boolean;
  /** Slider values by letter. */
  sliders: Record<string, number>;
}

/** One stroke on scratch paper: the pointer and its points. */
export interface Stroke {
  pointer: Pointer;
  points: number[];
}

/** The strokes on an exercise variant's scratch paper. */
export interface ScratchRecord {
  bookId: string;
  exerciseId: string;
  variant: number;
  strokes: Stroke[];
  updatedAt: number;
}

/** Where in a chapter a mark sits: block, section, paragraph or quoted text. */
export interface MarkAnchor {
  block?: string;
  section?: string;
  paragraph?: number;
  quote?: string;
}

/** A bookmark or question the learner left in a chapter, with its note. */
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

/** Which table of the learner records a record belongs to. */
export type RecordKind =
  'book' | 'attempt' | 'shown' | 'hint' | 'prediction' | 'concept' | 'gate' | 'working' | 'scratch' | 'mark';

/** `new` records leave ids to the store; `stored` ones (updates, imports) carry them. */
export type ValidationMode = 'new' | 'stored';
