// The name of the preview's own profile of a book, apart from every learner profile.

/** The preview's profile name of a book: preview- and the id in lower-case kebab form, at most 64 characters. */
export function previewProfileName(bookId: string): string {
  const slug =
    bookId
      .toLowerCase()
      .replace(/[^a-z0-9]+/g, '-')
      .replace(/^-+|-+$/g, '') || 'book';
  return `preview-${slug}`.slice(0, 64).replace(/-+$/, '');
}
