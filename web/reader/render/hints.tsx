// The hints an exercise shows and its worked solution, drawn with the variant's values.
import type { ComponentChildren } from 'preact';
import { useWords } from '../../i18n/context';
import { childNodes, type ContentNode } from '../package/content';
import { NodeList } from './nodes';

/** One hint to show: its node and why it shows (requested, or the mistake it answers). */
export interface ShownHint {
  readonly node: ContentNode;
  readonly reason: string;
  readonly mistake?: string;
  /** Its place among the exercise's hints, which names its element; else its place in this list. */
  readonly index?: number;
}

/** The hints of an exercise; folded away under "Hints you saw" once the exercise is done. */
export function HintsBlock({
  domId,
  hints,
  collapsed,
}: {
  domId: string;
  hints: readonly ShownHint[];
  collapsed?: boolean;
}) {
  const words = useWords();
  if (hints.length === 0) return null;
  const list = hints.map((hint, index) => (
    <aside
      class="fenn-hint"
      id={`${domId}-hint-${hint.index ?? index}`}
      tabIndex={-1}
      data-hint-reason={hint.reason}
      data-mistake={hint.mistake}
      aria-label={words.t('hint.label')}
      key={index}
    >
      <p class="fenn-hint-label">{words.t('hint.label')}</p>
      <NodeList nodes={childNodes(hint.node)} />
    </aside>
  ));
  if (!collapsed) return <>{list}</>;
  return (
    <details class="fenn-hints-seen">
      <summary>{words.t('hint.seen', { n: hints.length })}</summary>
      {list}
    </details>
  );
}

/** A worked solution as a fold-out, open when asked. */
export function SolutionBlock({
  domId,
  open,
  label,
  children,
}: {
  domId: string;
  open?: boolean;
  label?: string;
  children: ComponentChildren;
}) {
  const words = useWords();
  return (
    <details class="fenn-solution" id={`${domId}-solution`} open={open}>
      <summary>{label ?? words.t('solution.label')}</summary>
      <div class="fenn-solution-body">{children}</div>
    </details>
  );
}
