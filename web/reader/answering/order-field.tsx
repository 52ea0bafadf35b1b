// The order answer field: a numbered list the learner puts in order by dragging a grip, by keys on
// the grip or by the buttons beside each item, with indents and a list of items left out when the
// part asks for them. Every move is announced and leaves the focus where the learner goes on.
import type { ComponentChildren } from 'preact';
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import type { Words } from '../../i18n/words';
import { addStructuredFieldStyles } from '../../styles/reader-sheets';
import { LiveRegion } from '../controls/live-region';
import type { ContentNode } from '../package/content';
import { NodeList } from '../render/nodes';
import type { FieldProps } from './answer-field';
import type { Draft } from './draft';
import { dragPlace, indentBy, leaveOut, MAX_INDENT, moveTo, putBack } from './order-moves';
import { layoutOf, type PartLayout } from './session-view';

type Item = NonNullable<PartLayout['items']>[number];

/** The help line under the legend, with the indent and leave-out sentences the part needs. */
export function orderHelp(words: Words, indent: boolean, distractors: boolean): string {
  return words.t('order.help', {
    indent: indent ? words.t('order.helpIndent') : '',
    leave: distractors ? words.t('order.helpLeave') : '',
    notAll: distractors ? words.t('order.helpNotAll') : '',
  });
}

/** One move's outcome: the new draft, what is said, and the element to focus once it is drawn. */
interface Move {
  readonly draft: Draft;
  readonly say?: string;
  readonly focus?: string;
}

/** An ordering of items, with optional indents and items to leave out. */
export function OrderField(props: FieldProps) {
  const words = useWords();
  const { part, draft, domId } = props;
  const layout = layoutOf(part);
  const items = new Map<string, Item>((layout?.items ?? []).map((i) => [i.id, i]));
  const canIndent = !!layout?.indent;
  const hasDistractors = !!layout?.distractors;
  const [said, setSaid] = useState({ text: '', serial: 0 });
  const [focus, setFocus] = useState<{ id: string; serial: number } | null>(null);
  const [dragging, setDragging] = useState<string | null>(null);
  const listRef = useRef<HTMLOListElement>(null);
  const latest = useRef(draft);
  latest.current = draft;
  useEffect(() => void addStructuredFieldStyles(document), []);
  // The focus moves once the list the move produced is on screen, in the same task as the render:
  // reordering the list takes the moved grip out of the document for a moment, which drops its
  // focus, and a key pressed before a deferred effect ran would go to the page instead.
  useLayoutEffect(() => {
    if (!focus) return;
    document.getElementById(focus.id)?.focus();
  }, [focus]);

  const name = (id: string) => items.get(id)?.label ?? id;
  const gripId = (id: string) => `${domId}-grip-${id}`;
  const say = (text: string) => setSaid((s) => ({ text, serial: s.serial + 1 }));
  const apply = (move: Move) => {
    if (move.draft !== latest.current) {
      latest.current = move.draft;
      props.onChange(move.draft);
    }
    if (move.say) say(move.say);
    if (move.focus) setFocus((f) => ({ id: move.focus!, serial: (f?.serial ?? 0) + 1 }));
  };
  const movedSay = (d: Draft, id: string) =>
    words.t('order.movedTo', { name: name(id), k: d.order.indexOf(id) + 1, n: d.order.length });

  const move = (id: string, k: number, focusId: string): Move => {
    const next = moveTo(latest.current, id, k);
    return next === latest.current ? { draft: next } : { draft: next, say: movedSay(next, id), focus: focusId };
  };
  const indent = (id: string, delta: number, focusId: string): Move => {
    const next = indentBy(latest.current, id, delta);
    if (next === latest.current) return { draft: next };
    return {
      draft: next,
      say: words.t('order.indented', { name: name(id), n: next.indents[id] ?? 0 }),
      focus: focusId,
    };
  };
  const leave = (id: string): Move => {
    const before = latest.current.order.indexOf(id);
    const next = leaveOut(latest.current, id);
    if (next === latest.current) return { draft: next };
    const at = next.order[Math.min(before, next.order.length - 1)];
    return {
      draft: next,
      say: words.t('order.leftOutSaid', { name: name(id) }),
      focus: at === undefined ? `${domId}-back-${id}` : gripId(at),
    };
  };
  const back = (id: string): Move => {
    const next = putBack(latest.current, id);
    if (next === latest.current) return { draft: next };
    const n = next.order.length;
    return { draft: next, say: words.t('order.putBackSaid', { name: name(id), k: n, n }), focus: gripId(id) };
  };

  const onGripKey = (id: string, e: KeyboardEvent) => {
    if (props.disabled || e.altKey || e.ctrlKey || e.metaKey) return;
    const at = latest.current.order.indexOf(id);
    const last = latest.current.order.length - 1;
    const grip = gripId(id);
    const table: Record<string, (() => Move) | undefined> = {
      ArrowUp: () => move(id, at - 1, grip),
      ArrowDown: () => move(id, at + 1, grip),
      Home: () => move(id, 0, grip),
      End: () => move(id, last, grip),
      ArrowRight: canIndent ? () => indent(id, 1, grip) : undefined,
      ArrowLeft: canIndent ? () => indent(id, -1, grip) : undefined,
      Delete: hasDistractors ? () => leave(id) : undefined,
      Backspace: hasDistractors ? () => leave(id) : undefined,
    };
    const run = table[e.key];
    if (!run) return;
    e.preventDefault();
    apply(run());
  };

  const middles = (): number[] =>
    Array.from(listRef.current?.children ?? []).map((li) => {
      const r = li.getBoundingClientRect();
      return r.top + r.height / 2;
    });
  const onGripDown = (id: string, e: PointerEvent) => {
    if (props.disabled || e.button !== 0) return;
    const grip = e.currentTarget as HTMLElement;
    try {
      grip.setPointerCapture(e.pointerId);
    } catch {
      // A pointer that cannot be captured still drags while it stays over the grip.
    }
    grip.focus();
    setDragging(id);
  };
  const onGripMove = (id: string, e: PointerEvent) => {
    if (dragging !== id) return;
    const k = dragPlace(middles(), latest.current.order.indexOf(id), e.clientY);
    const next = moveTo(latest.current, id, k);
    if (next !== latest.current) apply({ draft: next });
  };
  const onGripEnd = (id: string, e: PointerEvent) => {
    if (dragging !== id) return;
    if (e.type === 'pointerup') onGripMove(id, e);
    setDragging(null);
    say(movedSay(latest.current, id));
  };

  const content = (item: Item | undefined, id: string, depth: number): ComponentChildren => {
    if (item?.code) {
      return (
        <code class="fenn-ans-order-code">
          {' '.repeat(2 * depth)}
          {item.label ?? id}
        </code>
      );
    }
    if (Array.isArray(item?.children) && item.children.length > 0) {
      return (
        <span class="fenn-ans-order-content">
          <NodeList nodes={item.children as ContentNode[]} />
        </span>
      );
    }
    return <span class="fenn-ans-order-content">{item?.label ?? id}</span>;
  };

  const n = draft.order.length;
  const helpId = `${domId}-help`;
  const legendId = `${domId}-legend`;
  return (
    <fieldset
      class="fenn-ans fenn-ans-order"
      aria-labelledby={legendId}
      aria-describedby={props.describedBy}
      aria-invalid={props.invalid ? 'true' : undefined}
    >
      <legend class="fenn-ans-label" id={legendId}>
        {props.label}
        {words.t('order.putInOrder')}
      </legend>
      <p class="fenn-ans-how" id={helpId}>
        {orderHelp(words, canIndent, hasDistractors)}
      </p>
      <ol class="fenn-ans-order-list" ref={listRef}>
        {draft.order.map((id, k) => {
          const item = items.get(id);
          const depth = draft.indents[id] ?? 0;
          const label = name(id);
          const toolId = (what: string) => `${domId}-tool-${what}-${id}`;
          const tool = (what: string, text: string, aria: string, off: boolean, run: () => Move) => (
            <button
              type="button"
              id={toolId(what)}
              class="fenn-btn fenn-ans-order-tool"
              tabIndex={-1}
              aria-label={aria}
              disabled={props.disabled || off}
              onClick={() => apply(run())}
            >
              {text}
            </button>
          );
          return (
            <li
              key={id}
              class="fenn-ans-order-item"
              data-item={id}
              data-indent={canIndent ? String(depth) : undefined}
              data-dragging={dragging === id ? 'true' : undefined}
              style={canIndent && !item?.code ? { marginInlineStart: `${depth * 1.5}rem` } : undefined}
            >
              <button
                type="button"
                id={gripId(id)}
                class="fenn-btn fenn-ans-order-grip"
                data-keeps-arrows=""
                aria-describedby={helpId}
                aria-roledescription={words.t('order.draggable')}
                aria-label={words.t('order.item', {
                  label,
                  k: k + 1,
                  n,
                  indented: canIndent ? words.t('order.indentedN', { n: depth }) : '',
                })}
                disabled={props.disabled}
                onKeyDown={(e) => onGripKey(id, e)}
                onPointerDown={(e) => onGripDown(id, e)}
                onPointerMove={(e) => onGripMove(id, e)}
                onPointerUp={(e) => onGripEnd(id, e)}
                onPointerCancel={(e) => onGripEnd(id, e)}
              >
                ⠿
              </button>
              <span class="fenn-ans-order-place" aria-hidden="true">{`${k + 1}.`}</span>
              {content(item, id, depth)}
              <span class="fenn-ans-order-tools">
                {tool('up', '↑', words.t('order.moveUp', { label }), k === 0, () =>
                  move(id, k - 1, toolId(k - 1 === 0 ? 'down' : 'up')),
                )}
                {tool('down', '↓', words.t('order.moveDown', { label }), k === n - 1, () =>
                  move(id, k + 1, toolId(k + 1 === n - 1 ? 'up' : 'down')),
                )}
                {canIndent ? (
                  <>
                    {tool('out', '⇤', words.t('order.outdent', { label }), depth === 0, () =>
                      indent(id, -1, toolId(depth - 1 === 0 ? 'in' : 'out')),
                    )}
                    {tool('in', '⇥', words.t('order.indent', { label }), depth >= MAX_INDENT, () =>
                      indent(id, 1, toolId(depth + 1 >= MAX_INDENT ? 'out' : 'in')),
                    )}
                  </>
                ) : null}
                {hasDistractors
                  ? tool('leave', words.t('order.leaveOut'), words.t('order.leaveOutLabel', { label }), false, () =>
                      leave(id),
                    )
                  : null}
              </span>
            </li>
          );
        })}
      </ol>
      {hasDistractors ? (
        <div class="fenn-ans-order-left">
          <p class="fenn-ans-label">{words.t('order.leftOut')}</p>
          {draft.left.length === 0 ? (
            <p class="fenn-ans-how">{words.t('order.nothingLeft')}</p>
          ) : (
            <ul class="fenn-ans-order-list">
              {draft.left.map((id) => (
                <li key={id} class="fenn-ans-order-item fenn-ans-order-item--left" data-item={id}>
                  {content(items.get(id), id, 0)}
                  <button
                    type="button"
                    id={`${domId}-back-${id}`}
                    class="fenn-btn"
                    aria-label={words.t('order.putBackLabel', { label: name(id) })}
                    disabled={props.disabled}
                    onClick={() => apply(back(id))}
                  >
                    {words.t('order.putBack')}
                  </button>
                </li>
              ))}
            </ul>
          )}
        </div>
      ) : null}
      <LiveRegion text={said.text} serial={said.serial} />
    </fieldset>
  );
}
