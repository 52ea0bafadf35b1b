// What each move of the order field does to a draft: move an item to a place, indent or outdent
// it, leave it out, put it back. Every move marks the draft touched, so it is sent.
import type { Draft } from './draft';

/** The deepest indent an item can have. */
export const MAX_INDENT = 8;

/** The draft with item `id` moved to place `k` (0-based) of the list; unchanged when it cannot move there. */
export function moveTo(draft: Draft, id: string, k: number): Draft {
  const from = draft.order.indexOf(id);
  if (from < 0 || k < 0 || k >= draft.order.length || k === from) return draft;
  const order = draft.order.slice();
  order.splice(from, 1);
  order.splice(k, 0, id);
  return { ...draft, order, touched: true };
}

/** The draft with item `id` indented by `delta` steps (held within 0…8); unchanged when the indent stays. */
export function indentBy(draft: Draft, id: string, delta: number): Draft {
  const now = draft.indents[id] ?? 0;
  const next = Math.min(MAX_INDENT, Math.max(0, now + delta));
  if (next === now || !draft.order.includes(id)) return draft;
  return { ...draft, indents: { ...draft.indents, [id]: next }, touched: true };
}

/** The draft with item `id` moved from the list to the end of the left-out items. */
export function leaveOut(draft: Draft, id: string): Draft {
  if (!draft.order.includes(id)) return draft;
  return { ...draft, order: draft.order.filter((x) => x !== id), left: [...draft.left, id], touched: true };
}

/** The draft with left-out item `id` put back at the end of the list. */
export function putBack(draft: Draft, id: string): Draft {
  if (!draft.left.includes(id)) return draft;
  return { ...draft, order: [...draft.order, id], left: draft.left.filter((x) => x !== id), touched: true };
}

/** Where a dragged item lands: the number of other items whose vertical middle lies above the pointer. */
export function dragPlace(middles: readonly number[], own: number, pointerY: number): number {
  let k = 0;
  middles.forEach((m, i) => {
    if (i !== own && m < pointerY) k += 1;
  });
  return k;
}
