// Opening packages under Node, for the tools and tests that do: Node's zlib and its
// hash, neither of which copies what it reads. The page never loads this file.
import { createHash } from 'node:crypto';
import { inflateRawSync } from 'node:zlib';
import { inflaterFrom, type Inflater } from './inflate';
import type { OpenOptions } from './open';

/** Node's zlib, writing into one buffer of the declared size and refusing to grow past it. */
export const zlibInflater: Inflater = inflaterFrom(async (data, size) => {
  // One output chunk of the declared size means zlib hands back that very buffer.
  const out = inflateRawSync(data, { chunkSize: Math.max(size, 64), maxOutputLength: size });
  return new Uint8Array(out.buffer, out.byteOffset, out.length);
});

/** SHA-256 in hex by Node's own hash, which reads the bytes in place. */
export async function nodeSha256Hex(bytes: Uint8Array): Promise<string> {
  return createHash('sha256').update(bytes).digest('hex');
}

/** The options that open a package with Node's own inflater and hash. */
export const NODE_OPEN_OPTIONS: Readonly<OpenOptions> = Object.freeze({ inflate: zlibInflater, digest: nodeSha256Hex });
