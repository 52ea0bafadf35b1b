// The screen phases of the reader window: what the app root shows, one at a time.
import type { OpenedBook } from '../reader/package/open';
import type { LibraryRequest } from '../library/library-screen';
import type { WhatsNew } from './seen-versions';

/** What the library phase asks the library screen to show, with the book to go back to. */
export interface LibraryOptions extends LibraryRequest {
  /** The book phase to go back to. */
  back?: BookPhase;
}

/** The reader screen on a book. */
export interface BookPhase {
  kind: 'book';
  key: number;
  opened: OpenedBook;
  whatsNew?: WhatsNew;
}

/** What the app root shows: a status while opening, the library, a book or a print edition. */
export type Phase =
  | { kind: 'opening'; name: string }
  | ({ kind: 'library'; key: number } & LibraryOptions)
  | BookPhase
  | { kind: 'pdf'; title: string; bytes: Uint8Array; select: string };

let counter = 0;
/** A fresh key for a library or book phase: the screen mounts anew for each. */
export const nextPhaseKey = (): number => ++counter;

/** Writes the root element's screen attributes for a phase. */
export function writeScreenAttributes(root: HTMLElement, phase: Phase, hostName: string | undefined): void {
  if (hostName !== undefined) root.setAttribute('data-host', hostName);
  root.setAttribute('data-screen', phase.kind);
  const source =
    phase.kind === 'book'
      ? phase.opened.origin.kind
      : phase.kind === 'library'
        ? phase.refusal
          ? 'refused'
          : 'none'
        : phase.kind === 'pdf'
          ? 'none'
          : 'opening';
  root.setAttribute('data-book-source', source);
  if (phase.kind === 'book') {
    root.setAttribute('data-book-id', phase.opened.book.manifest.id);
    const origin = phase.opened.origin;
    if (origin.kind === 'package') root.setAttribute('data-package-status', origin.verification.status);
    else root.removeAttribute('data-package-status');
  } else {
    root.removeAttribute('data-book-id');
    root.removeAttribute('data-package-status');
  }
}
