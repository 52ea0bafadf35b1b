// The open chapter's actions in the outline: edit its text, and set its state (planned with a
// thesis, drafted, approved), asking first when an approval saves a version or leaves comments open.
import { useId, useState } from 'preact/hooks';
import type { EditorialState } from '../editorial/names';
import type { ChapterRow } from '../history/editorial-state';
import { type ApprovalPlan, useStateActs } from './approval-confirm';
import type { EditorState } from '../editor/backend';
import type { EditorialBackend } from './editorial-backend';
import type { EditorialPartProps } from './part-props';

/** Why the user cannot approve, or undefined when they can. */
export function approveBlock(view: EditorState): string | undefined {
  if (!view.you?.approver)
    return `Only an approver approves: ${view.approvers.length > 0 ? view.approvers.join(', ') : 'book.yml names no approvers'}.`;
  if (view.versioning !== 'versioned') return 'Approvals need git: run fenn init in the book folder.';
  return undefined;
}

/** Properties of the open chapter's actions. */
export interface ChapterActionsProps {
  readonly backend: EditorialBackend;
  readonly view: EditorState;
  readonly row: ChapterRow;
  readonly act: EditorialPartProps['act'];
  readonly editText: (chapterId: string) => void;
}

/** Edit text, the state buttons and the approval line of the open chapter. */
export function ChapterActions({ backend, view, row, act, editText }: ChapterActionsProps) {
  const [thesisOpen, setThesisOpen] = useState(false);
  const [thesis, setThesis] = useState('');
  const id = useId();
  const blocked = approveBlock(view);
  const approved = row.state === 'approved';
  const { run, approveOrAsk, notes } = useStateActs(backend, act, row.id);
  const setState = (state: EditorialState, options: { thesis?: string } = {}) =>
    run(async () => (await backend.setStatus(row.id, undefined, state, options)).message);
  const unresolved = view.threads
    .filter((t) => t.chapter === row.id && t.status !== 'resolved')
    .map((t) => `${t.id} (${t.status})`);
  const startApproval = () => {
    const plan: ApprovalPlan = {
      chapter: row.id,
      unsaved: view.versioning === 'versioned' && row.unsaved,
      unresolved,
      preset: `${row.title}: the text approved`,
    };
    approveOrAsk(plan);
  };
  return (
    <div class="fenn-ed-actions" data-ed-actions={row.id}>
      {row.file && (
        <button
          type="button"
          class="fenn-ed-link"
          aria-label={`Edit the text of ${row.title}`}
          onClick={() => editText(row.id)}
        >
          Edit text
        </button>
      )}
      <div class="fenn-ed-state-buttons" role="group" aria-label={`State of ${row.title}`}>
        <button
          type="button"
          aria-pressed={row.state === 'planned'}
          onClick={() => (row.thesis || row.outline ? setState('planned') : setThesisOpen(true))}
        >
          Planned
        </button>
        <button
          type="button"
          aria-pressed={row.state === 'drafted'}
          disabled={!row.file}
          onClick={() => setState('drafted')}
        >
          Drafted
        </button>
        <button
          type="button"
          aria-pressed={approved && row.changed === undefined}
          disabled={!row.file || blocked !== undefined}
          aria-describedby={blocked !== undefined && row.file ? `${id}-why` : undefined}
          onClick={startApproval}
        >
          {!approved ? 'Approve' : row.changed !== undefined ? 'Approve again' : 'Approved'}
        </button>
      </div>
      {blocked !== undefined && row.file && (
        <p id={`${id}-why`} class="fenn-ed-note">
          {blocked}
        </p>
      )}
      {thesisOpen && (
        <form
          class="fenn-ed-form"
          onSubmit={(e) => {
            e.preventDefault();
            setThesisOpen(false);
            setState('planned', { thesis: thesis.trim() });
          }}
        >
          <label for={`${id}-thesis`}>Thesis: what the chapter is for, in one sentence</label>
          <input id={`${id}-thesis`} value={thesis} onInput={(e) => setThesis(e.currentTarget.value)} />
          <div class="fenn-ed-buttons">
            <button type="submit" class="fenn-ed-primary">
              Set to planned
            </button>
            <button type="button" onClick={() => setThesisOpen(false)}>
              Cancel
            </button>
          </div>
        </form>
      )}
      {notes}
      {row.approved && (
        <p class="fenn-ed-note">
          Approved by {row.approved.by} on {row.approved.at} at {row.approved.commit}.
          {row.changed !== undefined && ` Changed since approval: ${row.changed}.`}
        </p>
      )}
    </div>
  );
}
