// A test harness for one answer field: the wrapper with a draft kept in state, every draft the
// field sends recorded.
import { useState } from 'preact/hooks';
import { AnswerField, type FieldTable } from '../answer-field';
import { initialDraft, type Draft } from '../draft';
import type { LearnerVerdict, PartView, PreviewView } from '../session-view';

/** One answer field over its own draft, as a card draws it. */
export function FieldHarness(props: {
  part: PartView;
  fields: FieldTable;
  label: string;
  domId: string;
  verdict?: LearnerVerdict;
  stale?: boolean;
  preview?: (text: string) => PreviewView | undefined;
  drafts?: Draft[];
  disabled?: boolean;
}) {
  const [draft, setDraft] = useState(() => initialDraft(props.part));
  return (
    <AnswerField
      part={props.part}
      draft={draft}
      onChange={(d) => {
        props.drafts?.push(d);
        setDraft(d);
      }}
      disabled={props.disabled ?? false}
      label={props.label}
      domId={props.domId}
      preview={props.preview}
      verdict={props.verdict}
      stale={props.stale ?? false}
      fields={props.fields}
    />
  );
}
