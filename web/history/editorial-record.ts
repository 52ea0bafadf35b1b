// The editorial files of a book folder read together: the status file, every chapter's comment
// file and the outlines, with their findings; and whether the folder's history is kept in Git.
import { EDITORIAL_COMMENTS_FOLDER, EDITORIAL_OUTLINES_FOLDER, EDITORIAL_STATUS_FILE } from '../editorial/names';
import type { BookFs } from '../source/book-fs';
import { type Diagnostic, diagnostic } from './diagnostic';
import { type Thread, readCommentFile } from './editorial-comments';
import { type ChapterStatus, readStatusFile } from './editorial-status';
import type { GitOps } from './git-ops';

/** Everything under editorial/ as records, and what was wrong with it. */
export interface EditorialRecord {
  /** The chapters of the status file, or undefined when it could not be read. */
  readonly status?: readonly ChapterStatus[];
  readonly hasStatusFile: boolean;
  /** Comment threads by chapter id (NFC), with the file they came from. */
  readonly comments: ReadonlyMap<string, { readonly file: string; readonly threads: readonly Thread[] }>;
  /** Chapter ids (NFC) that have an outline file. */
  readonly outlines: ReadonlySet<string>;
  readonly diagnostics: readonly Diagnostic[];
}

/** Whether and how the book folder's history is kept. */
export type Versioning =
  | { readonly kind: 'off' }
  | { readonly kind: 'not-versioned' }
  | { readonly kind: 'no-git' }
  | { readonly kind: 'versioned'; readonly root: string; readonly head?: string };

// Files of a listed folder with the given ending, hidden ones left out, sorted by name.
async function filesEnding(fs: BookFs, folder: string, ending: string): Promise<string[]> {
  const entries = (await fs.list(folder)) ?? [];
  return entries
    .filter((e) => e.kind === 'file' && !e.name.startsWith('.') && e.name.endsWith(ending))
    .map((e) => e.name)
    .sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
}

/** Reads editorial/status.yml, editorial/comments/*.yml and editorial/outlines/*.md; never throws on their content. */
export async function readEditorialRecord(_folder: string, fs: BookFs): Promise<EditorialRecord> {
  const diagnostics: Diagnostic[] = [];
  const statusText = await fs.readText(EDITORIAL_STATUS_FILE);
  let status: readonly ChapterStatus[] | undefined;
  if (statusText !== undefined) {
    const read = readStatusFile({ path: EDITORIAL_STATUS_FILE, content: statusText });
    status = read.status;
    diagnostics.push(...read.diagnostics);
  }
  const comments = new Map<string, { file: string; threads: readonly Thread[] }>();
  const owner = new Map<string, string>();
  for (const name of await filesEnding(fs, EDITORIAL_COMMENTS_FOLDER, '.yml')) {
    const path = `${EDITORIAL_COMMENTS_FOLDER}/${name}`;
    const content = await fs.readText(path);
    if (content === undefined) continue;
    const read = readCommentFile({ path, content });
    diagnostics.push(...read.diagnostics);
    const kept: Thread[] = [];
    for (const thread of read.threads ?? []) {
      const earlier = owner.get(thread.id);
      if (earlier !== undefined) {
        diagnostics.push(
          diagnostic({
            severity: 'error',
            rule: 'comment-id-duplicate',
            file: path,
            message: `comment ${thread.id} has the id of a comment in ${earlier}`,
            ...(thread.line !== undefined ? { line: thread.line } : {}),
            fix: 'give one of them another id: ids are unique in the book',
          }),
        );
        continue;
      }
      owner.set(thread.id, path);
      kept.push(thread);
    }
    comments.set(name.slice(0, -'.yml'.length).normalize('NFC'), { file: path, threads: kept });
  }
  const outlines = new Set(
    (await filesEnding(fs, EDITORIAL_OUTLINES_FOLDER, '.md')).map((n) => n.slice(0, -'.md'.length).normalize('NFC')),
  );
  return {
    ...(status ? { status } : {}),
    hasStatusFile: statusText !== undefined,
    comments,
    outlines,
    diagnostics,
  };
}

/** One chapter's threads, or none. */
export function commentThreads(record: EditorialRecord, chapterId: string): readonly Thread[] {
  return record.comments.get(chapterId.normalize('NFC'))?.threads ?? [];
}

/** Whether the folder lies in a Git work tree, and its head when it does. */
export async function versioningOf(folder: string, git: GitOps | undefined | false): Promise<Versioning> {
  if (!git) return { kind: 'off' };
  const root = await git.workTree(folder);
  if (root === undefined) return git.available() ? { kind: 'not-versioned' } : { kind: 'no-git' };
  const head = await git.head(folder);
  return head === undefined ? { kind: 'versioned', root } : { kind: 'versioned', root, head };
}
