// Which screen the reader window starts on, and the one asynchronous start that
// fetches, reopens or takes over the book the address or the host names.
import type { Note } from '../library/arrival-texts';
import { errorReason } from '../records/errors';
import type { LastBook } from '../library/last-book';
import { shelfEntryId } from '../library/entry';
import type { ShelfBackend } from '../library/shelf';
import type { OpenedBook, OpenResult, Refusal } from '../reader/package/open';
import { packageBytes, type FennHost } from './host/contract';
import type { LibraryOptions } from './phases';

/** The first phase, chosen before anything asynchronous. */
export type StartChoice = 'opening' | 'library' | 'book';

/** The first phase: opening for an address or a host's package, the embedded book, else the library. */
export function immediateChoice(query: URLSearchParams, host: FennHost | undefined, embedded: boolean): StartChoice {
  if (query.has('package') || query.get('book') === 'last') return 'opening';
  if (query.has('library')) return 'library';
  if (host?.initialPackage) return 'opening';
  if (embedded) return 'book';
  return 'library';
}

/** What the start runs on: the address, the host, the shelf and the ways to read and open books. */
export interface StartDeps {
  query: URLSearchParams;
  href: string;
  host?: FennHost;
  shelf: ShelfBackend;
  embedded?: OpenedBook;
  fetch: (url: string) => Promise<Response>;
  open: (bytes: Uint8Array, name: string) => Promise<OpenResult>;
  readLast: () => Promise<LastBook | undefined>;
  rememberItem: (shelf: string, key: string, name: string) => Promise<unknown>;
  log?: Pick<Console, 'error' | 'warn'>;
}

/** How the start ends: a book arrives to be placed, a book is shown as it is, or the library. */
export type StartOutcome =
  | { kind: 'arrive'; opened: OpenedBook; name: string; bytes: Uint8Array }
  | { kind: 'book'; opened: OpenedBook }
  | { kind: 'library'; options: LibraryOptions };

const loadRefusal = (name: string, key: string, detail: string): Refusal => ({
  name,
  code: 'load',
  say: { key },
  detail,
});

/** The name of a fetched book: the last non-empty segment of its path, decoded when it decodes. */
export function nameFromUrl(url: URL): string {
  const segment = url.pathname
    .split('/')
    .filter((s) => s !== '')
    .at(-1);
  if (segment === undefined) return url.toString();
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}

async function opened(
  deps: StartDeps,
  bytes: Uint8Array,
  name: string,
  refusedExtra: LibraryOptions = {},
): Promise<StartOutcome> {
  const result = await deps.open(bytes, name);
  if (result.ok) return { kind: 'arrive', opened: result.opened, name, bytes };
  return { kind: 'library', options: { refusal: result.refusal, focus: 'title', ...refusedExtra } };
}

async function fetchPackage(deps: StartDeps, raw: string): Promise<StartOutcome> {
  let url: URL;
  try {
    url = new URL(raw, deps.href);
  } catch {
    return { kind: 'library', options: { refusal: loadRefusal(raw, 'refusal.badUrl', raw), focus: 'title' } };
  }
  // Scheme and host, not URL.origin: the program's own scheme has an opaque origin there.
  const originOf = (u: URL) => `${u.protocol}//${u.host}`;
  const origin = originOf(new URL(deps.href));
  if (originOf(url) !== origin) {
    return {
      kind: 'library',
      options: { refusal: loadRefusal(raw, 'refusal.otherSite', `${url} is not on ${origin}`), focus: 'title' },
    };
  }
  const name = nameFromUrl(url);
  let response: Response;
  try {
    response = await deps.fetch(url.toString());
  } catch (error) {
    const detail = `${url}: ${error instanceof Error ? error.message : String(error)}`;
    return { kind: 'library', options: { refusal: loadRefusal(name, 'refusal.notLoaded', detail), focus: 'title' } };
  }
  if (!response.ok) {
    const detail = `${url}: HTTP ${response.status}`;
    return { kind: 'library', options: { refusal: loadRefusal(name, 'refusal.notLoaded', detail), focus: 'title' } };
  }
  return opened(deps, new Uint8Array(await response.arrayBuffer()), name);
}

/** The start, run once from the opening phase. */
export async function runStart(deps: StartDeps): Promise<StartOutcome> {
  const { query, host, shelf } = deps;
  const log = deps.log ?? console;
  const raw = query.get('package');
  if (raw !== null) return fetchPackage(deps, raw);

  let note: Note | undefined;
  if (query.get('book') === 'last') {
    const last = await deps.readLast();
    if (last?.kind === 'bytes') return opened(deps, last.bytes, last.name);
    if (last?.kind === 'item' && last.shelf === shelf.id) {
      try {
        const items = await shelf.list();
        const item = items.find((i) => i.key === last.key);
        if (item) {
          const { bytes, name } = await shelf.read(item.key);
          const result = await deps.open(bytes, name);
          if (result.ok) {
            await deps.rememberItem(shelf.id, item.key, item.name);
            return { kind: 'book', opened: result.opened };
          }
          return {
            kind: 'library',
            options: { refusal: result.refusal, focus: 'title', select: { id: shelfEntryId(item) } },
          };
        }
      } catch (error) {
        log.warn('Fennwold: the book opened last could not be read', error);
      }
    }
    note = { key: 'library.lastGone' };
  }
  if (query.has('library')) return { kind: 'library', options: note ? { note } : {} };

  if (host?.initialPackage && !note) {
    try {
      const pkg = await host.initialPackage();
      if (pkg) return opened(deps, packageBytes(pkg.bytes), pkg.name);
    } catch (error) {
      log.error('Fennwold: the host could not hand over the book to open', error);
      const reason = errorReason(error);
      note = reason === '' ? { key: 'library.handOver' } : { key: 'library.handOverReason', params: { reason } };
    }
  }
  if (deps.embedded && !note) return { kind: 'book', opened: deps.embedded };
  return { kind: 'library', options: note ? { note } : {} };
}
