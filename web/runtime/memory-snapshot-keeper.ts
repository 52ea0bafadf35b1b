// The page's hold on its memory image of a started interpreter: read once from where it is kept,
// handed to every boot, made in a worker of its own when there is none, kept for the next launch,
// and thrown away when a worker refuses it. The image is begun ahead, once a book with code is
// shown. Every boot waits for an image being made rather than start another interpreter beside
// it: two starts at once share the machine, so each takes about as long as both in turn, while
// restoring the image costs a fraction of one; on a loaded machine three starts side by side
// (the learner's session, an explore's model and the making) took a minute each.
import type { SnapshotStorage } from './memory-snapshot-store';

/** The page's image: loaded ahead, given to boots. */
export interface MemorySnapshots {
  /** Starts reading the kept image (once); resolves when it is read or found missing. */
  load(): Promise<void>;
  /** Reads the kept image and, when there is none, starts making one; resolves once read. */
  prepare(): Promise<void>;
  /**
   * The image for the next boot, if there is one: waits for the read, and for an image being made
   * (begun here when there is none), each no longer than the keeper's bounds. Once a making has
   * failed in this page, boots no longer wait for the next one.
   */
  forBoot(): Promise<Uint8Array | undefined>;
  /** Resolves once no image is being made and the last one made is written where it is kept. */
  settled(): Promise<void>;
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
  /** How long a boot waits for an image already being made before it starts without one. */
  readonly makeBoundMs?: number;
}

/**
 * How long the making of an image may take, and how long a boot waits for it by default. The making
 * does the work a fresh start would, so it ends no later than a start begun beside it unless it
 * fails or hangs, and then the boot starts the long way. It is no learner's worker: it gets three
 * times a boot's minute, since a making cut off on a busy machine left every later boot of the page
 * to start the long way and run past its own minute too.
 */
export const MAKE_BOUND_MS = 180_000;

/** A keeper over `options.storage`. */
export function createSnapshotKeeper(options: SnapshotKeeperOptions): MemorySnapshots {
  const { storage, key } = options;
  let image: Uint8Array | null = null;
  // True once a worker started from the image: a refusal after that is the worker's, not the image's.
  let proven = false;
  let making: Promise<void> | null = null;
  let makingFailed = false;
  let writing: Promise<void> = Promise.resolve();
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

  const bounded = (work: Promise<void>, ms: number) =>
    new Promise<void>((resolve) => {
      const timer = setTimeout(resolve, ms);
      void work.then(() => {
        clearTimeout(timer);
        resolve();
      });
    });

  const make = () => {
    if (making) return;
    making = options.make().then(
      (bytes) => {
        making = null;
        image = bytes;
        proven = false;
        const copy = bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength ? bytes : bytes.slice();
        writing = storage.write(key, copy.buffer as ArrayBuffer).catch(() => {});
      },
      () => {
        // The next boot without an image asks again, but starts the long way beside that making.
        making = null;
        makingFailed = true;
      },
    );
  };

  return {
    load,
    async prepare() {
      await load();
      if (!image) make();
    },
    async forBoot() {
      await bounded(load(), options.readBoundMs ?? 5000);
      if (image) return image;
      const waits = !makingFailed;
      make();
      if (waits && making) await bounded(making, options.makeBoundMs ?? MAKE_BOUND_MS);
      return image ?? undefined;
    },
    async settled() {
      while (making) await making;
      await writing;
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
