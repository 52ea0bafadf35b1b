// Reading what a learner types into a number field, leniently: digit groups, mixed numbers,
// a decimal comma where the reader writes one, and as a last resort a small expression.
import { evaluateText, LEARNER_ALLOWANCE, makeEnv } from '../expr';

const LEARNER_ENV = makeEnv({ allowance: LEARNER_ALLOWANCE });
const COMMA_DECIMAL = /^-?\d+,\d+$/;
const GROUPED = /^-?\d{1,3}(?:[ \u00a0\u2009\u202f]\d{3})+(?:\.\d+)?$/;
const MIXED = /^(-?)(\d+)\s+(\d+)\/(\d+)$/;
const DECIMAL = /^-?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$/;

/** The number a typed text means, or undefined when it means none. */
export function readNumber(typed: string, decimalComma: boolean): number | undefined {
  let text = typed.trim().replace(/\u2212/g, '-');
  if (text === '' || text === '-' || text === '.') return undefined;
  if (text.includes(',')) {
    if (!decimalComma || !COMMA_DECIMAL.test(text)) return undefined;
    text = text.replace(',', '.');
  }
  if (GROUPED.test(text)) text = text.replace(/[ \u00a0\u2009\u202f]/g, '');
  const mixed = MIXED.exec(text);
  if (mixed) {
    const den = Number(mixed[4]);
    if (den <= 0) return undefined;
    const size = Number(mixed[2]) + Number(mixed[3]) / den;
    return mixed[1] ? -size : size;
  }
  if (DECIMAL.test(text)) {
    const n = Number(text);
    return Number.isFinite(n) ? n : undefined;
  }
  try {
    const value = evaluateText(LEARNER_ENV, text);
    return value.kind === 'number' && Number.isFinite(value.value) ? value.value : undefined;
  } catch {
    return undefined;
  }
}
