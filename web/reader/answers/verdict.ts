// Verdicts: what checking one answer part, and a whole exercise, gives.

/** The outcome of one answer part; code exercises add "error" and "timeout". */
export type PartStatus = 'pass' | 'fail' | 'grader-error' | 'error' | 'timeout';

/** The verdict of one answer part; fields are left out when absent. */
export interface PartVerdict {
  readonly part: string;
  readonly status: PartStatus;
  readonly code?: string;
  readonly observed?: unknown;
  readonly expected?: unknown;
  readonly message?: string;
}

/** The verdict of one exercise variant. */
export interface ExerciseVerdict {
  readonly book: string;
  readonly exercise: string;
  readonly variant: number;
  readonly status: PartStatus;
  readonly parts: readonly PartVerdict[];
  readonly concepts: readonly string[];
  readonly durationMs: number;
}

/** The feedback detail of a failed part: a table's cells, or how many items of an order are in place. */
export interface FeedbackDetail {
  readonly cells?: Readonly<Record<string, { readonly status: 'pass' | 'fail'; readonly message?: string }>>;
  readonly inPlace?: { readonly count: number; readonly of: number };
}

const isRecord = (x: unknown): x is Record<string, unknown> => typeof x === 'object' && x !== null && !Array.isArray(x);

/**
 * The detail the exercise interface draws beside a failed part: for a table,
 * each marked cell's status and text message; for an order, the items in
 * place out of how many belong. Nothing for any other part.
 */
export function feedbackDetail(answerType: string | undefined, verdict: PartVerdict): FeedbackDetail | undefined {
  if (verdict.status !== 'fail' || !isRecord(verdict.observed)) return undefined;
  const observed = verdict.observed;
  if (answerType === 'table' && isRecord(observed.marks)) {
    const cells: Record<string, { status: 'pass' | 'fail'; message?: string }> = {};
    for (const [id, mark] of Object.entries(observed.marks)) {
      if (!isRecord(mark) || (mark.status !== 'pass' && mark.status !== 'fail')) continue;
      cells[id] =
        mark.status === 'fail' && typeof mark.message === 'string'
          ? { status: 'fail', message: mark.message }
          : { status: mark.status };
    }
    return { cells };
  }
  if (answerType === 'order' && typeof observed.inPlace === 'number' && typeof observed.of === 'number') {
    return { inPlace: { count: observed.inPlace, of: observed.of } };
  }
  return undefined;
}
