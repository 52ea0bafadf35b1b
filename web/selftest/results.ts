// The values the self-test's checks answer and throw, and the result a run records for each.

/** What a skipped check says about itself: as a rule a reason, and `locked` for a check that may skip without a guard. */
export interface SkipDetail {
  reason?: string;
  locked?: boolean;
  [key: string]: unknown;
}

/** Answered by a check that did not apply. */
export class SelfTestSkip {
  constructor(readonly detail: SkipDetail) {}
}

/** Thrown by a check that failed; `detail` is reported beside the message. */
export class SelfTestFailure extends Error {
  constructor(
    message: string,
    readonly detail?: unknown,
  ) {
    super(message);
    this.name = 'SelfTestFailure';
  }
}

/** One named check; a failed fatal check stops the checks after it. */
export interface Check {
  name: string;
  fatal?: boolean;
  run: () => Promise<unknown>;
}

/** One check's result, in run order. */
export interface CheckResult {
  name: string;
  ok: boolean;
  ms: number;
  skipped?: true;
  detail?: unknown;
  error?: string;
}
