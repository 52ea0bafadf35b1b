// The editorial and history operations bound to the editor window's folder, added to the
// editor's backend, and the editorial state the outline and the margin read: every chapter and
// labelled section with its state and comments, the placed threads, who you are and the sync.
import type { EditorialState, ThreadStatus } from '../editorial/names';
import { type EditorBackend, extendBackend } from '../editor/backend';
import { type ChapterAtVersion, chapterAtVersion } from '../editor/editor-model';
import { toClientError } from '../editor/errors';
import { readEditorialBook } from '../history/editorial-book';
import type { ThreadAnchor } from '../history/editorial-comments';
import type { EditorialContext } from '../history/editorial-context';
import {
  type AnswerAction,
  type PlacedThread,
  type StatusResult,
  type ThreadResult,
  addComment,
  answer,
  identity,
  placedThreads,
  setIdentity,
  setStatus,
} from '../history/editorial-ops';
import type { Versioning } from '../history/editorial-record';
import type { ChapterRow } from '../history/editorial-state';
import { type SyncState, syncState } from '../history/editorial-sync';
import {
  type ChapterHistory,
  type CompareResult,
  type SaveResult,
  bringBack,
  compare,
  history,
  save,
  startHistory,
  startHistoryText,
} from '../history/history-ops';
import { type ImportResult, importReview } from '../history/review-import';
import { type UnitDiff, unitDiff } from '../history/unit-diff';

/** Who the author is, and whether book.yml names them an approver. */
export interface EditorialYou {
  readonly name: string;
  readonly email: string;
  readonly approver: boolean;
}

/** The editorial state of the folder as the outline and the margin show it. */
export interface EditorialView {
  readonly title: string;
  readonly bookId: string | undefined;
  readonly you: EditorialYou | undefined;
  readonly approvers: readonly string[];
  readonly versioning: Versioning['kind'];
  readonly git: 'built-in';
  readonly chapters: readonly ChapterRow[];
  /** The counts of the whole book's own comments by status. */
  readonly bookComments: Readonly<Record<ThreadStatus, number>>;
  readonly threads: readonly PlacedThread[];
  readonly sync: SyncState | undefined;
}

/** Two versions of a chapter compiled as pages, with their blocks paired. */
export interface RenderedComparison {
  readonly before: ChapterAtVersion;
  readonly after: ChapterAtVersion;
  readonly units: UnitDiff;
}

/** What a reply request carries. */
export interface AnswerRequest {
  readonly action: AnswerAction;
  readonly body?: string;
  readonly commit?: string;
}

/** The editorial operations the views call. */
export interface EditorialOps {
  editorialState(): Promise<EditorialView>;
  history(chapter: string): Promise<ChapterHistory>;
  save(message: string, name?: string): Promise<SaveResult>;
  bringBack(chapter: string, version: string): Promise<SaveResult>;
  compare(chapter: string, from: string, to?: string): Promise<CompareResult>;
  compareRendered(chapter: string, from: string, to: string): Promise<RenderedComparison>;
  setStatus(
    chapter: string,
    section: string | undefined,
    state: EditorialState,
    options?: { thesis?: string; leaveOpen?: boolean },
  ): Promise<StatusResult>;
  addComment(request: { chapter: string; anchor?: ThreadAnchor; body: string }): Promise<ThreadResult>;
  answer(id: string, request: AnswerRequest): Promise<ThreadResult>;
  importReview(fileName: string, text: string): Promise<ImportResult>;
  setIdentity(name: string, email: string): Promise<{ message: string }>;
  startHistory(): Promise<string>;
  /** Only where the folder's Git reaches a remote; the window's does not. */
  sync?(): Promise<SyncState>;
}

/** The editor's backend with the editorial operations. */
export type EditorialBackend = EditorBackend & EditorialOps;

/** The editorial state of a folder. */
export async function editorialView(context: EditorialContext): Promise<EditorialView> {
  const loaded = await readEditorialBook(context);
  const approvers = loaded.book.manifest?.approvers ?? [];
  const who = await identity(context).catch(() => undefined);
  const versioning = loaded.model.versioning.kind;
  return {
    title: loaded.book.manifest?.title ?? '',
    bookId: loaded.book.manifest?.id,
    you: who ? { ...who, approver: approvers.includes(who.name) } : undefined,
    approvers,
    versioning,
    git: 'built-in',
    chapters: loaded.model.chapters,
    bookComments: loaded.model.book,
    threads: placedThreads(loaded),
    sync: versioning === 'versioned' ? await syncState(context, { fetch: false }) : undefined,
  };
}

/** Runs an operation and turns its refusal into the window's error. */
async function client<T>(work: () => Promise<T>): Promise<T> {
  try {
    return await work();
  } catch (e) {
    throw toClientError(e);
  }
}

const EXTENDED = new WeakMap<EditorBackend, EditorialBackend>();

/**
 * The editor's backend with the editorial operations bound to its folder (one per backend). An
 * operation the base already offers is kept, so the editor's own wins where both have one.
 */
export function editorialBackend(base: EditorBackend): EditorialBackend {
  const known = EXTENDED.get(base);
  if (known) return known;
  const context: EditorialContext = { dir: base.context.dir, git: base.context.git, fs: base.context.fs };
  const ops: EditorialOps = {
    editorialState: () => client(() => editorialView(context)),
    history: (chapter) => client(() => history(context, chapter)),
    save: (message, name) => client(() => save(context, message, name)),
    bringBack: (chapter, version) => client(() => bringBack(context, chapter, version)),
    compare: (chapter, from, to) => client(() => compare(context, chapter, from, to)),
    compareRendered: (chapter, from, to) =>
      client(async () => {
        const operation = { ...base.context };
        const [before, after] = await Promise.all([
          chapterAtVersion(operation, chapter, from),
          chapterAtVersion(operation, chapter, to),
        ]);
        return { before, after, units: unitDiff(before.content, after.content) };
      }),
    setStatus: (chapter, section, state, options = {}) =>
      client(() => setStatus(context, chapter, section, state, options)),
    addComment: (request) => client(() => addComment(context, request)),
    answer: (id, request) => client(() => answer(context, id, request)),
    importReview: (fileName, text) => client(() => importReview(context, fileName, text)),
    setIdentity: (name, email) => client(() => setIdentity(context, name, email)),
    startHistory: () => client(async () => startHistoryText(await startHistory(context))),
  };
  const own = Object.fromEntries(
    Object.entries(ops).filter(([name]) => typeof (base as Record<string, unknown>)[name] !== 'function'),
  );
  const extended = extendBackend(base, own) as EditorialBackend;
  EXTENDED.set(base, extended);
  return extended;
}
