// The source text editor itself, loaded on demand: CodeMirror with its minimal setup, line
// numbers, a gutter of the checks' marks, line wrapping, Ctrl+S to save and the window's look.
import { minimalSetup } from 'codemirror';
import { Annotation, RangeSet, StateEffect, StateField, type Extension } from '@codemirror/state';
import {
  Decoration,
  type DecorationSet,
  EditorView,
  gutter,
  GutterMarker,
  highlightActiveLine,
  highlightActiveLineGutter,
  keymap,
  lineNumbers,
} from '@codemirror/view';
import { type Mark, mergeMarks, type MarkSeverity } from './marks';

/** What the editor tells its owner. */
export interface SourceEditorCallbacks {
  /**
   * The author changed the text. The text itself is read with `getValue` when it is needed: a
   * keystroke in a long chapter must not copy the whole document.
   */
  onEdit?(): void;
  onSave?(): void;
}

/** The handle of one source editor. */
export interface SourceEditorHandle {
  getValue(): string;
  setValue(text: string): void;
  focus(): void;
  goToLine(n: number): void;
  setMarks(marks: readonly Mark[]): void;
  destroy(): void;
}

/** How a source editor is made. */
export interface SourceEditorOptions {
  readonly parent: HTMLElement;
  readonly doc: string;
  readonly attributes?: Readonly<Record<string, string>>;
  readonly callbacks?: SourceEditorCallbacks;
}

const programChange = Annotation.define<boolean>();
const setMarksEffect = StateEffect.define<readonly Mark[]>();

class MarkMarker extends GutterMarker {
  constructor(
    readonly severity: MarkSeverity,
    readonly message: string,
  ) {
    super();
  }
  eq(other: MarkMarker) {
    return other.severity === this.severity && other.message === this.message;
  }
  toDOM() {
    const span = document.createElement('span');
    span.className = `cm-fenn-mark cm-fenn-mark--${this.severity}`;
    span.title = this.message;
    span.textContent = this.severity === 'error' ? '●' : '▲';
    span.setAttribute('aria-hidden', 'true');
    return span;
  }
}

class SpacerMarker extends GutterMarker {
  toDOM() {
    const span = document.createElement('span');
    span.className = 'cm-fenn-mark-spacer';
    span.textContent = '●';
    return span;
  }
}

interface MarksValue {
  readonly gutter: RangeSet<GutterMarker>;
  readonly lines: DecorationSet;
}

const EMPTY: MarksValue = { gutter: RangeSet.empty, lines: Decoration.none };

const marksField = StateField.define<MarksValue>({
  create: () => EMPTY,
  update(value, tr) {
    let next: MarksValue = tr.docChanged
      ? { gutter: value.gutter.map(tr.changes), lines: value.lines.map(tr.changes) }
      : value;
    for (const effect of tr.effects) {
      if (!effect.is(setMarksEffect)) continue;
      const doc = tr.state.doc;
      const merged = mergeMarks(effect.value, doc.lines);
      next = {
        gutter: RangeSet.of(merged.map((m) => new MarkMarker(m.severity, m.message).range(doc.line(m.line).from))),
        lines: Decoration.set(
          merged.map((m) => Decoration.line({ class: `cm-fenn-line--${m.severity}` }).range(doc.line(m.line).from)),
        ),
      };
    }
    return next;
  },
  provide: (field) => EditorView.decorations.from(field, (v) => v.lines),
});

const marksGutter = gutter({
  class: 'cm-fenn-marks',
  markers: (view) => view.state.field(marksField).gutter,
  initialSpacer: () => new SpacerMarker(),
});

const theme = EditorView.theme({
  '&': { height: '100%', fontSize: '13.5px', backgroundColor: 'var(--fenn-paper)', color: 'var(--fenn-ink)' },
  '.cm-scroller': { fontFamily: 'var(--fenn-font-code)', lineHeight: '1.6' },
  '.cm-content': { padding: '12px 0', caretColor: 'var(--fenn-ink)' },
  '.cm-line': { padding: '0 16px 0 8px' },
  '.cm-lineNumbers .cm-gutterElement': { minWidth: '3ch' },
  '.cm-gutters': {
    backgroundColor: 'var(--fenn-surface)',
    color: 'var(--fenn-ink-muted)',
    borderRight: '1px solid var(--fenn-rule)',
  },
  '.cm-activeLine': {
    backgroundColor: 'color-mix(in srgb, var(--fenn-ed-accent, var(--fenn-accent)) 7%, transparent)',
  },
  '.cm-activeLineGutter': {
    backgroundColor: 'color-mix(in srgb, var(--fenn-ed-accent, var(--fenn-accent)) 7%, transparent)',
  },
  '.cm-fenn-marks': { width: '16px' },
  '.cm-fenn-marks .cm-gutterElement': { display: 'flex', alignItems: 'center', justifyContent: 'center' },
  '.cm-fenn-mark, .cm-fenn-mark-spacer': { fontSize: '11px', lineHeight: '1' },
  '.cm-fenn-mark-spacer': { visibility: 'hidden' },
  '.cm-fenn-mark--error': { color: '#c62828' },
  '.cm-fenn-mark--warning, .cm-fenn-mark--note': { color: '#b26a00' },
  '.cm-fenn-line--error': { backgroundColor: 'rgb(198 40 40 / 0.08)' },
  '.cm-fenn-line--warning, .cm-fenn-line--note': { backgroundColor: 'rgb(178 106 0 / 0.07)' },
  '&.cm-focused': { outline: '3px solid var(--fenn-focus)', outlineOffset: '-3px' },
  '.cm-cursor': { borderLeftWidth: '2px', borderLeftColor: 'var(--fenn-ink)' },
  '&.cm-focused .cm-selectionBackground, .cm-selectionBackground, ::selection': {
    backgroundColor: 'color-mix(in srgb, var(--fenn-focus) 28%, transparent) !important',
  },
});

/** Makes a source editor in `parent`. */
export function createSourceEditor({
  parent,
  doc,
  attributes = {},
  callbacks = {},
}: SourceEditorOptions): SourceEditorHandle {
  const extensions: Extension[] = [
    minimalSetup,
    lineNumbers(),
    marksGutter,
    marksField,
    highlightActiveLine(),
    highlightActiveLineGutter(),
    EditorView.lineWrapping,
    keymap.of([
      {
        key: 'Mod-s',
        preventDefault: true,
        run: () => {
          callbacks.onSave?.();
          return true;
        },
      },
    ]),
    theme,
    EditorView.contentAttributes.of({ ...attributes }),
    EditorView.updateListener.of((update) => {
      if (!update.docChanged) return;
      if (update.transactions.some((tr) => tr.annotation(programChange))) return;
      callbacks.onEdit?.();
    }),
  ];
  const view = new EditorView({ doc, extensions, parent });
  return {
    getValue: () => view.state.doc.toString(),
    setValue(text) {
      view.dispatch({
        changes: { from: 0, to: view.state.doc.length, insert: text },
        annotations: programChange.of(true),
      });
    },
    focus: () => view.focus(),
    goToLine(n) {
      const doc = view.state.doc;
      const line = doc.line(Math.min(Math.max(1, Math.round(n)), doc.lines));
      view.dispatch({
        selection: { anchor: line.from },
        effects: EditorView.scrollIntoView(line.from, { y: 'center' }),
      });
      view.focus();
    },
    setMarks(marks) {
      view.dispatch({ effects: setMarksEffect.of(marks) });
    },
    destroy: () => view.destroy(),
  };
}
