// The code editor field: plain code at once, the editor when its module has loaded (for good
// when it cannot), a handle to read, replace and focus the code, and the keys that leave the
// editor, run and stop.
import type { Ref } from 'preact';
import { useEffect, useImperativeHandle, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import { addCodeStyles } from '../../styles/reader-sheets';
import type { Words } from '../../i18n/words';
import { loadCodeEditor, loadedCodeEditor } from './editor-load';
import type { CodeEditor, EditorCallbacks } from './editor-types';

/** What an owner can do with its field. */
export interface CodeFieldHandle {
  /** The code: the editor's, or the plain text's before the editor exists. */
  getValue(): string;
  /** Replaces the code; undoable unless `undoable` is false. */
  setValue(text: string, options?: { undoable?: boolean }): void;
  /** Focuses the editor, now or as soon as it exists. */
  focus(): void;
}

/** What a code field takes. */
export interface CodeFieldProps {
  initial: string;
  label: string;
  id?: string;
  readOnly?: boolean;
  onChange?: (text: string) => void;
  onRun?: () => void;
  runLabel?: string;
  onStop?: () => void;
  handle?: Ref<CodeFieldHandle>;
}

/** "Command" where the platform is Apple's, else "Ctrl". */
export function platformModifier(nav: Navigator | undefined = globalThis.navigator): 'mac' | 'ctrl' {
  const platform =
    (nav as { userAgentData?: { platform?: string } } | undefined)?.userAgentData?.platform || nav?.platform || '';
  return /mac|iphone|ipad|ipod/i.test(platform) ? 'mac' : 'ctrl';
}

/** The modifier's word in sentences ("Command" or "Ctrl"). */
export function modifierWord(words: Words, nav?: Navigator): string {
  return platformModifier(nav) === 'mac' ? words.t('code.command') : 'Ctrl';
}

/** The hidden key hint of a field. */
export function keyHint(
  words: Words,
  options: { readOnly: boolean; run?: string; stop: boolean; mod: string },
): string {
  if (options.readOnly) return words.t('code.readOnly');
  const run = options.run !== undefined ? words.t('code.keyRun', { mod: options.mod, what: options.run }) : '';
  const stop = options.stop ? words.t('code.keyStop', { mod: options.mod }) : '';
  return words.t('code.keyHint', { run, stop });
}

/** The editor field. */
export function CodeField(props: CodeFieldProps) {
  const words = useWords();
  const readOnly = props.readOnly === true;
  const hintId = `${props.id ?? 'fenn-cm'}-keys`;
  const host = useRef<HTMLDivElement>(null);
  const editor = useRef<CodeEditor | null>(null);
  const pending = useRef({ text: props.initial, focus: false });
  const [ready, setReady] = useState(false);
  const [plain, setPlain] = useState(props.initial);
  const callbacks = useRef<EditorCallbacks>({});
  callbacks.current = {
    ...(props.onRun ? { onRun: props.onRun } : {}),
    ...(props.onStop ? { onStop: props.onStop } : {}),
    onChange: (text) => props.onChange?.(text),
  };
  const attributes = (): Record<string, string> => ({
    'aria-label': props.label,
    'aria-describedby': hintId,
    ...(readOnly ? { 'aria-readonly': 'true' } : {}),
    ...(props.id ? { id: props.id } : {}),
    tabindex: '0',
    spellcheck: 'false',
    autocapitalize: 'off',
    autocorrect: 'off',
    translate: 'no',
  });

  useImperativeHandle(
    props.handle ?? null,
    () => ({
      getValue: () => editor.current?.getValue() ?? pending.current.text,
      setValue(text, options) {
        if (editor.current) editor.current.setValue(text, options?.undoable !== false);
        else {
          pending.current.text = text;
          setPlain(text);
        }
      },
      focus() {
        if (editor.current) editor.current.focus();
        else pending.current.focus = true;
      },
    }),
    [props.initial],
  );

  useLayoutEffect(() => {
    addCodeStyles(document);
    let gone = false;
    const create = (module: { createEditor: typeof import('./editor').createEditor }) => {
      if (gone || !host.current) return;
      editor.current = module.createEditor({
        parent: host.current,
        doc: pending.current.text,
        readOnly,
        attributes: attributes(),
        callbacks,
      });
      if (pending.current.focus) editor.current.focus();
      pending.current.focus = false;
      setReady(true);
    };
    const loaded = loadedCodeEditor();
    if (loaded) create(loaded);
    else
      loadCodeEditor().then(create, (error) => {
        if (!gone)
          console.warn('Fennwold: the code editor could not be loaded; the code is shown as plain text', error);
      });
    return () => {
      gone = true;
      editor.current?.destroy();
      editor.current = null;
    };
  }, []);

  useEffect(() => {
    editor.current?.reconfigure(readOnly, attributes());
  }, [readOnly, props.label]);

  const mod = modifierWord(words);
  const canRun = !readOnly && props.onRun !== undefined;
  return (
    <div class="fenn-cm-field">
      <div class="fenn-cm" data-readonly={readOnly ? 'true' : 'false'} data-editor={ready ? 'ready' : 'loading'}>
        <div ref={host} class="fenn-cm-host" />
        {!ready && (
          <pre class="fenn-cm-loading" role="group" aria-label={props.label} aria-busy="true">
            {plain}
          </pre>
        )}
      </div>
      <span id={hintId} class="fenn-visually-hidden">
        {keyHint(words, {
          readOnly,
          run: props.onRun ? (props.runLabel ?? words.t('code.runsTheCode')) : undefined,
          stop: !!props.onStop,
          mod,
        })}
      </span>
      {!readOnly && (
        <p class="fenn-cm-keys" aria-hidden="true">
          <kbd>Esc</kbd> {words.t('code.leaveEditor')} <kbd>Tab</kbd> {words.t('code.leavesEditor')}
          {canRun && (
            <>
              {' · '}
              <kbd>{platformModifier() === 'mac' ? '⌘' : 'Ctrl'}</kbd>+<kbd>Enter</kbd>{' '}
              {props.runLabel ?? words.t('code.runsTheCode')}
            </>
          )}
        </p>
      )}
    </div>
  );
}
