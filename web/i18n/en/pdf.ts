// A book's print edition opened from the library.
import type { Catalogue } from '../catalogue';

const pdf: Catalogue = {
  'pdf.unreadableReason': "The print edition could not be read from this book's file: {reason}.",
  'pdf.unreadable': "The print edition could not be read from this book's file.",
  'pdf.noPdfReason': 'it has no print/book.pdf',
  'pdf.notShownReason': 'The print edition could not be shown: {reason}.',
  'pdf.notShown': 'The print edition could not be shown. Try again.',
};
/** The English catalogue's part for a book's print edition opened from the library. */
export default pdf;
