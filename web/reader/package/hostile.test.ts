// Books made to hang or crash the reader: each ends in a refusal or a chapter that cannot be
// shown, within bounded time, never in an exception thrown at the page.
import { describe, expect, it } from 'vitest';
import { MAX_CHAPTER_NESTING, missingCapabilities, nestingDepth, type Manifest } from './book';
import { walk, type ContentNode } from './content';
import { anchors, plainText, texToText } from './model';
import { crc32 } from 'node:zlib';
import { deflateSync } from 'fflate';
import { MAX_INFLATED_BYTES, readBookPackage } from './open';
import { packageFiles, rawZip, sampleFiles, utf8, zipFiles } from './fixtures/build';

/**
 * Chapter JSON text whose first node holds `depth` levels of nested children; each level
 * carries a different number, so that the entry does not compress like a zip bomb.
 */
function deepChapterText(depth: number): string {
  const levels: string[] = [];
  for (let i = 0; i < depth; i++) levels.push(`{"type":"paragraph","n":${(i * 2654435761) % 4294967296},"children":[`);
  return '{"children":[' + levels.join('') + '{"type":"text","value":"deep"}' + ']}'.repeat(depth) + ']}';
}

/** The same nesting as nodes, built without recursion. */
function deepNodes(depth: number): ContentNode[] {
  let node: ContentNode = { type: 'text', value: 'deep' };
  for (let i = 0; i < depth; i++) node = { type: i === depth - 1 ? 'heading' : 'emphasis', children: [node] };
  return [node];
}

describe('hostile books', () => {
  it('lists missing capabilities in time linear in chapters and capabilities', () => {
    const capabilities = Array.from({ length: 200_000 }, (_, i) => `unknown${i}@1`);
    const chapters = Array.from({ length: 20_000 }, (_, i) => ({
      content: `content/c${i}.json`,
      title: `Chapter ${i}`,
      capabilities: [capabilities[(i * 7) % capabilities.length], 'math@1'],
    }));
    const manifest = {
      capabilities: { required: capabilities, optional: ['math@1'] },
      chapters,
    } as unknown as Manifest;
    // The anchor: linear work of the same size in the same run, indexing the capabilities and
    // looking up every chapter's, so a loaded machine slows both alike.
    const anchorStarted = performance.now();
    const index = new Map(capabilities.map((c, i) => [c, i]));
    const found = chapters.reduce((n, c) => n + c.capabilities.filter((k) => index.has(k)).length, 0);
    const anchorMs = performance.now() - anchorStarted;
    expect(found).toBe(20_000);
    const started = performance.now();
    const missing = missingCapabilities(manifest);
    // The product of the two took 40 s, hundreds of times the anchor.
    expect(performance.now() - started).toBeLessThan(40 * anchorMs + 1000);
    expect(missing).toHaveLength(200_000);
    expect(missing[7]).toEqual({ capability: 'unknown7@1', required: true, chapters: ['Chapter 1'] });
    expect(missing[1]).toEqual({ capability: 'unknown1@1', required: true, chapters: [] });
  });

  it('keeps a chapter listed once per capability, however often it names it', () => {
    const manifest = {
      capabilities: { required: ['x@1'], optional: [] },
      chapters: [{ content: 'content/a.json', title: 'A', capabilities: ['x@1', 'x@1'] }],
    } as unknown as Manifest;
    expect(missingCapabilities(manifest)).toEqual([{ capability: 'x@1', required: true, chapters: ['A'] }]);
  });

  it('refuses 500 entries of 1 MiB each, every one inside the expansion rules, before inflating any', async () => {
    const plain = new Uint8Array(1048576);
    // Padded after the end of the deflate stream so that each entry expands a little under 100 times.
    const data = new Uint8Array(10700);
    data.set(deflateSync(plain));
    const crc = crc32(plain);
    const entries = Array.from({ length: 500 }, (_, i) => ({
      name: `data/zeros-${i}.bin`,
      method: 8,
      data,
      crc,
      size: plain.length,
    }));
    const bytes = rawZip(entries);
    expect(bytes.length).toBeLessThan(6_000_000);
    const r = await readBookPackage(bytes, 'zeros.fenn');
    expect(r.ok).toBe(false);
    if (r.ok) return;
    expect(r.refusal).toMatchObject({ code: 'zip-too-large', say: { key: 'refusal.tooLarge' } });
    expect(r.refusal.detail).toContain("The package's files expand to more than 256 MB in memory");
    expect(MAX_INFLATED_BYTES).toBe(256 * 1048576);
  });

  it('opens a book whose chapter nests 100,000 deep, with that chapter marked as one that cannot be shown', async () => {
    const files = sampleFiles();
    const path = [...files.keys()].find((p) => p.startsWith('content/'))!;
    files.set(path, utf8(deepChapterText(100_000)));
    const r = await readBookPackage(zipFiles(packageFiles(files)), 'deep.fenn');
    if (!r.ok) throw new Error(r.refusal.detail);
    const chapters = r.opened.book.chapters;
    const deep = chapters.find((c) => c.problem !== undefined)!;
    expect(deep.problem).toBe(`${path} nests its content more than ${MAX_CHAPTER_NESTING} levels deep`);
    expect(deep.children).toEqual([]);
    expect(chapters.filter((c) => c.problem === undefined).length).toBe(chapters.length - 1);
  });

  it('takes a chapter at the nesting limit as it is', () => {
    expect(nestingDepth(deepNodes(MAX_CHAPTER_NESTING - 1))).toBe(MAX_CHAPTER_NESTING);
    expect(nestingDepth(deepNodes(MAX_CHAPTER_NESTING), MAX_CHAPTER_NESTING)).toBe(MAX_CHAPTER_NESTING + 1);
    expect(nestingDepth(JSON.parse(deepChapterText(MAX_CHAPTER_NESTING - 1)).children)).toBe(MAX_CHAPTER_NESTING);
    expect(nestingDepth([])).toBe(0);
  });

  it('walks, anchors and writes the text of content nested 100,000 deep without exhausting the stack', () => {
    const nodes = deepNodes(100_000);
    let count = 0;
    walk(nodes, () => count++);
    expect(count).toBe(100_001);
    expect(plainText(nodes[0])).toBe('deep');
    expect([...anchors(nodes).headings.values()]).toEqual(['deep']);
  });

  it('keeps walking in document order with siblings and their positions', () => {
    const tree: ContentNode[] = [
      {
        type: 'a',
        children: [{ type: 'b' }, 'not a node' as unknown as ContentNode, { type: 'c', children: [{ type: 'd' }] }],
      },
      { type: 'e' },
    ];
    const seen: string[] = [];
    walk(tree, (node, siblings, index) => seen.push(`${node.type}${index}/${siblings.length}`));
    expect(seen).toEqual(['a0/2', 'b0/3', 'c2/3', 'd0/1', 'e1/2']);
  });

  it.each([
    ['braces', '{'.repeat(10_000) + 'x' + '}'.repeat(10_000)],
    ['scripts', 'x' + '^'.repeat(10_000) + '2'],
    ['fractions', '\\frac{'.repeat(10_000) + '1' + '}{2}'.repeat(10_000)],
    ['roots', '\\sqrt['.repeat(5_000) + '3' + ']{x}'.repeat(5_000)],
  ])('turns TeX nested 10,000 deep (%s) into text without exhausting the stack', (_name, tex) => {
    expect(typeof texToText(tex)).toBe('string');
  });

  it('still reads ordinary TeX the same way', () => {
    expect(texToText('\\frac{a}{b} + x^{2}')).toBe('a/b + x²');
  });
});
