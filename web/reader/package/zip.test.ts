import { describe, expect, test } from 'vitest';
import { zipSync } from 'fflate';
import { PackageError } from './errors';
import { checkCrc, crc32, parseZip, peekZipFile, readEntry, sizeText, unsafePathReason, type ZipLimits } from './zip';
import { deflated, infoZip, rawZip, stored, utf8, type RawEntry } from './fixtures/build';

const D = 'The package is damaged: ';

function refusal(run: () => unknown): PackageError {
  try {
    run();
  } catch (err) {
    expect(err).toBeInstanceOf(PackageError);
    return err as PackageError;
  }
  throw new Error('expected a refusal');
}

const unix = (mode: number) => ({ madeBy: (3 << 8) | 20, external: (mode << 16) >>> 0 });
const MiB = 1048576;

interface Case {
  name: string;
  zip: () => Uint8Array;
  limits?: Partial<ZipLimits>;
  code: string;
  message: string;
  path?: string;
}

const cases: Case[] = [
  {
    name: '21 bytes',
    zip: () => new Uint8Array(21),
    code: 'zip-corrupt',
    message: `${D}it is too short to be a zip archive.`,
  },
  {
    name: '22 zero bytes',
    zip: () => new Uint8Array(22),
    code: 'zip-corrupt',
    message: `${D}it is not a zip archive (no end of central directory record).`,
  },
  {
    name: 'end record whose comment does not reach the end',
    zip: () => rawZip([stored('a', 'x')], { eocd: { commentLength: 5 } }),
    code: 'zip-corrupt',
    message: `${D}it is not a zip archive (no end of central directory record).`,
  },
  {
    name: 'zip64 locator',
    zip: () => rawZip([stored('a', 'x')], { zip64Locator: true }),
    code: 'zip-unsupported',
    message: 'The package uses zip64, which .fenn packages do not support.',
  },
  {
    name: 'multi-disk',
    zip: () => rawZip([stored('a', 'x')], { eocd: { disk: 1 } }),
    code: 'zip-unsupported',
    message: 'The package is a multi-disk zip, which .fenn packages do not support.',
  },
  {
    name: 'entries on this disk differ',
    zip: () => rawZip([stored('a', 'x')], { eocd: { onDisk: 2 } }),
    code: 'zip-unsupported',
    message: 'The package is a multi-disk zip, which .fenn packages do not support.',
  },
  {
    name: 'zip64 entry count',
    zip: () => rawZip([stored('a', 'x')], { eocd: { total: 0xffff } }),
    code: 'zip-unsupported',
    message: 'The package uses zip64, which .fenn packages do not support.',
  },
  {
    name: 'one entry over the limit',
    zip: () => rawZip([stored('a', '1'), stored('b', '2'), stored('c', '3'), stored('d', '4')]),
    limits: { maxEntries: 3 },
    code: 'zip-too-many-entries',
    message: 'The package has 4 entries, more than the limit of 3.',
  },
  {
    name: 'directory ends elsewhere',
    zip: () => rawZip([stored('a', 'x')], { eocd: { cdOffset: 1 } }),
    code: 'zip-corrupt',
    message: `${D}the central directory does not end where the archive says.`,
  },
  {
    name: 'record with a wrong signature',
    zip: () => {
      const z = rawZip([stored('a', 'x')]);
      const cd = 30 + 1 + 1;
      z[cd] = 0;
      return z;
    },
    code: 'zip-corrupt',
    message: `${D}a central directory record is broken.`,
  },
  {
    name: 'more records than the directory holds',
    zip: () => rawZip([stored('a', 'x')], { eocd: { total: 2 } }),
    code: 'zip-corrupt',
    message: `${D}a central directory record is broken.`,
  },
  {
    name: 'record running past the end record',
    zip: () => {
      const z = rawZip([stored('a', 'x')]);
      z[32 + 28] = 40; // name length
      return z;
    },
    code: 'zip-corrupt',
    message: `${D}a central directory record runs past its end.`,
  },
  {
    name: 'name not valid UTF-8',
    zip: () => rawZip([{ name: new Uint8Array([0x61, 0xff]), data: utf8('x'), flags: 0x800 }]),
    code: 'zip-unsupported',
    message: 'An entry name is not valid UTF-8; .fenn packages name files in UTF-8.',
  },
  {
    name: 'non-ASCII name without the UTF-8 flag',
    zip: () => rawZip([{ name: utf8('é'), data: utf8('x'), flags: 0 }]),
    code: 'zip-unsupported',
    message: 'An entry name is not valid UTF-8; .fenn packages name files in UTF-8.',
  },
  {
    name: 'encrypted',
    zip: () => rawZip([stored('secret.txt', 'x', { flags: 1 })]),
    code: 'zip-unsupported',
    message: '"secret.txt" is encrypted; .fenn packages are never encrypted.',
    path: 'secret.txt',
  },
  {
    name: 'strong encryption',
    zip: () => rawZip([stored('secret.txt', 'x', { flags: 0x40 })]),
    code: 'zip-unsupported',
    message: '"secret.txt" is encrypted; .fenn packages are never encrypted.',
  },
  {
    name: 'entry on another disk',
    zip: () => rawZip([stored('a', 'x', { diskStart: 1 })]),
    code: 'zip-unsupported',
    message: 'The package is a multi-disk zip, which .fenn packages do not support.',
  },
  {
    name: 'zip64 entry size',
    zip: () => rawZip([stored('big', 'x', { size: 0xffffffff })]),
    code: 'zip-unsupported',
    message: 'The package uses zip64, which .fenn packages do not support.',
    path: 'big',
  },
  {
    name: 'symbolic link',
    zip: () => rawZip([stored('link', '/etc/passwd', unix(0o120777))]),
    code: 'zip-symlink',
    message: '"link" is a symbolic link; packages may hold only regular files.',
    path: 'link',
  },
  {
    name: 'macOS host link',
    zip: () => rawZip([stored('link', '/etc', { madeBy: (19 << 8) | 20, external: (0o120755 << 16) >>> 0 })]),
    code: 'zip-symlink',
    message: '"link" is a symbolic link; packages may hold only regular files.',
  },
  {
    name: 'FIFO',
    zip: () => rawZip([stored('pipe', '', unix(0o010644))]),
    code: 'zip-symlink',
    message: '"pipe" is not a regular file (mode 10644).',
  },
  ...(
    [
      ['', 'the path is empty'],
      ['a/'.repeat(512) + 'b', 'the path is longer than 1024 bytes'],
      ['/etc/passwd', 'the path is absolute'],
      ['assets\\x.png', 'the path contains a backslash'],
      ['C:x', 'the path contains a colon (drive letter or stream name)'],
      ['a\u0007b', 'the path contains a control character'],
      ['a\u007f', 'the path contains a control character'],
      ['cafe\u0301.txt', 'the path is not in Unicode NFC form'],
      ['a//b', 'the path has an empty segment'],
      ['./a', 'the path has a "." segment'],
      ['../evil', 'the path has a ".." segment'],
      ['assets/../../evil', 'the path has a ".." segment'],
    ] as const
  ).map(([path, reason]): Case => ({
    name: `unsafe path: ${reason} (${path.slice(0, 20)})`,
    zip: () => rawZip([stored(path, 'x')]),
    code: 'zip-unsafe-path',
    message: `The package contains an unsafe path "${path}": ${reason}.`,
    path,
  })),
  {
    name: 'folder with a trailing slash keeps it in the message',
    zip: () => rawZip([{ name: '../', data: new Uint8Array() }]),
    code: 'zip-unsafe-path',
    message: 'The package contains an unsafe path "../": the path has a ".." segment.',
    path: '..',
  },
  {
    name: 'folder with content',
    zip: () => rawZip([stored('docs/', 'x')]),
    code: 'zip-corrupt',
    message: `${D}directory entry "docs/" has content.`,
  },
  {
    name: 'MS-DOS folder attribute with content',
    zip: () => rawZip([stored('docs', 'x', { madeBy: 20, external: 0x10 })]),
    code: 'zip-corrupt',
    message: `${D}directory entry "docs" has content.`,
  },
  {
    name: 'bzip2',
    zip: () => rawZip([stored('a.txt', 'x', { method: 12 })]),
    code: 'zip-unsupported',
    message: '"a.txt" uses compression method 12; only stored and deflate are allowed.',
  },
  {
    name: 'stored entry with two sizes',
    zip: () => rawZip([stored('a.txt', 'x', { size: 2 })]),
    code: 'zip-corrupt',
    message: `${D}stored entry "a.txt" has two sizes.`,
  },
  {
    name: 'bytes after the last record',
    zip: () => rawZip([stored('a', 'x')], { cdTrailing: new Uint8Array(3) }),
    code: 'zip-corrupt',
    message: `${D}the central directory has trailing bytes.`,
  },
  {
    name: 'the same path twice',
    zip: () => rawZip([stored('a.txt', '1'), stored('a.txt', '2')]),
    code: 'zip-duplicate',
    message: 'The package lists "a.txt" more than once.',
  },
  {
    name: 'paths equal after case folding',
    zip: () => rawZip([stored('a/b', '1'), stored('A/B', '2')]),
    code: 'zip-duplicate',
    message: 'The package holds both "a/b" and "A/B", which name the same file on most systems.',
  },
  {
    name: 'non-ASCII paths equal after case folding',
    zip: () => rawZip([stored('assets/Ärger.txt', '1'), stored('assets/ärger.txt', '2')]),
    code: 'zip-duplicate',
    message:
      'The package holds both "assets/Ärger.txt" and "assets/ärger.txt", which name the same file on most systems.',
  },
  {
    name: 'a decomposed name is refused before any collision test',
    zip: () => rawZip([stored('caf\u00e9', '1'), stored('cafe\u0301', '2')]),
    code: 'zip-unsafe-path',
    message: 'The package contains an unsafe path "cafe\u0301": the path is not in Unicode NFC form.',
  },
  {
    name: 'folder and file of the same name',
    zip: () => rawZip([{ name: 'docs/' }, stored('docs', 'x')]),
    code: 'zip-duplicate',
    message: 'The package lists "docs" more than once.',
  },
  {
    name: 'file used as a folder',
    zip: () => rawZip([stored('docs', 'x'), stored('docs/x', 'y')]),
    code: 'zip-duplicate',
    message: '"docs" is a file, yet "docs/x" uses it as a folder.',
  },
  {
    name: 'expanded total over the limit',
    zip: () => rawZip([stored('a', 'x'.repeat(600)), stored('b', 'y'.repeat(500))]),
    limits: { maxTotalSize: 1000 },
    code: 'zip-too-large',
    message: 'The package expands to more than 1000 bytes, the limit for opening a package.',
    path: 'b',
  },
  {
    name: 'default total limit',
    zip: () => rawZip([deflated('huge.bin', 'x', { size: 536870913, compressedSize: 1, data: new Uint8Array(1) })]),
    code: 'zip-too-large',
    message: 'The package expands to more than 512 MB, the limit for opening a package.',
  },
  {
    name: 'entry ratio over 100 (2 MiB from 20 KiB)',
    zip: () => rawZip([{ name: 'bomb.bin', method: 8, data: new Uint8Array(20480), size: 2 * MiB, crc: 0 }]),
    code: 'zip-ratio',
    message: '"bomb.bin" expands 102 times, more than the limit of 100; it looks like a zip bomb.',
    path: 'bomb.bin',
  },
  {
    name: 'whole archive ratio',
    zip: () =>
      rawZip(
        ['a', 'b', 'c'].map((n): RawEntry => ({ name: n, method: 8, data: new Uint8Array(1024), size: MiB, crc: 0 })),
      ),
    code: 'zip-ratio',
    // 3 × (30 + 1 + 1024) local bytes, 3 × 47 central bytes and a 22-byte end record.
    message: `The package expands ${Math.round((3 * MiB) / 3328)} times (3.3 KB to 3 MB), more than the limit of 100; it looks like a zip bomb.`,
  },
  {
    name: 'central record pointing at nothing',
    zip: () => rawZip([stored('a', 'x', { localOffset: 5000 })]),
    code: 'zip-corrupt',
    message: `${D}the local header of "a" is missing.`,
    path: 'a',
  },
  {
    name: 'local header missing (offset into the data)',
    zip: () => rawZip([stored('a', 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx', { localOffset: 3 })]),
    code: 'zip-corrupt',
    message: `${D}the local header of "a" is missing.`,
  },
  ...(
    [
      ['CRC', { crc: 1 }],
      ['size', { size: 2 }],
      ['method', { method: 8 }],
      ['encryption bit', { flags: 1 }],
      ['name', { name: utf8('b') }],
    ] as const
  ).map(([what, local]): Case => ({
    name: `local header disagrees: ${what}`,
    zip: () => rawZip([stored('a', 'x', { local })]),
    code: 'zip-corrupt',
    message: `${D}the local header of "a" disagrees with the central directory.`,
  })),
  {
    name: 'entry running into the central directory',
    zip: () => rawZip([stored('a', 'xy', { size: 3, compressedSize: 3, local: { size: 3, compressedSize: 3 } })]),
    code: 'zip-corrupt',
    message: `${D}"a" runs into the central directory.`,
  },
  {
    name: 'overlapping entries',
    zip: () => {
      // "b" hides inside the stored data of "a".
      const inner = rawZip([stored('b', 'hidden')]).subarray(0, 30 + 1 + 6);
      return rawZip([
        { name: 'a', data: inner },
        { ...stored('b', 'hidden'), skipLocal: true, localOffset: 31 },
      ]);
    },
    code: 'zip-corrupt',
    message: `${D}"b" overlaps "a".`,
    path: 'b',
  },
];

describe('whole-archive check', () => {
  test.each(cases)('$name', ({ zip, limits, code, message, path }) => {
    const err = refusal(() => parseZip(zip(), limits));
    expect({ code: err.code, message: err.message }).toEqual({ code, message });
    if (path !== undefined) expect(err.path).toBe(path);
    if (code === 'zip-corrupt') expect(err.fix).toBe('Download or build the package again.');
  });

  test('limits exactly at their bound are accepted', () => {
    const four = rawZip([stored('a', '1'), stored('b', '2'), stored('c', '3'), stored('d', '4')]);
    expect(parseZip(four, { maxEntries: 4 }).files).toHaveLength(4);
    const sized = rawZip([stored('a', 'x'.repeat(600)), stored('b', 'y'.repeat(400))]);
    expect(parseZip(sized, { maxTotalSize: 1000 }).files).toHaveLength(2);
    // Ratio 102 on an entry of exactly 1 MiB does not count: ratios start above it.
    const floor = rawZip([{ name: 'x.bin', method: 8, data: new Uint8Array(10240), size: MiB, crc: 0 }]);
    expect(parseZip(floor).files[0].size).toBe(MiB);
    // Exactly the limit ratio is allowed.
    const hundred = rawZip([{ name: 'x.bin', method: 8, data: new Uint8Array(20480), size: 2048000, crc: 0 }]);
    expect(parseZip(hundred).files).toHaveLength(1);
  });

  test('an earlier end record whose comment fills the rest is taken', () => {
    const inner = rawZip([stored('a', 'x')]);
    // The comment holds what looks like a second end record that does not reach the end.
    const fake = rawZip([stored('z', 'y')], { eocd: { commentLength: 7 } }).subarray(-22);
    const z = rawZip([stored('a', 'x')], { comment: fake });
    expect(parseZip(z).files.map((f) => f.path)).toEqual(['a']);
    expect(parseZip(inner).files.map((f) => f.path)).toEqual(['a']);
  });

  test('a stored entry whose local header defers CRC and sizes to a descriptor is accepted', () => {
    const z = rawZip([stored('a.txt', 'hello', { local: { flags: 8, crc: 0, size: 0, compressedSize: 0 } })]);
    const archive = parseZip(z);
    expect(new TextDecoder().decode(readEntry(archive, archive.files[0]))).toBe('hello');
  });

  test('files come in the order their data lies, folders left out', () => {
    const z = rawZip([{ name: 'dir/' }, stored('dir/b', 'b'), stored('a', 'a')]);
    const archive = parseZip(z);
    expect(archive.files.map((f) => f.path)).toEqual(['dir/b', 'a']);
    expect(archive.bytes).toBe(z);
  });

  test('archives from Info-ZIP and fflate are accepted and read back', () => {
    const files = new Map([
      ['manifest.json', utf8('{"a":1}')],
      ['assets/big.txt', utf8('abc'.repeat(10000))],
      ['data/empty.csv', new Uint8Array()],
      ['content/x.json', utf8('{}')],
    ]);
    const withUnicode = new Map([...files, ['content/ü.json', utf8('{"u":1}')]]);
    for (const [z, expected] of [
      [infoZip(files), files],
      [zipSync(Object.fromEntries(withUnicode)), withUnicode],
    ] as const) {
      const archive = parseZip(z);
      const read = new Map(archive.files.map((f) => [f.path, readEntry(archive, f)]));
      expect([...read.keys()].sort()).toEqual([...expected.keys()].sort());
      for (const [path, bytes] of expected) expect(read.get(path)).toEqual(bytes);
    }
  });

  test('Info-ZIP stores non-ASCII names without the UTF-8 flag, which is refused', () => {
    const z = infoZip(new Map([['content/ü.json', utf8('{}')]]));
    const err = refusal(() => parseZip(z));
    expect([err.code, err.message]).toEqual([
      'zip-unsupported',
      'An entry name is not valid UTF-8; .fenn packages name files in UTF-8.',
    ]);
  });
});

describe('entry read', () => {
  const one = (entry: RawEntry) => {
    const archive = parseZip(rawZip([entry]));
    return () => readEntry(archive, archive.files[0]);
  };

  test('CRC mismatch on read', () => {
    const read = one(stored('a.txt', 'hello', { crc: 1234 }));
    const err = refusal(read);
    expect([err.code, err.message, err.path]).toEqual(['zip-corrupt', `${D}"a.txt" fails its CRC check.`, 'a.txt']);
    const archive = parseZip(rawZip([stored('a.txt', 'hello', { crc: 1234 })]));
    expect(readEntry(archive, archive.files[0], { crc: false })).toEqual(utf8('hello'));
  });

  test.each([
    [
      'shorter than declared',
      deflated('a.txt', 'hello', { size: 6 }),
      `${D}"a.txt" is shorter than its declared size.`,
    ],
    [
      'beyond the declared size',
      deflated('a.txt', 'hello world', { size: 5 }),
      `${D}"a.txt" expands beyond its declared size of 5 bytes.`,
    ],
    [
      'not deflate data',
      { name: 'a.txt', method: 8, data: new Uint8Array([0xff, 0xff, 0xff]), size: 5 },
      /^The package is damaged: "a\.txt" is not valid deflate data \(.+\)\.$/,
    ],
    [
      'truncated deflate stream',
      { ...deflated('a.txt', 'abc'.repeat(1000)), data: deflated('a.txt', 'abc'.repeat(1000)).data!.subarray(0, 10) },
      /^The package is damaged: "a\.txt" is not valid deflate data \(.+\)\.$/,
    ],
  ] as const)('%s', (_, entry, message) => {
    const err = refusal(one(entry as RawEntry));
    expect(err.code).toBe('zip-corrupt');
    expect(err.path).toBe('a.txt');
    if (typeof message === 'string') expect(err.message).toBe(message);
    else expect(err.message).toMatch(message);
  });

  test('garbage after the end of the deflate stream is ignored', () => {
    const good = deflated('a.txt', 'hello hello hello');
    const data = new Uint8Array([...good.data!, 1, 2, 3, 4, 5]);
    expect(one({ ...good, data })()).toEqual(utf8('hello hello hello'));
    // Garbage long enough to fill later input chunks: feeding stops at the stream's end.
    let x = 2463534242;
    const letter = () => {
      x ^= x << 13;
      x ^= x >>> 17;
      x ^= x << 5;
      return String.fromCharCode(97 + ((x >>> 0) % 26));
    };
    const text = Array.from({ length: 40000 }, letter).join('');
    const long = deflated('b.txt', text);
    expect(long.data!.length).toBeGreaterThan(16384);
    const noise = Uint8Array.from({ length: 40000 }, (_, i) => (i * 151 + 7) & 0xff);
    expect(new TextDecoder().decode(one({ ...long, data: new Uint8Array([...long.data!, ...noise]) })())).toBe(text);
  });

  test('large entries inflate across many chunks', () => {
    const text = Array.from({ length: 20000 }, (_, i) => `line ${i} ${(i * 7919) % 1000}`).join('\n');
    expect(new TextDecoder().decode(one(deflated('big.txt', text))())).toBe(text);
  });

  test('crc32 and checkCrc', () => {
    expect(crc32(utf8('123456789'))).toBe(0xcbf43926);
    expect(crc32(new Uint8Array())).toBe(0);
    const file = { path: 'x', method: 0 as const, crc: 0xcbf43926, compressedSize: 9, size: 9, dataStart: 0 };
    expect(() => checkCrc(file, utf8('123456789'))).not.toThrow();
    expect(() => checkCrc(file, utf8('123456780'))).toThrow(PackageError);
  });
});

describe('path rule and sizes', () => {
  test('usable paths have no reason', () => {
    for (const p of ['manifest.json', 'content/01-intro.json', 'assets/ü/a b.png', 'a'.repeat(1024)]) {
      expect(unsafePathReason(p)).toBeUndefined();
    }
    expect(unsafePathReason('ü'.repeat(513))).toBe('the path is longer than 1024 bytes');
  });

  test.each([
    [0, '0 bytes'],
    [1023, '1023 bytes'],
    [1024, '1 KB'],
    [1536, '1.5 KB'],
    [1048576, '1 MB'],
    [3 * 1048576 + 104858, '3.1 MB'],
    [536870912, '512 MB'],
  ])('sizeText(%i) is %s', (n, text) => expect(sizeText(n)).toBe(text));
});

describe('ranged read', () => {
  const reader =
    (bytes: Uint8Array, log: [number, number][] = []) =>
    async (start: number, length: number) => {
      log.push([start, length]);
      return bytes.slice(start, start + length);
    };
  const archive = infoZip(
    new Map([
      ['manifest.json', utf8('{"id":"x"}')],
      ['assets/filler.bin', new Uint8Array(200000).fill(7)],
    ]),
    ['-0'],
  );

  test('reads one entry by its exact name, touching only the tail, directory and entry', async () => {
    const log: [number, number][] = [];
    const bytes = await peekZipFile(archive.length, reader(archive, log), 'manifest.json');
    expect(new TextDecoder().decode(bytes)).toBe('{"id":"x"}');
    expect(archive.length).toBeGreaterThan(65557);
    expect(log[0]).toEqual([archive.length - 65557, 65557]);
    expect(log.every(([, length]) => length <= 65557)).toBe(true);
  });

  test('an archive with the longest comment is found by both readers', async () => {
    const z = rawZip([stored('manifest.json', '{}')], { comment: new Uint8Array(65535).fill(0x20) });
    expect(parseZip(z).files.map((f) => f.path)).toEqual(['manifest.json']);
    expect(await peekZipFile(z.length, reader(z), 'manifest.json')).toEqual(utf8('{}'));
    const z64 = rawZip([stored('manifest.json', '{}')], { comment: new Uint8Array(65535), zip64Locator: true });
    await expect(peekZipFile(z64.length, reader(z64), 'manifest.json')).rejects.toThrow('zip64');
  });

  test('a missing name or one that differs in case gives nothing', async () => {
    expect(await peekZipFile(archive.length, reader(archive), 'nothing.json')).toBeUndefined();
    expect(await peekZipFile(archive.length, reader(archive), 'Manifest.json')).toBeUndefined();
  });

  test('limits and damage', async () => {
    const small = rawZip([stored('manifest.json', 'x'.repeat(100))]);
    const peek = (bytes: Uint8Array, limits = {}, size = bytes.length) =>
      peekZipFile(size, reader(bytes), 'manifest.json', limits).then(
        () => undefined,
        (err: PackageError) => [err.code, err.message],
      );
    expect(await peek(small, { maxFile: 99 })).toEqual([
      'zip-too-large',
      '"manifest.json" is larger than the 99 bytes read of it.',
    ]);
    expect(await peek(small, { maxDirectory: 10 })).toEqual([
      'zip-too-large',
      "The package's central directory is 59 bytes, more than the 10 read to find one file.",
    ]);
    expect(await peek(small, {}, 21)).toEqual(['zip-corrupt', `${D}it is too short to be a zip archive.`]);
    expect(await peek(small, {}, small.length + 10)).toEqual([
      'zip-corrupt',
      `${D}the end of the archive runs past the end of the archive.`,
    ]);
    expect(await peek(rawZip([stored('manifest.json', 'x', { flags: 1 })]))).toEqual([
      'zip-unsupported',
      '"manifest.json" is encrypted, which .fenn packages never are.',
    ]);
    expect(await peek(rawZip([stored('manifest.json', 'x', { method: 14 })]))).toEqual([
      'zip-unsupported',
      '"manifest.json" uses compression method 14; .fenn packages use stored or deflate.',
    ]);
    expect(await peek(rawZip([stored('manifest.json', 'x', { crc: 7 })]))).toEqual([
      'zip-corrupt',
      `${D}"manifest.json" fails its CRC check.`,
    ]);
    expect(await peek(rawZip([stored('manifest.json', 'x', { localOffset: 1 })]))).toEqual([
      'zip-corrupt',
      `${D}the local header of "manifest.json" is broken.`,
    ]);
    expect(await peek(rawZip([stored('manifest.json', 'x')], { zip64Locator: true }))).toEqual([
      'zip-unsupported',
      'The package uses zip64, which .fenn packages do not support.',
    ]);
    expect(await peek(new Uint8Array(100))).toEqual([
      'zip-corrupt',
      `${D}it is not a zip archive (no end of central directory record).`,
    ]);
  });
});
