// "Import a review": a reviewer's file read and brought into the book, and what the import did.
import { useId, useRef, useState } from 'preact/hooks';
import type { ImportResult } from '../history/review-import';
import type { EditorialBackend } from './editorial-backend';
import type { EditorialPartProps } from './part-props';

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;
const upperFirst = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

/** The one-line report of an import. */
export function importSummary(result: ImportResult): string {
  const parts = [
    ...(result.threads.length > 0 ? [plural(result.threads.length, 'comment', 'comments')] : []),
    ...(result.replies.length > 0 ? [plural(result.replies.length, 'reply', 'replies')] : []),
  ];
  const head =
    parts.length > 0
      ? `Imported ${parts.join(' and ')} from ${result.reviewer}'s review.`
      : `Nothing new in ${result.reviewer}'s review.`;
  return result.notPlaced.length > 0 ? `${head} ${result.notPlaced.length} could not be placed.` : head;
}

const PLACE_NOTE: Readonly<Record<string, string>> = {
  'text-changed': ' (text changed)',
  orphaned: ' (its place is gone)',
};
const REPLY_WORDS: Readonly<Record<string, string>> = { resolved: 'Resolved', reopened: 'Reopened' };

/** What an import did, line by line. */
export function ImportReport({ result }: { result: ImportResult }) {
  return (
    <div class="fenn-ed-import" data-ed-import={result.file}>
      <p>
        {result.file}: {result.book.title ?? result.book.id} {result.book.version}, by {result.reviewer}, saved{' '}
        {result.saved.replace('T', ' ')}
      </p>
      {(result.threads.length > 0 || result.replies.length > 0) && (
        <ul>
          {result.threads.map((t) => (
            <li key={t.id}>
              Added {t.id} on {t.where}
              {PLACE_NOTE[t.place] ?? ''}
            </li>
          ))}
          {result.replies.map((r, i) => (
            <li key={`r${i}`}>
              {REPLY_WORDS[r.status ?? ''] ?? 'Replied to'} {r.to}
            </li>
          ))}
        </ul>
      )}
      {result.already > 0 && <p>{result.already} already imported, left as they were.</p>}
      {result.warnings.map((w, i) => (
        <p key={`w${i}`} class="fenn-ed-note">
          {w.message}. {upperFirst(w.fix)}.
        </p>
      ))}
      {result.notPlaced.length > 0 && (
        <>
          <h4>Could not place</h4>
          <ul>
            {result.notPlaced.map((n, i) => (
              <li key={i}>
                {result.file}
                {n.line !== undefined ? `:${n.line}` : ''} {n.what}: {n.why}. {upperFirst(n.fix)}.
              </li>
            ))}
          </ul>
        </>
      )}
    </div>
  );
}

/** The button that imports a reviewer's file, and the report of the last import. */
export function ImportReviewButton({ backend, act }: { backend: EditorialBackend; act: EditorialPartProps['act'] }) {
  const [result, setResult] = useState<ImportResult | undefined>(undefined);
  const picker = useRef<HTMLInputElement>(null);
  const id = useId();
  const chosen = async (input: HTMLInputElement) => {
    const file = input.files?.[0];
    if (!file) return;
    const text = await file.text();
    // Cleared so that choosing the same file again is a change.
    input.value = '';
    await act(async () => {
      const done = await backend.importReview(file.name, text);
      setResult(done);
      return importSummary(done);
    });
  };
  return (
    <div class="fenn-ed-import-review">
      <button type="button" onClick={() => picker.current?.click()}>
        Import a review
      </button>
      <input
        id={`${id}-file`}
        ref={picker}
        type="file"
        class="fenn-ed-visually-hidden"
        tabIndex={-1}
        accept=".fennreview,application/json"
        aria-label="A review file (.fennreview)"
        onChange={(e) => void chosen(e.currentTarget)}
      />
      {result && <ImportReport result={result} />}
    </div>
  );
}
