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

/** The text and stamp (SHA-256 of its UTF-8 bytes, hexadecimal) of a file as it is on disk now. */
export interface DiskText {
  readonly text: string;
  readonly stamp: string;
}

/** A save over a file that changed or vanished on disk since it was read; `current` is what is there now. */
export class SourceConflict extends EditorialRefusal {
  readonly current: DiskText | undefined;
  constructor(message: string, fix: string, current: DiskText | undefined) {
    super(message, fix, 'state');
    this.name = 'SourceConflict';
    this.current = current;
  }
}

/** An editorial file that cannot be edited as it stands (it does not parse, or has the wrong shape). */
export class EditorialEditError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'EditorialEditError';
  }
}
