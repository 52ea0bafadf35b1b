// Russian texts of a book's print edition opened from the library: its view and what exporting and printing it tell the learner.
import type { Catalogue } from '../catalogue';

const pdf: Catalogue = {
  'pdf.kind': 'Печатное издание',
  'pdf.windowTitle': '{title} · Печатное издание',
  'pdf.frame': '{title}, печатное издание (PDF)',
  'pdf.printFrame': '{title}, печатное издание, для печати',
  'pdf.saved': 'Сохранено: {name}.',
  'pdf.downloading': 'Загружается {name}.',
  'pdf.notSavedReason': 'Не удалось сохранить печатное издание: {reason}.',
  'pdf.notSaved': 'Не удалось сохранить печатное издание. Попробуйте ещё раз.',
  'pdf.notPrintedReason': 'Не удалось напечатать печатное издание: {reason}.',
  'pdf.notPrinted': 'Не удалось напечатать печатное издание. Попробуйте ещё раз.',
  'pdf.unreadableReason': 'Не удалось прочитать печатное издание из файла этой книги: {reason}.',
  'pdf.unreadable': 'Не удалось прочитать печатное издание из файла этой книги.',
  'pdf.noPdfReason': 'в нём нет print/book.pdf',
  'pdf.notShownReason': 'Не удалось показать печатное издание: {reason}.',
  'pdf.notShown': 'Не удалось показать печатное издание. Попробуйте ещё раз.',
};
/** The Russian catalogue's part for a book's print edition opened from the library. */
export default pdf;
