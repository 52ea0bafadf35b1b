// The "I don't get this" dialog: a new question on a passage, or one mark viewed with its
// place, quote and note, to mark understood, edit, remove or close.
import { useEffect, useRef, useState } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import type { ChapterOutline } from '../pages/outlines';
import { locateMark } from './find';
import { cutText, markPlace, markQuote, passageLabel } from './labels';
import { NOTE_LIMIT, type MarksState } from './marks-state';
import { passages, type Passage } from './passages';

/** What the dialog shows: a new question on a passage, or an existing mark. */
export type DialogSubject =
  | { readonly mode: 'new'; readonly outline: ChapterOutline; readonly passage: Passage }
  | { readonly mode: 'view'; readonly id: number };

/** The modal dialog; `onClose` is told the id of a question just saved, if any. */
export function MarkDialog(props: {
  marks: MarksState;
  subject: DialogSubject;
  outlines: readonly ChapterOutline[];
  onChoose?: (passage: Passage) => void;
  onClose: (saved?: number) => void;
}) {
  const words = useWords();
  const { marks, subject } = props;
  const dialog = useRef<HTMLDialogElement>(null);
  const [busy, setBusy] = useState(false);
  const [chosen, setChosen] = useState<Passage | undefined>(subject.mode === 'new' ? subject.passage : undefined);
  const [note, setNote] = useState('');
  const [editing, setEditing] = useState<string | null>(null);

  useEffect(() => {
    const el = dialog.current;
    if (el && !el.open) {
      if (typeof el.showModal === 'function') el.showModal();
      else el.setAttribute('open', '');
    }
  }, []);

  const run = async (action: () => Promise<unknown>) => {
    if (busy) return;
    setBusy(true);
    try {
      await action();
    } finally {
      setBusy(false);
    }
  };

  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key === 'Escape') {
      e.preventDefault();
      props.onClose();
    }
  };

  let body;
  if (subject.mode === 'new') {
    const section = passages(subject.outline).filter((x) => x.section === subject.passage.section);
    const sectionTitle =
      subject.outline.sections.find((s) => s.id === subject.passage.section)?.title ?? subject.outline.title;
    body = (
      <form
        onSubmit={(e) => {
          e.preventDefault();
          if (!chosen) return;
          void run(async () => {
            const id = await marks.addQuestion(subject.outline, chosen, note);
            if (id !== undefined) props.onClose(id);
          });
        }}
      >
        <p class="fenn-marks-lede">{words.t('marks.dialogLede')}</p>
        <label class="fenn-marks-field">
          <span>{words.t('marks.passageIn', { where: cutText(sectionTitle, 48) })}</span>
          <select
            value={String(chosen?.index ?? '')}
            onChange={(e) => {
              const next = section.find((x) => String(x.index) === (e.currentTarget as HTMLSelectElement).value);
              setChosen(next);
              if (next) props.onChoose?.(next);
            }}
          >
            {section.map((x) => (
              <option value={String(x.index)} key={x.index}>
                {passageLabel(x, 60, words)}
              </option>
            ))}
          </select>
        </label>
        <label class="fenn-marks-field">
          <span>
            {words.t('marks.whatUnclear')} <span class="fenn-marks-optional">{words.t('marks.optional')}</span>
          </span>
          <textarea
            rows={3}
            maxLength={NOTE_LIMIT}
            value={note}
            onInput={(e) => setNote((e.currentTarget as HTMLTextAreaElement).value)}
          />
        </label>
        <div class="fenn-marks-actions">
          <button type="submit" class="fenn-btn fenn-btn--primary" disabled={busy || !chosen}>
            {words.t('marks.save')}
          </button>
          <button type="button" class="fenn-btn" onClick={() => props.onClose()}>
            {words.t('marks.cancel')}
          </button>
        </div>
      </form>
    );
  } else {
    const mark = marks.entries.value.find((e) => e.mark.id === subject.id);
    if (!mark) {
      body = (
        <>
          <p>{words.t('marks.removed')}</p>
          <div class="fenn-marks-actions">
            <button type="button" class="fenn-btn" onClick={() => props.onClose()}>
              {words.t('marks.close')}
            </button>
          </div>
        </>
      );
    } else {
      const entry = locateMark(mark.mark, props.outlines);
      const quote = markQuote(entry, 120, words);
      const resolved = mark.mark.resolvedAt !== undefined;
      body = (
        <>
          <p class="fenn-marks-place">{markPlace(entry, words)}</p>
          {quote ? <p class="fenn-marks-quote">{quote}</p> : null}
          {resolved ? <p>{words.t('marks.youMarked')}</p> : null}
          <h3 class="fenn-marks-note-title">{words.t('marks.yourNote')}</h3>
          {editing === null ? (
            <p class="fenn-marks-note">{mark.mark.note ?? words.t('marks.noNote')}</p>
          ) : (
            <div class="fenn-marks-edit">
              <textarea
                rows={3}
                maxLength={NOTE_LIMIT}
                aria-label={words.t('marks.yourNote')}
                value={editing}
                onInput={(e) => setEditing((e.currentTarget as HTMLTextAreaElement).value)}
              />
              <div class="fenn-marks-actions">
                <button
                  type="button"
                  class="fenn-btn fenn-btn--primary"
                  disabled={busy}
                  onClick={() =>
                    run(async () => {
                      if (await marks.saveNote(subject.id, editing)) setEditing(null);
                    })
                  }
                >
                  {words.t('marks.saveNote')}
                </button>
                <button type="button" class="fenn-btn" disabled={busy} onClick={() => setEditing(null)}>
                  {words.t('marks.cancel')}
                </button>
              </div>
            </div>
          )}
          <div class="fenn-marks-actions">
            {mark.mark.kind === 'question' && !resolved ? (
              <button
                type="button"
                class="fenn-btn fenn-btn--primary"
                disabled={busy}
                onClick={() => run(() => marks.setResolved(subject.id, true))}
              >
                {words.t('marks.getItNow')}
              </button>
            ) : null}
            {editing === null ? (
              <button type="button" class="fenn-btn" disabled={busy} onClick={() => setEditing(mark.mark.note ?? '')}>
                {words.t('marks.editNote')}
              </button>
            ) : null}
            {mark.mark.kind === 'question' && resolved ? (
              <button
                type="button"
                class="fenn-btn"
                disabled={busy}
                onClick={() => run(() => marks.setResolved(subject.id, false))}
              >
                {words.t('marks.stillDont')}
              </button>
            ) : null}
            <button type="button" class="fenn-btn" disabled={busy} onClick={() => run(() => marks.remove(subject.id))}>
              {words.t('marks.remove')}
            </button>
            <button type="button" class="fenn-btn" onClick={() => props.onClose()}>
              {words.t('marks.close')}
            </button>
          </div>
        </>
      );
    }
  }

  return (
    <dialog
      ref={dialog}
      class="fenn-marks-dialog"
      aria-labelledby="fenn-marks-dialog-title"
      onKeyDown={onKeyDown}
      onCancel={(e) => {
        e.preventDefault();
        props.onClose();
      }}
    >
      <h2 id="fenn-marks-dialog-title" class="fenn-marks-dialog-title">
        {words.t('marks.ask')}
      </h2>
      {body}
    </dialog>
  );
}

/** After the dialog closed: focus back to the opener, else the marker, else the passage, unless focus moved on. */
export function restoreFocus(
  doc: Document,
  candidates: readonly (HTMLElement | null | undefined)[],
  delayMs = 30,
): void {
  const before = doc.activeElement;
  setTimeout(() => {
    if (doc.activeElement !== before && doc.activeElement !== doc.body && doc.activeElement !== null) return;
    for (const el of candidates) {
      if (!el || !el.isConnected || (el as HTMLButtonElement).disabled) continue;
      if (!el.hasAttribute('tabindex') && el.tabIndex < 0) el.setAttribute('tabindex', '-1');
      el.focus();
      return;
    }
  }, delayMs);
}
