import { describe, expect, it } from 'vitest';
import { type MeasuredBlock, paginate, pageOf, validStarts } from './page-breaks';
import { blockKey, pageAnchor, resolveKey } from './block-keys';

// A column of blocks from short descriptions: "p100" prose of 100 px, "h30" a heading,
// "H30" a section heading (h2), "f500" a figure, "e" an empty block, "x200" any other block.
function column(spec: string): MeasuredBlock[] {
  let y = 0;
  const parts = spec.split(' ');
  const kinds = parts.map((p) => p[0]);
  const out: MeasuredBlock[] = [];
  parts.forEach((part, i) => {
    const kind = kinds[i];
    const height = kind === 'e' ? 0 : Number(part.slice(1));
    let next = i + 1;
    while (next < parts.length && kinds[next] === 'e') next++;
    const prose = kind === 'p';
    let breakBefore = false;
    if (kind !== 'e') {
      // A section break moves back over the empty blocks just before its heading.
      let j = i + 1;
      while (j < parts.length && kinds[j] === 'e') j++;
      breakBefore = kind === 'H' && (i === 0 || kinds[i - 1] !== 'e');
      if (j < parts.length && kinds[j] === 'H' && j > i + 1) breakBefore = false;
    }
    if (kind === 'e') {
      let j = i;
      while (j < parts.length && kinds[j] === 'e') j++;
      let first = i;
      while (first > 0 && kinds[first - 1] === 'e') first--;
      breakBefore = j < parts.length && kinds[j] === 'H' && first === i;
    }
    out.push({
      top: y,
      bottom: y + height,
      lead: 0,
      keepWithNext:
        kind === 'e' || kind === 'h' || kind === 'H' || (prose && next < parts.length && kinds[next] === 'f'),
      prose,
      breakBefore,
    });
    y += height;
  });
  return out;
}

const area = (height: number) => ({ height, firstOffset: 0 });

describe('breaking a chapter into pages', () => {
  it.each([
    ['everything fits on one page', 'p100 p100 p100', 1000, [0]],
    ['pages break when the next block does not fit', 'p400 p400 p400', 1000, [0, 2]],
    ['an empty chapter is one page', '', 1000, [0]],
    ['a heading at the foot of a page goes to the next page', 'p450 p450 h40 p200', 1000, [0, 2]],
    ['a run of headings goes together', 'p450 p400 h40 h40 p200', 1000, [0, 2]],
    ['a section starts a new page though it would fit', 'p100 H40 p100', 1000, [0, 1]],
    ['a section heading right at the start does not break', 'H40 p100 H40 p100', 1000, [0, 2]],
    ['the break moves back over empty anchor blocks before a section', 'p100 e e H40 p100', 1000, [0, 1]],
    ['a block taller than the page gets a page of its own', 'p100 x1500 p100', 1000, [0, 1, 2]],
    ['a heading and short lead-in follow a figure taller than the page', 'p600 h40 p100 f1200 p100', 1000, [0, 1, 4]],
    [
      'a heading kept with a long lead-in takes the figure along on its own page',
      'p100 h40 p500 f1200 p100',
      1000,
      [0, 1, 4],
    ],
    ['prose that does not lead into the figure stays behind', 'p300 p300 h40 p500 f1200', 1000, [0, 2]],
    ['a page that is all lead-in takes the tall figure along', 'h40 p100 f1200 p100', 1000, [0, 3]],
    ['a paragraph introducing a figure goes with it', 'p500 p400 f300', 1000, [0, 1]],
    ['headings before a tall block share its page', 'h40 h40 x2000 p100', 1000, [0, 3]],
    ['a page made only of kept blocks extends through the next block', 'p900 h40 h40 p990 p100', 1000, [0, 1, 4]],
  ])('%s', (_name, spec, height, starts) => {
    expect(paginate(column(spec as string), area(height as number))).toEqual(starts);
  });

  it('counts the chapter head above the first block on the first page only', () => {
    const blocks = column('p400 p400 p400 p400');
    expect(paginate(blocks, { height: 1000, firstOffset: 200 })).toEqual([0, 2]);
    expect(paginate(blocks, { height: 1000, firstOffset: 0 })).toEqual([0, 2]);
    expect(paginate(blocks, { height: 1000, firstOffset: 201 })).toEqual([0, 1, 3]);
  });

  it('paginates from a given block, leaving earlier pages to the caller', () => {
    expect(paginate(column('p400 p400 p400 p400 p400'), area(1000), 3)).toEqual([3]);
    expect(paginate(column('p400 p400 p400 p400 p400'), area(1000), 1)).toEqual([1, 3]);
  });

  it('never loops on a zero or negative page height', () => {
    expect(paginate(column('p10 p10 p10'), area(-50))).toEqual([0, 1, 2]);
  });

  it('finds the page of a block and checks kept starts', () => {
    expect([0, 1, 4, 5, 9].map((i) => pageOf([0, 4, 9], i))).toEqual([0, 0, 1, 1, 2]);
    expect(validStarts([0, 3, 5], 6)).toBe(true);
    expect(validStarts([0, 5, 3], 6)).toBe(false);
    expect(validStarts([1, 3], 6)).toBe(false);
    expect(validStarts([0, 6], 6)).toBe(false);
  });
});

describe('page anchors', () => {
  const ids = ['intro', undefined, 's1', undefined, undefined, 'ex-1'];

  it.each([
    [0, 'intro'],
    [1, 'intro~1'],
    [2, 's1'],
    [4, 's1~2'],
    [5, 'ex-1'],
  ])('block %i is keyed %s', (index, key) => {
    expect(blockKey(ids, index)).toBe(key);
  });

  it('keys blocks before any id by their index, and the first page has no anchor', () => {
    expect(blockKey([undefined, undefined, 'a'], 1)).toBe('~1');
    expect(pageAnchor(ids, 0, 0)).toBeUndefined();
    expect(pageAnchor(ids, 2, 4)).toBe('s1~2');
  });

  it('resolves exact ids and relative anchors, and nothing else', () => {
    expect(resolveKey(ids, 'ex-1')).toBe(5);
    expect(resolveKey(ids, 's1~2')).toBe(4);
    expect(resolveKey(ids, '~1')).toBe(1);
    expect(resolveKey(ids, 's1~9')).toBeUndefined();
    expect(resolveKey(ids, 'gone~1')).toBeUndefined();
    expect(resolveKey(ids, 's1~1234567')).toBeUndefined();
    expect(resolveKey(ids, 'nothing')).toBeUndefined();
  });

  it('survives a block inserted between the anchor and its base', () => {
    const anchor = blockKey(ids, 4);
    const edited = ['intro', undefined, 's1', 'new', undefined, undefined, 'ex-1'];
    // The anchor names the block two places after s1, which is now the inserted block's neighbour.
    expect(resolveKey(edited, anchor)).toBe(4);
  });
});
