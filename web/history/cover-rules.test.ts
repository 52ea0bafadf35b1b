import { describe, expect, it } from 'vitest';
import { checkFolder, SOUND_BOOK } from './check-fixtures';
import { imageFacts } from './cover-rules';

const bytes = (...parts: (number[] | string)[]) =>
  new Uint8Array(parts.flatMap((p) => (typeof p === 'string' ? [...p].map((c) => c.charCodeAt(0)) : p)));
const be16 = (n: number) => [n >> 8, n & 255];
const be32 = (n: number) => [(n >>> 24) & 255, (n >> 16) & 255, (n >> 8) & 255, n & 255];

/** A PNG's signature and header chunk: all the checks read of it. */
const png = (width: number, height: number) =>
  bytes([0x89], 'PNG\r\n\x1a\n', be32(13), 'IHDR', be32(width), be32(height), [8, 6, 0, 0, 0]);

/** A JPEG with an optional EXIF orientation before its frame header. */
function jpeg(width: number, height: number, orientation?: number): Uint8Array {
  const exif =
    orientation === undefined
      ? []
      : [
          0xff,
          0xe1,
          ...be16(2 + 6 + 8 + 2 + 12),
          ...bytes('Exif\0\0', 'MM', [0, 42], be32(8), be16(1), be16(274), be16(3), be32(1), be16(orientation), [0, 0]),
        ];
  const frame = [0xff, 0xc0, ...be16(17), 8, ...be16(height), ...be16(width), 3, ...new Array(9).fill(0)];
  return new Uint8Array([0xff, 0xd8, ...exif, ...frame, 0xff, 0xd9]);
}

const svg = (attributes: string) =>
  `<?xml version="1.0"?>\n<!-- a cover -->\n<svg xmlns="http://www.w3.org/2000/svg" ${attributes}></svg>\n`;

/** The sound book with `cover:` (on book.yml's line 10) and the files given. */
const withCover = (cover: string, files: Record<string, string | Uint8Array>) =>
  checkFolder({ 'book.yml': `${SOUND_BOOK['book.yml']}cover: ${cover}\n`, ...files });

describe('cover rules', () => {
  it.each([
    ['a PNG of 1600 × 2400', 'assets/cover.png', { 'assets/cover.png': png(1600, 2400) }, []],
    ['an SVG 2 wide by 3 tall', 'assets/cover.svg', { 'assets/cover.svg': svg('viewBox="0 0 1200 1800"') }, []],
    [
      'a name in the wrong letter case',
      'assets/Cover.png',
      { 'assets/cover.png': png(1600, 2400) },
      [
        'cover-missing',
        'the cover assets/Cover.png is not in the book: the file is named assets/cover.png, and names in a package match letter case exactly',
        'did you mean cover: assets/cover.png?',
      ],
    ],
    [
      'a missing file, with the only image suggested',
      'assets/front.png',
      { 'assets/pics/art.svg': svg('viewBox="0 0 2 3"') },
      ['cover-missing', 'the cover assets/front.png is not in the book', 'did you mean cover: assets/pics/art.svg?'],
    ],
    [
      'a hidden folder',
      'assets/.drafts/cover.png',
      { 'assets/.drafts/cover.png': png(1600, 2400) },
      [
        'cover-missing',
        'the cover assets/.drafts/cover.png cannot be packaged, so readers would not find it: ".drafts" is hidden or a cache folder, and the package leaves those out',
        'make the cover a plain image file inside assets/ (not hidden, not a link) and point cover: at it',
      ],
    ],
    [
      'a PNG named .jpg',
      'assets/cover.jpg',
      { 'assets/cover.jpg': png(1600, 2400) },
      [
        'cover-invalid',
        'the cover assets/cover.jpg is named as a JPEG image but holds a PNG image',
        'rename the file to assets/cover.png and write cover: assets/cover.png',
      ],
    ],
    [
      'text named .png',
      'assets/cover.png',
      { 'assets/cover.png': 'not an image' },
      [
        'cover-invalid',
        'the cover assets/cover.png is not a PNG image: the file holds something else',
        'save the cover again as PNG, JPEG or SVG (a renamed file of another kind does not work)',
      ],
    ],
    [
      'an SVG without a size',
      'assets/cover.svg',
      { 'assets/cover.svg': svg('width="50%"') },
      [
        'cover-invalid',
        'the cover assets/cover.svg has no size: its <svg> element has no viewBox, and no width and height in absolute units',
        'give the <svg> element a viewBox 2 wide by 3 tall, such as viewBox="0 0 1200 1800"',
      ],
    ],
    [
      'a JPEG turned a quarter by EXIF',
      'assets/cover.jpg',
      { 'assets/cover.jpg': jpeg(1200, 1800, 6) },
      [
        'cover-shape',
        'the cover assets/cover.jpg is 1800 × 1200 pixels, not close to the 2:3 shape of a book cover: the library shows covers at 2:3, and the printed cover page leaves margins around it',
        'make it 2 wide by 3 tall, such as 1600 × 2400 pixels',
      ],
    ],
    [
      'a small PNG',
      'assets/cover.png',
      { 'assets/cover.png': png(400, 600) },
      [
        'cover-small',
        'the cover assets/cover.png is 400 × 600 pixels, under 1200 pixels tall, so it looks soft in print and on large screens',
        'use an image at least 1200 pixels tall, such as 1600 × 2400, or an SVG',
      ],
    ],
  ] as const)('%s', async (_, cover, files, expected) => {
    const found = (await withCover(cover, files)).diagnostics.filter((d) => d.rule.startsWith('cover-'));
    expect(found.map((d) => [d.rule, d.message, d.fix])).toEqual(expected.length ? [expected] : []);
    for (const d of found) expect([d.file, d.line]).toEqual(['book.yml', 10]);
  });

  it('reads the back cover under its own key and words', async () => {
    const result = await checkFolder({
      'book.yml': `${SOUND_BOOK['book.yml']}back-cover: assets/back.png\n`,
      'assets/back.png': png(600, 400),
    });
    expect(
      result.diagnostics.filter((d) => d.rule.startsWith('cover-')).map((d) => [d.rule, d.line, d.message]),
    ).toEqual([
      [
        'cover-shape',
        10,
        'the back cover assets/back.png is 600 × 400 pixels, not close to the 2:3 shape of a book cover: the library shows covers at 2:3, and the printed back cover page leaves margins around it',
      ],
      [
        'cover-small',
        10,
        'the back cover assets/back.png is 600 × 400 pixels, under 1200 pixels tall, so it looks soft in print and on large screens',
      ],
    ]);
  });

  it.each([
    ['absolute width and height win', svg('viewBox="0 0 1200 1800" width="10in" height="15in"'), 960, 1440],
    ['a viewBox scaled to the one side given', svg('viewBox="0 0 1200 1800" width="10in"'), 960, 1440],
    ['a viewBox alone', svg('viewBox="0 0 600 800"'), 600, 800],
    ['points', svg('width="72pt" height="108pt"'), 96, 144],
  ])('SVG size: %s', (_, text, width, height) => {
    expect(imageFacts(new TextEncoder().encode(text))).toEqual({ format: 'svg', width, height });
  });

  it.each([
    ['GIF', bytes('GIF89a', [1, 0, 1, 0]), { format: 'gif' }],
    ['WebP', bytes('RIFF', be32(0), 'WEBP'), { format: 'webp' }],
    ['a JPEG without EXIF', jpeg(1600, 2400), { format: 'jpg', width: 1600, height: 2400 }],
    ['a JPEG with a harmless orientation', jpeg(1600, 2400, 1), { format: 'jpg', width: 1600, height: 2400 }],
    ['a PNG cut short', png(1, 1).subarray(0, 12), { format: 'png' }],
    ['text', bytes('<html></html>'), undefined],
  ])('image facts of %s', (_, data, facts) => {
    expect(imageFacts(data)).toEqual(facts);
  });
});
