import { describe, expect, it } from 'vitest';
import type { ContentNode } from '../reader/package/content';
import { compileDraft } from './draft-compiler';
import { applyBlockPatch, blockSignature, diffBlocks } from './draft-blocks';

const blocksOf = (text: string): ContentNode[] =>
  compileDraft({ file: 'chapters/02-x.md', text, manifest: '', graph: '', before: [] }).content.children;

const BASE = [
  '# Speed',
  '',
  'A first paragraph with $v = d / t$ in it.',
  '',
  '$$v = \\frac{d}{t}$$',
  '',
  'A second paragraph.',
  '',
  '```{exercise}',
  ':label: ex-one',
  'How far?',
  '```',
  '',
  'A last paragraph.',
  '',
].join('\n');

/** Which blocks of `next` a diff against `base` takes from before (true) or hands over anew (false). */
const taken = (base: string, next: string) => {
  const before = blocksOf(base);
  const diff = diffBlocks(before.map(blockSignature), blocksOf(next));
  const blocks = applyBlockPatch(before, diff.patch);
  return { kept: diff.patch.map((p) => typeof p === 'number'), blocks, before };
};

describe('a draft told apart from the draft before it', () => {
  it.each([
    ['the same text', BASE, [true, true, true, true, true, true]],
    [
      'a word typed in one paragraph',
      BASE.replace('A second', 'A typed second'),
      [true, true, true, false, true, true],
    ],
    // Lines added above move every block below: prose still matches, an exercise names its line.
    [
      'a line added above',
      BASE.replace('# Speed\n', '# Speed\n\nNew.\n'),
      [true, false, true, true, true, false, true],
    ],
    ['a block removed', BASE.replace('A second paragraph.\n\n', ''), [true, true, true, false, true]],
  ])('%s', (_name, next, expected) => {
    expect(taken(BASE, next).kept).toEqual(expected);
  });

  it('hands back the very objects it took, in the new order, and the new blocks as compiled', () => {
    const next = BASE.replace('A second', 'A typed second');
    const { blocks, before } = taken(BASE, next);
    expect(blocks[0]).toBe(before[0]);
    expect(blocks[5]).toBe(before[5]);
    expect(blocks[3]).not.toBe(before[3]);
    expect(JSON.stringify(blocks[3])).toContain('A typed second');
  });

  it('matches twin blocks one for one', () => {
    const twice = 'Same.\n\nSame.\n';
    const diff = diffBlocks(blocksOf(twice).map(blockSignature), blocksOf('Same.\n\nSame.\n\nSame.\n'));
    expect(diff.patch.slice(0, 2)).toEqual([0, 1]);
    expect(typeof diff.patch[2]).toBe('object');
    expect(diff.reused).toBe(2);
  });

  it('refuses a patch naming a block it does not have', () => {
    expect(() => applyBlockPatch(blocksOf('One.\n'), [0, 3])).toThrow('block 3 of 1');
  });
});
