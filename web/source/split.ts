// The small text tools every option grammar uses: the option error, splitting at
// separators outside brackets and quoted texts, the " in " and " as " splits, kebab forms,
// "did you mean" look-ups and the default slider step.

/** A bad option value: what is wrong and how to write it instead. */
export class OptionError extends Error {
  constructor(
    message: string,
    readonly fix?: string,
  ) {
    super(message);
    this.name = 'OptionError';
  }
}

const CLOSER: Record<string, string> = { '(': ')', '[': ']' };
const isWordChar = (ch: string | undefined) => ch !== undefined && /[\p{L}\p{N}_]/u.test(ch);
const isQuote = (ch: string) => ch === '"' || ch === "'";

/** The index just past the quoted text that opens at `start`, or -1 when it never closes. */
function quotedEnd(text: string, start: number): number {
  const quote = text[start];
  for (let i = start + 1; i < text.length; i++) {
    if (text[i] === '\\') i++;
    else if (text[i] === quote) return i + 1;
  }
  return -1;
}

/** Whether a quote at `i` opens a quoted text in option syntax (not an apostrophe inside a word). */
function opensQuote(text: string, i: number): boolean {
  return isQuote(text[i]) && !isWordChar(text[i - 1]) && quotedEnd(text, i) !== -1;
}

/**
 * Calls `visit(index)` for each character of `text` at bracket depth zero outside quoted
 * texts, checking brackets as it goes. `visit` may return a number of characters to skip.
 */
function walkTopLevel(text: string, visit: (index: number) => void): void {
  const open: string[] = [];
  for (let i = 0; i < text.length; i++) {
    const ch = text[i];
    if (opensQuote(text, i)) {
      i = quotedEnd(text, i) - 1;
      continue;
    }
    if (ch === '(' || ch === '[') {
      open.push(CLOSER[ch]);
      continue;
    }
    if (ch === ')' || ch === ']') {
      if (open.pop() !== ch)
        throw new OptionError(`unbalanced "${ch}" in "${text}"`, 'check that every ( and [ is closed');
      continue;
    }
    if (open.length === 0) visit(i);
  }
  if (open.length > 0)
    throw new OptionError(`unclosed bracket in "${text}"`, `add the missing "${open[open.length - 1]}"`);
}

/** Cuts `text` at each top-level occurrence of `separator`; the pieces trimmed, empty ones dropped. */
export function splitTopLevel(text: string, separator: string): string[] {
  const pieces: string[] = [];
  let from = 0;
  walkTopLevel(text, (i) => {
    if (i >= from && text.startsWith(separator, i)) {
      pieces.push(text.slice(from, i));
      from = i + separator.length;
    }
  });
  pieces.push(text.slice(from));
  return pieces.map((p) => p.trim()).filter((p) => p !== '');
}

/** Like `splitTopLevel`, but a text whose brackets do not balance stays one piece. */
export function splitTopLevelLenient(text: string, separator: string): string[] {
  try {
    return splitTopLevel(text, separator);
  } catch (error) {
    if (error instanceof OptionError) return [text.trim()];
    throw error;
  }
}

/**
 * Cuts `text` at `separator` outside quoted texts, where any quote opens one; brackets only
 * count depth. Used for texts that answers compare, where apostrophes are real quotes.
 */
export function splitQuoted(text: string, separator: string): string[] {
  const pieces: string[] = [];
  let depth = 0;
  let from = 0;
  for (let i = 0; i < text.length; i++) {
    const ch = text[i];
    if (isQuote(ch)) {
      const end = quotedEnd(text, i);
      if (end === -1) throw new OptionError(`a quoted text is not closed in "${text}"`, `close it with ${ch}`);
      i = end - 1;
    } else if (ch === '(' || ch === '[') depth++;
    else if (ch === ')' || ch === ']') depth = Math.max(0, depth - 1);
    else if (depth === 0 && text.startsWith(separator, i)) {
      pieces.push(text.slice(from, i));
      from = i + separator.length;
      i += separator.length - 1;
    }
  }
  pieces.push(text.slice(from));
  return pieces.map((p) => p.trim()).filter((p) => p !== '');
}

const isBlank = (ch: string | undefined) => ch === ' ' || ch === '\t';

/** Top-level positions of a blank-delimited word, tolerant of unbalanced brackets. */
function wordPositions(text: string, word: string, endOk: boolean): number[] {
  const found: number[] = [];
  let depth = 0;
  for (let i = 0; i < text.length; i++) {
    const ch = text[i];
    if (opensQuote(text, i)) {
      i = quotedEnd(text, i) - 1;
      continue;
    }
    if (ch === '(' || ch === '[') depth++;
    else if (ch === ')' || ch === ']') depth--;
    else if (depth === 0 && isBlank(ch) && text.startsWith(word, i + 1)) {
      const after = text[i + 1 + word.length];
      if (isBlank(after) || (endOk && after === undefined)) found.push(i);
    }
  }
  return found;
}

/** Splits at the last top-level " in "; undefined when there is none. */
export function splitIn(text: string): { before: string; after: string } | undefined {
  const positions = wordPositions(text, 'in', false);
  if (positions.length === 0) return undefined;
  const at = positions[positions.length - 1];
  return { before: text.slice(0, at).trim(), after: text.slice(at + 4).trim() };
}

const LABEL_QUOTES: [string, string][] = [
  ['"', '"'],
  ["'", "'"],
  ['\u201c', '\u201d'],
];

/**
 * Splits off an " as LABEL" ending (the first top-level " as "); `what` names the thing for
 * the message when the label is missing ("parameter" or "readout").
 */
export function splitAs(text: string, what: string): { before: string; label?: string } {
  const positions = wordPositions(text, 'as', true);
  if (positions.length === 0) return { before: text.trim() };
  const at = positions[0];
  const before = text.slice(0, at).trim();
  let label = text.slice(at + 3).trim();
  for (const [open, close] of LABEL_QUOTES) {
    if (label.length >= 2 && label.startsWith(open) && label.endsWith(close)) {
      label = label.slice(1, -1);
      break;
    }
  }
  if (label === '') {
    throw new OptionError(
      `${what} "${before}" has "as" with no label after it`,
      `write the label after "as", e.g. "${before} as jump", or remove "as"`,
    );
  }
  return { before, label };
}

/** The kebab form of a text: lower case, runs of other characters as single hyphens. */
export function kebabOf(text: string): string {
  return text
    .toLowerCase()
    .replace(/[^\p{L}\p{N}]+/gu, '-')
    .replace(/^-+|-+$/g, '');
}

/** Levenshtein distance, giving up (returning limit + 1) once it is certainly above `limit`. */
export function editDistance(a: string, b: string, limit = Infinity): number {
  if (Math.abs(a.length - b.length) > limit) return limit + 1;
  let previous = Array.from({ length: b.length + 1 }, (_, j) => j);
  for (let i = 1; i <= a.length; i++) {
    const current = [i];
    let best = i;
    for (let j = 1; j <= b.length; j++) {
      const cost = a[i - 1] === b[j - 1] ? 0 : 1;
      current[j] = Math.min(previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost);
      best = Math.min(best, current[j]);
    }
    if (best > limit) return limit + 1;
    previous = current;
  }
  return previous[b.length];
}

/** The candidate nearest to `word` within two edits, the earlier one on ties; undefined when none is that close. */
export function nearestName(word: string, candidates: Iterable<string>): string | undefined {
  let best: string | undefined;
  let bestDistance = 3;
  for (const candidate of candidates) {
    const distance = editDistance(word, candidate, 2);
    if (distance < bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best;
}

/** A slider step about a hundredth of the span, rounded to 1, 2 or 5 times a power of ten. */
export function niceStep(span: number): number {
  if (!Number.isFinite(span) || span <= 0) return 1;
  const t = span / 100;
  const n = Math.floor(Math.log10(t));
  const m = t / 10 ** n;
  const factor = m < 1.5 ? 1 : m < 3 ? 2 : m < 7 ? 5 : 10;
  return Number((factor * 10 ** n).toFixed(Math.max(0, -n)));
}

/** Letters, digits and "_", starting with a letter or "_". */
export const IDENTIFIER = /^[A-Za-z_][A-Za-z0-9_]*$/;

/** "an" before a vowel, else "a". */
export function article(word: string): string {
  return /^[aeiou]/i.test(word) ? 'an' : 'a';
}

/** Items joined by ", " with the last joined by " and ". */
export function joinAnd(items: readonly string[]): string {
  if (items.length <= 1) return items.join('');
  return `${items.slice(0, -1).join(', ')} and ${items[items.length - 1]}`;
}

/** The word with an "s" unless the count is exactly 1. */
export function plural(count: number, word: string): string {
  return count === 1 ? word : `${word}s`;
}
