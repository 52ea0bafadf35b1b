// The dialog that gives a section without a label its permanent label: a proposal from a
// sibling edition or from the heading, each typed label checked against the book and its
// editions a moment after typing stops, and the label written into the chapter.
import { useEffect, useId, useRef, useState } from 'preact/hooks';
import { failureText } from '../editor/errors';
import type { LabelCheck, LabelPlan } from '../editor/section-labels';
import type { ChapterRow } from '../history/editorial-state';
import type { EditorialBackend } from './editorial-backend';
import { useModal } from './modal';
import type { EditorialPartProps } from './part-props';

/** How long the dialog waits after the last keystroke before it checks a typed label, in ms. */
export const LABEL_CHECK_DELAY = 200;

/** Where a proposal came from, in words. */
export function originText(plan: LabelPlan): string {
  const from =
    plan.from === 'edition'
      ? `Proposed from the same section of the ${plan.edition ?? ''} edition: editions share their ids.`
      : `Proposed from the heading${plan.prefix ? `, with the book's prefix ${plan.prefix}-` : ''}.`;
  const against =
    plan.editions.length > 0
      ? `Checked against this book and its editions: ${plan.editions.join(', ')}.`
      : 'Checked against this book; no edition of it is beside it.';
  return `${from} ${against}`;
}

/** The verdict on a typed label. */
export function verdictText(check: LabelCheck | undefined): string {
  if (!check) return 'Checking…';
  if (check.problem !== undefined) return `It cannot be used: ${check.problem}.`;
  if (check.concept !== undefined)
    return `Free to use. It is the id of concept ${check.concept}: this section becomes where it is taught.`;
  return 'Free to use.';
}

/** Properties of the label dialog. */
export interface LabelDialogProps {
  readonly backend: EditorialBackend;
  readonly chapter: ChapterRow;
  readonly section: { readonly title: string; readonly line: number };
  readonly act: EditorialPartProps['act'];
  readonly onClose: () => void;
}

/** "Add a label to …": the proposal, the check and the write. */
export function LabelDialog({ backend, chapter, section, act, onClose }: LabelDialogProps) {
  const [plan, setPlan] = useState<LabelPlan | undefined>(undefined);
  const [error, setError] = useState<string | undefined>(undefined);
  const [label, setLabel] = useState('');
  const [check, setCheck] = useState<LabelCheck | undefined>(undefined);
  const modal = useModal(onClose);
  const asked = useRef(0);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const id = useId();

  useEffect(() => {
    backend.planLabel(chapter.id, section.line).then(
      (got) => {
        setPlan(got);
        setLabel(got.proposal);
        void runCheck(got.proposal);
      },
      (e) => setError(failureText(e)),
    );
    return () => clearTimeout(timer.current);
  }, []);

  // Only the answer to the newest check counts.
  const runCheck = async (text: string) => {
    const n = ++asked.current;
    setCheck(undefined);
    try {
      const got = await backend.checkLabel(chapter.id, section.line, text.trim());
      if (n === asked.current) setCheck(got);
    } catch (e) {
      if (n === asked.current) setCheck({ problem: failureText(e).replace(/\.$/, '') });
    }
  };
  const typed = (text: string) => {
    setLabel(text);
    setCheck(undefined);
    asked.current++;
    clearTimeout(timer.current);
    timer.current = setTimeout(() => void runCheck(text), LABEL_CHECK_DELAY);
  };
  const ready = plan !== undefined && check !== undefined && check.problem === undefined && label.trim() !== '';

  return (
    <dialog
      {...modal}
      class="fenn-ed-dialog fenn-ed-ui"
      aria-labelledby={`${id}-title`}
      aria-describedby={`${id}-where`}
    >
      <form
        class="fenn-ed-form"
        onSubmit={(e) => {
          e.preventDefault();
          if (!ready) return;
          void act(async () => {
            const added = await backend.addLabel(chapter.id, section.line, label.trim());
            onClose();
            return added.message;
          });
        }}
      >
        <h2 id={`${id}-title`}>Add a label to “{section.title}”</h2>
        <p id={`${id}-where`} class="fenn-ed-note">
          {chapter.title}, line {section.line} of {chapter.file}
        </p>
        <p>
          A label is permanent. Learners' progress, statuses and comments are keyed by it, and the graph's section:
          names it, so it never changes once it is written. Choose it with care.
        </p>
        {error !== undefined ? (
          <p class="fenn-ed-error-line" role="alert">
            {error}
          </p>
        ) : !plan ? (
          <p class="fenn-ed-quiet">Proposing a label…</p>
        ) : (
          <>
            <label for={`${id}-label`}>Label</label>
            <input
              id={`${id}-label`}
              value={label}
              spellcheck={false}
              autocomplete="off"
              onInput={(e) => typed(e.currentTarget.value)}
            />
            <p class="fenn-ed-note">{originText(plan)}</p>
            <p class={check?.problem !== undefined ? 'fenn-ed-refused' : 'fenn-ed-note'} role="status">
              {verdictText(check)}
            </p>
          </>
        )}
        <div class="fenn-ed-buttons">
          <button type="submit" class="fenn-ed-primary" disabled={!ready}>
            Write the label
          </button>
          <button type="button" onClick={onClose}>
            Cancel
          </button>
        </div>
      </form>
    </dialog>
  );
}
