// The sign of a typed number, for keypads without a minus key.

const MINUS = /^\s*[-\u2212\u2013]/;

/** Whether a typed text starts with a minus sign (after blanks). */
export function isNegative(text: string): boolean {
  return MINUS.test(text);
}

/** The text with its sign flipped: a minus added in front, "+" turned into "-", or the minus removed. */
export function flipSign(text: string): string {
  const trimmed = text.replace(/^\s+/, '');
  if (isNegative(text)) return trimmed.replace(/^[-\u2212\u2013]\s*/, '');
  if (trimmed.startsWith('+')) return `-${trimmed.slice(1)}`;
  return `-${trimmed}`;
}
