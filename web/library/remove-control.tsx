// Removing a book from the shelf, asked for and confirmed in place.
import { useEffect, useRef, useState } from 'preact/hooks';
import { useWords } from '../i18n/context';
import type { LibraryEntry } from './entry';

/** What the remove control needs: the entry, its title, where progress is kept and the removal itself. */
export interface RemoveControlProps {
  entry: LibraryEntry;
  title: string;
  place: string;
  onRemove: (entry: LibraryEntry) => Promise<void>;
}

/** A quiet remove button that turns into a confirmation; a failure keeps it open with an alert. */
export function RemoveControl({ entry, title, place, onRemove }: RemoveControlProps) {
  const words = useWords();
  const [asking, setAsking] = useState(false);
  const [busy, setBusy] = useState(false);
  const [failed, setFailed] = useState(false);
  const question = useRef<HTMLParagraphElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const wasAsking = useRef(false);
  useEffect(() => {
    if (asking) question.current?.focus();
    else if (wasAsking.current) button.current?.focus();
    wasAsking.current = asking;
  }, [asking]);

  if (!asking)
    return (
      <button type="button" ref={button} class="lib-quiet" data-action="remove" onClick={() => setAsking(true)}>
        {words.t('library.remove')}
      </button>
    );
  return (
    <div class="lib-remove" role="group" data-remove-confirm="">
      <p tabIndex={-1} ref={question}>
        {words.t('library.removeQuestion', { title, place })}
      </p>
      <div class="lib-actions">
        <button
          type="button"
          class="lib-danger"
          data-action="confirm-remove"
          disabled={busy}
          onClick={async () => {
            setBusy(true);
            setFailed(false);
            try {
              await onRemove(entry);
            } catch (error) {
              console.error('Fennwold: could not remove the book', error);
              setFailed(true);
              setBusy(false);
            }
          }}
        >
          {words.t('library.removeConfirm')}
        </button>
        <button type="button" data-action="keep" onClick={() => setAsking(false)}>
          {words.t('library.keepIt')}
        </button>
      </div>
      {failed && <p role="alert">{words.t('library.removeFailed')}</p>}
    </div>
  );
}
