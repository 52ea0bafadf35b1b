// The code editor (loaded on demand): CodeMirror with Python, the reader's keys (run, stop,
// four-space indentation, Escape then Tab to leave) and the reader's look.
import { minimalSetup } from 'codemirror';
import { python } from '@codemirror/lang-python';
import {
  Annotation,
  Compartment,
  EditorSelection,
  EditorState,
  Prec,
  Transaction,
  type ChangeSpec,
} from '@codemirror/state';
import {
  EditorView,
  highlightActiveLine,
  highlightActiveLineGutter,
  keymap,
  lineNumbers,
  type KeyBinding,
} from '@codemirror/view';
import type { CodeEditor, CreateEditorOptions } from './editor-types';
import { dedentWidth, newLineIndent, selectedLines, tabSpaces, INDENT } from './indent';
import { addSyntaxColours } from './syntax-colours';

/** Marks a change the program made, so the learner's change listener leaves it alone. */
const programChange = Annotation.define<boolean>();

const MODIFIERS = new Set(['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock', 'Fn', 'OS']);

function linesOf(view: EditorView): number[] {
  const { state } = view;
  return selectedLines(state.doc.toString(), state.selection.ranges).map((n) => n + 1);
}

function indentLines(view: EditorView, evenEmpty: boolean): boolean {
  const lines = linesOf(view);
  const changes: ChangeSpec[] = [];
  for (const n of lines) {
    const line = view.state.doc.line(n);
    if (line.length > 0 || (evenEmpty && lines.length === 1))
      changes.push({ from: line.from, insert: ' '.repeat(INDENT) });
  }
  view.dispatch({ changes, userEvent: 'input.indent' });
  return true;
}

function dedentLines(view: EditorView): boolean {
  const changes: ChangeSpec[] = [];
  for (const n of linesOf(view)) {
    const line = view.state.doc.line(n);
    const width = dedentWidth(line.text);
    if (width > 0) changes.push({ from: line.from, to: line.from + width });
  }
  if (changes.length > 0) view.dispatch({ changes, userEvent: 'delete.dedent' });
  return true;
}

function tab(view: EditorView): boolean {
  const { state } = view;
  if (state.selection.ranges.every((r) => r.empty)) {
    view.dispatch(
      state.changeByRange((range) => {
        const line = state.doc.lineAt(range.head);
        const spaces = tabSpaces(range.head - line.from);
        return {
          changes: { from: range.head, insert: spaces },
          range: EditorSelection.cursor(range.head + spaces.length),
        };
      }),
      { userEvent: 'input.indent' },
    );
    return true;
  }
  return indentLines(view, false);
}

function newLine(view: EditorView): boolean {
  const { state } = view;
  view.dispatch(
    state.changeByRange((range) => {
      const line = state.doc.lineAt(range.from);
      const insert = '\n' + newLineIndent(state.doc.sliceString(line.from, range.from));
      return {
        changes: { from: range.from, to: range.to, insert },
        range: EditorSelection.cursor(range.from + insert.length),
      };
    }),
    { userEvent: 'input', scrollIntoView: true },
  );
  return true;
}

/** Editing keys that do nothing (and are not handled) in a read-only editor. */
const editing = (run: (view: EditorView) => boolean) => (view: EditorView) => !view.state.readOnly && run(view);

const THEME = EditorView.theme({
  '&': {
    fontFamily: 'var(--fenn-font-code)',
    fontSize: 'var(--fenn-code-size)',
    fontVariantLigatures: 'none',
    color: 'var(--fenn-ink)',
    backgroundColor: 'var(--fenn-surface-raised)',
    border: '1.5px solid var(--fenn-field-border)',
    borderRadius: '8px',
  },
  '&.cm-focused': { outline: '3px solid var(--fenn-focus)', outlineOffset: '2px' },
  '.cm-scroller': { fontFamily: 'inherit', lineHeight: '1.55' },
  '.cm-content': { padding: '0.55rem 0', minHeight: '4.5em', caretColor: 'var(--fenn-ink)' },
  '.cm-line': { padding: '0 0.75rem 0 0.5rem' },
  // The gutter stays put while a long line scrolls sideways under it, so it needs the editor's paper.
  '.cm-gutters': { backgroundColor: 'var(--fenn-surface-raised)', color: 'var(--fenn-ink-muted)', border: 'none' },
  '.cm-lineNumbers .cm-gutterElement': { minWidth: '2ch' },
  '.cm-activeLine': { backgroundColor: 'color-mix(in srgb, var(--fenn-accent) 7%, transparent)' },
  '.cm-activeLineGutter': { backgroundColor: 'color-mix(in srgb, var(--fenn-accent) 7%, transparent)' },
  '.cm-cursor': { borderLeft: '2px solid var(--fenn-ink)' },
  '&.cm-focused .cm-selectionBackground, .cm-selectionBackground, .cm-content ::selection': {
    backgroundColor: 'color-mix(in srgb, var(--fenn-focus) 28%, transparent)',
  },
});

const READ_ONLY_THEME = EditorView.theme({
  '&, .cm-gutters': { backgroundColor: 'var(--fenn-surface)' },
  '&': { borderColor: 'var(--fenn-rule)' },
  '.cm-activeLine, .cm-activeLineGutter': { backgroundColor: 'transparent' },
  '.cm-cursor': { display: 'none' },
});

function readOnlyPart(readOnly: boolean) {
  return readOnly ? [EditorState.readOnly.of(true), EditorView.editable.of(true), READ_ONLY_THEME] : [];
}

/** One editor in `parent` with the reader's keys and look. */
export function createEditor({ parent, doc, readOnly, attributes, callbacks }: CreateEditorOptions): CodeEditor {
  addSyntaxColours(parent.ownerDocument);
  const readOnlyCompartment = new Compartment();
  const attributesCompartment = new Compartment();
  let tabFocus = false;
  const bindings: KeyBinding[] = [
    { key: 'Mod-Enter', run: () => (callbacks.current.onRun ? (callbacks.current.onRun(), true) : false) },
    { key: 'Mod-.', run: () => (callbacks.current.onStop ? (callbacks.current.onStop(), true) : false) },
    { key: 'Tab', run: editing(tab), shift: editing(dedentLines) },
    { key: 'Mod-]', run: editing((v) => indentLines(v, true)) },
    { key: 'Mod-[', run: editing(dedentLines) },
    { key: 'Enter', run: editing(newLine) },
  ];
  const view = new EditorView({
    parent,
    state: EditorState.create({
      doc,
      extensions: [
        minimalSetup,
        lineNumbers(),
        highlightActiveLine(),
        highlightActiveLineGutter(),
        EditorState.tabSize.of(4),
        python(),
        Prec.highest(keymap.of(bindings)),
        EditorView.domEventHandlers({
          keydown(event, view) {
            if (event.key === 'Escape') {
              tabFocus = true;
              view.setTabFocusMode(true);
              return false;
            }
            if (tabFocus && event.key !== 'Tab' && !MODIFIERS.has(event.key)) {
              tabFocus = false;
              view.setTabFocusMode(false);
            }
            return false;
          },
          blur(_event, view) {
            if (!tabFocus) return false;
            tabFocus = false;
            view.setTabFocusMode(false);
            return false;
          },
        }),
        THEME,
        readOnlyCompartment.of(readOnlyPart(readOnly)),
        attributesCompartment.of(EditorView.contentAttributes.of({ ...attributes })),
        EditorView.updateListener.of((update) => {
          if (!update.docChanged) return;
          if (update.transactions.some((t) => t.annotation(programChange))) return;
          callbacks.current.onChange?.(update.state.doc.toString());
        }),
      ],
    }),
  });
  return {
    getValue: () => view.state.doc.toString(),
    setValue(text, addToHistory) {
      const old = view.state.doc.toString();
      if (old === text) return;
      const head = Math.min(view.state.selection.main.head, text.length);
      view.dispatch({
        changes: { from: 0, to: old.length, insert: text },
        selection: EditorSelection.cursor(head),
        annotations: [programChange.of(true), ...(addToHistory ? [] : [Transaction.addToHistory.of(false)])],
      });
    },
    focus: () => view.focus(),
    reconfigure(nextReadOnly, nextAttributes) {
      view.dispatch({
        effects: [
          readOnlyCompartment.reconfigure(readOnlyPart(nextReadOnly)),
          attributesCompartment.reconfigure(EditorView.contentAttributes.of({ ...nextAttributes })),
        ],
      });
    },
    destroy: () => view.destroy(),
  };
}
