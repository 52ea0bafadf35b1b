import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS as words } from '../../i18n/catalogues';
import { renderMessage } from '../math/messages';
import { checkLines } from '../math/working';
import { addExample, checkApplies, checksOf, EXAMPLES, exampleRows, stepsSummary } from './steps';
import type { Row } from './rows';

const summary = (lines: string[], mode: 'arithmetic' | 'algebra' | 'calculator' = 'arithmetic') => {
  const results = checkLines(lines, mode);
  return stepsSummary(
    results,
    results.map((r) => (r.learner ? renderMessage(words, r.learner) : r.message)),
    words,
  );
};

describe('the "Check my steps" summary', () => {
  it.each([
    ['nothing written', [''], 'Nothing to check yet: write a line with = or ≈.'],
    ['notes only', ['first the gaps'], 'Nothing to check: no line has = or ≈.'],
    ['one line holds', ['2 + 2 = 4'], '1 line holds.'],
    ['all hold', ['2 + 2 = 4', '= 3 + 1'], 'All 2 lines hold.'],
    ['one holds, one differs', ['2 + 2 = 4', '3 × 3 = 10'], /^1 line holds; line 2: the two sides differ\.$/],
    ['a line that cannot be read', ['2 + 2 = 4', '2 + = 3'], '1 line holds; line 2 cannot be read here.'],
    ['only a difference', ['3 × 3 = 10'], /^Line 1: the two sides differ\.$/],
  ] as const)('%s', (_name, lines, expected) => {
    if (typeof expected === 'string') expect(summary([...lines])).toBe(expected);
    else expect(summary([...lines])).toMatch(expected);
  });
});

describe('whether a row keeps its check', () => {
  const rows = (...t: string[]): Row[] => t.map((text, i) => ({ key: i + 1, text }));
  const checked = rows('2 + 2 = 4', '= 3 + 1');
  const checks = checksOf(checked, checkLines(['2 + 2 = 4', '= 3 + 1'], 'arithmetic'));

  it('keeps it while its text is unchanged', () => {
    expect(checkApplies(checks.get(1), checked, 0)).toBe(true);
    expect(checkApplies(checks.get(1), rows('2 + 2 = 5', '= 3 + 1'), 0)).toBe(false);
  });

  it('loses it on a continuing row when the row above changes, though its own text did not', () => {
    expect(checkApplies(checks.get(2), checked, 1)).toBe(true);
    expect(checkApplies(checks.get(2), rows('2 + 2 = 5', '= 3 + 1'), 1)).toBe(false);
  });

  it('follows a row that moved when Enter put an empty row above it', () => {
    const moved: Row[] = [{ key: 9, text: '' }, ...checked];
    expect(checkApplies(checks.get(1), moved, 1)).toBe(true);
    expect(checkApplies(checks.get(2), moved, 2)).toBe(true);
  });
});

describe('the reference card', () => {
  it('gives each mode its examples, the calculator-functions mode without the equation', () => {
    expect(EXAMPLES.plain).toEqual([]);
    expect(EXAMPLES.arithmetic.map((e) => e.text)).toEqual([
      '2 × 3 + 4 = 10',
      '= 5 × 2',
      'c11 = 1·5 + 2·7 = 19',
      '52 / 1.8 ≈ 28.9',
      'multiply row 1 by column 1',
    ]);
    expect(EXAMPLES.calculator).toHaveLength(10);
    expect(EXAMPLES['calculator-functions'].some((e) => e.text === 'x^2 + y^2 = 4')).toBe(false);
    expect(EXAMPLES['calculator-only'].map((e) => e.reading)).toContain('working.ref.fractionKept');
    for (const list of Object.values(EXAMPLES)) for (const e of list) expect(words.t(e.reading)).not.toBe(e.reading);
  });

  it('adds a lead-in row only when it is missing', () => {
    const [, continues] = EXAMPLES.arithmetic;
    expect(exampleRows(continues, [''])).toEqual(['2 × 3 + 4 = 10', '= 5 × 2']);
    expect(exampleRows(continues, ['2 × 3 + 4 = 10', ''])).toEqual(['= 5 × 2']);
    expect(exampleRows(continues, ['1 = 1', '= 1'])).toEqual(['= 5 × 2']);
    const kept = EXAMPLES['calculator-only'][2];
    expect(exampleRows(kept, ['x'])).toEqual(['r1 = 3.1 - 3.2', '2r1']);
    expect(exampleRows(kept, ['r1 = 3.1 - 3.2', 'y'])).toEqual(['2r1']);
    expect(exampleRows(EXAMPLES.calculator[4], [''])).toEqual(['sqrt(2)', 'ln(5)']);
  });

  it('replaces a blank last row and refuses beyond the limit', () => {
    expect(addExample(['a', ''], ['b', 'c'], 200)).toEqual(['a', 'b', 'c']);
    expect(addExample(['a'], ['b'], 1)).toBeUndefined();
  });
});
