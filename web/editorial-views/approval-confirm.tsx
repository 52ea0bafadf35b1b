// The question an approval asks first when the chapter or section has unsaved changes or
// comments that are not resolved, and the approval itself, saving a version first when needed.
import type { ComponentChildren } from 'preact';
import { useId, useState } from 'preact/hooks';
import { failureText } from '../editor/errors';
import type { EditorialBackend } from './editorial-backend';
import type { EditorialPartProps } from './part-props';

/** What an approval needs to know and to ask. */
export interface ApprovalPlan {
  readonly chapter: string;
  /** The label of the section approved, for a section. */
  readonly section?: string;
  /** Whether the folder has changes not saved as a version (only in a versioned folder). */
  readonly unsaved: boolean;
  /** The comments not resolved, as "id (status)". */
  readonly unresolved: readonly string[];
  /** The version message offered when a version is saved first. */
  readonly preset: string;
}

/** Whether an approval must ask before it runs. */
export const needsConfirmation = (plan: ApprovalPlan): boolean => plan.unsaved || plan.unresolved.length > 0;

/** Approves as planned: saves a version first when there are unsaved changes; answers the report. */
export async function approve(backend: EditorialBackend, plan: ApprovalPlan, message?: string): Promise<string> {
  const leaveOpen = plan.unresolved.length > 0;
  if (!plan.unsaved) {
    return (await backend.setStatus(plan.chapter, plan.section, 'approved', { leaveOpen })).message;
  }
  const text = message?.trim() ? message.trim() : plan.preset;
  const saved = await backend.save(text);
  const approved = await backend.setStatus(plan.chapter, plan.section, 'approved', { leaveOpen });
  return `Saved version ${saved.short}. ${approved.message}`;
}

/** The sentence on the comments left open. */
function openSentence(plan: ApprovalPlan): string {
  const n = plan.unresolved.length;
  const one = n === 1;
  const where = plan.section !== undefined ? 'in this section.' : `on this chapter: ${plan.unresolved.join(', ')}.`;
  return `${n} ${one ? 'comment is' : 'comments are'} not resolved ${where} Approving leaves ${one ? 'it' : 'them'} open on purpose; resolving ${one ? 'it' : 'them'} first closes ${one ? 'it' : 'them'}.`;
}

/** The confirmation shown before an approval that saves a version or leaves comments open. */
export function ApprovalConfirm({
  plan,
  onConfirm,
  onCancel,
}: {
  plan: ApprovalPlan;
  onConfirm: (message: string) => void;
  onCancel: () => void;
}) {
  const [message, setMessage] = useState(plan.preset);
  const id = useId();
  const open = plan.unresolved.length;
  const confirm =
    (plan.unsaved ? 'Save a version and approve' : 'Approve') +
    (open === 0 ? '' : open === 1 ? ', leaving it open' : ', leaving them open');
  return (
    <div class="fenn-ed-confirm" role="group" aria-labelledby={`${id}-head`}>
      <p id={`${id}-head`} class="fenn-ed-visually-hidden">
        Before approving
      </p>
      {plan.unsaved && (
        <p>
          This chapter has changes that are not saved as a version, and an approval is of a saved version: a version of
          the book is saved first, with every file changed since the last one.
        </p>
      )}
      {open > 0 && <p>{openSentence(plan)}</p>}
      {plan.unsaved && (
        <>
          <label for={`${id}-message`}>The version says what changed</label>
          <input id={`${id}-message`} value={message} onInput={(e) => setMessage(e.currentTarget.value)} />
        </>
      )}
      <div class="fenn-ed-buttons">
        <button type="button" class="fenn-ed-primary" onClick={() => onConfirm(message)}>
          {confirm}
        </button>
        <button type="button" onClick={onCancel}>
          Cancel
        </button>
      </div>
    </div>
  );
}

/** A row's state acts: each run through the root's queue, an approval asking first when it must. */
export interface StateActs {
  /** Runs an act; its refusal shows under the row. */
  run(work: () => Promise<string>): void;
  /** Approves as planned, or asks first; answers whether it asked. */
  approveOrAsk(plan: ApprovalPlan): boolean;
  /** The question and the refusal, drawn under the row's controls. */
  readonly notes: ComponentChildren;
}

/** The state acts of one outline row; `refusedAt` names the row on its refusal line. */
export function useStateActs(
  backend: EditorialBackend,
  act: EditorialPartProps['act'],
  refusedAt: string,
  onFailure?: () => void,
): StateActs {
  const [asking, setAsking] = useState<ApprovalPlan | undefined>(undefined);
  const [refused, setRefused] = useState<string | undefined>(undefined);
  const run = (work: () => Promise<string>) => {
    setRefused(undefined);
    void act(work, (e) => {
      onFailure?.();
      setRefused(failureText(e));
    });
  };
  const approveOrAsk = (plan: ApprovalPlan) => {
    if (needsConfirmation(plan)) {
      setAsking(plan);
      return true;
    }
    run(() => approve(backend, plan));
    return false;
  };
  const notes = (
    <>
      {asking && (
        <ApprovalConfirm
          plan={asking}
          onCancel={() => setAsking(undefined)}
          onConfirm={(message) => {
            setAsking(undefined);
            run(() => approve(backend, asking, message));
          }}
        />
      )}
      {refused !== undefined && (
        <p class="fenn-ed-refused" role="alert" data-ed-refused={refusedAt}>
          {refused}
        </p>
      )}
    </>
  );
  return { run, approveOrAsk, notes };
}
