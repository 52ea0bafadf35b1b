// A section of the open chapter in the outline: a labelled one with its state choice, or one
// without a label that can be given one.
import { useState } from 'preact/hooks';
import { EDITORIAL_STATES, type EditorialState } from '../editorial/names';
import type { ChapterRow, SectionRow as Section } from '../history/editorial-state';
import { type ApprovalPlan, useStateActs } from './approval-confirm';
import { approveBlock } from './chapter-actions';
import type { EditorState } from '../editor/backend';
import type { EditorialBackend } from './editorial-backend';
import type { EditorialPartProps } from './part-props';
import { OpenCount, STATE_LABELS, StateBadges } from './state-badges';

/** Properties of a labelled section's row. */
export interface SectionRowProps {
  readonly backend: EditorialBackend;
  readonly view: EditorState;
  readonly row: ChapterRow;
  readonly section: Section;
  /** The section's address on the chapter's page, when the chapter has one. */
  readonly href: string | undefined;
  readonly act: EditorialPartProps['act'];
}

/** A labelled section: its title, badges, open comments and state choice. */
export function SectionRow({ backend, view, row, section, href, act }: SectionRowProps) {
  // The choice shows the state asked for until the act ends; a refusal or a question puts it back.
  const [shown, setShown] = useState<EditorialState>(section.state);
  const [asked, setAsked] = useState<EditorialState>(section.state);
  if (asked !== section.state) {
    setAsked(section.state);
    setShown(section.state);
  }
  const title = section.title || section.label;
  const blocked = approveBlock(view) !== undefined;
  const { run, approveOrAsk, notes } = useStateActs(backend, act, `${row.id}#${section.label}`, () =>
    setShown(section.state),
  );
  const choose = (state: EditorialState) => {
    if (state !== 'approved') {
      setShown(state);
      run(async () => (await backend.setStatus(row.id, section.label, state)).message);
      return;
    }
    const plan: ApprovalPlan = {
      chapter: row.id,
      section: section.label,
      unsaved: view.versioning === 'versioned' && row.unsaved,
      unresolved: view.threads
        .filter(
          (t) =>
            t.chapter === row.id &&
            t.status !== 'resolved' &&
            t.anchor?.section?.toLowerCase() === section.label.toLowerCase(),
        )
        .map((t) => `${t.id} (${t.status})`),
      preset: `${row.title}, ${title}: the text approved`,
    };
    setShown(state);
    if (approveOrAsk(plan)) setShown(section.state);
  };
  return (
    <li class="fenn-ed-section" data-ed-section={section.label} data-state={section.state}>
      <span class="fenn-ed-section-title">{href ? <a href={href}>{title}</a> : title}</span>
      <StateBadges state={section.state} changed={section.changed} />
      <OpenCount comments={section.comments} />
      <select
        aria-label={`State of section ${title}`}
        value={shown}
        onChange={(e) => choose(e.currentTarget.value as EditorialState)}
      >
        {EDITORIAL_STATES.map((state) => (
          <option key={state} value={state} disabled={state === 'approved' && blocked && section.state !== 'approved'}>
            {state === 'approved' ? (section.state === 'approved' ? 'Approved' : 'Approve') : STATE_LABELS[state]}
          </option>
        ))}
      </select>
      {notes}
    </li>
  );
}

/** A section without a label: its title, the badge "No label" and, where labels can be written, "Add a label". */
export function UnlabelledRow({
  row,
  section,
  label,
}: {
  row: ChapterRow;
  section: { title: string; line: number };
  label: (() => void) | undefined;
}) {
  return (
    <li class="fenn-ed-section fenn-ed-section--unlabelled">
      <span class="fenn-ed-section-title">{section.title}</span>
      <span class="fenn-ed-badge fenn-ed-badge--none">No label</span>
      {label && (
        <button
          type="button"
          class="fenn-ed-link"
          aria-label={`Add a label to section ${section.title} of ${row.title}`}
          onClick={label}
        >
          Add a label
        </button>
      )}
    </li>
  );
}
