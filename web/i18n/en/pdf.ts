// A book's print edition opened from the library: its full-window view and what exporting and printing it tell the learner.
import type { Catalogue } from '../catalogue';

const pdf: Catalogue = {
  'pdf.kind': 'Print edition',
  'pdf.windowTitle': '{title} · Print edition',
  'pdf.frame': '{title}, print edition (PDF)',
  'pdf.printFrame': '{title}, print edition, for printing',
  'pdf.saved': 'Saved {name}.',
  'pdf.downloading': 'Downloading {name}.',
  'pdf.notSavedReason': 'The print edition could not be saved: {reason}.',
  'pdf.notSaved': 'The print edition could not be saved. Try again.',
  'pdf.notPrintedReason': 'The print edition could not be printed: {reason}.',
  'pdf.notPrinted': 'The print edition could not be printed. Try again.',
  'pdf.unreadableReason': "The print edition could not be read from this book's file: {reason}.",
  'pdf.unreadable': "The print edition could not be read from this book's file.",
  'pdf.noPdfReason': 'it has no print/book.pdf',
  'pdf.notShownReason': 'The print edition could not be shown: {reason}.',
  'pdf.notShown': 'The print edition could not be shown. Try again.',
};
/** The English catalogue's part for a book's print edition opened from the library. */
export default pdf;
