// The file name of a book's print edition, made from the book's title.

/** The MIME type of the print edition. */
export const PDF_TYPE = 'application/pdf';

/** "Élan vital: 2nd edition" gives "elan-vital-2nd-edition.pdf"; "book.pdf" when nothing of the title is left. */
export function printEditionFileName(title: string): string {
  const stem = title
    .normalize('NFKD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '')
    .slice(0, 80);
  return (stem || 'book') + '.pdf';
}
