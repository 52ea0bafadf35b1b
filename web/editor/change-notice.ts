// What a batch of changed paths in the book folder means to the editor window: editorial files
// changed, or the book's own files, and whether every one of those holds exactly the text this
// window last saved there (its own save, seen coming back through the folder watch).

/** One change notification of the editor window. */
export type ChangeNotice =
  { readonly kind: 'editorial' } | { readonly kind: 'book'; readonly files: readonly string[]; readonly self: boolean };

/** The texts this window last wrote, by book-relative path; an own change is forgotten once seen. */
export type OwnWrites = Map<string, string>;

/** The notices of one batch: "editorial" when any path is under editorial/, "book" for the rest. */
export async function changeNotices(
  paths: readonly string[],
  own: OwnWrites,
  readText: (path: string) => Promise<string | undefined>,
): Promise<ChangeNotice[]> {
  const notices: ChangeNotice[] = [];
  const book = paths.filter((p) => p.split('/')[0] !== 'editorial');
  if (book.length < paths.length) notices.push({ kind: 'editorial' });
  if (book.length === 0) return notices;
  let self = true;
  for (const path of book) {
    const wrote = own.get(path);
    let mine = false;
    if (wrote !== undefined) {
      try {
        mine = (await readText(path)) === wrote;
      } catch {
        mine = false;
      }
    }
    if (mine) own.delete(path);
    else self = false;
  }
  notices.push({ kind: 'book', files: book, self });
  return notices;
}
