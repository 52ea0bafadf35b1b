/** Failure codes of the learner store; every failure the store reports carries one. */
export type StoreErrorCode =
  | 'invalid-record'
  | 'invalid-profile'
  | 'unsupported-profile'
  | 'corrupt-data'
  | 'schema-too-new'
  | 'migration-failed'
  | 'transaction-closed'
  | 'profile-not-empty';

/** The most issues an error carries. */
export const MAX_ISSUES = 200;
/** How many issues an error's message lists. */
export const MESSAGE_ISSUES = 10;

/** A failure of the learner store, with its code, the issues behind it and the numbers its message names. */
export class StoreError extends Error {
  readonly code: StoreErrorCode;
  readonly issues: readonly string[];
  /** The numbers the message names, so a learner's sentence can be written from them in any language. */
  readonly facts: Readonly<Record<string, number>>;

  constructor(
    code: StoreErrorCode,
    message: string,
    issues: readonly string[] = [],
    facts: Readonly<Record<string, number>> = {},
  ) {
    super(message);
    this.name = 'StoreError';
    this.code = code;
    this.issues = Object.freeze(issues.slice(0, MAX_ISSUES));
    this.facts = Object.freeze({ ...facts });
  }
}

/** Whether an error is a store failure, of the given code when one is given. */
export function isStoreError(error: unknown, code?: StoreErrorCode): error is StoreError {
  return error instanceof StoreError && (code === undefined || error.code === code);
}

/** The reason an error or a text gives, to set inside a sentence: trimmed, without trailing dots and blanks. */
export function errorReason(error: unknown): string {
  let text: string;
  if (typeof error === 'string') text = error;
  else if (error instanceof Error) text = error.message;
  else return '';
  return text.trim().replace(/[.\s]+$/u, '');
}
