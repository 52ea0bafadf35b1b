// What the code exercise card reads of the reader session beyond the answering screens' shape:
// the snapshot's code part and the two code operations.
import type { AnsweringSession, ExerciseView, LearnerVerdict, SnapshotView } from '../answering/session-view';
import type { CodeSnapshot } from '../session/types';
import type { ShownRun } from './run-texts';

/** An exercise's code part as the snapshot gives it. */
export type CodeView = CodeSnapshot;

/** A code exercise in the snapshot. */
export interface CodeExerciseView extends ExerciseView {
  readonly code?: CodeView;
}

/** What checking code answers. */
export interface CodeSubmitResult {
  readonly recorded: boolean;
  readonly notRecorded?: 'blank' | 'runtime' | 'superseded';
  readonly status: string;
  readonly variant: number;
  readonly verdict: LearnerVerdict;
  readonly output?: ShownRun | Omit<ShownRun, 'status'>;
  readonly gatesPassed?: readonly string[];
  readonly engineError?: string;
  readonly snapshot: SnapshotView;
}

/** What an unchecked run answers. */
export type CodeRunResult =
  | { readonly ran: true; readonly run: ShownRun }
  | { readonly ran: false; readonly message?: string; readonly engineError?: string };

/** The session as the code exercise card acts through it. */
export interface CodeSession extends AnsweringSession {
  submitCode(id: string, source: string): Promise<CodeSubmitResult>;
  runCode(id: string, source: string): Promise<CodeRunResult>;
}
