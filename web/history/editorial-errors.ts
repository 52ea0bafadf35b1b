// The two errors of editorial work: a refusal the user reads (with what to do), and a file
// the writers cannot edit.

/** Why an editorial or history operation refuses: a bad request, the book's state, or a missing right. */
export type RefusalKind = 'request' | 'state' | 'permission';

/** An editorial or history operation that refuses, with the fix the user can act on. */
export class EditorialRefusal extends Error {
  readonly fix: string;
  readonly kind: RefusalKind;
  constructor(message: string, fix: string, kind: RefusalKind = 'state') {
    super(message);
    this.name = 'EditorialRefusal';
    this.fix = fix;
    this.kind = kind;
  }
}

/** An editorial file that cannot be edited as it stands (it does not parse, or has the wrong shape). */
export class EditorialEditError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'EditorialEditError';
  }
}
