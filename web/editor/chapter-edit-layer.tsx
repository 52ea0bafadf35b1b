// The chapter edit layer: a chapter's Markdown beside its live page, saved with the stamp it was
// read with, so a change made on disk meanwhile is a conflict the author settles, never lost.
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { Diagnostic } from '../history/diagnostic';
import { type PreviewBook, measureOnce } from '../source/preview-read';
import type { EditorBackend } from './backend';
import type { ChangeNotice } from './change-notice';
import { checksSummary } from './checks-summary';
import type { RenderedDraft } from './editor-model';
import { EditorConflictError, EditorRequestError } from './errors';
import { LivePage } from './live-page';
import { type Mark, markSeverity } from './marks';
import { SourceTextEditor, loadSourceEditor, type TextEditorHandle } from './source-text-editor';

/** A text with a full stop at its end, unless it ends a sentence already ("did you mean {exercise}?"). */
const endSentence = (text: string) => (/[.?!]$/.test(text) ? text : `${text}.`);

/**
 * The measure from asking the first draft of an opened chapter to the frame after it is drawn: the
 * chapter compiled alone and drawn whole, the anchor the editor's keystroke benchmark reads.
 */
export const LIVE_PAGE_FIRST = 'fennwold:live-page-first';

/** How long after the last keystroke the draft is compiled again. */
export const RENDER_DELAY_MS = 250;

/** Properties of the edit layer. */
export interface ChapterEditLayerProps {
  readonly backend: EditorBackend;
  readonly book: PreviewBook | undefined;
  readonly chapter: { readonly id: string; readonly title: string; readonly file?: string };
  /** Called when the layer closes, with whether the book changed while it was open. */
  readonly onClose: (bookChanged: boolean) => void;
}

type Conflict = { readonly removed: boolean; readonly text?: string; readonly stamp?: string };

const failureText = (e: unknown) => (e instanceof Error ? e.message : String(e));

/** The edit layer of one chapter. */
export function ChapterEditLayer({ backend, book, chapter, onClose }: ChapterEditLayerProps) {
  const file = chapter.file ?? `chapters/${chapter.id}.md`;
  const [loadError, setLoadError] = useState<string | undefined>(undefined);
  const [base, setBase] = useState<{ text: string; stamp: string } | undefined>(undefined);
  // The text as last read from the editor, and whether the author has typed since: a keystroke only
  // sets `edited`, the text is read when a draft is compiled or the chapter saved.
  const [text, setText] = useState<string | undefined>(undefined);
  const [edited, setEdited] = useState(false);
  const [saving, setSaving] = useState(false);
  const [status, setStatus] = useState('');
  const [checks, setChecks] = useState<readonly Diagnostic[] | undefined>(undefined);
  const [conflict, setConflict] = useState<Conflict | undefined>(undefined);
  const [asking, setAsking] = useState(false);
  const [draft, setDraft] = useState<RenderedDraft | undefined>(undefined);
  const editor = useRef<TextEditorHandle | null>(null);
  const bookChanged = useRef(false);
  const renderTicket = useRef(0);
  const renderTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const layer = useRef<HTMLDivElement>(null);
  const dirty = base !== undefined && text !== undefined && (edited || text !== base.text);
  const latest = useRef({ dirty, base, text });
  latest.current = { dirty, base, text };

  /** The editor's text now, kept as the text last read. */
  const readEditor = (): string | undefined => {
    const value = editor.current?.getValue() ?? latest.current.text;
    setText(value);
    setEdited(false);
    return value;
  };

  /** Compiles the draft of `value`, or of the editor's text when the timer fires. */
  const renderDraft = (value: string | undefined, at: 'now' | 'later') => {
    clearTimeout(renderTimer.current);
    const run = () => {
      value ??= readEditor();
      if (value === undefined) return;
      const ticket = ++renderTicket.current;
      const asked = performance.now();
      backend.render(chapter.id, value).then(
        (answer) => {
          if (ticket !== renderTicket.current) return;
          setDraft(answer);
          if (ticket === 1) requestAnimationFrame(() => setTimeout(() => measureOnce(LIVE_PAGE_FIRST, asked), 0));
        },
        (e) => console.error('Fennwold editor: the draft could not be rendered', e),
      );
    };
    if (at === 'now') run();
    else renderTimer.current = setTimeout(run, RENDER_DELAY_MS);
  };

  useEffect(() => {
    void loadSourceEditor().catch(() => undefined);
    backend.source(chapter.id).then(
      (answer) => {
        setBase({ text: answer.text, stamp: answer.stamp });
        setText(answer.text);
        renderDraft(answer.text, 'now');
      },
      (e) => setLoadError(e instanceof EditorRequestError ? `${e.message}. ${e.fix}.` : failureText(e)),
    );
    const editing = backend.editing;
    editing?.call(backend, true);
    const beat = editing ? setInterval(() => editing.call(backend, true), 5000) : undefined;
    return () => {
      clearInterval(beat);
      clearTimeout(renderTimer.current);
      editing?.call(backend, false);
    };
  }, [chapter.id]);

  // Leaving the page with unsaved text asks first.
  useEffect(() => {
    const onUnload = (e: BeforeUnloadEvent) => {
      if (!latest.current.dirty) return;
      e.preventDefault();
      e.returnValue = '';
    };
    window.addEventListener('beforeunload', onUnload);
    return () => window.removeEventListener('beforeunload', onUnload);
  }, []);

  // A change on disk: the window's own save is recognised; another editor's is taken or is a conflict.
  useEffect(
    () =>
      backend.onChange((notice: ChangeNotice) => {
        if (notice.kind !== 'book') return;
        bookChanged.current = true;
        if (notice.self || !notice.files.includes(file)) return;
        backend.source(chapter.id).then(
          (answer) => {
            const now = latest.current;
            if (!now.base || answer.stamp === now.base.stamp) return;
            if (!now.dirty) {
              setBase({ text: answer.text, stamp: answer.stamp });
              setText(answer.text);
              setEdited(false);
              editor.current?.setValue(answer.text);
              renderDraft(answer.text, 'now');
              setStatus(`${file} changed on disk; the editor shows it now.`);
            } else {
              setConflict({ removed: false, text: answer.text, stamp: answer.stamp });
            }
          },
          (e) => {
            if (e instanceof EditorRequestError && latest.current.dirty) setConflict({ removed: true });
          },
        );
      }),
    [chapter.id],
  );

  const save = async (force = false): Promise<boolean> => {
    const now = latest.current;
    if (saving || !now.base || now.text === undefined) return false;
    const current = readEditor() ?? now.text;
    setSaving(true);
    try {
      const saved = await backend.writeSource(chapter.id, current, now.base.stamp, force);
      setBase({ text: saved.text, stamp: saved.stamp });
      setChecks(saved.diagnostics);
      setConflict(undefined);
      const summary = checksSummary(saved.diagnostics);
      setStatus(
        saved.written
          ? `Saved ${file}. Its text and style checks find ${summary}.`
          : `Nothing to save in ${file}. Its text and style checks find ${summary}.`,
      );
      return true;
    } catch (e) {
      if (e instanceof EditorConflictError) {
        setConflict(e.current ? { removed: false, text: e.current.text, stamp: e.current.stamp } : { removed: true });
        setStatus(`Not saved: ${e.message}.`);
      } else if (e instanceof EditorRequestError) setStatus(`Not saved: ${e.message}. ${e.fix}.`);
      else setStatus(`Not saved: ${failureText(e)}`);
      return false;
    } finally {
      setSaving(false);
    }
  };

  const reloadFromDisk = () => {
    if (!conflict || conflict.removed || conflict.text === undefined || conflict.stamp === undefined) return;
    setBase({ text: conflict.text, stamp: conflict.stamp });
    setText(conflict.text);
    setEdited(false);
    editor.current?.setValue(conflict.text);
    renderDraft(conflict.text, 'now');
    setConflict(undefined);
    setStatus(`Reloaded ${file} from disk: your unsaved changes are gone.`);
  };

  const close = () => onClose(bookChanged.current);
  const done = () => {
    if (dirty && !asking) setAsking(true);
    else close();
  };

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape' || e.defaultPrevented) return;
      e.preventDefault();
      done();
    };
    const el = layer.current;
    el?.addEventListener('keydown', onKey);
    return () => el?.removeEventListener('keydown', onKey);
  });

  const marks: Mark[] = useMemo(
    () =>
      (checks ?? [])
        .filter((d) => d.line !== undefined)
        .map((d) => ({
          line: d.line!,
          severity: markSeverity(d.severity),
          message: d.fix ? `${d.message}. Fix: ${d.fix}` : d.message,
        })),
    [checks],
  );

  const stateWord = text === undefined ? 'Reading…' : saving ? 'Saving…' : dirty ? 'Unsaved changes' : 'Saved';
  const label = `Edit text: ${chapter.title}`;
  const problems = draft?.diagnostics.length ?? 0;

  return (
    <div class="fenn-ed-layer fenn-ed-edit fenn-ed-ui" role="dialog" aria-modal="true" aria-label={label} ref={layer}>
      <header class="fenn-ed-layer-bar">
        <h2 class="fenn-ed-layer-title">{label}</h2>
        <code class="fenn-ed-file">{file}</code>
        <span class="fenn-ed-state" data-edit-state={dirty ? 'dirty' : 'clean'}>
          {stateWord}
        </span>
        <span class="fenn-ed-bar-end">
          <button
            type="button"
            class="fenn-ed-primary"
            disabled={saving || text === undefined}
            onClick={() => void save()}
          >
            Save
          </button>
          <button type="button" onClick={done}>
            Done
          </button>
        </span>
      </header>
      <p class="fenn-ed-status" role="status" aria-live="polite">
        {status}
      </p>
      {asking && (
        <div class="fenn-ed-question" role="alertdialog" aria-label={`${file} has changes that are not saved.`}>
          <p>{file} has changes that are not saved.</p>
          <button type="button" class="fenn-ed-primary" onClick={() => void save().then((ok) => ok && close())}>
            Save and close
          </button>
          <button type="button" onClick={close}>
            Discard changes and close
          </button>
          <button type="button" onClick={() => setAsking(false)}>
            Keep editing
          </button>
        </div>
      )}
      {conflict && (
        <div class="fenn-ed-conflict" role="alert">
          <p>
            {conflict.removed
              ? `${file} was removed on disk since you opened it. Your text is not saved.`
              : `${file} changed on disk since you opened it (in another editor, or by Claude). Your text is not saved.`}
          </p>
          {!conflict.removed && (
            <button type="button" onClick={reloadFromDisk}>
              Reload the file's text
            </button>
          )}
          <button type="button" onClick={() => void save(true)}>
            Keep mine and save
          </button>
        </div>
      )}
      {loadError !== undefined ? (
        <p role="alert" class="fenn-ed-error">
          {loadError}
        </p>
      ) : (
        <div class="fenn-ed-columns">
          <div class="fenn-ed-text">
            {text !== undefined && (
              <SourceTextEditor
                initial={text}
                label={`Markdown of ${chapter.title}`}
                describedBy="fenn-ed-keys"
                handle={editor}
                marks={marks}
                autoFocus
                onEdit={() => {
                  setEdited(true);
                  renderDraft(undefined, 'later');
                }}
                onSave={() => void save()}
              />
            )}
            <p id="fenn-ed-keys" class="fenn-ed-visually-hidden">
              Control or Command plus S saves. Tab leaves the text.
            </p>
            <section class="fenn-ed-checks" aria-labelledby="fenn-ed-checks-title">
              <h3 id="fenn-ed-checks-title">
                {checks === undefined ? 'Checks: they run when you save.' : `Checks: ${checksSummary(checks)}.`}
              </h3>
              {checks && checks.length > 0 && (
                <ul>
                  {checks.map((d, i) => (
                    <li key={i} class={`fenn-ed-check fenn-ed-check--${d.severity}`} data-severity={d.severity}>
                      {d.line !== undefined ? (
                        <button
                          type="button"
                          class="fenn-ed-line"
                          aria-label={`Go to line ${d.line}: ${d.severity}, ${d.message}`}
                          onClick={() => editor.current?.goToLine(d.line!)}
                        >
                          Line {d.line}
                        </button>
                      ) : (
                        <span class="fenn-ed-line">The chapter</span>
                      )}{' '}
                      <span class="fenn-ed-severity">{d.severity}</span> {d.message}
                      {d.fix ? ` Fix: ${endSentence(d.fix)}` : ''}
                    </li>
                  ))}
                </ul>
              )}
            </section>
          </div>
          <section class="fenn-ed-page page" aria-label="The page as a reader sees it" data-live-page="">
            {!draft || !book ? (
              <p class="fenn-ed-rendering">Rendering the page…</p>
            ) : (
              <>
                {problems > 0 && (
                  <p class="fenn-ed-draft-note">
                    The page shows what it can: {problems} {problems === 1 ? 'problem' : 'problems'} in the text (Save
                    runs the checks).
                  </p>
                )}
                <LivePage manifest={book.manifest} graph={book.graph} assets={book.assets} chapter={draft.content} />
              </>
            )}
          </section>
        </div>
      )}
    </div>
  );
}
