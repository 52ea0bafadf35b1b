import { describe, expect, it } from 'vitest';
import { decideArrival } from './arrival';
import { compareVersions, isVersion, parseVersion, whatsNewSince } from './version';

describe('version order', () => {
  it.each([
    ['1.2.0', '1.10.0', -1],
    ['1.0.0-rc.1', '1.0.0', -1],
    ['1.0.0-alpha.2', '1.0.0-alpha.10', -1],
    ['1.0.0-alpha.beta', '1.0.0-alpha.1', 1],
    ['1.0.0-alpha', '1.0.0-alpha.1', -1],
    ['1.0.0+build.1', '1.0.0+build.2', 0],
    ['2.0.0', '2.0.0', 0],
    ['1.0.0-Z', '1.0.0-a', -1],
    ['9007199254740991.0.0', '1.0.0', 1],
  ])('%s against %s is %i', (a, b, order) => {
    expect(compareVersions(a, b)).toBe(order);
    expect(compareVersions(b, a)).toBe(-order || 0);
  });

  it.each([
    '01.0.0',
    '1.0',
    'v1.0.0',
    '2026-03-05',
    '9007199254740992.0.0',
    '1.0.0-01',
    '1.0.0-',
    '1.0.0+',
    '1.0.0+a..b',
    'draft',
  ])('%s does not parse', (text) => {
    expect(isVersion(text)).toBe(false);
    expect(compareVersions(text, '1.0.0')).toBeUndefined();
  });

  it('keeps pre-release numbers as numbers and the build apart', () => {
    expect(parseVersion('1.2.3-beta.11.x-y+exp.sha')).toEqual({
      major: 1,
      minor: 2,
      patch: 3,
      pre: ['beta', 11, 'x-y'],
      build: 'exp.sha',
    });
  });

  it('gives what is new after a version, highest first', () => {
    const entries = [
      { version: '1.1.0', note: 'a' },
      { version: '1.2.0', note: 'b' },
      { version: '1.3.0', note: 'c' },
      { version: 'next', note: 'd' },
    ];
    expect(whatsNewSince(entries, '1.1.0', '1.3.0').map((e) => e.version)).toEqual(['1.3.0', '1.2.0']);
    expect(whatsNewSince(entries, '1.3.0', '1.1.0')).toEqual([]);
    expect(whatsNewSince(entries, undefined, '1.3.0')).toEqual([]);
    expect(whatsNewSince([], '1.0.0', '1.3.0')).toEqual([]);
  });
});

describe('decideArrival', () => {
  const K = 'key K';
  it.each([
    ['nothing on the shelf', { version: '1.0.0', signer: null }, undefined, undefined, { arrival: { kind: 'new' } }],
    [
      'the same bytes',
      { version: '1.0.0', signer: null },
      { version: '1.0.0', sameBytes: true },
      undefined,
      { arrival: { kind: 'same' } },
    ],
    [
      'a higher version signed by the remembered key',
      { version: '1.1.0', signer: K },
      { version: '1.0.0', sameBytes: false },
      K,
      { arrival: { kind: 'newer', shelfVersion: '1.0.0' } },
    ],
    [
      'a lower version',
      { version: '0.9.0', signer: null },
      { version: '1.0.0', sameBytes: false },
      undefined,
      { arrival: { kind: 'older', shelfVersion: '1.0.0' } },
    ],
    [
      'the same version, other bytes',
      { version: '1.0.0+build.1', signer: null },
      { version: '1.0.0+build.2', sameBytes: false },
      undefined,
      { arrival: { kind: 'differs', shelfVersion: '1.0.0+build.2' } },
    ],
    [
      'the same unordered text',
      { version: 'draft', signer: null },
      { version: 'draft', sameBytes: false },
      undefined,
      { arrival: { kind: 'differs', shelfVersion: 'draft' } },
    ],
    [
      'an unordered version',
      { version: 'v2', signer: null },
      { version: '1.0.0', sameBytes: false },
      undefined,
      { arrival: { kind: 'unordered', shelfVersion: '1.0.0' } },
    ],
    [
      'unsigned after a signed one',
      { version: '2.0.0', signer: null },
      { version: '1.0.0', sameBytes: false },
      K,
      { arrival: { kind: 'refuse', reason: 'not-signed', rememberedKey: K } },
    ],
    [
      'another key, even with the same bytes',
      { version: '1.0.0', signer: 'key L' },
      { version: '1.0.0', sameBytes: true },
      K,
      { arrival: { kind: 'refuse', reason: 'other-key', rememberedKey: K } },
    ],
    [
      'the first signed copy',
      { version: '1.1.0', signer: K },
      { version: '1.0.0', sameBytes: false },
      undefined,
      { arrival: { kind: 'newer', shelfVersion: '1.0.0' }, remember: K },
    ],
  ] as const)('%s', (_, incoming, shelf, rememberedKey, expected) => {
    expect(decideArrival({ incoming, shelf, rememberedKey })).toEqual(expected);
  });
});
