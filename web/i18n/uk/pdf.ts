// Ukrainian texts of a book's print edition opened from the library.
import type { Catalogue } from '../catalogue';

const pdf: Catalogue = {
  'pdf.kind': 'Друковане видання',
  'pdf.windowTitle': '{title} · Друковане видання',
  'pdf.frame': '{title}, друковане видання (PDF)',
  'pdf.printFrame': '{title}, друковане видання, для друку',
  'pdf.saved': 'Збережено: {name}.',
  'pdf.downloading': 'Завантажується {name}.',
  'pdf.notSavedReason': 'Не вдалося зберегти друковане видання: {reason}.',
  'pdf.notSaved': 'Не вдалося зберегти друковане видання. Спробуйте ще раз.',
  'pdf.notPrintedReason': 'Не вдалося надрукувати друковане видання: {reason}.',
  'pdf.notPrinted': 'Не вдалося надрукувати друковане видання. Спробуйте ще раз.',
  'pdf.unreadableReason': 'Не вдалося прочитати друковане видання з файлу цієї книги: {reason}.',
  'pdf.unreadable': 'Не вдалося прочитати друковане видання з файлу цієї книги.',
  'pdf.noPdfReason': 'у ній немає print/book.pdf',
  'pdf.notShownReason': 'Не вдалося показати друковане видання: {reason}.',
  'pdf.notShown': 'Не вдалося показати друковане видання. Спробуйте ще раз.',
};
/** The Ukrainian catalogue's part for a book's print edition opened from the library. */
export default pdf;
