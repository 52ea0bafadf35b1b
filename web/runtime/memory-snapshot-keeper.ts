// The page's hold on its memory image of a started interpreter: read once from where it is kept,
// handed to every boot, made in a worker of its own when there is none (boots meanwhile start the
// long way, none of them waits for it), kept for the next launch, and thrown away when a worker
// refuses it.
import type { SnapshotStorage } from './memory-snapshot-store';

/** The page's image: loaded ahead, given to boots. */
export interface MemorySnapshots {
  /** Starts reading the kept image (once); resolves when it is read or found missing. */
  load(): Promise<void>;
  /** The image for the next boot, if there is one; waits for the read no longer than the keeper's bound. */
  forBoot(): Promise<Uint8Array | undefined>;
  /** What a boot given `image` said of its start (`ready.start`): an image refused is thrown away. */
  booted(image: Uint8Array | undefined, start: string | undefined): void;
}

/** How the keeper finds and makes its image. */
export interface SnapshotKeeperOptions {
  readonly storage: SnapshotStorage;
  /** The name an image must be kept under: the runtime and worker code that made it. */
  readonly key: string;
  /** Takes a new image (`makePythonSnapshot` in a worker of its own). */
  readonly make: () => Promise<Uint8Array>;
  /** How long a boot waits for the kept image before it starts without one. */
  readonly readBoundMs?: number;
}

/** A keeper over `options.storage`. */
export function createSnapshotKeeper(options: SnapshotKeeperOptions): MemorySnapshots {
  const { storage, key } = options;
  let image: Uint8Array | null = null;
  // True once a worker started from the image: a refusal after that is the worker's, not the image's.
  let proven = false;
  let making = false;
  let loading: Promise<void> | null = null;

  const load = () => {
    loading ??= storage.read(key).then(
      (bytes) => {
        if (bytes && !image) image = new Uint8Array(bytes);
      },
      () => {
        // An unreadable store is a store without an image.
      },
    );
    return loading;
  };

  const bounded = () =>
    new Promise<void>((resolve) => {
      const timer = setTimeout(resolve, options.readBoundMs ?? 5000);
      void load().then(() => {
        clearTimeout(timer);
        resolve();
      });
    });

  const make = () => {
    if (making) return;
    making = true;
    options.make().then(
      (bytes) => {
        making = false;
        image = bytes;
        proven = false;
        const copy = bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength ? bytes : bytes.slice();
        storage.write(key, copy.buffer as ArrayBuffer).catch(() => {});
      },
      () => {
        // The next boot without an image asks again.
        making = false;
      },
    );
  };

  return {
    load,
    async forBoot() {
      await bounded();
      if (!image) make();
      return image ?? undefined;
    },
    booted(given, start) {
      if (!given || given !== image) return;
      if (start === 'image') proven = true;
      else if (start?.startsWith('image refused') && !proven) {
        image = null;
        storage.clear().catch(() => {});
      }
    },
  };
}
