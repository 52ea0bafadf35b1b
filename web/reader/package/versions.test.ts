import { describe, expect, it } from 'vitest';
import { compareVersions } from './versions';

describe('compareVersions', () => {
  it.each([
    ['1.10.0', '1.9.2', 1],
    ['1.0.0', '1.0.0-alpha', 1],
    ['1.0.0-alpha', '1.0.0-alpha.1', -1],
    ['1.0.0-alpha.1', '1.0.0-alpha.beta', -1],
    ['1.0.0-beta.11', '1.0.0-beta.2', 1],
    ['1.0.0-Beta', '1.0.0-alpha', -1],
    ['1.0.0+a', '1.0.0+b', 0],
    ['2.0.0', '10.0.0', -1],
  ] as const)('%s against %s is %i', (a, b, expected) => {
    expect(compareVersions(a, b)).toBe(expected);
    expect(compareVersions(b, a)).toBe(-expected === 0 ? 0 : -expected);
  });

  it.each([['1.0'], ['v1.0.0'], ['01.0.0'], ['']])('refuses %j', (bad) => {
    expect(compareVersions(bad, '1.0.0')).toBeUndefined();
    expect(compareVersions('1.0.0', bad)).toBeUndefined();
  });
});
