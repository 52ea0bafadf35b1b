// The checkpoint block of a chapter: which skills it certifies, how it passes, how far the
// learner is, and what to do next, all from the gate's snapshot in the session.
import type { Words } from '../../i18n/words';
import { useWords } from '../../i18n/context';
import type { ConceptState } from '../../records/types';
import type { GateConceptSnapshot, GateSnapshot } from '../session/types';
import { childNodes, type ContentNode } from '../package/content';
import { BlockFrame } from '../controls/block-frame';
import { NodeList } from '../render/nodes';
import { durationText, whenText } from '../render/texts';

/** What the page knows around a gate: its exercises, the concepts it opened, where to reread. */
export interface GateFacts {
  /** The chapter key of each exercise and its number. */
  readonly exercise: (id: string) => { readonly chapter?: string; readonly number?: string } | undefined;
  /** Concepts outside the gate that a certified concept opened. */
  readonly nowOpen: readonly string[];
  /** Sections that teach the missed concepts. */
  readonly reread: readonly {
    readonly concept: string;
    readonly title: string;
    readonly href: string;
    readonly otherChapter?: string;
  }[];
  readonly now: number;
  readonly exerciseHref: (id: string) => string;
}

const STATE_KEYS: Partial<Record<ConceptState, string>> = {
  learned: 'gate.stateLearned',
  due: 'gate.stateDue',
  shaky: 'gate.stateShaky',
};

/** The sentence that says how the gate passes. */
export function gateRuleText(
  node: ContentNode,
  chapter: string,
  facts: Pick<GateFacts, 'exercise'>,
  words: Words,
): string {
  const requires = (node.requires ?? {}) as { kind?: string; k?: number; exercises?: unknown };
  const exercises = Array.isArray(requires.exercises)
    ? requires.exercises.filter((e): e is string => typeof e === 'string')
    : [];
  const n = exercises.length;
  const inChapter = n > 0 && exercises.every((id) => facts.exercise(id)?.chapter === chapter);
  const where = inChapter ? words.t('gate.inChapter') : '';
  const rule =
    requires.kind === 'k-of' && typeof requires.k === 'number'
      ? words.t('gate.ruleSome', { k: requires.k, n, where })
      : words.t('gate.ruleAll', { n, where });
  return words.t('gate.rule', { rule });
}

/** Exercise links joined as a list: "Exercise 1, Exercise 2 and Exercise 4". */
function exerciseNames(ids: readonly string[], facts: GateFacts, words: Words): { id: string; text: string }[] {
  return ids.map((id) => {
    const number = facts.exercise(id)?.number;
    return { id, text: number ? words.t('exercise.label', { number }) : words.t('exercise.labelBare') };
  });
}

/** Focuses the first usable control of an exercise after its link scrolled to it. */
function focusExercise(id: string, doc: Document): void {
  const block = doc.getElementById(`exercise-${id}`);
  const control = block?.querySelector<HTMLElement>(
    'input:not([disabled]), textarea:not([disabled]), select:not([disabled]), button:not([disabled])',
  );
  (control ?? block)?.focus();
}

/** The gate block; without a snapshot it says the progress is loading. */
export function GateBlock(props: {
  node: ContentNode;
  snapshot?: GateSnapshot;
  /** How far the device's clock is behind the saved progress, when the session warns of it. */
  clockBehindMs?: number;
  hasSession: boolean;
  justPassed?: boolean;
  facts: GateFacts;
}) {
  const words = useWords();
  const { node, snapshot: gate, facts } = props;
  const id = typeof node.id === 'string' ? node.id : '';
  const name = gate ? words.list(gate.certifies.map((c) => c.title)) : undefined;
  const frame = (content: preact.ComponentChildren) => (
    <BlockFrame kind="gate" id={`gate-${id}`} label={words.t('gate.label')} name={name}>
      {content}
    </BlockFrame>
  );
  if (!gate)
    return frame(
      props.hasSession ? (
        <NodeList nodes={childNodes(node)} />
      ) : (
        <p class="fenn-gate-lead">{words.t('exercise.loading')}</p>
      ),
    );
  const uncovered = new Set(gate.uncovered.map((c) => c.id));
  const shown = (c: GateConceptSnapshot) =>
    gate.passed ? c.state !== 'open' && c.state !== 'locked' : !uncovered.has(c.id);
  const links = exerciseNames(gate.covering, facts, words);
  return frame(
    <div
      class={props.justPassed ? 'fenn-gate fenn-gate--just-passed' : 'fenn-gate'}
      data-gate-id={id}
      data-passed={String(gate.passed)}
      data-counted={String(gate.counted.length)}
      tabIndex={-1}
    >
      {props.clockBehindMs ? (
        <p class="fenn-gate-explain">
          {words.t('gate.clockAhead', { duration: durationText(props.clockBehindMs, words) })}
        </p>
      ) : null}
      {gate.passed ? (
        <p class="fenn-gate-passed">
          <span aria-hidden="true">✓ </span>
          <strong>{words.t('gate.passedStrong')}</strong> {[...gate.explanation, words.t('gate.passedTail')].join(' ')}
        </p>
      ) : null}
      <p class="fenn-gate-lead">{words.t('gate.lead')}</p>
      <ul class="fenn-gate-concepts" aria-label={words.t('gate.skills')}>
        {gate.certifies.map((c) => {
          const isShown = shown(c);
          const state = c.state ? STATE_KEYS[c.state] : undefined;
          const pending = !gate.passed || c.state === 'open' || c.state === 'locked';
          return (
            <li class={isShown ? 'fenn-gate-concept fenn-gate-concept--shown' : 'fenn-gate-concept'} key={c.id}>
              <span class="fenn-gate-check" aria-hidden="true">
                {isShown ? '✓' : '○'}
              </span>
              {c.title}
              {pending ? (
                <span class="fenn-visually-hidden">{words.t(isShown ? 'gate.shown' : 'gate.notShown')}</span>
              ) : null}
              {state ? <span class="fenn-gate-state">{words.t(state)}</span> : null}
            </li>
          );
        })}
      </ul>
      <NodeList nodes={childNodes(node)} />
      {gate.passed && facts.nowOpen.length > 0 ? (
        <p class="fenn-gate-unlocked">{words.t('gate.nowOpen', { list: words.list(facts.nowOpen) })}</p>
      ) : null}
      {gate.passed ? null : (
        <>
          <p class="fenn-gate-rule">{gateRuleText(node, gate.chapter, facts, words)}</p>
          <div
            class="fenn-gate-progress"
            role="img"
            aria-label={words.t('gate.progress', { k: gate.counted.length, n: gate.required })}
          >
            {Array.from({ length: gate.required }, (_, i) => (
              <span class={i < gate.counted.length ? 'fenn-gate-bar fenn-gate-bar-on' : 'fenn-gate-bar'} key={i} />
            ))}
          </div>
          {gate.explanation.length > 0 ? (
            <ul class="fenn-gate-explain">
              {gate.explanation.map((s, i) => (
                <li key={i}>{s}</li>
              ))}
            </ul>
          ) : null}
          {uncovered.size > 0 && links.length > 0 ? (
            <p class="fenn-gate-explain">
              {words.t(links.length === 1 ? 'gate.coveringOne' : 'gate.coveringMany')}
              {links.map((l, i) => (
                <>
                  {i > 0 ? (i === links.length - 1 ? words.t('list.and') : ', ') : null}
                  <a
                    class="fenn-link"
                    href={facts.exerciseHref(l.id)}
                    onClick={(e) => {
                      const doc = (e.currentTarget as HTMLElement).ownerDocument;
                      setTimeout(() => focusExercise(l.id, doc), 0);
                    }}
                  >
                    {l.text}
                  </a>
                </>
              ))}
              .
            </p>
          ) : null}
          {gate.countsAgainAt !== undefined && gate.countsAgainAt > facts.now ? (
            <p class="fenn-gate-explain">
              {words.t('gate.nextCountsFrom', { when: whenText(gate.countsAgainAt, facts.now, words) })}
            </p>
          ) : null}
          {gate.missed.length > 0 && facts.reread.length > 0 ? (
            <div class="fenn-gate-reread">
              <p class="fenn-gate-reread-lead">{words.t('gate.rereadLead')}</p>
              <ul>
                {facts.reread.map((r) => (
                  <li key={r.concept}>
                    {r.concept}:{' '}
                    <a class="fenn-link" href={r.href}>
                      {r.title}
                    </a>
                    {r.otherChapter ? ` (${r.otherChapter})` : null}
                  </li>
                ))}
              </ul>
            </div>
          ) : null}
        </>
      )}
    </div>,
  );
}
