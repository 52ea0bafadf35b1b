// The source text editor as a component: the CodeMirror module is loaded once per page when the
// first editor needs it; until then the text shows as a plain block, and the handle answers and
// remembers what is asked of it.
import { useEffect, useRef, useState } from 'preact/hooks';
import type { Mark } from './marks';
import type { SourceEditorHandle } from './source-editor-view';

type EditorModule = typeof import('./source-editor-view');

let loaded: EditorModule | undefined;
let pending: Promise<EditorModule> | undefined;

/** Loads the editor module, or joins the load under way; a failed load is tried again next time. */
export function loadSourceEditor(
  load: () => Promise<EditorModule> = () => import('./source-editor-view'),
): Promise<EditorModule> {
  if (loaded) return Promise.resolve(loaded);
  pending ??= load().then(
    (module) => {
      loaded = module;
      pending = undefined;
      return module;
    },
    (error: unknown) => {
      pending = undefined;
      throw error;
    },
  );
  return pending;
}

/** What the owner of a text editor may ask of it, before and after it is shown. */
export interface TextEditorHandle {
  getValue(): string;
  setValue(text: string): void;
  focus(): void;
  goToLine(n: number): void;
}

/** Properties of the source text editor. */
export interface SourceTextEditorProps {
  readonly initial: string;
  readonly label: string;
  readonly id?: string;
  readonly describedBy?: string;
  /** The author changed the text; `handle.getValue()` reads it. */
  readonly onEdit?: () => void;
  readonly onSave?: () => void;
  readonly marks?: readonly Mark[];
  readonly handle?: { current: TextEditorHandle | null };
  readonly autoFocus?: boolean;
}

/** The Markdown of a chapter in a CodeMirror editor. */
export function SourceTextEditor(props: SourceTextEditorProps) {
  const host = useRef<HTMLDivElement>(null);
  const view = useRef<SourceEditorHandle | null>(null);
  const wish = useRef<{ text: string; focus: boolean; line?: number }>({ text: props.initial, focus: false });
  const latest = useRef(props);
  latest.current = props;
  const [ready, setReady] = useState(false);

  if (props.handle) {
    props.handle.current = {
      getValue: () => view.current?.getValue() ?? wish.current.text,
      setValue: (text) => {
        wish.current.text = text;
        view.current?.setValue(text);
      },
      focus: () => {
        if (view.current) view.current.focus();
        else wish.current.focus = true;
      },
      goToLine: (n) => {
        if (view.current) view.current.goToLine(n);
        else wish.current.line = n;
      },
    };
  }

  useEffect(() => {
    let gone = false;
    loadSourceEditor().then(
      (module) => {
        if (gone || !host.current) return;
        const attributes: Record<string, string> = {
          'aria-label': latest.current.label,
          tabindex: '0',
          spellcheck: 'true',
          autocapitalize: 'sentences',
          translate: 'no',
        };
        if (latest.current.id) attributes.id = latest.current.id;
        if (latest.current.describedBy) attributes['aria-describedby'] = latest.current.describedBy;
        const editor = module.createSourceEditor({
          parent: host.current,
          doc: wish.current.text,
          attributes,
          callbacks: {
            onEdit: () => latest.current.onEdit?.(),
            onSave: () => latest.current.onSave?.(),
          },
        });
        view.current = editor;
        setReady(true);
        if (latest.current.marks) editor.setMarks(latest.current.marks);
        if (wish.current.line !== undefined) editor.goToLine(wish.current.line);
        else if (wish.current.focus || latest.current.autoFocus) editor.focus();
        if (latest.current.autoFocus) {
          requestAnimationFrame(() => {
            if (!host.current?.contains(document.activeElement)) editor.focus();
          });
        }
      },
      (e) => console.error('Fennwold: the source editor could not load', e),
    );
    return () => {
      gone = true;
      view.current?.destroy();
      view.current = null;
    };
  }, []);

  useEffect(() => {
    if (ready && props.marks) view.current?.setMarks(props.marks);
  }, [ready, props.marks]);

  return (
    <div class="fenn-ed-source">
      {!ready && (
        <pre class="fenn-ed-source-plain" aria-label={props.label}>
          {wish.current.text}
        </pre>
      )}
      <div class="fenn-ed-source-host" ref={host} data-ready={ready ? 'true' : 'false'} hidden={!ready} />
    </div>
  );
}
