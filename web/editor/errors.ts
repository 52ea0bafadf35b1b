// How the editor's backend reports a request it refused: a sentence, what to do about it and a
// status in the manner of HTTP, and for a save over a file changed on disk, the text now there.
import type { DiskText } from '../history/editorial-errors';

/** The text on disk a conflicting save met, passed on for the window's conflict notice. */
export type { DiskText };

/** What a refusal of the editor's operations carries before it reaches the window. */
export interface RefusalLike {
  readonly message: string;
  readonly fix: string;
  readonly kind: string;
  readonly name?: string;
  readonly current?: DiskText;
}

/** A refused request: the message, the author's fix and a status (400 request, 403 permission, 409 state). */
export class EditorRequestError extends Error {
  readonly fix: string;
  readonly status: number;
  constructor(message: string, fix: string, status: number) {
    super(message);
    this.name = 'EditorRequestError';
    this.fix = fix;
    this.status = status;
  }
}

/** A save refused because the file changed on disk; `current` is what is there now (none when removed). */
export class EditorConflictError extends EditorRequestError {
  readonly current: DiskText | undefined;
  constructor(message: string, fix: string, current: DiskText | undefined) {
    super(message, fix, 409);
    this.name = 'EditorConflictError';
    this.current = current;
  }
}

const STATUS_OF_KIND: Readonly<Record<string, number>> = { request: 400, permission: 403 };

function isRefusal(e: unknown): e is RefusalLike & Error {
  if (!(e instanceof Error)) return false;
  const r = e as Partial<RefusalLike>;
  return typeof r.fix === 'string' && typeof r.kind === 'string';
}

/** Turns an operation's refusal into the error the window shows; anything else passes unchanged. */
export function toClientError(e: unknown): unknown {
  if (!isRefusal(e)) return e;
  if (e.name === 'SourceConflict') return new EditorConflictError(e.message, e.fix, e.current);
  return new EditorRequestError(e.message, e.fix, STATUS_OF_KIND[e.kind] ?? 409);
}

/** The sentence a failure shows in the window: "message. fix." for a refusal, else its text. */
export function failureText(e: unknown): string {
  if (e instanceof EditorRequestError) return `${e.message}. ${e.fix}.`;
  if (e instanceof Error) return e.message;
  return String(e);
}
