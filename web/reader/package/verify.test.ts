import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { PackageError } from './errors';
import { parseZip, readEntry } from './zip';
import { base64Decode } from './encoding';
import {
  compareChecksums,
  keyIdOf,
  parsePublicKey,
  parseSignature,
  readChecksums,
  sha256Hex,
  sha256HexAsync,
  verifyPackage,
  verifySignature,
  type ReadFile,
  type Verification,
} from './verify';
import {
  infoZip,
  minisignKey,
  minisignSign,
  minisignedFiles,
  packageFiles,
  sampleFiles,
  tempDir,
  utf8,
  zipFiles,
  type MinisignKey,
} from './fixtures/build';

/** Verifies a package the way opening does: read every entry, hash, compare, verify. */
async function verifyBytes(bytes: Uint8Array, trusted?: string[]): Promise<Verification> {
  const archive = parseZip(bytes);
  const read = new Map<string, ReadFile>();
  const hashes = new Map<string, string>();
  for (const file of archive.files) {
    const data = readEntry(archive, file, { crc: false });
    read.set(file.path, { file, bytes: data });
    if (!file.path.startsWith('META/')) hashes.set(file.path, await sha256HexAsync(data));
  }
  const state = readChecksums(read);
  const mismatches = compareChecksums(read, state.ok ? state.list : undefined, hashes);
  return verifyPackage(read, state, mismatches, trusted);
}

const decode = (b: Uint8Array) => new TextDecoder().decode(b);
const kinds = (v: Verification) => v.problems.map((p) => [p.kind, p.path, p.message]);

let tmp: ReturnType<typeof tempDir>;
let key: MinisignKey;
let other: MinisignKey;

beforeAll(() => {
  tmp = tempDir();
  key = minisignKey(tmp.dir, 'author');
  other = minisignKey(tmp.dir, 'other');
});
afterAll(() => tmp.remove());

describe('statuses', () => {
  test('a package without META/ is modified with the one problem checksums-missing', async () => {
    const v = await verifyBytes(zipFiles(sampleFiles()));
    expect(v).toEqual({
      status: 'modified',
      trusted: false,
      problems: [
        {
          kind: 'checksums-missing',
          path: 'META/checksums.json',
          message: 'META/checksums.json is missing, so no file can be checked.',
        },
      ],
    });
  });

  test('a package with a matching list and no signature is unsigned', async () => {
    const v = await verifyBytes(infoZip(packageFiles(sampleFiles())));
    expect(v).toEqual({ status: 'unsigned', trusted: false, problems: [] });
  });

  test.each([
    ['prehashed', false],
    ['legacy', true],
  ])('a package signed by minisign (%s form) is signed', async (_, legacy) => {
    const files = minisignedFiles(sampleFiles(), key, { legacy, trustedComment: 'built for the test' });
    const signature = parseSignature(decode(files.get('META/signature')!));
    expect(signature.algorithm).toBe(legacy ? 'Ed' : 'ED');
    for (const bytes of [infoZip(files), zipFiles(files)]) {
      const v = await verifyBytes(bytes);
      expect(v).toEqual({
        status: 'signed',
        keyId: parsePublicKey(key.publicText).keyIdHex,
        publicKey: key.publicText.trim().split('\n')[1],
        trusted: false,
        trustedComment: 'built for the test',
        problems: [],
      });
      expect(Object.keys(v)).toEqual(['status', 'keyId', 'publicKey', 'trusted', 'trustedComment', 'problems']);
    }
  });

  test('the key id is the one minisign prints', () => {
    // minisign drops leading zeros from the id it prints (one key in sixteen);
    // ours is always the full sixteen digits.
    const printed = /public key ([0-9A-F]{1,16})\b/.exec(key.publicText)![1].padStart(16, '0');
    expect(parsePublicKey(key.publicText).keyIdHex).toBe(printed);
    expect(keyIdOf(key.publicText)).toBe(printed);
    expect(keyIdOf('not a key')).toBe('not a key');
  });

  test('the packing tool signs the same way minisign checks', async () => {
    const files = packageFiles(sampleFiles(), { key: key.key, trustedComment: 'tool' });
    const v = await verifyBytes(zipFiles(files));
    expect(v.status).toBe('signed');
    expect(v.trustedComment).toBe('tool');
  });

  test('a content file changed after signing makes the package modified, still naming its key', async () => {
    const files = minisignedFiles(sampleFiles(), key);
    files.set('content/02-average-speed.json', utf8('{"children": []}'));
    const v = await verifyBytes(zipFiles(files));
    expect(v.status).toBe('modified');
    expect(v.keyId).toBe(parsePublicKey(key.publicText).keyIdHex);
    expect(v.publicKey).toBe(parsePublicKey(key.publicText).text);
    expect(v.trusted).toBe(false);
    expect(kinds(v)).toEqual([
      [
        'checksum-mismatch',
        'content/02-average-speed.json',
        'content/02-average-speed.json does not match its checksum; it was changed after the package was built.',
      ],
    ]);
  });

  test('a signature by another key than the carried public key is a bad signature', async () => {
    const files = minisignedFiles(sampleFiles(), other);
    files.set('META/publickey', utf8(key.publicText));
    const v = await verifyBytes(zipFiles(files));
    const signer = parsePublicKey(other.publicText).keyIdHex;
    const carried = parsePublicKey(key.publicText).keyIdHex;
    expect(v.status).toBe('bad-signature');
    expect(v.publicKey).toBeUndefined();
    expect(v.keyId).toBe(signer);
    expect(kinds(v)).toEqual([
      ['signature-invalid', 'META/signature', `The signature was made with key ${signer}, not with key ${carried}.`],
    ]);
  });

  test('a trusted comment edited by hand is a bad signature', async () => {
    const files = minisignedFiles(sampleFiles(), key, { trustedComment: 'version 1' });
    const edited = decode(files.get('META/signature')!).replace(
      'trusted comment: version 1',
      'trusted comment: version 2',
    );
    files.set('META/signature', utf8(edited));
    const v = await verifyBytes(zipFiles(files));
    expect(v.status).toBe('bad-signature');
    expect(kinds(v)).toEqual([
      ['signature-invalid', 'META/signature', 'The trusted comment was altered after signing.'],
    ]);
  });

  test('a checksum list changed after signing does not match the signature', async () => {
    const files = minisignedFiles(sampleFiles(), key);
    const list = JSON.parse(decode(files.get('META/checksums.json')!));
    list.note = 'edited';
    files.set('META/checksums.json', utf8(JSON.stringify(list)));
    const v = await verifyBytes(zipFiles(files));
    expect(v.status).toBe('bad-signature');
    expect(kinds(v)).toEqual([
      ['signature-invalid', 'META/signature', 'The signature does not match the signed file.'],
    ]);
  });

  test('problems come in order: META extras, list problems in path order, missing files, then signature', async () => {
    const files = minisignedFiles(sampleFiles(), key);
    files.set('META/notes.txt', utf8('hello'));
    files.set('assets/added.txt', utf8('new'));
    files.delete('data/runs.csv');
    files.set('assets/cover.svg', utf8('<svg/>'));
    files.delete('META/publickey');
    const v = await verifyBytes(zipFiles(files));
    const id = parsePublicKey(key.publicText).keyIdHex;
    expect(v.status).toBe('bad-signature');
    expect(kinds(v)).toEqual([
      [
        'extra-file',
        'META/notes.txt',
        'META/notes.txt is not part of the package format and is not covered by the checksums.',
      ],
      [
        'extra-file',
        'assets/added.txt',
        'assets/added.txt is not listed in the checksums; it was added after the package was built.',
      ],
      [
        'checksum-mismatch',
        'assets/cover.svg',
        'assets/cover.svg does not match its checksum; it was changed after the package was built.',
      ],
      ['missing-file', 'data/runs.csv', 'data/runs.csv is listed in the checksums but missing from the package.'],
      [
        'no-public-key',
        'META/signature',
        `The package is signed with key ${id}, but carries no public key to check it with.`,
      ],
    ]);
  });

  test('an extra META file alone makes an otherwise signed package modified', async () => {
    const files = minisignedFiles(sampleFiles(), key);
    files.set('META/extra', utf8('x'));
    const v = await verifyBytes(zipFiles(files));
    expect(v.status).toBe('modified');
    expect(v.publicKey).toBeDefined();
    expect(v.problems.map((p) => p.kind)).toEqual(['extra-file']);
  });

  test('trusted keys replace the carried key', async () => {
    const bytes = zipFiles(minisignedFiles(sampleFiles(), key));
    const trusted = await verifyBytes(bytes, [key.publicText]);
    expect([trusted.status, trusted.trusted]).toEqual(['signed', true]);
    const untrusted = await verifyBytes(bytes, [other.publicText]);
    const id = parsePublicKey(key.publicText).keyIdHex;
    expect(untrusted.status).toBe('bad-signature');
    expect(kinds(untrusted)).toEqual([
      ['untrusted-key', 'META/signature', `The package is signed with key ${id}, which is not among the trusted keys.`],
    ]);
    await expect(verifyBytes(bytes, ['garbage'])).rejects.toMatchObject({ code: 'key-format' });
  });

  test.each([
    [
      'signature not parsing',
      (f: Map<string, Uint8Array>) => f.set('META/signature', utf8('one line\n')),
      'signature-invalid',
      'The signature file is malformed: it has 1 lines instead of 4.',
    ],
    [
      'signature not UTF-8',
      (f: Map<string, Uint8Array>) => f.set('META/signature', new Uint8Array([0xff, 0xfe])),
      'signature-invalid',
      'The signature file is not valid UTF-8.',
    ],
    [
      'public key not parsing',
      (f: Map<string, Uint8Array>) => f.set('META/publickey', utf8('untrusted comment: x\nRWQ=\n')),
      'no-public-key',
      'META/publickey is not a valid public key: The public key is 2 bytes; a minisign public key is 42.',
    ],
    [
      'checksums missing',
      (f: Map<string, Uint8Array>) => f.delete('META/checksums.json'),
      'signature-invalid',
      'The signature cannot be checked because the checksums are missing.',
    ],
  ])('%s', async (_, change, kind, message) => {
    const files = minisignedFiles(sampleFiles(), key);
    change(files);
    const v = await verifyBytes(zipFiles(files));
    expect(v.status).toBe('bad-signature');
    expect(v.problems.at(-1)).toEqual({ kind, path: 'META/signature', message });
  });
});

describe('checksum list', () => {
  const withList = (list: unknown) => {
    const files = packageFiles(sampleFiles());
    files.set('META/checksums.json', typeof list === 'string' ? utf8(list) : utf8(JSON.stringify(list)));
    return zipFiles(files);
  };
  const good = { format: 'fenn-checksums', version: 1, algorithm: 'sha256', files: {} };
  const sum = 'a'.repeat(64);

  test.each([
    ['[not json', 'it is not valid UTF-8 JSON'],
    [[1, 2], 'it is not a JSON object'],
    [{ ...good, version: 2 }, 'its format is not "fenn-checksums" version 1'],
    [{ ...good, format: 'other' }, 'its format is not "fenn-checksums" version 1'],
    [{ ...good, algorithm: 'md5' }, 'its algorithm "md5" is not "sha256"'],
    [{ ...good, algorithm: undefined }, 'its algorithm undefined is not "sha256"'],
    [{ ...good, files: [] }, '"files" is not an object'],
    [{ ...good, files: { '../x': sum } }, 'it lists an unsafe path "../x": the path has a ".." segment'],
    [{ ...good, files: { 'META/signature': sum } }, 'it lists "META/signature", but META/ files are never checksummed'],
    [
      { ...good, files: { 'graph.json': sum.toUpperCase() } },
      'the checksum of "graph.json" is not 64 lowercase hex digits',
    ],
  ])('%j is invalid: %s', async (list, reason) => {
    const v = await verifyBytes(withList(list));
    expect(v.status).toBe('modified');
    // An invalid list is one problem: no file is compared against it.
    expect(kinds(v)).toEqual([
      ['checksums-invalid', 'META/checksums.json', `META/checksums.json is invalid: ${reason}.`],
    ]);
  });

  test('unconfirmed entries are CRC-tested; confirmed ones are not', () => {
    const file = { path: 'a', method: 0 as const, crc: 1, compressedSize: 1, size: 1, dataStart: 0 };
    const bytes = utf8('x');
    const read = new Map<string, ReadFile>([['a', { file, bytes }]]);
    const hashes = new Map([['a', sha256Hex(bytes)]]);
    expect(compareChecksums(read, { files: new Map([['a', sha256Hex(bytes)]]) }, hashes)).toEqual(new Set());
    expect(() => compareChecksums(read, { files: new Map([['a', 'b'.repeat(64)]]) }, hashes)).toThrow(
      'The package is damaged: "a" fails its CRC check.',
    );
    expect(() => compareChecksums(read, undefined, hashes)).toThrow(PackageError);
  });

  test('SHA-256 with and without the digest service agree', async () => {
    const bytes = utf8('abc');
    const expected = 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad';
    expect(sha256Hex(bytes)).toBe(expected);
    expect(await sha256HexAsync(bytes)).toBe(expected);
    const saved = Object.getOwnPropertyDescriptor(globalThis, 'crypto');
    Object.defineProperty(globalThis, 'crypto', {
      value: { subtle: { digest: () => Promise.reject(new Error('no')) } },
      configurable: true,
    });
    try {
      expect(await sha256HexAsync(bytes)).toBe(expected);
    } finally {
      Object.defineProperty(globalThis, 'crypto', saved!);
    }
  });
});

describe('key and signature files', () => {
  const fix =
    'A public key file has two lines: "untrusted comment: ..." and one base64 line, as `fenn keygen` or `minisign -G` writes it.';
  const keyLine = () => key.publicText.trim().split('\n')[1];

  test('a key parses with or without its comment line, with CR LF ends', () => {
    const parsed = parsePublicKey(key.publicText);
    expect(parsePublicKey(keyLine()).keyIdHex).toBe(parsed.keyIdHex);
    expect(parsePublicKey(key.publicText.replace(/\n/g, '\r\n') + '\r\n\r\n').text).toBe(parsed.text);
    expect(parsed.text).toBe(keyLine());
    expect(parsed.publicKey).toHaveLength(32);
  });

  test.each([
    ['a\nb\nc', 'This is not a minisign public key.'],
    ['comment\nRWQ=', 'This is not a minisign public key.'],
    ['RWQ', 'The public key is not valid base64.'],
    // "RWR=" decodes to the same bytes as "RWQ=" but with non-zero padding bits.
    ['RWR=', 'The public key is not valid base64.'],
    [
      Buffer.from(new Uint8Array(41).fill(0x45)).toString('base64'),
      'The public key is 41 bytes; a minisign public key is 42.',
    ],
    [Buffer.from(new Uint8Array(42)).toString('base64'), 'The public key does not use the Ed25519 algorithm ("Ed").'],
  ])('refuses %j', (text, message) => {
    let err: unknown;
    try {
      parsePublicKey(text);
    } catch (e) {
      err = e;
    }
    expect(err).toMatchObject({ name: 'PackageError', code: 'key-format', message, fix });
  });

  test('strict base64', () => {
    expect(base64Decode('RWQ=')).toEqual(new Uint8Array([0x45, 0x64]));
    for (const bad of ['RWR=', 'RWQ', 'RW=Q', 'R W=', 'RWQ===', 'RWQ-']) expect(base64Decode(bad)).toBeUndefined();
  });

  test('signature files with CR LF ends and a trailing empty line parse', () => {
    const text = decode(minisignSign(utf8('x'), key, { trustedComment: 'tc' }));
    const crlf = text.replace(/\n/g, '\r\n') + '\r\n';
    const parsed = parseSignature(crlf);
    expect(parsed.trustedComment).toBe('tc');
    expect(verifySignature(utf8('x'), crlf, parsePublicKey(key.publicText))).toEqual({
      ok: true,
      keyIdHex: parsed.keyIdHex,
      trustedComment: 'tc',
    });
  });

  test.each([
    ['a\nb\nc', 'it has 3 lines instead of 4'],
    ['comment\nx\ntrusted comment: t\ny', 'the first line must start with "untrusted comment: "'],
    ['untrusted comment: u\nx\nnot trusted\ny', 'the third line must start with "trusted comment: "'],
    ['untrusted comment: u\nRWQ=\ntrusted comment: t\ny', 'the signature line is not 74 bytes of base64'],
    [
      `untrusted comment: u\n${Buffer.from(new Uint8Array(74)).toString('base64')}\ntrusted comment: t\nRWQ=`,
      'the global signature line is not 64 bytes of base64',
    ],
    [
      `untrusted comment: u\n${Buffer.from(new Uint8Array(74).fill(0x41)).toString('base64')}\ntrusted comment: t\n${Buffer.from(new Uint8Array(64)).toString('base64')}`,
      'unknown signature algorithm "AA"',
    ],
  ])('signature %#: %s', (text, why) => {
    expect(() => parseSignature(text)).toThrow(`The signature file is malformed: ${why}.`);
  });

  test('a signature with a non-canonical S (S + L) is refused', () => {
    const text = decode(minisignSign(utf8('data'), key, { legacy: true, trustedComment: 't' }));
    const sig = parseSignature(text);
    const pub = parsePublicKey(key.publicText);
    expect(verifySignature(utf8('data'), sig, pub).ok).toBe(true);
    // Add the group order L to the little-endian scalar S of the signature.
    const L = 2n ** 252n + 27742317777372353535851937790883648493n;
    const s = sig.signature.slice(32);
    let n = 0n;
    for (let i = 31; i >= 0; i--) n = (n << 8n) | BigInt(s[i]);
    n += L;
    const bumped = Uint8Array.from(sig.signature);
    for (let i = 0; i < 32; i++) bumped[32 + i] = Number((n >> BigInt(8 * i)) & 0xffn);
    expect(verifySignature(utf8('data'), { ...sig, signature: bumped }, pub)).toMatchObject({
      ok: false,
      problem: 'The signature does not match the signed file.',
    });
  });
});
