#!/usr/bin/env node
// Packs a folder of book files into a .fenn package: a ZIP archive of the files,
// the checksum list META/checksums.json and, when a minisign secret key is given,
// META/signature (prehashed Ed25519 over the checksum list) and META/publickey.
//
//   node tools/pack-fenn.mjs <folder> <out.fenn> [--sign <minisign secret key>]
//                            [--trusted-comment <text>] [--store]
//
// Runs with plain node; the libraries come from web/node_modules. The functions are
// exported so that tests can build packages (and variants of them) the same way.
import { readFileSync, writeFileSync, readdirSync, lstatSync, mkdirSync } from 'node:fs';
import { join, dirname, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { zipSync } from '../web/node_modules/fflate/esm/index.mjs';
import { sha256 } from '../web/node_modules/@noble/hashes/sha2.js';
import { blake2b } from '../web/node_modules/@noble/hashes/blake2.js';
import { ed25519 } from '../web/node_modules/@noble/curves/ed25519.js';

const enc = new TextEncoder();

export { pathProblem, layoutProblem } from '../web/reader/package/rules.mjs';
import { pathProblem, layoutProblem } from '../web/reader/package/rules.mjs';

/**
 * Reads a book folder into a map from package path to bytes, sorted by path.
 * Hidden entries are skipped; links, special files and paths outside the package
 * layout are refused with an error naming the path.
 */
export function collectFiles(folder) {
  const files = new Map();
  const walk = (dir, prefix) => {
    const names = readdirSync(dir).sort();
    for (const name of names) {
      if (name.startsWith('.')) continue;
      const full = join(dir, name);
      const path = prefix + name;
      const st = lstatSync(full);
      if (st.isSymbolicLink()) throw new Error(`${path} is a symbolic link; a package holds only files inside the book folder`);
      if (st.isDirectory()) { walk(full, path + '/'); continue; }
      if (!st.isFile()) throw new Error(`${path} is not a regular file`);
      const why = pathProblem(path) ?? layoutProblem(path);
      if (why) throw new Error(`${path} cannot be packaged: ${why}`);
      files.set(path, new Uint8Array(readFileSync(full)));
    }
  };
  walk(folder, '');
  return new Map([...files].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)));
}

const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');

/** The bytes of META/checksums.json for the given files (META/ files are never listed). */
export function checksumsJson(files) {
  const listed = {};
  for (const [path, bytes] of files) {
    if (path.startsWith('META/')) continue;
    listed[path] = hex(sha256(bytes));
  }
  const list = { format: 'fenn-checksums', version: 1, algorithm: 'sha256', files: listed };
  return enc.encode(JSON.stringify(list, null, 2) + '\n');
}

const b64 = (bytes) => Buffer.from(bytes).toString('base64');

/**
 * Reads a minisign secret key file. Only keys stored without a password
 * (minisign -G -W) can be read here: a protected key would need its password and a
 * gigabyte of scrypt work, which a build step should not do.
 */
export function readSecretKey(text) {
  const lines = text.replace(/\r\n/g, '\n').trim().split('\n');
  const line = lines[lines.length - 1].trim();
  const raw = new Uint8Array(Buffer.from(line, 'base64'));
  if (raw.length !== 158 || raw[0] !== 0x45 || raw[1] !== 0x64) throw new Error('this is not a minisign Ed25519 secret key');
  if (raw[2] !== 0 || raw[3] !== 0) {
    throw new Error('the secret key is protected by a password; make a key without one (minisign -G -W) for packaging');
  }
  const keyId = raw.slice(54, 62);
  const secret = raw.slice(62, 126);
  const check = raw.slice(126, 158);
  const expected = blake2b(new Uint8Array([...raw.slice(0, 2), ...keyId, ...secret]), { dkLen: 32 });
  // minisign leaves the checksum zero in keys written without a password.
  if (check.some((b) => b !== 0) && hex(expected) !== hex(check)) throw new Error('the secret key fails its checksum');
  const seed = secret.slice(0, 32);
  const publicKey = secret.slice(32, 64);
  if (hex(ed25519.getPublicKey(seed)) !== hex(publicKey)) throw new Error('the secret key does not match its public half');
  return { keyId, seed, publicKey };
}

/** minisign prints key ids as the id bytes in reverse order, upper-case hexadecimal. */
export function keyIdHex(keyId) {
  return hex([...keyId].reverse()).toUpperCase();
}

/** The text of META/publickey for a key, in minisign's public key file form. */
export function publicKeyText(key) {
  const body = new Uint8Array([0x45, 0x64, ...key.keyId, ...key.publicKey]);
  return `untrusted comment: minisign public key ${keyIdHex(key.keyId)}\n${b64(body)}\n`;
}

/**
 * A minisign signature file over `bytes`: prehashed ("ED", Ed25519 over the
 * BLAKE2b-512 of the file) unless `legacy` asks for the old form over the file itself.
 */
export function signatureText(bytes, key, trustedComment, { legacy = false } = {}) {
  const message = legacy ? bytes : blake2b(bytes, { dkLen: 64 });
  const sig = ed25519.sign(message, key.seed);
  const algorithm = legacy ? [0x45, 0x64] : [0x45, 0x44];
  const line2 = new Uint8Array([...algorithm, ...key.keyId, ...sig]);
  const global = ed25519.sign(new Uint8Array([...sig, ...enc.encode(trustedComment)]), key.seed);
  return enc.encode(
    `untrusted comment: signature from minisign secret key\n${b64(line2)}\ntrusted comment: ${trustedComment}\n${b64(global)}\n`,
  );
}

const STORED_EXTENSIONS = /\.(png|jpe?g|gif|webp|woff2?|pdf|zip|gz|mp3|mp4|ogg|webm)$/i;
// A fixed date keeps packages of the same files byte for byte the same.
const FIXED_MTIME = new Date(2000, 0, 1, 0, 0, 0);

/**
 * The ZIP bytes of a package made of `files` (path to bytes, in the order given).
 * Already compressed media are stored, everything else deflated.
 */
export function zipFiles(files, { store = false } = {}) {
  const entries = {};
  for (const [path, bytes] of files) {
    const level = store || STORED_EXTENSIONS.test(path) ? 0 : 6;
    entries[path] = [bytes, { level, mtime: FIXED_MTIME, os: 3, attrs: (0o100644 << 16) >>> 0 }];
  }
  return zipSync(entries);
}

/**
 * The files of a complete package: the book's files followed by META/checksums.json
 * and, with a key, META/publickey and META/signature.
 */
export function packageFiles(files, { key, trustedComment, legacy = false } = {}) {
  const out = new Map([...files].filter(([path]) => !path.startsWith('META/')));
  const checksums = checksumsJson(out);
  out.set('META/checksums.json', checksums);
  if (key) {
    const comment = trustedComment ?? `timestamp:${Math.floor(Date.now() / 1000)}\tfile:checksums.json\thashed`;
    out.set('META/publickey', enc.encode(publicKeyText(key)));
    out.set('META/signature', signatureText(checksums, key, comment, { legacy }));
  }
  return out;
}

/** Packs a folder into package bytes. */
export function packFolder(folder, options = {}) {
  const key = options.secretKeyText ? readSecretKey(options.secretKeyText) : undefined;
  const files = packageFiles(collectFiles(folder), { key, trustedComment: options.trustedComment });
  return zipFiles(files, { store: options.store });
}

function main(argv) {
  const args = [];
  const options = {};
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--sign') options.secretKeyText = readFileSync(argv[++i] ?? '', 'utf8');
    else if (a === '--trusted-comment') options.trustedComment = argv[++i];
    else if (a === '--store') options.store = true;
    else if (a.startsWith('--')) throw new Error(`unknown option ${a}`);
    else args.push(a);
  }
  if (args.length !== 2) {
    throw new Error('usage: node tools/pack-fenn.mjs <folder> <out.fenn> [--sign <minisign secret key>] [--trusted-comment <text>] [--store]');
  }
  const [folder, out] = args;
  const bytes = packFolder(resolve(folder), options);
  mkdirSync(dirname(resolve(out)), { recursive: true });
  writeFileSync(out, bytes);
  process.stdout.write(`${out}: ${bytes.length} bytes\n`);
}

if (process.argv[1] && pathToFileURL(resolve(process.argv[1])).href === import.meta.url) {
  try {
    main(process.argv.slice(2));
  } catch (err) {
    process.stderr.write(`pack-fenn: ${err instanceof Error ? err.message : String(err)}\n`);
    process.exit(1);
  }
}

export const toolPath = fileURLToPath(import.meta.url);
