import { deflateRawSync } from 'node:zlib';
import { describe, expect, test } from 'vitest';
import { PackageError } from './errors';
import { inflaterFrom, inflateWithStream, referenceInflater, type Inflater } from './inflate';
import { NODE_OPEN_OPTIONS, zlibInflater } from './node-platform';
import { readBookPackage } from './open';
import { inflateEntry, type ZipFile } from './zip';
import { packageFiles, zipFiles } from '../../../tools/pack-fenn.mjs';

const utf8 = (s: string) => new TextEncoder().encode(s);
const text = 'speed distance time '.repeat(5000);
const good = deflateRawSync(utf8(text));
const bomb = deflateRawSync(new Uint8Array(8 * 1048576));
const file = (size: number): ZipFile => ({
  path: 'data/a.txt',
  method: 8,
  crc: 0,
  compressedSize: 0,
  size,
  dataStart: 0,
});

/** The outcome of one inflate: the bytes, or the error's code and message. */
async function outcome(inflate: Inflater, size: number, data: Uint8Array): Promise<Uint8Array | string> {
  try {
    return await inflate(file(size), data);
  } catch (err) {
    return err instanceof PackageError ? `${err.code}: ${err.message}` : `not a PackageError: ${String(err)}`;
  }
}

const inflaters: [string, Inflater][] = [
  ['the reference', referenceInflater],
  ['DecompressionStream', inflaterFrom(inflateWithStream)],
  ['Node zlib', zlibInflater],
];

// Each case is answered by the reference inflater first; every platform inflater must
// give the very same bytes or the very same refusal.
const cases: [string, number, Uint8Array][] = [
  ['a whole stream', text.length, good],
  ['garbage after the end of the stream', text.length, new Uint8Array([...good, 1, 2, 3, 4, 5])],
  ['a stream longer than declared', text.length - 1, good],
  ['a stream shorter than declared', text.length + 1, good],
  ['a cut-off stream', text.length, good.subarray(0, good.length >> 1)],
  ['bytes that are not deflate data', 100, utf8('this is plain text, not deflate')],
  ['an empty entry', 0, deflateRawSync(new Uint8Array())],
  ['an empty input for a non-empty entry', 10, new Uint8Array()],
];

describe.each(inflaters)('inflating with %s', (_, inflate) => {
  test.each(cases)('%s', async (_case, size, data) => {
    const expected = await outcome(async (f, d) => inflateEntry(f, d), size, data);
    const got = await outcome(inflate, size, data);
    expect(got).toEqual(expected);
  });

  test('a stream far larger than declared is refused as running past its size', async () => {
    expect(await outcome(inflate, 1000, bomb)).toBe(
      'zip-corrupt: The package is damaged: "data/a.txt" expands beyond its declared size of 1000 bytes.',
    );
  });
});

test('a platform inflater that throws or answers the wrong length leaves the verdict to the reference', async () => {
  const wrong = inflaterFrom(async () => new Uint8Array(3));
  const throwing = inflaterFrom(async () => {
    throw new Error('native failure');
  });
  for (const inflate of [wrong, throwing]) {
    expect(new TextDecoder().decode(await inflate(file(text.length), good))).toBe(text);
    expect(await outcome(inflate, 10, utf8('not deflate'))).toMatch(/^zip-corrupt: .*is not valid deflate data/);
  }
});

test('a book opens to the same contents with every inflater, stored files left in place', async () => {
  const files = new Map<string, Uint8Array>([
    [
      'manifest.json',
      utf8(
        JSON.stringify({
          format: 'fenn-manifest',
          formatVersion: 1,
          id: 'b',
          title: 'B',
          version: '1.0.0',
          capabilities: { required: [], optional: [] },
          chapters: [{ content: 'content/one.json', title: 'One' }],
        }),
      ),
    ],
    ['graph.json', utf8('{"concepts":{}}')],
    ['content/one.json', utf8('{"children":[]}')],
    ['data/long.csv', utf8('a,b\n1,2\n'.repeat(2000))],
    ['assets/noise.png', crypto.getRandomValues(new Uint8Array(5000))],
  ]);
  const bytes = zipFiles(packageFiles(files));
  const opened = [];
  for (const [, inflate] of inflaters) {
    const r = await readBookPackage(bytes, 'b.fenn', { inflate });
    if (!r.ok) throw new Error(r.refusal.detail);
    expect(r.opened.origin.kind === 'package' && r.opened.origin.verification.status).toBe('unsigned');
    opened.push(r.opened);
  }
  for (const o of opened) {
    // Byte comparison in one call: an element-wise deep equality over 210 kB takes seconds on a loaded machine.
    expect(Buffer.compare(o.data['long.csv'], files.get('data/long.csv')!)).toBe(0);
    expect(Buffer.compare(o.book.assets['assets/noise.png'], files.get('assets/noise.png')!)).toBe(0);
    // The incompressible asset is stored, and opening does not copy it.
    expect(o.book.assets['assets/noise.png'].buffer).toBe(bytes.buffer);
  }
});
