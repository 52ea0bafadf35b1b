// The text rules of the short texts authors write in explore views: show items such as
// `marker(a, right) as threshold`, calls such as `nodes(P) as [A, B, C]`, ranges such as
// `t in 0..10`. Quoted strings stay whole (a comma or " as " inside one never splits) and only
// round and square brackets nest; every figure builder splits with these rules alone.

/** A show item cut into its body, the point after " from " and the label after " as ". */
export interface SplitItem {
  readonly text: string;
  readonly body: string;
  readonly from?: string;
  readonly as?: string;
}

/** A call: its name and its argument texts. */
export interface CallText {
  readonly name: string;
  readonly args: readonly string[];
}

/** A parameter range "t in lo..hi". */
export interface RangeText {
  readonly name: string;
  readonly lo: string;
  readonly hi: string;
}

const WORD_CHAR = /[\p{L}\p{N}_]/u;

/**
 * Visits every position of `text` outside strings, with the bracket depth there; a visitor that
 * returns true stops the walk. Gives the depth at the end (negative when a closer came too early,
 * which also stops the walk).
 */
function walkTopLevel(text: string, visit: (i: number, depth: number) => boolean | void): number {
  let depth = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    // A quote after a letter or digit is a prime, not the start of a string.
    if ((c === '"' || c === "'") && !(i > 0 && WORD_CHAR.test(text[i - 1]))) {
      let j = i + 1;
      while (j < text.length && text[j] !== c) j += text[j] === '\\' ? 2 : 1;
      i = j;
      continue;
    }
    if (visit(i, depth)) return depth;
    if (c === '(' || c === '[') depth++;
    else if (c === ')' || c === ']') {
      depth--;
      if (depth < 0) return depth;
    }
  }
  return depth;
}

/** The first position outside strings and brackets where `test` holds, or −1. */
export function findTopLevel(text: string, test: (text: string, i: number) => boolean): number {
  let found = -1;
  walkTopLevel(text, (i, depth) => {
    if (depth === 0 && test(text, i)) {
      found = i;
      return true;
    }
    return false;
  });
  return found;
}

/** The pieces between top-level commas, trimmed; an empty text has none. */
export function splitArguments(text: string): string[] {
  if (text.trim() === '') return [];
  const out: string[] = [];
  let from = 0;
  walkTopLevel(text, (i, depth) => {
    if (depth === 0 && text[i] === ',') {
      out.push(text.slice(from, i).trim());
      from = i + 1;
    }
  });
  out.push(text.slice(from).trim());
  return out;
}

/** Where a blank-surrounded keyword starts (at its leading blank), outside strings and brackets. */
function keywordAt(text: string, word: string): number {
  const pattern = new RegExp(`^\\s${word}\\s`, 'u');
  return findTopLevel(text, (t, i) => /\s/u.test(t[i]) && pattern.test(t.slice(i, i + word.length + 2)));
}

/** Cuts " as label" off an item, then " from point" off what is left; the rest is the body. */
export function splitItem(text: string): SplitItem {
  const trimmed = text.trim();
  let rest = trimmed;
  let as: string | undefined;
  // A trailing "as" with nothing after it still cuts, so the label can be asked for.
  const asAt = keywordAt(`${rest} `, 'as');
  if (asAt >= 0) {
    as = rest.slice(asAt + 3).trim();
    rest = rest.slice(0, asAt);
  }
  let from: string | undefined;
  const fromAt = keywordAt(rest, 'from');
  if (fromAt >= 0) {
    from = rest.slice(fromAt + 5).trim();
    rest = rest.slice(0, fromAt);
  }
  return {
    text: trimmed,
    body: rest.trim(),
    ...(from !== undefined ? { from } : {}),
    ...(as !== undefined ? { as } : {}),
  };
}

const CALL_HEAD = /^([A-Za-z_][A-Za-z0-9_]*)\s*\(/u;

/** The call a text is (an identifier, "(", arguments, a final ")" that closes it), or nothing. */
export function callOf(text: string): CallText | undefined {
  const t = text.trim();
  const head = CALL_HEAD.exec(t);
  if (!head || !t.endsWith(')')) return undefined;
  const open = head[0].length - 1;
  // The bracket opened after the name must be the one the text ends with.
  let closesAt = -1;
  const end = walkTopLevel(t, (i, depth) => {
    if (i > open && depth === 1 && t[i] === ')') {
      closesAt = i;
      return true;
    }
    return false;
  });
  if (end < 0 || closesAt !== t.length - 1) return undefined;
  return { name: head[1], args: splitArguments(t.slice(open + 1, -1)) };
}

/** A range "name in lo..hi" (both ends present), or nothing. */
export function rangeOf(text: string): RangeText | undefined {
  const m = /^([\p{L}][\p{L}\p{N}_]*)\s+in\s+(.+)$/su.exec(text.trim());
  if (!m) return undefined;
  const span = m[2];
  const dots = findTopLevel(span, (t, i) => i > 0 && t.startsWith('..', i));
  if (dots < 0) return undefined;
  const lo = span.slice(0, dots).trim();
  const hi = span.slice(dots + 2).trim();
  return lo && hi ? { name: m[1], lo, hi } : undefined;
}

/** A whole quoted string's content with its escapes resolved; any other text trimmed. */
export function unquote(text: string): string {
  const t = text.trim();
  const q = t[0];
  if (t.length >= 2 && (q === '"' || q === "'") && t.endsWith(q)) {
    // Only a string that closes where the text ends is a whole quoted string.
    let j = 1;
    while (j < t.length && t[j] !== q) j += t[j] === '\\' ? 2 : 1;
    if (j === t.length - 1) return t.slice(1, -1).replace(/\\(.)/gsu, '$1');
  }
  return t;
}

/** The items of a bracket list "[a, b]", or nothing for any other text. */
export function bracketList(text: string): string[] | undefined {
  const t = text.trim();
  if (!t.startsWith('[') || !t.endsWith(']')) return undefined;
  let closes = -1;
  walkTopLevel(t, (i, depth) => {
    if (depth === 1 && t[i] === ']') {
      closes = i;
      return true;
    }
    return false;
  });
  return closes === t.length - 1 ? splitArguments(t.slice(1, -1)) : undefined;
}
