// The two ways an expression can fail. ExprError: the text is wrong for this
// use (a syntax slip, a wrong kind, units that do not fit, an unknown name).
// ExprUndefined: the text is fine but has no real value at these inputs
// (division by zero, the root of a negative number), so a sampling point may
// be skipped or a variant drawn again.

/** Where in the text a problem lies: start and end offsets. */
export interface Span {
  start: number;
  end: number;
}

/** A learner-facing message: a catalogue key with parameters, possibly nested. */
export interface LearnerMessage {
  key: string;
  params?: Record<string, LearnerParam>;
  fix?: LearnerMessage;
}
/** A parameter of a learner message: a text, a number or a nested message. */
export type LearnerParam = string | number | LearnerMessage;

/** What kind of problem makes a text wrong for its use. */
export type ExprErrorCode = 'syntax' | 'type' | 'wrong-units' | 'unknown-variable' | 'unknown-function';

/** The optional parts of an expression error: where, a suggested fix and the learner's message. */
export interface ExprErrorInit {
  span?: Span;
  fix?: string;
  learner?: LearnerMessage;
}

/** A text that is wrong for its use: a syntax slip, a wrong kind, units that do not fit, an unknown name. */
export class ExprError extends Error {
  readonly code: ExprErrorCode;
  readonly span?: Span;
  readonly fix?: string;
  readonly learner?: LearnerMessage;

  constructor(code: ExprErrorCode, message: string, init: ExprErrorInit = {}) {
    super(message);
    this.name = 'ExprError';
    this.code = code;
    if (init.span) this.span = { start: init.span.start, end: init.span.end };
    if (init.fix !== undefined) this.fix = init.fix;
    if (init.learner) this.learner = init.learner;
  }

  /** One-based column of the span's start. */
  get column(): number | undefined {
    return this.span ? this.span.start + 1 : undefined;
  }

  /** A copy with another span. */
  at(span: Span | undefined): ExprError {
    return new ExprError(this.code, this.message, { span, fix: this.fix, learner: this.learner });
  }
}

/** A sound text that has no real value at these inputs, so a sample point may be skipped or a variant drawn again. */
export class ExprUndefined extends Error {
  readonly reason: string;
  readonly span?: Span;
  readonly learner?: LearnerMessage;

  constructor(reason: string, learner?: LearnerMessage, span?: Span) {
    super(reason);
    this.name = 'ExprUndefined';
    this.reason = reason;
    if (span) this.span = { start: span.start, end: span.end };
    if (learner) this.learner = learner;
  }

  at(span: Span | undefined): ExprUndefined {
    return new ExprUndefined(this.reason, this.learner, span);
  }
}

/** Shorthand for a learner message. */
export function lm(key: string, params?: Record<string, LearnerParam>, fix?: LearnerMessage): LearnerMessage {
  const out: LearnerMessage = { key };
  if (params && Object.keys(params).length) out.params = params;
  if (fix) out.fix = fix;
  return out;
}
