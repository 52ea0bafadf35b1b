import { describe, expect, it } from 'vitest';
import { nestsDeeperThan } from './json-depth';

describe('nestsDeeperThan', () => {
  it('counts arrays and objects, never brackets inside strings or after escaped quotes', () => {
    const cases: [string, number, boolean][] = [
      ['[[1]]', 2, false],
      ['[[[1]]]', 2, true],
      ['{"a":{"b":[1]}}', 3, false],
      ['{"a":{"b":[{}]}}', 3, true],
      ['["[[[[[[[["]', 1, false],
      ['["\\\\"]', 1, false],
      ['["\\"[[[["]', 1, false],
      ['[1],[2],[3],[4]', 1, false],
      ['['.repeat(5000000) + ']'.repeat(5000000), 64, true],
    ];
    for (const [text, max, deeper] of cases) expect(nestsDeeperThan(text, max), text.slice(0, 20)).toBe(deeper);
  });
});
