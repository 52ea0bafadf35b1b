import { describe, expect, it } from 'vitest';
import { checksSummary } from './checks-summary';
import { mergeMarks } from './marks';

describe('marks in the text', () => {
  it('leaves out lines outside the text and merges a line into its most severe mark', () => {
    expect(
      mergeMarks(
        [
          { line: 0, severity: 'error', message: 'before the text' },
          { line: 4, severity: 'warning', message: 'long sentence' },
          { line: 2, severity: 'note', message: 'a note' },
          { line: 4, severity: 'error', message: 'unknown directive' },
          { line: 11, severity: 'error', message: 'after the last line' },
        ],
        10,
      ),
    ).toEqual([
      { line: 2, severity: 'note', message: 'a note' },
      { line: 4, severity: 'error', message: 'long sentence\nunknown directive' },
    ]);
  });
});

describe('the checks summary', () => {
  const d = (severity: 'error' | 'warning' | 'note' | 'hint') => ({ severity });
  it.each([
    [[], 'nothing to fix'],
    [[d('error')], '1 error'],
    [[d('error'), d('note'), d('hint')], '1 error and 2 notes'],
    [[d('warning'), d('warning'), d('error'), d('note')], '1 error, 2 warnings and 1 note'],
  ])('%j reads %s', (list, text) => {
    expect(checksSummary(list)).toBe(text);
  });
});
