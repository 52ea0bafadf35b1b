// The refusals of the editor's operations on a book folder: a sentence, what the author can do
// about it, and whether the request itself, the folder's state or a missing right stood in the way.

/** The text and stamp (SHA-256 of its UTF-8 bytes, hexadecimal) of a file as it is on disk now. */
export interface DiskText {
  readonly text: string;
  readonly stamp: string;
}

/** What stood in the way of a refused operation. */
export type RefusalKind = 'request' | 'state' | 'permission';

/** A refusal raised inside the editor's operations: a message, a fix and its kind. */
export class EditorialRefusal extends Error {
  readonly fix: string;
  readonly kind: RefusalKind;
  constructor(message: string, fix: string, kind: RefusalKind) {
    super(message);
    this.name = 'EditorialRefusal';
    this.fix = fix;
    this.kind = kind;
  }
}

/** A save over a file that changed or vanished on disk since it was read. */
export class SourceConflict extends EditorialRefusal {
  readonly current: DiskText | undefined;
  constructor(message: string, fix: string, current: DiskText | undefined) {
    super(message, fix, 'state');
    this.name = 'SourceConflict';
    this.current = current;
  }
}
