// Checksums and signatures: every package lists the SHA-256 of its files in
// META/checksums.json and may carry a minisign signature of that list. A package
// that was changed or whose signature fails still opens; the outcome travels with it.
import { sha256 } from '@noble/hashes/sha2.js';
import { blake2b } from '@noble/hashes/blake2.js';
import { ed25519 } from '@noble/curves/ed25519.js';
import { base64Decode, base64Encode, toHex } from './encoding';
import { PackageError } from './errors';
import { checkCrc, unsafePathReason, type ZipFile } from './zip';

/** The checksum list the packer writes. */
export const META_CHECKSUMS = 'META/checksums.json';
/** The minisign signature over the checksum list. */
export const META_SIGNATURE = 'META/signature';
/** The public key the package carries for its signature. */
export const META_PUBLICKEY = 'META/publickey';
const META_NAMES = new Set([META_CHECKSUMS, META_SIGNATURE, META_PUBLICKEY]);

/** What kind of fault the verification found. */
export type ProblemKind =
  | 'checksums-missing'
  | 'checksums-invalid'
  | 'extra-file'
  | 'checksum-mismatch'
  | 'missing-file'
  | 'signature-invalid'
  | 'untrusted-key'
  | 'no-public-key';

/** One fault the verification found, with the file it concerns. */
export interface VerificationProblem {
  kind: ProblemKind;
  path?: string;
  message: string;
}

/** The verdict on a package's integrity and signature. */
export type VerificationStatus = 'signed' | 'unsigned' | 'modified' | 'bad-signature';

/** The verification of an opened package: its verdict, key and faults. */
export interface Verification {
  status: VerificationStatus;
  keyId?: string;
  publicKey?: string;
  trusted: boolean;
  trustedComment?: string;
  problems: VerificationProblem[];
}

/** A minisign public key: its id and Ed25519 key. */
export interface PublicKey {
  keyId: Uint8Array;
  keyIdHex: string;
  publicKey: Uint8Array;
  /** The base64 of the 42 key bytes. */
  text: string;
}

/** A minisign signature file, read: the signature, its trusted comment and global signature. */
export interface Signature {
  untrustedComment: string;
  algorithm: 'Ed' | 'ED';
  keyId: Uint8Array;
  keyIdHex: string;
  signature: Uint8Array;
  trustedComment: string;
  globalSignature: Uint8Array;
}

/** META/checksums.json read: the SHA-256 of every file by path. */
export interface ChecksumList {
  files: Map<string, string>;
}

/** What reading META/checksums.json gave: the list, or why there is none. */
export type ChecksumState = { ok: true; list: ChecksumList } | { ok: false; problem: VerificationProblem };

/** One file read at opening: its entry and its bytes (absent when it was deferred). */
export interface ReadFile {
  file: ZipFile;
  bytes?: Uint8Array;
}

const strictUtf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });
const encoder = new TextEncoder();

/** Splits a minisign file into lines: CR LF or LF, trailing empty lines dropped. */
function lines(text: string): string[] {
  const all = text.split(/\r?\n/);
  while (all.length > 0 && all[all.length - 1] === '') all.pop();
  return all;
}

/** minisign prints key ids as the id bytes in reverse order, upper-case. */
function keyIdHexOf(keyId: Uint8Array): string {
  return toHex(Uint8Array.from(keyId).reverse()).toUpperCase();
}

const KEY_FIX =
  'A public key file has two lines: "untrusted comment: ..." and one base64 line, as `fenn keygen` or `minisign -G` writes it.';

/** Reads a minisign public key file; throws a refusal with the reason when it is not one. */
export function parsePublicKey(text: string): PublicKey {
  const fail = (message: string) => new PackageError('key-format', message, { fix: KEY_FIX });
  const all = lines(text.trim());
  let keyLine: string;
  if (all.length === 1) keyLine = all[0];
  else if (all.length === 2 && all[0].startsWith('untrusted comment: ')) keyLine = all[1];
  else throw fail('This is not a minisign public key.');
  const raw = base64Decode(keyLine.trim());
  if (!raw) throw fail('The public key is not valid base64.');
  if (raw.length !== 42) throw fail(`The public key is ${raw.length} bytes; a minisign public key is 42.`);
  if (raw[0] !== 0x45 || raw[1] !== 0x64) throw fail('The public key does not use the Ed25519 algorithm ("Ed").');
  const keyId = raw.slice(2, 10);
  return { keyId, keyIdHex: keyIdHexOf(keyId), publicKey: raw.slice(10, 42), text: base64Encode(raw) };
}

/** Reads a minisign signature file; throws a refusal with the reason when it is not one. */
export function parseSignature(text: string): Signature {
  const fail = (why: string) => new PackageError('signature-format', `The signature file is malformed: ${why}.`);
  const all = lines(text);
  if (all.length !== 4) throw fail(`it has ${all.length} lines instead of 4`);
  const UNTRUSTED = 'untrusted comment: ';
  const TRUSTED = 'trusted comment: ';
  if (!all[0].startsWith(UNTRUSTED)) throw fail('the first line must start with "untrusted comment: "');
  if (!all[2].startsWith(TRUSTED)) throw fail('the third line must start with "trusted comment: "');
  const sig = base64Decode(all[1].trim());
  if (!sig || sig.length !== 74) throw fail('the signature line is not 74 bytes of base64');
  const global = base64Decode(all[3].trim());
  if (!global || global.length !== 64) throw fail('the global signature line is not 64 bytes of base64');
  const algorithm = new TextDecoder().decode(sig.subarray(0, 2));
  if (algorithm !== 'Ed' && algorithm !== 'ED') throw fail(`unknown signature algorithm "${algorithm}"`);
  const keyId = sig.slice(2, 10);
  return {
    untrustedComment: all[0].slice(UNTRUSTED.length),
    algorithm,
    keyId,
    keyIdHex: keyIdHexOf(keyId),
    signature: sig.slice(10, 74),
    trustedComment: all[2].slice(TRUSTED.length),
    globalSignature: global,
  };
}

function ed25519Verify(signature: Uint8Array, message: Uint8Array, key: Uint8Array): boolean {
  try {
    // RFC 8032 as written: non-canonical encodings are refused.
    return ed25519.verify(signature, message, key, { zip215: false });
  } catch {
    return false;
  }
}

/** The outcome of checking a signature against the checksum list. */
export interface SignatureCheck {
  ok: boolean;
  keyIdHex: string;
  trustedComment: string;
  problem?: string;
}

/** Checks a minisign signature (text or parsed) over `file` with a parsed key. */
export function verifySignature(file: Uint8Array, signature: string | Signature, key: PublicKey): SignatureCheck {
  const sig = typeof signature === 'string' ? parseSignature(signature) : signature;
  const base = { keyIdHex: sig.keyIdHex, trustedComment: sig.trustedComment };
  if (sig.keyIdHex !== key.keyIdHex) {
    return {
      ...base,
      ok: false,
      problem: `The signature was made with key ${sig.keyIdHex}, not with key ${key.keyIdHex}.`,
    };
  }
  const message = sig.algorithm === 'ED' ? blake2b(file, { dkLen: 64 }) : file;
  if (!ed25519Verify(sig.signature, message, key.publicKey)) {
    return { ...base, ok: false, problem: 'The signature does not match the signed file.' };
  }
  const comment = encoder.encode(sig.trustedComment);
  const signed = new Uint8Array(64 + comment.length);
  signed.set(sig.signature);
  signed.set(comment, 64);
  if (!ed25519Verify(sig.globalSignature, signed, key.publicKey)) {
    return { ...base, ok: false, problem: 'The trusted comment was altered after signing.' };
  }
  return { ...base, ok: true };
}

/** The key id of a public key text, or the text itself when it is not one. */
export function keyIdOf(text: string): string {
  try {
    return parsePublicKey(text).keyIdHex;
  } catch {
    return text;
  }
}

/** The SHA-256 of the bytes, in lower-case hexadecimal. */
export function sha256Hex(bytes: Uint8Array): string {
  return toHex(sha256(bytes));
}

/** SHA-256 through the page's digest service when it has one, else computed here. */
export async function sha256HexAsync(bytes: Uint8Array): Promise<string> {
  const subtle = (globalThis as { crypto?: Crypto }).crypto?.subtle;
  if (subtle) {
    try {
      return toHex(new Uint8Array(await subtle.digest('SHA-256', bytes as Uint8Array<ArrayBuffer>)));
    } catch {
      // A refusing or broken digest service falls through to the local hash.
    }
  }
  return sha256Hex(bytes);
}

const isMeta = (path: string) => path.startsWith('META/');
const byCodeUnits = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

/** Reads META/checksums.json from the read files: the list or its problem. */
export function readChecksums(files: ReadonlyMap<string, ReadFile>): ChecksumState {
  const entry = files.get(META_CHECKSUMS);
  if (!entry || !entry.bytes) {
    return {
      ok: false,
      problem: {
        kind: 'checksums-missing',
        path: META_CHECKSUMS,
        message: 'META/checksums.json is missing, so no file can be checked.',
      },
    };
  }
  const invalid = (reason: string): ChecksumState => ({
    ok: false,
    problem: { kind: 'checksums-invalid', path: META_CHECKSUMS, message: `META/checksums.json is invalid: ${reason}.` },
  });
  let value: unknown;
  try {
    value = JSON.parse(strictUtf8.decode(entry.bytes));
  } catch {
    return invalid('it is not valid UTF-8 JSON');
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return invalid('it is not a JSON object');
  const doc = value as Record<string, unknown>;
  if (doc.format !== 'fenn-checksums' || doc.version !== 1)
    return invalid('its format is not "fenn-checksums" version 1');
  if (doc.algorithm !== 'sha256')
    return invalid(`its algorithm ${JSON.stringify(doc.algorithm) ?? 'undefined'} is not "sha256"`);
  const listed = doc.files;
  if (typeof listed !== 'object' || listed === null || Array.isArray(listed))
    return invalid('"files" is not an object');
  const out = new Map<string, string>();
  for (const [path, sum] of Object.entries(listed as Record<string, unknown>)) {
    const reason = unsafePathReason(path);
    if (reason !== undefined) return invalid(`it lists an unsafe path "${path}": ${reason}`);
    if (isMeta(path)) return invalid(`it lists "${path}", but META/ files are never checksummed`);
    if (typeof sum !== 'string' || !/^[0-9a-f]{64}$/.test(sum)) {
      return invalid(`the checksum of "${path}" is not 64 lowercase hex digits`);
    }
    out.set(path, sum);
  }
  return { ok: true, list: { files: out } };
}

/**
 * Compares the hashes of the read files with the list; returns the mismatching
 * paths. Every read entry the list did not confirm is CRC-tested, which throws
 * `zip-corrupt` for a damaged one.
 */
export function compareChecksums(
  read: ReadonlyMap<string, ReadFile>,
  list: ChecksumList | undefined,
  hashes: ReadonlyMap<string, string>,
): Set<string> {
  const mismatches = new Set<string>();
  for (const [path, entry] of read) {
    if (!entry.bytes) continue;
    let confirmed = false;
    if (list && !isMeta(path)) {
      const expected = list.files.get(path);
      const actual = hashes.get(path);
      if (expected !== undefined && actual !== undefined) {
        if (expected === actual) confirmed = true;
        else mismatches.add(path);
      }
    }
    if (!confirmed) checkCrc(entry.file, entry.bytes);
  }
  return mismatches;
}

/**
 * Sums up the checks of one package. `read` holds every file of the package (deferred
 * ones without bytes). Trusted keys, when given, replace the package's own key.
 */
export function verifyPackage(
  read: ReadonlyMap<string, ReadFile>,
  checksumState: ChecksumState,
  mismatches: ReadonlySet<string>,
  trustedKeys?: ReadonlyArray<string | PublicKey>,
): Verification {
  const problems: VerificationProblem[] = [];
  let signatureProblem = false;
  const paths = [...read.keys()].sort(byCodeUnits);

  for (const path of paths) {
    if (isMeta(path) && !META_NAMES.has(path)) {
      problems.push({
        kind: 'extra-file',
        path,
        message: `${path} is not part of the package format and is not covered by the checksums.`,
      });
    }
  }
  if (!checksumState.ok) problems.push(checksumState.problem);
  else {
    const listed = checksumState.list.files;
    for (const path of paths) {
      if (isMeta(path)) continue;
      if (!listed.has(path)) {
        problems.push({
          kind: 'extra-file',
          path,
          message: `${path} is not listed in the checksums; it was added after the package was built.`,
        });
      } else if (mismatches.has(path)) {
        problems.push({
          kind: 'checksum-mismatch',
          path,
          message: `${path} does not match its checksum; it was changed after the package was built.`,
        });
      }
    }
    for (const path of listed.keys()) {
      if (!read.has(path)) {
        problems.push({
          kind: 'missing-file',
          path,
          message: `${path} is listed in the checksums but missing from the package.`,
        });
      }
    }
  }
  const modified = problems.length > 0;

  const keys = trustedKeys?.map((k) => (typeof k === 'string' ? parsePublicKey(k) : k));
  let keyId: string | undefined;
  let verified: { key: PublicKey; comment: string; trusted: boolean } | undefined;
  const signatureEntry = read.get(META_SIGNATURE);
  if (signatureEntry?.bytes) {
    const fail = (kind: ProblemKind, message: string) => {
      signatureProblem = true;
      problems.push({ kind, path: META_SIGNATURE, message });
    };
    let signature: Signature | undefined;
    try {
      signature = parseSignature(strictUtf8.decode(signatureEntry.bytes));
    } catch (err) {
      fail('signature-invalid', err instanceof PackageError ? err.message : 'The signature file is not valid UTF-8.');
    }
    if (signature) {
      keyId = signature.keyIdHex;
      let key: PublicKey | undefined;
      let fromTrusted = false;
      if (keys && keys.length > 0) {
        key = keys.find((k) => k.keyIdHex === signature.keyIdHex);
        fromTrusted = key !== undefined;
        if (!key)
          fail('untrusted-key', `The package is signed with key ${keyId}, which is not among the trusted keys.`);
      } else {
        const keyEntry = read.get(META_PUBLICKEY);
        if (!keyEntry?.bytes) {
          fail('no-public-key', `The package is signed with key ${keyId}, but carries no public key to check it with.`);
        } else {
          try {
            key = parsePublicKey(strictUtf8.decode(keyEntry.bytes));
          } catch (err) {
            const message = err instanceof PackageError ? err.message : 'The public key is not valid UTF-8.';
            fail('no-public-key', `META/publickey is not a valid public key: ${message.replace(/\.$/, '')}.`);
          }
        }
      }
      if (key) {
        const listBytes = read.get(META_CHECKSUMS)?.bytes;
        if (!listBytes) fail('signature-invalid', 'The signature cannot be checked because the checksums are missing.');
        else {
          const check = verifySignature(listBytes, signature, key);
          if (!check.ok) fail('signature-invalid', check.problem ?? 'The signature does not verify.');
          else verified = { key, comment: check.trustedComment, trusted: fromTrusted };
        }
      }
    }
  }

  const status: VerificationStatus = signatureProblem
    ? 'bad-signature'
    : modified
      ? 'modified'
      : signatureEntry
        ? 'signed'
        : 'unsigned';
  // Members in the order the verification record is read and shown.
  const result = { status } as Verification;
  if (keyId !== undefined) result.keyId = keyId;
  if (verified && status !== 'bad-signature') result.publicKey = verified.key.text;
  result.trusted = status === 'signed' && !!verified?.trusted;
  if (verified) result.trustedComment = verified.comment;
  result.problems = problems;
  return result;
}
