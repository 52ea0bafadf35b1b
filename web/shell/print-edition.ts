// A shelf book's print edition: read from its package, then shown in the window (or by a host
// that shows PDFs itself), exported or printed.
import type { Words } from '../i18n/words';
import { printEditionAction, type PdfActionResult, type PdfHost } from '../documents/pdf/actions';
import { printEditionFileName } from '../documents/pdf/file-name';
import { errorReason } from '../records/errors';
import type { PdfAction } from '../library/book-panel';
import type { LibraryEntry } from '../library/entry';
import type { ShelfBackend } from '../library/shelf';
import type { OpenResult } from '../reader/package/open';
import { refusalText } from './banners';

/** Opens a package's bytes (the package reader, or what tests give). */
export type OpenBytes = (bytes: Uint8Array, name: string) => Promise<OpenResult>;

/** The print edition of a shelf entry's book, or the sentence that says why it cannot be read. */
export async function readPrintEdition(
  entry: LibraryEntry,
  { shelf, open, words }: { shelf: ShelfBackend; open: OpenBytes; words: Words },
): Promise<{ bytes: Uint8Array } | { message: string }> {
  const problem = (reason?: string) => ({
    message: reason ? words.t('pdf.unreadableReason', { reason }) : words.t('pdf.unreadable'),
  });
  try {
    if (entry.kind !== 'shelf' || !entry.item) return problem();
    const { bytes, name } = await shelf.read(entry.item.key);
    const result = await open(bytes, name);
    if (!result.ok) return problem(refusalText(result.refusal, words).replace(/[.\s]+$/u, ''));
    if (!result.opened.printEdition) return problem(words.t('pdf.noPdfReason'));
    const read = await result.opened.printEdition.read();
    return read.ok ? { bytes: read.bytes } : problem(read.reason.replace(/[.\s]+$/u, ''));
  } catch (error) {
    return problem(errorReason(error) || undefined);
  }
}

/** A print edition on its way to the window's own PDF view: the book's title, the PDF and the card to select on the way back. */
export interface ShownEdition {
  title: string;
  bytes: Uint8Array;
  select: string;
}

/** What running a print edition action needs from the app root. */
export interface EditionServices {
  shelf: ShelfBackend;
  open: OpenBytes;
  words: Words;
  host?: PdfHost & { showPdf?(name: string, bytes: Uint8Array): Promise<void> };
  /** Sets the library's busy message (nothing clears it). */
  busy: (text: string | undefined) => void;
  /** Shows the print edition in the window. */
  show: (edition: ShownEdition) => void;
}

/**
 * Reads a shelf entry's print edition and reads, exports or prints it; answers what the
 * library should say (nothing when there is nothing to say).
 */
export async function runPrintEdition(
  entry: LibraryEntry,
  action: PdfAction,
  { shelf, open, words, host, busy, show }: EditionServices,
): Promise<PdfActionResult> {
  busy(words.t('library.openingPdf'));
  const read = await readPrintEdition(entry, { shelf, open, words });
  busy(undefined);
  if ('message' in read) return { ok: false, message: read.message };
  const title = entry.card?.title ?? entry.name;
  if (action !== 'read') return printEditionAction(host, action, title, read.bytes, undefined, words);
  if (!host?.showPdf) {
    show({ title, bytes: read.bytes, select: entry.id });
    return undefined;
  }
  try {
    await host.showPdf(printEditionFileName(title), read.bytes);
    return undefined;
  } catch (error) {
    console.error('Fennwold: the print edition could not be shown', error);
    const reason = errorReason(error);
    return { ok: false, message: reason ? words.t('pdf.notShownReason', { reason }) : words.t('pdf.notShown') };
  }
}
