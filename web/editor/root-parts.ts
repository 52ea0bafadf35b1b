// The places in the editor root where panels built on the editor put their parts: the outline at
// the left, the margin at the right, and dialogs over the window. The root draws whatever is set
// here; a panel replaces a part by setting it before the root mounts.
import type { ComponentType } from 'preact';
import type { EditorBackend, EditorState } from './backend';
import type { ChapterEntry } from './editor-model';
import type { PartPanel } from './editor-layout';
import { BookOutline } from '../editorial-views/book-outline';
import { EditorialMargin } from '../editorial-views/editorial-margin';

/** What every part of the root is given. */
export interface RootPartProps {
  readonly backend: EditorBackend;
  /** The editor state, or undefined while it loads. */
  readonly state: EditorState | undefined;
  /** Why the state could not be read, when it could not. */
  readonly stateError: string | undefined;
  /** The chapter the page shows, with its editorial entry. */
  readonly chapter: ChapterEntry | undefined;
  /** Grows by one after every successful action (a history view refreshes on it). */
  readonly versions: number;
  /** Runs an action through the root's queue: its message shows as done, its refusal as refused. */
  act(work: () => Promise<string | void>, onFailure?: (e: unknown) => void): Promise<void>;
  /** The reader's address of a chapter (its hash route). */
  routeOf(chapterId: string): string;
  /** Opens the edit layer of a chapter. */
  editText(chapterId: string): void;
  /** Shows a notice in the margin or as a toast. */
  notify(kind: 'done' | 'refused' | 'info', text: string): void;
  /** The panel the part is drawn in: its mode, kept by the root for the whole window. */
  readonly panel: PartPanel;
}

/** The parts the root draws. */
export interface RootParts {
  outline?: ComponentType<RootPartProps>;
  margin?: ComponentType<RootPartProps>;
  /** Dialogs over the window stand in no panel. */
  dialogs: ComponentType<Omit<RootPartProps, 'panel'>>[];
}

/** The window's parts: the book outline with the editorial controls, and the comments and history margin. */
export const ROOT_PARTS: RootParts = { outline: BookOutline, margin: EditorialMargin, dialogs: [] };
