// The editor window's backend: the editor's operations bound to the window's folder, their
// refusals turned into the errors the window shows, and the folder watch turned into change
// notifications. Panels built on the editor add their own operations to it with `extend`.
import type { Diagnostic } from '../history/diagnostic';
import { type PlacedThread, placedThreads } from '../history/editorial-ops';
import { type ChangeNotice, changeNotices, type OwnWrites } from './change-notice';
import {
  type ChapterAtVersion,
  type ChapterEntry,
  type ChapterText,
  type CompareRendered,
  chapterAtVersion,
  compareRendered,
  chapterIdOf,
  loadEditorModel,
  type OperationContext,
  type RenderedDraft,
  render,
  type SavedText,
  source,
  writeSource,
} from './editor-model';
import { type DraftRenderer, createDraftRenderer } from './draft-renderer';
import { toClientError } from './errors';
import { type AddedLabel, addLabel, checkLabel, type LabelCheck, type LabelPlan, planLabel } from './section-labels';
import type { SourceHost } from './source-host';

/** Who the author is in Git, and whether they may approve. */
export interface EditorIdentity {
  readonly name: string;
  readonly email: string;
  readonly approver: boolean;
}

/** The versioning of the folder: in a Git repository or not. */
export type Versioning = 'versioned' | 'not-versioned' | 'no-git' | 'off';

const threadCount = (counts: Readonly<Record<string, number>>) => Object.values(counts).reduce((a, b) => a + b, 0);

/** The editor's state as the window shows it. */
export interface EditorState {
  readonly bookId: string | undefined;
  readonly title: string;
  readonly you: EditorIdentity | undefined;
  readonly approvers: readonly string[];
  readonly versioning: Versioning;
  readonly git: 'built-in';
  readonly chapters: readonly ChapterEntry[];
  /** How many comment threads are on the book as a whole. */
  readonly bookComments: number;
  readonly threads: readonly PlacedThread[];
  readonly statusFile: boolean;
  readonly sync?: { readonly kind: 'no-network'; readonly ahead: 0; readonly behind: 0 };
  readonly diagnostics?: readonly Diagnostic[];
}

/** The window's backend. */
export interface EditorBackend {
  readonly context: OperationContext;
  state(): Promise<EditorState>;
  source(chapter: string): Promise<ChapterText>;
  writeSource(chapter: string, text: string, stamp: string, force?: boolean): Promise<SavedText>;
  render(chapter: string, text: string): Promise<RenderedDraft>;
  chapterAtVersion(chapter: string, version: string): Promise<ChapterAtVersion>;
  compareRendered(chapter: string, from: string, to: string): Promise<CompareRendered>;
  planLabel(chapter: string, line: number): Promise<LabelPlan>;
  checkLabel(chapter: string, line: number, label: string): Promise<LabelCheck>;
  addLabel(chapter: string, line: number, label: string, stamp?: string): Promise<AddedLabel>;
  /** Subscribes to change notifications (the first starts the folder watch); answers the unsubscribe. */
  onChange(listener: (notice: ChangeNotice) => void): () => void;
  reloadBook(): void;
  /** Told while a text is being written in the window; the application's backend has none. */
  editing?(active: boolean, what?: string): void;
  readonly [more: string]: unknown;
}

/** Runs an operation and turns its refusal into the window's error. */
async function client<T>(work: () => Promise<T>): Promise<T> {
  try {
    return await work();
  } catch (e) {
    throw toClientError(e);
  }
}

/** The editor state of a folder: its editorial listing and threads, Git's identity and versioning. */
export async function editorState(context: OperationContext): Promise<EditorState> {
  const loaded = await loadEditorModel(context.dir, context.git, context.fs);
  const who = await context.git.identity(context.dir).catch(() => undefined);
  const statusFile = (await context.fs.kind('editorial/status.yml').catch(() => undefined)) === 'file';
  const manifest = loaded.book.manifest;
  const approvers = manifest?.approvers ?? [];
  const versioning = loaded.model.versioning.kind;
  return {
    bookId: manifest?.id,
    title: manifest?.title ?? '',
    you: who ? { ...who, approver: approvers.includes(who.name) } : undefined,
    approvers,
    versioning,
    git: 'built-in',
    chapters: loaded.model.chapters,
    bookComments: threadCount(loaded.model.book),
    threads: placedThreads(loaded),
    statusFile,
    ...(versioning === 'versioned'
      ? { sync: { kind: 'no-network' as const, ahead: 0 as const, behind: 0 as const } }
      : {}),
  };
}

/**
 * Makes the window's backend over its source host; `reload` reloads the page on a book change.
 * The live page's drafts compile through `drafts` (in a worker of their own in the window).
 */
export function editorBackend(
  host: SourceHost,
  reload: () => void,
  drafts: DraftRenderer = createDraftRenderer(),
): EditorBackend {
  const context: OperationContext = { dir: host.root, git: host.git, fs: host.fs, siblings: () => host.siblings() };
  const own: OwnWrites = new Map();
  const listeners = new Set<(notice: ChangeNotice) => void>();
  let watching: Promise<unknown> | undefined;
  const startWatch = () => {
    watching ??= host
      .watch((paths) => {
        void changeNotices(paths, own, (p) => host.fs.readText(p)).then((notices) => {
          for (const notice of notices) for (const listener of [...listeners]) listener(notice);
        });
      })
      .catch((e) => console.error('Fennwold editor: the folder cannot be watched', e));
  };
  return {
    context,
    state: () => client(() => editorState(context)),
    source: (chapter) => client(() => source(context, chapter)),
    writeSource: (chapter, text, stamp, force = false) =>
      client(async () => {
        own.set(`chapters/${chapterIdOf(chapter)}.md`, text);
        return writeSource(context, chapter, text, stamp, force);
      }),
    render: (chapter, text) => client(() => render(context, chapter, text, (input) => drafts.render(input))),
    chapterAtVersion: (chapter, version) => client(() => chapterAtVersion(context, chapter, version)),
    compareRendered: (chapter, from, to) => client(() => compareRendered(context, chapter, from, to)),
    planLabel: (chapter, line) => client(() => planLabel(context, chapter, line)),
    checkLabel: (chapter, line, label) => client(() => checkLabel(context, chapter, line, label)),
    addLabel: (chapter, line, label, stamp) => client(() => addLabel(context, chapter, line, label, stamp)),
    onChange(listener) {
      listeners.add(listener);
      startWatch();
      return () => listeners.delete(listener);
    },
    reloadBook: reload,
  };
}

/** A backend with more operations: panels built on the editor add theirs without touching the base. */
export function extendBackend<T extends Record<string, unknown>>(base: EditorBackend, more: T): EditorBackend & T {
  return Object.assign(Object.create(base) as EditorBackend, more) as EditorBackend & T;
}
