// The editorial and history operations bound to the editor window's folder, added to the
// editor's backend for the outline and the margin.
import type { EditorialState } from '../editorial/names';
import { type EditorBackend, extendBackend } from '../editor/backend';
import { toClientError } from '../editor/errors';
import type { ThreadAnchor } from '../history/editorial-comments';
import type { EditorialContext } from '../history/editorial-context';
import {
  type AnswerAction,
  type StatusResult,
  type ThreadResult,
  addComment,
  answer,
  setIdentity,
  setStatus,
} from '../history/editorial-ops';
import type { SyncState } from '../history/editorial-sync';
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

/** What a reply request carries. */
export interface AnswerRequest {
  readonly action: AnswerAction;
  readonly body?: string;
  readonly commit?: string;
}

/** The editorial operations the views call. */
export interface EditorialOps {
  history(chapter: string): Promise<ChapterHistory>;
  save(message: string, name?: string): Promise<SaveResult>;
  bringBack(chapter: string, version: string): Promise<SaveResult>;
  compare(chapter: string, from: string, to?: string): Promise<CompareResult>;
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
    history: (chapter) => client(() => history(context, chapter)),
    save: (message, name) => client(() => save(context, message, name)),
    bringBack: (chapter, version) => client(() => bringBack(context, chapter, version)),
    compare: (chapter, from, to) => client(() => compare(context, chapter, from, to)),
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
