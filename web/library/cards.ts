// Book cards: what the library needs to show a shelf book without opening it
// again. Kept in memory for the page's life and in the card cache across visits.
import type { Words } from '../i18n/words';
import type { ContentNode, OpenedBook, Series } from '../reader/package';
// From their own modules rather than the package reader's index, so that the shelf's page does
// not carry the reader itself (it loads with the first package opened).
import { inProgressInfo } from '../reader/package/model';
import { openPackage } from '../reader/package/opener';
import { getCachedCard, pruneCachedCards, putCachedCard } from './card-cache';
import type { IdbSource } from './package-db';
import { pageIndexedDb } from './package-db';
import type { ShelfBackend, ShelfItem } from './shelf';
import { assetType } from '../reader/package/asset-type';

/** The card format's version: cached cards of any other version are rebuilt from their book. */
export const CARD_VERSION = 7;

/** A cover image of a card. */
export interface CardImage {
  bytes: Uint8Array;
  type: string;
}

/** A chapter's exercises and gates, as the progress summary needs them. */
export interface ChapterSkeleton {
  file: string;
  children: ContentNode[];
}

/** What the library shows of a book without opening it: identity, title, authors, cover and the like. */
export interface Card {
  bookId: string;
  language: string;
  signer: string | null;
  title: string;
  subtitle?: string;
  authors: string[];
  version: string;
  cover?: CardImage;
  backCover?: CardImage;
  description?: string;
  edition?: number;
  series?: Series;
  inProgress?: { released: number; total?: number };
  review?: true;
  hasPdf: boolean;
  parts?: { title: string; chapters: string[] }[];
  front?: string[];
  back?: string[];
  graph: object;
  chapters: ChapterSkeleton[];
}

/** A shelf item's card, or the sentence that says why there is none. */
export type CardOutcome = { card: Card } | { problem: string };

function coverAsset(opened: OpenedBook, name: string | undefined): CardImage | undefined {
  if (!name) return undefined;
  const bytes = opened.book.assets[name];
  const type = assetType(name);
  return bytes && type ? { bytes, type } : undefined;
}

/** An answer as the card keeps it: no grid or view, choices reduced to id and label. */
function answerSkeleton(node: ContentNode): ContentNode {
  const { grid: _grid, view: _view, children: _children, ...rest } = node;
  const out: ContentNode = { ...rest };
  if (Array.isArray(node.choices)) {
    out.choices = (node.choices as Record<string, unknown>[]).map((c) => ({ id: c?.id, label: c?.label }));
  }
  return out;
}

/** The chapter's exercises (with their answers) and gates, in document order at any depth. */
export function chapterSkeleton(children: readonly ContentNode[]): ContentNode[] {
  const out: ContentNode[] = [];
  const walk = (nodes: readonly ContentNode[]) => {
    for (const node of nodes) {
      if (node.type === 'fenn:exercise') {
        const { children: inner, ...rest } = node;
        out.push({ ...rest, children: (inner ?? []).filter((c) => c.type === 'fenn:answer').map(answerSkeleton) });
      } else if (node.type === 'fenn:gate') {
        const { children: _inner, ...rest } = node;
        out.push({ ...rest });
      } else if (node.children) walk(node.children);
    }
  };
  walk(children);
  return out;
}

/** The card of an opened book. */
export function cardOf(opened: OpenedBook): Card {
  const m = opened.book.manifest;
  const verification = opened.origin.kind === 'package' ? opened.origin.verification : undefined;
  const card: Card = {
    bookId: m.id,
    language: m.language,
    signer: verification?.status === 'signed' && verification.publicKey ? verification.publicKey : null,
    title: m.title,
    authors: [...m.authors],
    version: m.version,
    hasPdf: !!opened.printEdition,
    graph: opened.book.graph,
    chapters: opened.book.chapters.map((c) => ({ file: c.file, children: chapterSkeleton(c.children) })),
  };
  if (m.subtitle !== undefined) card.subtitle = m.subtitle;
  const cover = coverAsset(opened, m.cover);
  if (cover) card.cover = cover;
  const back = coverAsset(opened, m.backCover);
  if (back) card.backCover = back;
  if (m.description !== undefined) card.description = m.description;
  if (m.edition !== undefined && m.edition > 1) card.edition = m.edition;
  if (m.series) card.series = m.series;
  if (m.packaged?.status === 'in-progress') {
    const info = inProgressInfo(m);
    if (info) card.inProgress = info;
  }
  if (opened.review !== undefined) card.review = true;
  if (m.parts && m.parts.length > 0) card.parts = m.parts;
  if (m.front && m.front.length > 0) card.front = m.front;
  if (m.back && m.back.length > 0) card.back = m.back;
  return card;
}

/** Whether a cached value is a card the library may use. */
export function isValidCard(value: unknown): value is Card {
  const c = value as Partial<Card> | null;
  return (
    !!c &&
    typeof c === 'object' &&
    typeof c.bookId === 'string' &&
    typeof c.language === 'string' &&
    typeof c.title === 'string' &&
    (c.signer === null || typeof c.signer === 'string') &&
    Array.isArray(c.authors) &&
    Array.isArray(c.chapters) &&
    typeof c.hasPdf === 'boolean' &&
    typeof c.graph === 'object' &&
    c.graph !== null
  );
}

/** The card cache key of a shelf item: a book added again gets a new card. */
export const cardKey = (backend: Pick<ShelfBackend, 'id'>, item: Pick<ShelfItem, 'key' | 'addedAt'>): string =>
  `${backend.id}:${item.key}:${item.addedAt}`;

/** Where cards are kept: the page's memory and the card cache. */
export class CardShelf {
  private readonly memory = new Map<string, Card>();

  constructor(
    private readonly idb: IdbSource = pageIndexedDb,
    private readonly warn = console.warn,
    private readonly open: typeof openPackage = openPackage,
  ) {}

  private async cached(key: string): Promise<Card | undefined> {
    const hit = this.memory.get(key);
    if (hit) return hit;
    const record = (await getCachedCard(key, this.idb)) as { v?: unknown; card?: unknown } | undefined;
    if (record?.v === CARD_VERSION && isValidCard(record.card)) {
      this.memory.set(key, record.card);
      return record.card;
    }
    return undefined;
  }

  /** The item's card when this page has it in memory already (looked up or built before). */
  known(backend: ShelfBackend, item: ShelfItem): Card | undefined {
    return this.memory.get(cardKey(backend, item));
  }

  /** Whether a valid card is at hand for the item. */
  async hasCard(backend: ShelfBackend, item: ShelfItem): Promise<boolean> {
    return (await this.cached(cardKey(backend, item))) !== undefined;
  }

  async storeCard(backend: ShelfBackend, item: ShelfItem, card: Card): Promise<void> {
    const key = cardKey(backend, item);
    this.memory.set(key, card);
    await putCachedCard(key, { v: CARD_VERSION, card }, this.idb, this.warn);
  }

  /** The item's card: cached, built from the book given, or built by reading the package. */
  async loadCard(
    backend: ShelfBackend,
    item: ShelfItem,
    opened: OpenedBook | undefined,
    words: Words,
  ): Promise<CardOutcome> {
    const cached = await this.cached(cardKey(backend, item));
    if (cached) return { card: cached };
    // A built card shows at once; its cache write follows (on a first launch it makes the cache).
    if (opened) {
      const card = cardOf(opened);
      void this.storeCard(backend, item, card);
      return { card };
    }
    let bytes: Uint8Array;
    try {
      bytes = (await backend.read(item.key)).bytes;
    } catch {
      this.warn(`Fennwold: could not read ${item.name} from the shelf`);
      return { problem: words.t('library.fileUnreadable') };
    }
    const result = await this.open(bytes, item.name);
    if (!result.ok) {
      const why = words.t(
        result.refusal.say.key,
        result.refusal.say.params as Record<string, string | number> | undefined,
      );
      return { problem: words.t('library.noLongerOpens', { why }) };
    }
    const card = cardOf(result.opened);
    void this.storeCard(backend, item, card);
    return { card };
  }

  /** Deletes the cached cards of the backend that belong to no current item. */
  pruneCards(backend: ShelfBackend, items: readonly ShelfItem[]): Promise<void> {
    return pruneCachedCards(
      backend.id,
      items.map((item) => cardKey(backend, item)),
      this.idb,
    );
  }
}
