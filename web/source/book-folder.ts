// Reading a book source folder for compiling: the chapters in reading order (with a
// reason for each file that looks like a chapter but cannot be one) and the three
// configuration files.
import type { SourceFile } from '../history/context';
import type { BookFs, FolderEntry } from './book-fs';

/** A file in chapters/ that was not read as a chapter, and why. */
export interface SkippedFile {
  readonly path: string;
  readonly kind: 'folder' | 'not-md' | 'unreadable';
  readonly detail?: string;
}

/** What a book folder holds for the compiler. */
export interface BookFolder {
  readonly dir: string;
  readonly fs: BookFs;
  readonly manifest?: SourceFile;
  readonly graph?: SourceFile;
  readonly lock?: SourceFile;
  readonly chapters: readonly SourceFile[];
  readonly skipped: readonly SkippedFile[];
}

/** Extensions of Markdown files written under another name than ".md". */
const OTHER_MARKDOWN = new Set(['md', 'markdown', 'mdown', 'mkdn', 'mkd', 'mdx', 'myst']);

/** Reading order: file names compared by UTF-16 code units. */
export const byCodeUnits = (a: string, b: string): number => (a < b ? -1 : a > b ? 1 : 0);

async function optional(fs: BookFs, path: string): Promise<SourceFile | undefined> {
  const content = await fs.readText(path);
  return content === undefined ? undefined : { path, content };
}

function messageOf(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

/** What one entry of chapters/ gives: a chapter, a skipped record, or nothing. */
async function readEntry(fs: BookFs, entry: FolderEntry): Promise<SourceFile | SkippedFile | undefined> {
  const name = entry.name;
  if (name.startsWith('.')) return undefined;
  const path = `chapters/${name}`;
  const isMd = name.endsWith('.md');
  if (entry.kind === 'link' && entry.target === 'missing') {
    return isMd
      ? { path, kind: 'unreadable', detail: 'it is a symbolic link to a file that does not exist' }
      : undefined;
  }
  const kind = entry.kind === 'link' ? entry.target : entry.kind;
  if (kind === 'dir') return name === '__pycache__' ? undefined : { path, kind: 'folder' };
  if (!isMd) {
    const dot = name.lastIndexOf('.');
    return dot > 0 && OTHER_MARKDOWN.has(name.slice(dot + 1).toLowerCase()) ? { path, kind: 'not-md' } : undefined;
  }
  if (kind !== 'file') return { path, kind: 'unreadable', detail: 'it is not a regular file' };
  try {
    const content = await fs.readText(path);
    return content === undefined ? { path, kind: 'unreadable', detail: 'it is no longer there' } : { path, content };
  } catch (e) {
    return { path, kind: 'unreadable', detail: messageOf(e) };
  }
}

/**
 * Reads the folder's chapters and configuration. One chapter that cannot be read never
 * fails the whole read: it becomes a skipped entry.
 */
export async function readBookFolder(dir: string, fs: BookFs): Promise<BookFolder> {
  const entries = [...((await fs.list('chapters')) ?? [])].sort((a, b) => byCodeUnits(a.name, b.name));
  const configs = Promise.all([optional(fs, 'book.yml'), optional(fs, 'graph.yml'), optional(fs, 'fenn.lock')]);
  // Each entry becomes a chapter, a skipped record or nothing; the texts are read at once
  // and put back in reading order.
  const outcomes = await Promise.all(entries.map((entry) => readEntry(fs, entry)));
  const chapters = outcomes.flatMap((o) => (o && 'content' in o ? [o] : []));
  const skipped = outcomes.flatMap((o) => (o && 'kind' in o ? [o] : []));
  const [manifest, graph, lock] = await configs;
  return {
    dir,
    fs,
    chapters,
    skipped,
    ...(manifest ? { manifest } : {}),
    ...(graph ? { graph } : {}),
    ...(lock ? { lock } : {}),
  };
}
