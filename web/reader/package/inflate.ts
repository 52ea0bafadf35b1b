// How entries of a package are inflated when a book is opened. The platform's own
// inflater (native zlib behind `DecompressionStream`, or Node's zlib) is several
// times faster than inflating in JavaScript; the JavaScript inflater stays the one
// reference for what a damaged entry means, so every answer the platform does not
// give cleanly is asked of it again and its verdict and message hold.
import { inflateEntry, type ZipFile } from './zip';

/**
 * Inflates one deflated entry into a buffer of exactly `file.size` bytes, or throws
 * the `zip-corrupt` PackageError of the reference inflater.
 */
export type Inflater = (file: ZipFile, data: Uint8Array) => Promise<Uint8Array>;

/** The platform's attempt: the exact bytes, or undefined for anything else. */
export type PlatformInflate = (data: Uint8Array, size: number) => Promise<Uint8Array | undefined>;

/** An inflater that takes the platform's clean answers and asks the reference about the rest. */
export function inflaterFrom(platform: PlatformInflate): Inflater {
  return async (file, data) => {
    // An empty entry has nothing the platform could speed up, and streams disagree on
    // whether an empty input is a valid empty stream; the reference decides.
    if (file.size > 0) {
      let out: Uint8Array | undefined;
      try {
        out = await platform(data, file.size);
      } catch {
        out = undefined;
      }
      if (out !== undefined && out.length === file.size) return out;
    }
    return inflateEntry(file, data);
  };
}

/** The JavaScript inflater alone, where the platform has none. */
export const referenceInflater: Inflater = async (file, data) => inflateEntry(file, data);

/**
 * Inflates through `DecompressionStream('deflate-raw')`, copying its chunks into one
 * buffer of the declared size and stopping the stream the moment it runs past it.
 */
export const inflateWithStream: PlatformInflate = async (data, size) => {
  const stream = new DecompressionStream('deflate-raw');
  const writer = stream.writable.getWriter();
  // Failures surface on the reading side; these two promises only must not go unhandled.
  writer.write(data as Uint8Array<ArrayBuffer>).catch(() => undefined);
  writer.close().catch(() => undefined);
  const reader = stream.readable.getReader();
  const out = new Uint8Array(size);
  let written = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    if (written + value.length > size) {
      await reader.cancel().catch(() => undefined);
      return undefined;
    }
    out.set(value, written);
    written += value.length;
  }
  return written === size ? out : undefined;
};

/** The inflater of this platform: native streams where they exist, else the reference. */
export function platformInflater(): Inflater {
  return typeof DecompressionStream === 'function' ? inflaterFrom(inflateWithStream) : referenceInflater;
}
