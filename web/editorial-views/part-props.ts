// What the editorial panels are given by the editor root they are drawn in.
import type { EditorBackend, EditorState } from '../editor/backend';
import type { PartPanel } from '../editor/editor-layout';

/** The editor root's properties the editorial panels use. */
export interface EditorialPartProps {
  readonly backend: EditorBackend;
  /** The editor state: the editorial listing, the threads, who you are; undefined while it loads. */
  readonly state: EditorState | undefined;
  readonly stateError: string | undefined;
  /** The chapter the page shows. */
  readonly chapter: { readonly id: string } | undefined;
  /** Grows by one after every successful action. */
  readonly versions: number;
  /** Runs an action through the root's queue: its message shows as done, its refusal as refused. */
  act(work: () => Promise<string | void>, onFailure?: (e: unknown) => void): Promise<void>;
  /** The reader's address of a chapter. */
  routeOf(chapterId: string): string;
  /** Opens the edit layer of a chapter. */
  editText(chapterId: string): void;
  /** The panel the part is drawn in, as the root's one layout of the window has it. */
  readonly panel: PartPanel;
}
