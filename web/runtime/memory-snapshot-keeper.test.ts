// The page's memory image over a real IndexedDB (the fake-indexeddb engine): when one is made,
// which boots get it, and what a refusal or another runtime's image leaves behind.
import { IDBFactory } from 'fake-indexeddb';
import { describe, expect, test } from 'vitest';
import { createSnapshotKeeper } from './memory-snapshot-keeper';
import { indexedDbSnapshotStorage } from './memory-snapshot-store';

const KEY = 'pyodide-314.0.7';
const image = (fill: number) => new Uint8Array(64).fill(fill);
const listed = (bytes: Uint8Array | ArrayBuffer | undefined) => (bytes ? [...new Uint8Array(bytes)] : undefined);
const tick = () => new Promise((resolve) => setTimeout(resolve, 20));

describe('the kept image', () => {
  test('is read back under its own name; under another name it is deleted, not handed out', async () => {
    const idb = new IDBFactory();
    const storage = indexedDbSnapshotStorage(() => idb);
    expect(await storage.read(KEY)).toBeUndefined();
    await storage.write(KEY, image(3).buffer);
    expect(listed(await storage.read(KEY))).toEqual(listed(image(3)));
    // A fresh connection, as at the next launch.
    expect(listed(await indexedDbSnapshotStorage(() => idb).read(KEY))).toEqual(listed(image(3)));
    expect(await storage.read('pyodide-314.0.8')).toBeUndefined();
    expect(await storage.read(KEY)).toBeUndefined();
  });
});

describe('boots', () => {
  test('boots that find no image wait for the one being made, which is made once and kept for the next launch', async () => {
    const idb = new IDBFactory();
    let asked = 0;
    let finish!: (bytes: Uint8Array) => void;
    const make = () => {
      asked += 1;
      return new Promise<Uint8Array>((resolve) => (finish = resolve));
    };
    const keeper = createSnapshotKeeper({ storage: indexedDbSnapshotStorage(() => idb), key: KEY, make });
    const boots = [keeper.forBoot(), keeper.forBoot(), keeper.forBoot()];
    let answered = 0;
    for (const boot of boots) void boot.then(() => (answered += 1));
    await tick();
    expect([asked, answered]).toEqual([1, 0]);
    finish(image(5));
    const given = await Promise.all(boots);
    expect(given.map(listed)).toEqual([listed(image(5)), listed(image(5)), listed(image(5))]);
    keeper.booted(given[0], 'image');
    await keeper.settled();
    const next = createSnapshotKeeper({ storage: indexedDbSnapshotStorage(() => idb), key: KEY, make });
    expect(listed(await next.forBoot())).toEqual(listed(image(5)));
    expect(asked).toBe(1);
  });

  test('an image a worker refuses is thrown away, here and in the store, and a new one is made', async () => {
    const idb = new IDBFactory();
    const storage = indexedDbSnapshotStorage(() => idb);
    await storage.write(KEY, image(7).buffer);
    let asked = 0;
    const keeper = createSnapshotKeeper({
      storage,
      key: KEY,
      make: async () => {
        asked += 1;
        return image(8);
      },
    });
    const refused = await keeper.forBoot();
    expect(listed(refused)).toEqual(listed(image(7)));
    keeper.booted(refused, 'image refused: Snapshot build id mismatch');
    expect(listed(await keeper.forBoot())).toEqual(listed(image(8)));
    expect(asked).toBe(1);
    await keeper.settled();
    expect(listed(await storage.read(KEY))).toEqual(listed(image(8)));
  });

  test('after a failed making boots start the long way beside the next one; a refusal after a worker started from the image keeps it', async () => {
    let asked = 0;
    let finish!: (bytes: Uint8Array) => void;
    const keeper = createSnapshotKeeper({
      storage: indexedDbSnapshotStorage(() => new IDBFactory()),
      key: KEY,
      make: async () => {
        asked += 1;
        if (asked === 1) throw new Error('no memory');
        return new Promise<Uint8Array>((resolve) => (finish = resolve));
      },
    });
    // The first making fails: the boot that waited for it starts the long way.
    expect(await keeper.forBoot()).toBeUndefined();
    // The next boot asks for another image but does not wait for it.
    expect(await keeper.forBoot()).toBeUndefined();
    expect(asked).toBe(2);
    finish(image(9));
    await keeper.settled();
    const given = await keeper.forBoot();
    expect(listed(given)).toEqual(listed(image(9)));
    keeper.booted(given, 'image');
    keeper.booted(given, 'image refused: out of memory');
    expect(await keeper.forBoot()).toBe(given);
    expect(asked).toBe(2);
  });

  test('a read that does not answer holds a boot no longer than the bound; a page without IndexedDB makes its own', async () => {
    const never = createSnapshotKeeper({
      storage: { read: () => new Promise(() => {}), write: async () => {}, clear: async () => {} },
      key: KEY,
      make: () => new Promise(() => {}),
      readBoundMs: 30,
      makeBoundMs: 30,
    });
    expect(await never.forBoot()).toBeUndefined();
    const without = createSnapshotKeeper({
      storage: indexedDbSnapshotStorage(() => undefined),
      key: KEY,
      make: async () => image(1),
    });
    expect(listed(await without.forBoot())).toEqual(listed(image(1)));
  });

  test('an image made ahead, once a book with code is shown, is waited for by a boot, for no longer than the bound', async () => {
    const storage = () => indexedDbSnapshotStorage(() => new IDBFactory());
    let finish!: (bytes: Uint8Array) => void;
    const ahead = createSnapshotKeeper({
      storage: storage(),
      key: KEY,
      make: () => new Promise<Uint8Array>((resolve) => (finish = resolve)),
    });
    await ahead.prepare();
    const boot = ahead.forBoot();
    await tick();
    finish(image(4));
    expect(listed(await boot)).toEqual(listed(image(4)));

    let made = 0;
    const stuck = createSnapshotKeeper({
      storage: storage(),
      key: KEY,
      make: () => {
        made += 1;
        return new Promise(() => {});
      },
      makeBoundMs: 40,
    });
    await stuck.prepare();
    const started = performance.now();
    expect(await stuck.forBoot()).toBeUndefined();
    expect(performance.now() - started).toBeGreaterThanOrEqual(35);
    expect(made).toBe(1);
  });
});
