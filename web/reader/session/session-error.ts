// The errors a reader session throws at its caller: wrong ids, locked exercises,
// operations that do not fit the exercise. They are worded for the author or the
// developer; the pages turn them into the learner's own texts.

/** Why a session operation was refused. */
export type SessionErrorCode =
  'unknown-id' | 'locked' | 'unsupported' | 'already-passed' | 'confirm-required' | 'no-offer' | 'no-predict';

/** A refused session operation, with its code and an English message. */
export class SessionError extends Error {
  readonly code: SessionErrorCode;

  constructor(code: SessionErrorCode, message: string) {
    super(message);
    this.name = 'SessionError';
    this.code = code;
  }
}

/** What kind of block an unknown id was looked up as. */
export type BlockKind = 'exercise' | 'check' | 'explore';

/** The id is not one of the book's blocks of that kind. */
export function unknownId(kind: BlockKind, id: string, bookId: string): SessionError {
  return new SessionError('unknown-id', `no ${kind} "${id}" in book "${bookId}"`);
}

/** The exercise waits for concepts the learner has not learned. */
export function lockedError(id: string, missing: readonly string[], gate: string | undefined): SessionError {
  const verb = missing.length > 1 ? 'are' : 'is';
  const tail = gate === undefined ? '' : ` (gate "${gate}")`;
  return new SessionError('locked', `exercise "${id}" is locked until ${missing.join(', ')} ${verb} learned${tail}`);
}

/** How an exercise is answered, for the unsupported-operation messages. */
export type UnsupportedReason = 'is-code' | 'no-code' | 'no-grader';

const UNSUPPORTED: Readonly<Record<UnsupportedReason, (id: string) => string>> = {
  'is-code': (id) => `exercise "${id}" is a code exercise: submit it with submitCode`,
  'no-code': (id) => `exercise "${id}" has no code to run`,
  'no-grader': (id) => `exercise "${id}" has no grader: it is checked by its answer parts (submit)`,
};

/** The operation does not fit how the exercise is answered. */
export function unsupported(id: string, reason: UnsupportedReason): SessionError {
  return new SessionError('unsupported', UNSUPPORTED[reason](id));
}

/** The variant is passed, so its solution is already on screen. */
export function alreadyPassed(id: string): SessionError {
  return new SessionError(
    'already-passed',
    `exercise "${id}" is passed on this variant; its solution is already shown`,
  );
}

/** The reveal would leave no version that counts at once; the learner must be warned first. */
export function confirmRequired(id: string): SessionError {
  return new SessionError(
    'confirm-required',
    `revealing exercise "${id}" now leaves no version that counts at once (it spends the last unspent variant ` +
      'or restarts a recovery delay); warn the learner and pass confirmSpendLast',
  );
}

/** No fresh variant is offered for the exercise. */
export function noOffer(id: string): SessionError {
  return new SessionError('no-offer', `exercise "${id}" has no fresh variant on offer`);
}

/** The explore asks for no prediction. */
export function noPredict(id: string): SessionError {
  return new SessionError('no-predict', `explore "${id}" has no prediction`);
}
