// Placing an arriving book against the shelf: which copies hold the same book
// in the same language, which of them is the one to compare with, whether its
// bytes are the same, and the signing key the shelf knows for the book.
import type { Words } from '../i18n/words';
import type { OpenedBook } from '../reader/package';
import { type Arrival, decideArrival } from './arrival';
import { type Card, type CardShelf, cardOf } from './cards';
import type { ShelfBackend, ShelfItem } from './shelf';
import { compareVersions, isVersion } from './version';

/** The outcome of placing, which the application acts on. */
export interface Placement {
  decision: Arrival['arrival'];
  /** Every same-language copy: adding the arrival takes them all off the shelf. */
  replaces: ShelfItem[];
  copy?: { item: ShelfItem; card: Card };
  remember?: string;
  keyId: (key: string) => string;
}

/** What placing needs: the cards of the shelf, the catalogue's words and where warnings go. */
export interface PlaceContext {
  cards: CardShelf;
  words: Words;
  warn?: typeof console.warn;
}

const decoder = new TextDecoder();

/** The id and language a package's manifest names, read by ranges; nothing on any failure. */
async function peekIdentity(
  backend: ShelfBackend,
  item: ShelfItem,
): Promise<{ id: string; language: string } | undefined> {
  if (!backend.readRange || item.size === undefined) return undefined;
  const readRange = backend.readRange.bind(backend);
  try {
    const { peekZipFile } = await import('../reader/package/zip');
    const bytes = await peekZipFile(item.size, (start, length) => readRange(item.key, start, length), 'manifest.json');
    if (!bytes) return undefined;
    const manifest = JSON.parse(decoder.decode(bytes)) as { id?: unknown; language?: unknown };
    return typeof manifest.id === 'string' && typeof manifest.language === 'string'
      ? { id: manifest.id, language: manifest.language }
      : undefined;
  } catch {
    return undefined;
  }
}

/** Whether version a should be chosen over b as the copy: higher, and any ordered version over one that is not. */
function ranksAbove(a: string, b: string): boolean {
  const order = compareVersions(a, b);
  if (order !== undefined) return order === 1;
  return isVersion(a) && !isVersion(b);
}

function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

/** Places an opened book and its bytes against the shelf. Never fails: what cannot be read is warned and left out. */
export async function placeArrival(
  backend: ShelfBackend,
  opened: OpenedBook,
  bytes: Uint8Array,
  { cards, words, warn = console.warn }: PlaceContext,
): Promise<Placement> {
  const { id, language, version } = opened.book.manifest;
  let items: ShelfItem[] = [];
  try {
    items = await backend.list();
  } catch {
    warn('Fennwold: could not read the library to place the book');
  }
  // The hashing and signature code loads with the first arrival, not with the shelf's page.
  const { keyIdOf, sha256HexAsync } = await import('../reader/package/verify');
  const hash = items.some((item) => item.sha256 !== undefined) ? await sha256HexAsync(bytes) : undefined;

  const cardsOf = await Promise.all(
    items.map(async (item): Promise<Card | undefined> => {
      if (hash !== undefined && item.sha256 === hash)
        return ((await cards.loadCard(backend, item, opened, words)) as { card?: Card }).card;
      if (!(await cards.hasCard(backend, item))) {
        const peeked = await peekIdentity(backend, item);
        if (peeked && peeked.id !== id) return undefined;
      }
      const outcome = await cards.loadCard(backend, item, undefined, words);
      return 'card' in outcome ? outcome.card : undefined;
    }),
  );

  const sameBook = items
    .map((item, i) => ({ item, card: cardsOf[i] }))
    .filter((e): e is { item: ShelfItem; card: Card } => e.card?.bookId === id);
  const sameLanguage = sameBook.filter((e) => e.card.language === language);

  let remembered: Record<string, string> = {};
  try {
    remembered = await backend.keys();
  } catch {
    warn('Fennwold: could not read the signing keys the library remembers');
  }
  const keptKey = Object.hasOwn(remembered, id) ? remembered[id] : undefined;
  const shelfSigner =
    keptKey === undefined ? (sameBook.find((e) => e.card.signer !== null)?.card.signer ?? undefined) : undefined;

  let copy: { item: ShelfItem; card: Card } | undefined;
  for (const entry of sameLanguage) if (!copy || ranksAbove(entry.card.version, copy.card.version)) copy = entry;

  let same = false;
  if (copy && (copy.card.version === version || compareVersions(copy.card.version, version) === 0)) {
    if (hash !== undefined && copy.item.sha256 !== undefined) same = copy.item.sha256 === hash;
    else {
      try {
        same = sameBytes((await backend.read(copy.item.key)).bytes, bytes);
      } catch {
        warn("Fennwold: could not read the library's copy of the book");
      }
    }
  }

  const verification = opened.origin.kind === 'package' ? opened.origin.verification : undefined;
  const signer = verification?.status === 'signed' && verification.publicKey ? verification.publicKey : null;
  const decided = decideArrival({
    incoming: { version, signer },
    shelf: copy ? { version: copy.card.version, sameBytes: same } : undefined,
    rememberedKey: keptKey ?? shelfSigner,
  });
  const placement: Placement = { decision: decided.arrival, replaces: sameLanguage.map((e) => e.item), keyId: keyIdOf };
  if (copy) placement.copy = copy;
  const remember = decided.remember ?? shelfSigner;
  if (remember !== undefined) placement.remember = remember;
  return placement;
}

/** Puts an arrival on the shelf with its card and key; nothing when that fails (the caller keeps the bytes). */
export async function addArrival(
  backend: ShelfBackend,
  pkg: { name: string; bytes: Uint8Array },
  opened: OpenedBook,
  placement: Placement,
  { cards, warn = console.warn }: Pick<PlaceContext, 'cards' | 'warn'>,
): Promise<ShelfItem | undefined> {
  const m = opened.book.manifest;
  let item: ShelfItem;
  try {
    item = await backend.add(pkg, { id: m.id, language: m.language }, placement.replaces);
    await cards.storeCard(backend, item, cardOf(opened));
  } catch {
    warn(`Fennwold: could not put ${pkg.name} on the shelf`);
    return undefined;
  }
  if (placement.remember !== undefined) {
    try {
      await backend.rememberKey(m.id, placement.remember);
    } catch {
      warn("Fennwold: could not remember the book's signing key");
    }
  }
  return item;
}
