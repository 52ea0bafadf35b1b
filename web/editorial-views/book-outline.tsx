// The book outline of the editor window: who you are, the sync line or the start of the book's
// history, the whole book's open comments, and every chapter with its state and open comments;
// the open chapter adds its actions and its sections.
import { useState } from 'preact/hooks';
import { BOOK_CHAPTER } from '../editorial/names';
import './editorial-views.css';
import type { EditorState } from '../editor/backend';
import type { ChapterRow } from '../history/editorial-state';
import type { EditorialBackend } from './editorial-backend';
import { ChapterActions } from './chapter-actions';
import { editorialBackend } from './editorial-backend';
import { IdentityForm } from './identity-form';
import { ImportReviewButton } from './import-review-button';
import { LabelDialog } from './label-dialog';
import type { EditorialPartProps } from './part-props';
import { SectionRow, UnlabelledRow } from './section-row';
import { StartHistoryButton } from './start-history-button';
import { OpenCount, StateBadges, openOf } from './state-badges';
import { SyncLine } from './sync-line';

/** The sentence on who you are. */
export function identityLine(view: EditorState): string {
  if (view.you) {
    if (view.you.approver) return `You are ${view.you.name}, an approver.`;
    return `You are ${view.you.name}. ${view.approvers.length > 0 ? `${view.approvers.join(', ')} approves.` : 'The book names no approvers.'}`;
  }
  return view.versioning === 'versioned'
    ? 'Versions, comments and approvals say who made them: give your name and email.'
    : "No name for you yet: it is kept in the book's repository, once its history starts.";
}

/** The line that stands for the history in a folder that has none. */
const NO_HISTORY: Readonly<Record<string, string>> = {
  'no-git': 'No history: git is not installed. Install it, then run fenn init in the book folder.',
  off: 'No history: FENN_GIT=off turns git off.',
  'not-versioned': 'No history and no approvals: the book is not in a git repository.',
};

/** The outline, drawn in the editor root's outline place. */
export function BookOutline(props: EditorialPartProps) {
  const backend = editorialBackend(props.backend);
  const view = props.state;
  if (props.stateError !== undefined)
    return (
      <p role="alert" class="fenn-ed-error-line">
        The editor's server could not be read: {props.stateError}
      </p>
    );
  if (!view) return <p class="fenn-ed-quiet">Reading the book…</p>;
  return <OutlineBody {...props} backend={backend} view={view} />;
}

function OutlineBody({
  backend,
  view,
  chapter,
  act,
  editText,
  routeOf,
}: EditorialPartProps & { backend: EditorialBackend; view: EditorState }) {
  const [changing, setChanging] = useState(false);
  const [labelling, setLabelling] = useState<{ row: ChapterRow; section: { title: string; line: number } }>();
  const versioned = view.versioning === 'versioned';
  const bookOpen = view.threads.filter(
    (t) => t.chapter === BOOK_CHAPTER && (t.status === 'open' || t.status === 'reopened'),
  ).length;
  return (
    <nav class="fenn-ed-book-outline" aria-label="Book outline">
      <p class="fenn-ed-you">
        {identityLine(view)}
        {view.you && versioned && !changing && (
          <>
            {' '}
            <button
              type="button"
              class="fenn-ed-link"
              aria-label={`Change who you are: ${view.you.name}`}
              onClick={() => setChanging(true)}
            >
              Change
            </button>
          </>
        )}
      </p>
      {versioned ? (
        <>
          {(!view.you || changing) && (
            <IdentityForm
              backend={backend}
              act={act}
              you={view.you}
              approvers={view.approvers}
              onDone={() => setChanging(false)}
            />
          )}
          <SyncLine backend={backend} versioning={view.versioning} sync={view.sync} act={act} />
        </>
      ) : (
        <div class="fenn-ed-no-history">
          <p>
            {NO_HISTORY[view.versioning] ?? NO_HISTORY['not-versioned']}
            {view.versioning === 'not-versioned' && view.git !== 'built-in' && ' Run fenn init in the book folder.'}
          </p>
          {view.versioning === 'not-versioned' && view.git === 'built-in' && (
            <StartHistoryButton backend={backend} act={act} />
          )}
        </div>
      )}
      {bookOpen > 0 && <p class="fenn-ed-book-open">On the whole book: {bookOpen} open</p>}
      <ol class="fenn-ed-chapters fenn-ed-outline-chapters">
        {view.chapters.map((row) => {
          const current = row.id === chapter?.id;
          const open = openOf(row.comments);
          return (
            <li
              key={row.id}
              class={current ? 'fenn-ed-row fenn-ed-row--current' : 'fenn-ed-row'}
              data-ed-chapter={row.id}
              data-state={row.state}
              data-open={open}
              data-changed={row.changed !== undefined ? 'true' : undefined}
            >
              <div class="fenn-ed-row-head">
                {row.file ? (
                  <a href={routeOf(row.id)} aria-current={current ? 'page' : undefined}>
                    {row.number !== undefined && <span class="fenn-ed-number">{row.number}</span>}
                    {row.title}
                  </a>
                ) : (
                  <span class="fenn-ed-unwritten">
                    {row.title}
                    <span class="fenn-ed-visually-hidden">, no file yet</span>
                  </span>
                )}
                <StateBadges state={row.state} changed={row.changed} />
                <OpenCount comments={row.comments} />
              </div>
              {!row.file && row.thesis && <p class="fenn-ed-thesis">{row.thesis}</p>}
              {current && (
                <>
                  <ChapterActions backend={backend} view={view} row={row} act={act} editText={editText} />
                  {row.sections.length > 0 && (
                    <ul class="fenn-ed-sections" aria-label={`Labelled sections of ${row.title}`}>
                      {row.sections.map((s) => (
                        <SectionRow
                          key={s.label}
                          backend={backend}
                          view={view}
                          row={row}
                          section={s}
                          href={row.file ? `${routeOf(row.id)}/${encodeURIComponent(s.label)}` : undefined}
                          act={act}
                        />
                      ))}
                    </ul>
                  )}
                  {row.unlabelled.length > 0 && (
                    <ul class="fenn-ed-sections" aria-label={`Sections of ${row.title} without a label`}>
                      {row.unlabelled.map((s) => (
                        <UnlabelledRow
                          key={s.line}
                          row={row}
                          section={s}
                          label={() => setLabelling({ row, section: s })}
                        />
                      ))}
                    </ul>
                  )}
                </>
              )}
            </li>
          );
        })}
      </ol>
      <ImportReviewButton backend={backend} act={act} />
      {labelling && (
        <LabelDialog
          backend={backend}
          chapter={labelling.row}
          section={labelling.section}
          act={act}
          onClose={() => setLabelling(undefined)}
        />
      )}
    </nav>
  );
}
