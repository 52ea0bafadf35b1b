// A quick check inside the prose: one answer field, Check, Hint and Show answer, and the expected
// answer with the book's worked solution once the learner is right or asks for it. Nothing of it
// counts or is stored: the session keeps it in memory for the page.
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import { addExerciseStyles } from '../../styles/reader-sheets';
import { hintsOf, solutionOf } from '../answers/exercise';
import { BlockFrame } from '../controls/block-frame';
import { childNodes, type ContentNode } from '../package/content';
import { useRenderEnv, type NodeProps } from '../render/context';
import { blockName } from '../render/figure-caption';
import { HintsBlock, type ShownHint } from '../render/hints';
import { NodeList } from '../render/nodes';
import { mentionsHint } from '../render/texts';
import { workingMode } from '../package/model';
import { stubStore } from '../scratch/work-store';
import { WorkingPanel } from '../scratch/working-panel';
import { AnswerField } from './answer-field';
import { later } from './card-parts';
import { answerOf, differsFromLast, initialDraft, type Draft } from './draft';
import { useBlockAnnouncer, useSnapshot } from './exercise-card';
import type { AnsweringSession, CheckView, LearnerVerdict } from './session-view';
import { ANSWER_FIELDS } from './field-table';

const text = (v: unknown) => (typeof v === 'string' ? v : undefined);
const NOT_KEPT = {};

interface NodeChoice {
  readonly id: string;
  readonly node?: ContentNode;
}

/** The choices a check node carries, by id, with their content. */
function nodeChoices(node: ContentNode): NodeChoice[] {
  const list = Array.isArray(node.choices) ? (node.choices as unknown[]) : [];
  return list
    .map((c) => (typeof c === 'object' && c !== null ? (c as ContentNode) : undefined))
    .filter((c): c is ContentNode => !!c && typeof c.id === 'string')
    .map((c) => ({ id: c.id as string, node: c }));
}

function ChoiceContent({ choice }: { choice: NodeChoice | undefined; id: string }) {
  if (!choice?.node) return null;
  const kids = childNodes(choice.node);
  return kids.length ? <NodeList nodes={kids} /> : <>{text(choice.node.label) ?? choice.id}</>;
}

/** The expected answer: the chosen items with their content (numbered for an order), or its text. */
export function ExpectedAnswer({ check, node }: { check: CheckView; node: ContentNode }) {
  const expected = check.expected ?? '';
  const choices = nodeChoices(node);
  const ids = expected.split(',').map((id) => id.trim());
  if (choices.length && ids.every((id) => choices.some((c) => c.id === id))) {
    const item = (id: string) => <ChoiceContent choice={choices.find((c) => c.id === id)} id={id} />;
    if (ids.length === 1) return <span class="fenn-check-answer-option">{item(ids[0])}</span>;
    const items = ids.map((id) => <li key={id}>{item(id)}</li>);
    return check.part.answerType === 'order' ? <ol>{items}</ol> : <ul>{items}</ul>;
  }
  return <span class="fenn-check-answer-text">{expected}</span>;
}

/** The quick check, drawn by the renderer for `fenn:check`. */
export function QuickCheck({ node, session: ctx }: NodeProps) {
  const words = useWords();
  useEffect(() => void addExerciseStyles(document), []);
  const env = useRenderEnv();
  const session = (ctx.session as AnsweringSession | null) ?? null;
  const snapshot = useSnapshot(session);
  const id = text(node.id) ?? '';
  const domId = `check-${id}`;
  const check = snapshot?.checks?.[id];
  const { say, region } = useBlockAnnouncer();
  const [draft, setDraft] = useState<{ id: string; value: Draft } | undefined>(undefined);
  const [verdict, setVerdict] = useState<LearnerVerdict | undefined>(undefined);
  const hinting = useRef(false);
  const root = useRef<HTMLDivElement>(null);
  const hintNodes = hintsOf(node);
  const solution = solutionOf(node);
  const mode = workingMode(node);
  const name = useMemo(() => blockName(node, env.resolver) || undefined, [node]);

  const done = !!check && (check.passed || check.revealed);
  const current = check && draft?.id === id ? draft.value : check ? initialDraft(check.part) : undefined;
  const shownVerdict = verdict ?? check?.part.verdict;
  const stale = !!check && !!shownVerdict && !!current && differsFromLast(check.part, current);
  const focusAnswer = () => later(() => root.current?.ownerDocument.getElementById(`${domId}-answer-shown`)?.focus());

  const submit = (e: Event) => {
    e.preventDefault();
    if (!session || !check || !current || done) return;
    const before = check.hints.length;
    const result = session.checkInline(id, answerOf(check.part, current));
    setVerdict(result.verdict);
    if (result.passed) {
      focusAnswer();
      return;
    }
    const after = result.snapshot.checks?.[id]?.hints.length ?? 0;
    const message = result.verdict.message ?? '';
    const hint = after > before && !mentionsHint(message, words) ? ` ${words.t('exercise.hintAppeared')}` : '';
    say(`${message}${hint}`);
  };

  const requestHint = async () => {
    if (!session || !check || hinting.current) return;
    hinting.current = true;
    try {
      const before = check.hints;
      const next = await session.requestHint(id);
      const hints = next.checks?.[id]?.hints ?? [];
      const fresh = hints.find((h) => h.reason === 'request' && !before.some((b) => b.index === h.index));
      if (!fresh) return;
      say(words.t('exercise.hintShown'));
      later(() => root.current?.ownerDocument.getElementById(`${domId}-hint-${fresh.index}`)?.focus());
    } finally {
      hinting.current = false;
    }
  };

  const reveal = () => {
    if (!session || !check || done) return;
    session.revealCheck(id);
    focusAnswer();
  };

  const hints: ShownHint[] = (check?.hints ?? [])
    .map((h) => ({ node: hintNodes[h.index], reason: h.reason, mistake: h.mistake, index: h.index }))
    .filter((h) => h.node);

  return (
    <BlockFrame kind="check" id={domId} label={words.t('check.label')} name={name}>
      <div
        ref={root}
        class="fenn-ex"
        data-check-id={id}
        data-passed={check?.passed ? 'true' : undefined}
        aria-busy={check ? undefined : 'true'}
      >
        <NodeList nodes={childNodes(node).filter((c) => c.type !== 'fenn:hint' && c.type !== 'fenn:solution')} />
        {session && check && current ? (
          <form class="fenn-ex-form" noValidate onSubmit={submit} key={id}>
            <AnswerField
              part={check.part}
              draft={current}
              onChange={(value) => setDraft({ id, value })}
              disabled={done}
              label={words.t('exercise.yourAnswer')}
              domId={`${domId}-answer`}
              preview={(t) => session.previewCheck(id, t)}
              verdict={shownVerdict}
              stale={stale}
              fields={ANSWER_FIELDS}
            />
            <HintsBlock domId={domId} hints={hints} />
            {done ? null : (
              <div class="fenn-ex-actions">
                <button type="submit" class="fenn-btn fenn-btn--primary">
                  {words.t('check.check')}
                </button>
                {check.hintsAvailable > 0 ? (
                  <button type="button" class="fenn-btn" onClick={requestHint}>
                    {words.t(
                      check.hints.some((h) => h.reason === 'request') ? 'exercise.anotherHint' : 'exercise.hint',
                    )}
                  </button>
                ) : null}
                <span class="fenn-ex-spacer" style={{ flex: 1 }} />
                <button type="button" class="fenn-btn fenn-btn--quiet" onClick={reveal}>
                  {words.t('check.showAnswer')}
                </button>
              </div>
            )}
            {check.expected !== undefined ? (
              <div class="fenn-check-answer" data-answer="true" id={`${domId}-answer-shown`} tabIndex={-1}>
                <p>
                  {words.t(check.passed ? 'check.right' : 'check.answer')}
                  <ExpectedAnswer check={check} node={node} />
                </p>
                {solution ? (
                  <div class="fenn-check-solution" data-solution="true">
                    <NodeList nodes={childNodes(solution)} />
                  </div>
                ) : null}
              </div>
            ) : null}
          </form>
        ) : nodeChoices(node).length ? (
          <ul class="fenn-choices">
            {nodeChoices(node).map((c) => (
              <li key={c.id}>
                <ChoiceContent choice={c} id={c.id} />
              </li>
            ))}
          </ul>
        ) : null}
        {session && check && mode !== 'off' ? (
          <WorkingPanel
            key={id}
            exerciseId={id}
            variant={0}
            mode={mode}
            domId={domId}
            now={ctx.now}
            say={say}
            kept={false}
            store={stubStore(NOT_KEPT)}
          />
        ) : null}
        <p class="fenn-check-note">{words.t('check.note')}</p>
        {region}
      </div>
    </BlockFrame>
  );
}
