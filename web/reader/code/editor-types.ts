// What a code field needs of the editor module: one editor in an element, with the reader's keys.

/** The owner's callbacks, read at the moment of each event. */
export interface EditorCallbacks {
  onRun?: () => void;
  onStop?: () => void;
  onChange?: (text: string) => void;
}

/** How an editor is made. */
export interface CreateEditorOptions {
  readonly parent: HTMLElement;
  readonly doc: string;
  readonly readOnly: boolean;
  /** Attributes of the editable element (its label, its id, …). */
  readonly attributes: Readonly<Record<string, string>>;
  /** A holder whose current value gives the callbacks. */
  readonly callbacks: { current: EditorCallbacks };
}

/** One editor on the page. */
export interface CodeEditor {
  getValue(): string;
  /** Replaces the text; the learner's undo reaches it only when `addToHistory`. */
  setValue(text: string, addToHistory: boolean): void;
  focus(): void;
  reconfigure(readOnly: boolean, attributes: Readonly<Record<string, string>>): void;
  destroy(): void;
}

/** The lazily loaded editor module. */
export interface CodeEditorModule {
  createEditor(options: CreateEditorOptions): CodeEditor;
}
