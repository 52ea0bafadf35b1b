// The answer field of one part: the wrapper that picks the field for the part's answer type, the
// live "Reads as" preview with its settling delay, and the verdict line under the field.
import { createContext, type ComponentType } from 'preact';
import { useContext, useEffect, useMemo, useState } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import { MathElement } from '../render/math-element';
import type { Draft } from './draft';
import { pointerWatch } from './pointer-watch';
import { layoutOf, type LearnerVerdict, type PartView, type PreviewView } from './session-view';

/** How long after the last change a preview counts as settled. */
export const SETTLE_MS = 700;

/** What every field receives from the wrapper. */
export interface FieldProps {
  readonly part: PartView;
  readonly draft: Draft;
  /** Receives the whole new draft; fields never change a draft in place. */
  readonly onChange: (draft: Draft) => void;
  readonly disabled: boolean;
  readonly label: string;
  readonly domId: string;
  readonly preview?: (text: string) => PreviewView | undefined;
  /** The verdict is not stale and neither a pass nor a grader error. */
  readonly invalid: boolean;
  /** The verdict line's id when a verdict is shown. */
  readonly describedBy?: string;
  /** The verdict shown under the field, for fields that mark the entry or cell it names. */
  readonly verdict?: LearnerVerdict;
  /** The verdict was given before the draft's last edit. */
  readonly stale?: boolean;
}

/** The fields of answer types that have one of their own, by the key the wrapper picks. */
export type FieldTable = Readonly<Record<string, ComponentType<FieldProps>>>;

/** The fields in force; a page that has the structured and figure fields adds them here. */
export const FieldTableContext = createContext<FieldTable>({});

/** The key of the field a part is drawn with. */
export function fieldKey(part: PartView): string {
  const figure = figureKind(part);
  switch (part.answerType) {
    case 'position':
      return figure ? 'figure-position' : 'plane-position';
    case 'vector':
      return figure === 'grid' || figure === 'map' ? 'figure-toggle' : 'components';
    case 'point':
    case 'direction':
      return 'components';
    case 'choice':
    case 'matrix':
    case 'text':
    case 'order':
    case 'table':
    case 'fraction':
      return part.answerType;
    default:
      return 'plain';
  }
}

const FIGURE_KINDS = new Set(['line', 'tape', 'grid', 'map']);

function figureKind(part: PartView): string | undefined {
  const view = part.view as { kind?: unknown } | undefined;
  if (view && typeof view.kind === 'string' && FIGURE_KINDS.has(view.kind)) return view.kind;
  const layout = layoutOf(part);
  if (layout?.kind === 'figure') {
    const fig = layout.figure as { kind?: unknown } | undefined;
    return typeof fig?.kind === 'string' ? fig.kind : 'line';
  }
  return undefined;
}

/** Settling: true 700 ms after the text last changed, or once the field is left (after any held pointer is released). */
export function useSettling(text: string | undefined): { readonly settled: boolean; readonly leave: () => void } {
  const [settled, setSettled] = useState(false);
  // The page counts held pointers from the first field on, so a later blur knows.
  useEffect(() => void (typeof document === 'undefined' || pointerWatch(document)), []);
  useEffect(() => {
    setSettled(false);
    const timer = setTimeout(() => setSettled(true), SETTLE_MS);
    return () => clearTimeout(timer);
  }, [text]);
  const leave = () => {
    const watch = typeof document === 'undefined' ? undefined : pointerWatch(document);
    if (watch?.isDown()) watch.afterRelease(() => setSettled(true));
    else setSettled(true);
  };
  return { settled, leave };
}

/** The preview under a field: nothing, the problem found, or "Reads as" with the reading. */
export function FieldPreview(props: {
  readonly id: string;
  readonly part: PartView;
  readonly text: string | undefined;
  readonly preview?: (text: string) => PreviewView | undefined;
  readonly settled: boolean;
}) {
  const words = useWords();
  const { part, text, preview } = props;
  const got = useMemo(
    () => (part.previewable && preview && text ? preview(text) : undefined),
    [text, preview, part.previewable],
  );
  let body = null;
  let cls = 'fenn-ans-preview';
  if (got && (got.tex || (got.problem && props.settled))) {
    if (got.problem) {
      cls = 'fenn-ans-preview fenn-ans-problem';
      body = got.problem.message;
    } else {
      body = (
        <>
          {words.t('field.readsAs')} <MathElement tex={words.tex(got.tex ?? '')} display={false} />
          {(got.notes ?? []).map((note, i) => (
            <span class="fenn-ans-note" key={i}>
              {' '}
              {typeof note === 'string' ? note : note.message}
            </span>
          ))}
        </>
      );
    }
  }
  return (
    <div id={props.id} class={cls} data-settled={props.settled ? 'true' : undefined}>
      {body}
    </div>
  );
}

const ICONS: Readonly<Record<string, string>> = { pass: '✓', fail: '✗', error: '✗', timeout: '✗', 'grader-error': '!' };

/** The class of a verdict line by status. */
function verdictClass(status: string, stale: boolean): string {
  const tone = status === 'pass' ? 'pass' : status === 'grader-error' ? 'neutral' : 'fail';
  return `fenn-verdict fenn-verdict--${tone}${stale ? ' fenn-verdict--stale' : ''}`;
}

/** The verdict under a field: icon, message, "(before your edit)" when stale, and a book fault for authors. */
export function VerdictLine({ id, verdict, stale }: { id: string; verdict: LearnerVerdict; stale: boolean }) {
  const words = useWords();
  return (
    <p id={id} class={verdictClass(verdict.status, stale)} data-status={verdict.status} data-code={verdict.code}>
      <span class="fenn-verdict-icon" aria-hidden="true">
        {ICONS[verdict.status] ?? '•'}
      </span>
      <span>
        {verdict.message}
        {stale ? <span class="fenn-verdict-stale-note">{words.t('field.beforeEdit')}</span> : null}
        {verdict.bookError ? <span class="fenn-ans-note fenn-verdict-book">{` ${verdict.bookError}`}</span> : null}
      </span>
    </p>
  );
}

/** What the wrapper is given: the field's inputs but the two it works out, and the verdict. */
export interface AnswerFieldProps extends Omit<FieldProps, 'invalid' | 'describedBy' | 'stale'> {
  readonly stale: boolean;
  /** Whether a pass gets its line; false once the whole exercise passed, which its success panel says. */
  readonly passLine?: boolean;
  /** The fields of this module, by key (the built-in ones; a page's own table adds to them). */
  readonly fields: FieldTable;
}

/** One answer part: its field, chosen by answer type, and its verdict line. */
export function AnswerField(props: AnswerFieldProps) {
  const extra = useContext(FieldTableContext);
  const { part, verdict, stale } = props;
  const key = fieldKey(part);
  const Field = extra[key] ?? props.fields[key] ?? props.fields.plain;
  const pass = verdict?.status === 'pass' && !stale;
  const invalid = !!verdict && !stale && verdict.status !== 'pass' && verdict.status !== 'grader-error';
  const line = !!verdict && (props.passLine !== false || !pass);
  const verdictId = line ? `${props.domId}-verdict` : undefined;
  return (
    <div
      class={`fenn-ans fenn-ans--${part.answerType}${pass ? ' fenn-ans--pass' : ''}`}
      data-part={part.id}
      data-answer-type={part.answerType}
    >
      <Field
        part={part}
        draft={props.draft}
        onChange={props.onChange}
        disabled={props.disabled}
        label={props.label}
        domId={props.domId}
        preview={props.preview}
        invalid={invalid}
        describedBy={verdictId}
        verdict={verdict}
        stale={stale}
      />
      {verdict && verdictId ? <VerdictLine id={verdictId} verdict={verdict} stale={stale} /> : null}
    </div>
  );
}
