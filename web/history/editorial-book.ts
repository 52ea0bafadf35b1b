// A book folder read for an editorial or history act: the compiled book, the editorial record
// and the state listing, and the chapter a user names found in that listing.
import { compileBookCached, compileInputOf } from '../source/book';
import { type BookFolder, readBookFolder } from '../source/book-folder';
import type { CompiledBook } from '../source/book';
import type { EditorialContext } from './editorial-context';
import { EditorialRefusal } from './editorial-errors';
import { type EditorialRecord, readEditorialRecord } from './editorial-record';
import { type ChapterRow, type EditorialListing, editorialState } from './editorial-state';

/** A book as the acts read it. */
export interface EditorialBook {
  readonly files: BookFolder;
  readonly book: CompiledBook;
  readonly record: EditorialRecord;
  readonly model: EditorialListing;
}

/** Reads and compiles the folder with its editorial record and listing. */
export async function readEditorialBook(context: EditorialContext): Promise<EditorialBook> {
  const files = await readBookFolder(context.dir, context.fs);
  const book = compileBookCached(compileInputOf(files));
  const record = await readEditorialRecord(context.dir, context.fs);
  const model = await editorialState({
    folder: context.dir,
    record,
    git: context.git,
    ...(book.manifest ? { manifest: book.manifest } : {}),
    chapters: book.chapters,
    sources: new Map(files.chapters.map((c) => [c.path, c.content])),
  });
  return { files, book, record, model };
}

/** The chapter id of a name: without a leading chapters/ and a trailing .md, in NFC. */
export function chapterIdOf(name: string): string {
  const trimmed = name.trim().replace(/^chapters\//, '');
  return (trimmed.endsWith('.md') ? trimmed.slice(0, -3) : trimmed).normalize('NFC');
}

/** Why a text cannot name a chapter file, or nothing. */
export function chapterNameProblem(text: string): string | undefined {
  if (text.trim() === '') return 'it is empty';
  if (/[/\\]/.test(text)) return 'it holds a slash, and a chapter is a file directly in chapters/';
  if (text.startsWith('.')) return 'it starts with a dot, and fenn skips hidden files';
  // eslint-disable-next-line no-control-regex
  if (/[<>:"|?*\u0000-\u001f\u007f]/.test(text))
    return 'it holds a character a file name cannot have on every system (< > : " | ? * or a control character)';
  if (/^\s|[\s.]$/.test(text)) return 'it starts or ends with a space, or ends with a dot';
  return undefined;
}

/** The listing's chapter a name names, or the refusal that lists the ids there are. */
export function findChapter(model: EditorialListing, name: string): ChapterRow {
  const id = chapterIdOf(name);
  const row = model.chapters.find((c) => c.id === id);
  if (row) return row;
  const ids = model.chapters.map((c) => c.id);
  throw new EditorialRefusal(
    `the book has no chapter ${id}`,
    ids.length === 0
      ? "add the chapter's file, or list it in editorial/status.yml"
      : `name a chapter by its file name without .md: ${ids.slice(0, 6).join(', ')}${ids.length > 6 ? ', ...' : ''}`,
    'request',
  );
}
