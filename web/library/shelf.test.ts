import { IDBFactory } from 'fake-indexeddb';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../i18n';
import type { HostLibraryItem } from '../shell/host/contract';
import {
  infoZip,
  minisignedFiles,
  minisignKey,
  packageFiles,
  sampleFiles,
  tempDir,
  utf8,
} from '../reader/package/fixtures/build';
import { type OpenedBook, readBookPackage, sha256Hex } from '../reader/package';
import { CARD_VERSION, cardKey, CardShelf } from './cards';
import { putCachedCard } from './card-cache';
import { forgetLastItem, readLastBook, saveLastBytes, saveLastItem } from './last-book';
import { transact } from './package-db';
import { addArrival, placeArrival } from './place';
import { browserShelf, chooseShelf, hostShelf, type ShelfBackend } from './shelf';

const fresh = () => {
  const factory = new IDBFactory();
  return () => factory;
};
const quiet = () => undefined;

/** The sample book packed with another version (and language), signed by `key` or unsigned. */
function packed(
  version: string,
  { language = 'en', key, id }: { language?: string; key?: ReturnType<typeof minisignKey>; id?: string } = {},
) {
  const files = sampleFiles();
  const manifest = JSON.parse(new TextDecoder().decode(files.get('manifest.json'))) as Record<string, unknown>;
  files.set('manifest.json', utf8(JSON.stringify({ ...manifest, version, language, ...(id ? { id } : {}) })));
  return infoZip(key ? minisignedFiles(files, key) : packageFiles(files));
}

async function open(bytes: Uint8Array, name = 'book.fenn'): Promise<OpenedBook> {
  const result = await readBookPackage(bytes, name);
  if (!result.ok) throw new Error(result.refusal.detail);
  return result.opened;
}

/** A host shelf in memory, keyed by SHA-256 like the native one, with range reads. */
function memoryHost() {
  const files = new Map<string, { name: string; bytes: Uint8Array; addedAt: number }>();
  const keys: Record<string, string> = {};
  let clock = 100;
  let reads = 0;
  const item = (key: string): HostLibraryItem => ({
    key,
    sha256: key,
    name: files.get(key)!.name,
    addedAt: files.get(key)!.addedAt,
    size: files.get(key)!.bytes.length,
  });
  return {
    files,
    reads: () => reads,
    host: {
      name: 'test',
      listLibrary: async () => [...files.keys()].map(item),
      readLibraryPackage: async (key: string) => {
        reads += 1;
        const f = files.get(key);
        if (!f) throw new Error('This book is no longer in the library. Add it again from its .fenn file.');
        return { name: f.name, bytes: f.bytes };
      },
      readLibraryRange: async (key: string, start: number, length: number) =>
        files.get(key)!.bytes.slice(start, start + length),
      addToLibrary: async (
        pkg: { name: string; bytes: Uint8Array | ArrayBuffer | ArrayBufferView | readonly number[] },
        options?: { replaces?: readonly string[] },
      ) => {
        const bytes = pkg.bytes as Uint8Array;
        const key = sha256Hex(bytes);
        for (const old of options?.replaces ?? []) if (old !== key) files.delete(old);
        if (!files.has(key)) files.set(key, { name: pkg.name, bytes, addedAt: clock++ });
        return item(key);
      },
      removeFromLibrary: async (key: string) => void files.delete(key),
      libraryKeys: async () => ({ ...keys }),
      rememberLibraryKey: async (bookId: string, key: string) => (keys[bookId] ??= key),
    },
  };
}

let dir: ReturnType<typeof tempDir>;
let K: ReturnType<typeof minisignKey>;
let L: ReturnType<typeof minisignKey>;
beforeAll(() => {
  dir = tempDir('fenn-shelf-');
  K = minisignKey(dir.dir, 'k');
  L = minisignKey(dir.dir, 'l');
});
afterAll(() => dir.remove());

describe('placing arrivals on the host shelf', () => {
  const setup = () => {
    const m = memoryHost();
    const idb = fresh();
    const shelf = hostShelf(m.host, idb, quiet);
    const cards = new CardShelf(idb, quiet);
    const ctx = { cards, words: DEFAULT_WORDS, warn: quiet };
    const arrive = async (bytes: Uint8Array, name = 'book.fenn') => {
      const opened = await open(bytes, name);
      const placement = await placeArrival(shelf, opened, bytes, ctx);
      return { opened, placement, add: () => addArrival(shelf, { name, bytes }, opened, placement, ctx) };
    };
    return { m, shelf, cards, arrive, idb };
  };

  it('a signed book is new, its key remembered on adding; a newer signed one replaces it; unsigned or other keys are refused', async () => {
    const { m, arrive } = setup();
    // One packing: packing again gives other bytes (file times, the signature's time stamp).
    const v1 = packed('1.0.0', { key: K });
    const first = await arrive(v1);
    expect(first.placement.decision).toEqual({ kind: 'new' });
    expect(first.placement.remember).toBe(K.publicText.split('\n')[1]);
    const added = await first.add();
    expect(added?.sha256).toHaveLength(64);
    expect(Object.values(await m.host.libraryKeys())).toEqual([first.placement.remember]);

    const again = await arrive(v1);
    expect(again.placement.decision).toEqual({ kind: 'same' });

    const newer = await arrive(packed('1.1.0', { key: K }));
    expect(newer.placement.decision).toEqual({ kind: 'newer', shelfVersion: '1.0.0' });
    expect(newer.placement.replaces.map((i) => i.key)).toEqual([added!.key]);
    await newer.add();
    expect(m.files.size).toBe(1);

    const unsigned = await arrive(packed('2.0.0'));
    expect(unsigned.placement.decision).toMatchObject({ kind: 'refuse', reason: 'not-signed' });
    const other = await arrive(packed('2.0.0', { key: L }));
    expect(other.placement.decision).toMatchObject({
      kind: 'refuse',
      reason: 'other-key',
      rememberedKey: first.placement.remember,
    });
    expect(other.placement.keyId(first.placement.remember!)).toMatch(/^[0-9A-F]{16}$/i);
  });

  it('a signed copy in another language refuses an unsigned arrival with no key remembered', async () => {
    const { m, shelf, cards } = setup();
    const uk = packed('1.0.0', { key: K, language: 'uk' });
    await m.host.addToLibrary({ name: 'uk.fenn', bytes: uk });
    const bytes = packed('1.0.0');
    const placement = await placeArrival(shelf, await open(bytes), bytes, { cards, words: DEFAULT_WORDS, warn: quiet });
    expect(placement.decision).toMatchObject({ kind: 'refuse', reason: 'not-signed' });
    expect(placement.replaces).toEqual([]);
  });

  it('an unsigned shelf copy and a signed arrival: decided with the signer to remember', async () => {
    const { arrive } = setup();
    await (await arrive(packed('1.0.0'))).add();
    const signed = await arrive(packed('1.1.0', { key: K }));
    expect(signed.placement.decision).toEqual({ kind: 'newer', shelfVersion: '1.0.0' });
    expect(signed.placement.remember).toBe(K.publicText.split('\n')[1]);
  });

  it('the copy is the highest same-language version, an ordered version above one that is not; adding replaces them all', async () => {
    const { m, arrive, shelf } = setup();
    for (const v of ['draft', '3.0.0', '1.0.0', '1.1.0'])
      await m.host.addToLibrary({ name: `${v}.fenn`, bytes: packed(v) });
    const older = await arrive(packed('2.0.0'));
    expect(older.placement.decision).toEqual({ kind: 'older', shelfVersion: '3.0.0' });
    expect(older.placement.copy?.card.version).toBe('3.0.0');
    expect(older.placement.replaces).toHaveLength(4);
    await older.add();
    expect((await shelf.list()).map((i) => i.name)).toEqual(['book.fenn']);
  });

  it('other books are recognised from their manifest by ranges, and a card once built is not read again', async () => {
    const { m, arrive } = setup();
    for (let i = 0; i < 3; i++)
      await m.host.addToLibrary({ name: `other${i}.fenn`, bytes: packed('1.0.0', { id: `other-${i}` }) });
    await arrive(packed('1.0.0'));
    expect(m.reads()).toBe(0);
    const { add } = await arrive(packed('1.0.0'));
    await add();
    const before = m.reads();
    await arrive(packed('1.2.0'));
    expect(m.reads()).toBe(before);
  });

  it('an unreadable listing counts as an empty shelf', async () => {
    const { m, cards } = setup();
    const broken: ShelfBackend = {
      ...hostShelf(m.host, fresh(), quiet),
      list: async () => {
        throw new Error('gone');
      },
    };
    const warnings: string[] = [];
    const bytes = packed('1.0.0');
    const placement = await placeArrival(broken, await open(bytes), bytes, {
      cards,
      words: DEFAULT_WORDS,
      warn: (w) => warnings.push(w),
    });
    expect(placement.decision).toEqual({ kind: 'new' });
    expect(warnings).toEqual(['Fennwold: could not read the library to place the book']);
  });
});

describe('the host shelf', () => {
  it('lists items by the rules: a bad sha256 or size is left out, a bad addedAt is 0', async () => {
    const host = {
      name: 'h',
      listLibrary: async () =>
        [
          { key: 'a'.repeat(64), sha256: 'a'.repeat(64), name: 'a', addedAt: 5, size: 3 },
          { key: 'B', sha256: 'B'.repeat(64), name: 'b', addedAt: 'x', size: -1 },
          { key: 'c', sha256: 'c', name: 'c', addedAt: 1, size: 1.5 },
        ] as unknown as HostLibraryItem[],
      readLibraryPackage: async () => ({ name: '', bytes: new Uint8Array() }),
      addToLibrary: async () => ({ key: '', sha256: '', name: '', addedAt: 0 }),
      removeFromLibrary: async () => undefined,
    };
    expect(await hostShelf(host, fresh()).list()).toEqual([
      { key: 'a'.repeat(64), sha256: 'a'.repeat(64), name: 'a', addedAt: 5, size: 3 },
      { key: 'B', name: 'b', addedAt: 0 },
      { key: 'c', name: 'c', addedAt: 1 },
    ]);
  });

  it('a host without removeFromLibrary gets the browser shelf', () => {
    expect(chooseShelf({ name: 'h', listLibrary: async () => [] }, fresh()).id).toBe('browser');
    expect(chooseShelf(undefined, fresh()).id).toBe('browser');
  });
});

describe('the browser shelf', () => {
  it('keeps one entry per book and language; a new version keeps the old place', async () => {
    const shelf = browserShelf(fresh());
    const v1 = await shelf.add({ name: 'v1.fenn', bytes: utf8('one') }, { id: 'b', language: 'en' }, []);
    const uk = await shelf.add({ name: 'uk.fenn', bytes: utf8('uk') }, { id: 'b', language: 'uk' }, []);
    const v2 = await shelf.add({ name: 'v2.fenn', bytes: utf8('two') }, { id: 'b', language: 'en' }, [v1]);
    expect(v2).toEqual({ key: 'b@en', name: 'v2.fenn', bookId: 'b', addedAt: v1.addedAt });
    expect((await shelf.list()).map((i) => i.key)).toEqual(
      v1.addedAt <= uk.addedAt ? ['b@en', 'b@uk'] : ['b@uk', 'b@en'],
    );
    expect(new TextDecoder().decode((await shelf.read('b@en')).bytes)).toBe('two');
    await shelf.remove('b@uk');
    expect((await shelf.list()).map((i) => i.key)).toEqual(['b@en']);
  });

  it('an entry without bytes is listed but cannot be read', async () => {
    const idb = fresh();
    await transact(
      idb,
      'shelf',
      'readwrite',
      (tx) => void tx.objectStore('shelf').put({ key: 'x@en', name: 'x', bookId: 'x', addedAt: 1 }, 'x@en'),
    );
    const shelf = browserShelf(idb);
    expect(await shelf.list()).toEqual([{ key: 'x@en', name: 'x', bookId: 'x', addedAt: 1 }]);
    await expect(shelf.read('x@en')).rejects.toThrow("the book x@en is not on this browser's shelf");
  });

  it('remembers the first key of a book', async () => {
    const shelf = browserShelf(fresh());
    expect(await shelf.rememberKey('b', 'K')).toBe('K');
    expect(await shelf.rememberKey('b', 'L')).toBe('K');
    expect(await shelf.keys()).toEqual({ b: 'K' });
  });

  it('fails plainly without IndexedDB', async () => {
    await expect(browserShelf(() => undefined).list()).rejects.toThrow('This browser has no IndexedDB');
  });
});

describe('the last book and the card cache', () => {
  it('keeps the book opened last as bytes or as a shelf item, and forgets only that item', async () => {
    const idb = fresh();
    expect(await readLastBook(idb, quiet)).toBeUndefined();
    await saveLastBytes('b.fenn', utf8('bytes'), 42, idb);
    const bytes = await readLastBook(idb, quiet);
    expect(bytes).toMatchObject({ kind: 'bytes', name: 'b.fenn', savedAt: 42 });
    expect(new TextDecoder().decode((bytes as { bytes: Uint8Array }).bytes)).toBe('bytes');
    await saveLastItem('host', 'k1', 'b.fenn', idb);
    await forgetLastItem('host', 'other', idb);
    expect(await readLastBook(idb, quiet)).toEqual({ kind: 'item', shelf: 'host', key: 'k1', name: 'b.fenn' });
    await forgetLastItem('host', 'k1', idb);
    expect(await readLastBook(idb, quiet)).toBeUndefined();
    await transact(
      idb,
      'packages',
      'readwrite',
      (tx) => void tx.objectStore('packages').put({ something: 'else' }, 'last'),
    );
    expect(await readLastBook(idb, quiet)).toBeUndefined();
  });

  it('rebuilds a card cached at an older version, and prunes the cards of books no longer listed', async () => {
    const idb = fresh();
    const m = memoryHost();
    const shelf = hostShelf(m.host, idb, quiet);
    const item = await shelf.add({ name: 'b.fenn', bytes: packed('1.0.0') }, { id: 'x', language: 'en' }, []);
    await putCachedCard(cardKey(shelf, item), { v: CARD_VERSION - 1, card: { bookId: 'stale' } }, idb);
    const outcome = await new CardShelf(idb, quiet).loadCard(shelf, item, undefined, DEFAULT_WORDS);
    expect(outcome).toMatchObject({ card: { version: '1.0.0', signer: null, hasPdf: false } });
    expect(m.reads()).toBe(1);
    // A fresh page finds it in the cache at the current version.
    expect(await new CardShelf(idb, quiet).hasCard(shelf, item)).toBe(true);
    await new CardShelf(idb, quiet).pruneCards(shelf, []);
    expect(await new CardShelf(idb, quiet).hasCard(shelf, item)).toBe(false);
  });

  it("a shelf book that no longer opens has the reader's reason as its problem", async () => {
    const m = memoryHost();
    const shelf = hostShelf(m.host, fresh(), quiet);
    const item = await shelf.add({ name: 'junk.fenn', bytes: utf8('not a zip') }, { id: 'x', language: 'en' }, []);
    const outcome = await new CardShelf(fresh(), quiet).loadCard(shelf, item, undefined, DEFAULT_WORDS);
    expect(outcome).toEqual({ problem: `This file no longer opens: ${DEFAULT_WORDS.t('refusal.corrupt')}` });
  });
});
