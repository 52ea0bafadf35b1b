// Reading a book source folder for compiling: the chapters in reading order (with a
// reason for each file that looks like a chapter but cannot be one) and the three
// configuration files.
import type { SourceFile } from '../history/context';
import type { BookFs } from './book-fs';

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

/**
 * Reads the folder's chapters and configuration. One chapter that cannot be read never
 * fails the whole read: it becomes a skipped entry.
 */
export async function readBookFolder(dir: string, fs: BookFs): Promise<BookFolder> {
  const entries = [...((await fs.list('chapters')) ?? [])].sort((a, b) => byCodeUnits(a.name, b.name));
  const chapters: SourceFile[] = [];
  const skipped: SkippedFile[] = [];
  for (const entry of entries) {
    const name = entry.name;
    if (name.startsWith('.')) continue;
    const path = `chapters/${name}`;
    const isMd = name.endsWith('.md');
    if (entry.kind === 'link' && entry.target === 'missing') {
      if (isMd) skipped.push({ path, kind: 'unreadable', detail: 'it is a symbolic link to a file that does not exist' });
      continue;
    }
    const kind = entry.kind === 'link' ? entry.target : entry.kind;
    if (kind === 'dir') {
      if (name !== '__pycache__') skipped.push({ path, kind: 'folder' });
      continue;
    }
    if (!isMd) {
      const dot = name.lastIndexOf('.');
      if (dot > 0 && OTHER_MARKDOWN.has(name.slice(dot + 1).toLowerCase())) skipped.push({ path, kind: 'not-md' });
      continue;
    }
    if (kind !== 'file') {
      skipped.push({ path, kind: 'unreadable', detail: 'it is not a regular file' });
      continue;
    }
    try {
      const content = await fs.readText(path);
      if (content === undefined) skipped.push({ path, kind: 'unreadable', detail: 'it is no longer there' });
      else chapters.push({ path, content });
    } catch (e) {
      skipped.push({ path, kind: 'unreadable', detail: messageOf(e) });
    }
  }
  const [manifest, graph, lock] = await Promise.all([optional(fs, 'book.yml'), optional(fs, 'graph.yml'), optional(fs, 'fenn.lock')]);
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
