// Splitting an author's list text (vars, domains) at a separator that stands
// outside quotes and brackets.

import { ExprError } from '../expr';

/** One item of a split text. */
export interface Item {
  /** The item, trimmed. */
  readonly text: string;
  /** Where its first non-blank character stands in the whole text. */
  readonly start: number;
}

const CLOSER: Readonly<Record<string, string>> = { '(': ')', '[': ']' };

/** Splits `text` at `separator` outside quotes and brackets; empty items are dropped. */
export function splitItems(text: string, separator: string): Item[] {
  if (separator === '') throw new Error('splitItems: empty separator');
  const items: Item[] = [];
  const open: Array<{ char: string; at: number }> = [];
  let from = 0;
  const push = (to: number): void => {
    const raw = text.slice(from, to);
    const lead = raw.length - raw.trimStart().length;
    const trimmed = raw.trim();
    if (trimmed) items.push({ text: trimmed, start: from + lead });
  };
  let i = 0;
  scan: while (i < text.length) {
    const c = text[i];
    if (c === '"' || c === "'") {
      let j = i + 1;
      while (j < text.length && text[j] !== c) j += text[j] === '\\' ? 2 : 1;
      // An unclosed quote runs to the end: the rest belongs to the last item.
      if (j >= text.length) break scan;
      i = j + 1;
      continue;
    }
    if (c === '(' || c === '[') open.push({ char: c, at: i });
    else if (c === ')' || c === ']') {
      const top = open[open.length - 1];
      if (!top || CLOSER[top.char] !== c) {
        throw new ExprError('syntax', `unmatched "${c}"`, {
          span: { start: i, end: i + 1 },
          fix: 'check that every ( and [ is closed',
        });
      }
      open.pop();
    } else if (open.length === 0 && text.startsWith(separator, i)) {
      push(i);
      i += separator.length;
      from = i;
      continue;
    }
    i++;
  }
  if (open.length && i >= text.length) {
    const closer = CLOSER[open[open.length - 1].char];
    throw new ExprError('syntax', 'unclosed bracket', {
      span: { start: text.length, end: text.length },
      fix: `add the missing "${closer}"`,
    });
  }
  push(text.length);
  return items;
}
