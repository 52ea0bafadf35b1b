// The store opener: each page opens its profile's learner store once, on the
// native profile database (desktop), on a SQLite file in the origin-private
// file system kept by a database worker (browser), or in memory when neither
// opens, so the reader still works without saving.
import type { SqlDriver } from './driver';
import { isStoreError } from './errors';
import { type LearnerStore, MemoryStore, openSqlStore } from './store';
import { openWorkerStore } from './worker-store';

/** Where an open store keeps its records. */
export type StoreBackend = 'sqlite-native' | 'sqlite-opfs' | 'memory';

/** A sentence for the learner about their store, by catalogue key, since the opener has no words of its own. */
export interface StoreNotice {
  readonly key: string;
  readonly params: Readonly<Record<string, number>>;
}

/** What the opener hands to its subscribers. */
export type StoreState =
  | { kind: 'open'; store: LearnerStore; backend: StoreBackend; error?: string; notice?: StoreNotice }
  | { kind: 'busy' }
  | { kind: 'lost'; error: string };

/** The Web Locks the opener uses: a request with options. */
export interface PageLocks {
  request(name: string, options: LockOptions, callback: (lock: Lock | null) => unknown): Promise<unknown>;
}

/** The page around the opener: its root element, Web Locks, storage and life-cycle events. */
export interface OpenerPage {
  root: HTMLElement | null;
  locks?: PageLocks;
  storage?: Pick<StorageManager, 'persist' | 'persisted'>;
  /** Where page-hide and page-show events arrive. */
  events?: Pick<Window, 'addEventListener'>;
  reload?: () => void;
  hasWorkers?: boolean;
  console?: Pick<Console, 'warn'>;
}

/** How the store opener reaches the database: the profile, memory only, the host's driver or a worker. */
export interface OpenerOptions {
  profile?: string;
  memory?: boolean;
  /** Desktop: opens the profile's database on the host. */
  openDriver?: (profile: string) => Promise<SqlDriver>;
  /** Browser: makes the database worker. */
  createWorker?: () => Worker;
  timeoutMs?: number;
  busyPollMs?: number;
  page?: OpenerPage;
  /**
   * Waits for `start()` before opening (the page's first screen does not need the store, and
   * opening it competes with that screen's first frame). Subscribers simply hear the open state
   * later; nothing can write before it.
   */
  deferred?: boolean;
}

/** Opens a profile's store once and tells listeners its state: open (perhaps in memory only), busy in another window, or lost. */
export interface StoreOpener {
  readonly profile: string;
  /** The first state. */
  readonly ready: Promise<StoreState>;
  /** Calls the listener at once with the current state (when there is one), then with every new one. */
  subscribe(listener: (state: StoreState) => void): () => void;
  /** Asks once for persistent storage; later calls give the first answer. */
  requestPersistence(): Promise<boolean | undefined>;
  /** Begins opening the store of a deferred opener; does nothing once begun. */
  start(): void;
}

/** How long opening the store may take before progress is kept in memory only. */
export const OPEN_TIMEOUT_MS = 10000;
/** How often a store busy in another window is tried again. */
export const BUSY_POLL_MS = 2000;
/** The folder in the page's private file system that holds the profiles' databases. */
export const OPFS_DIRECTORY = '.fennwold';
const ERROR_ATTRIBUTE_LENGTH = 300;
/** The performance mark the page sets when it begins opening its store (the time-out runs from here). */
export const STORE_OPEN_BEGUN = 'fennwold:store-open-begun';
/** The performance mark the page sets when its store's first state is known (open, even in memory, or busy). */
export const STORE_OPEN_SETTLED = 'fennwold:store-open-settled';

/** Sets a performance mark once, where the page has performance marks. */
function markOnce(name: string): void {
  if (typeof performance === 'undefined' || typeof performance.mark !== 'function') return;
  if (performance.getEntriesByName(name).length === 0) performance.mark(name);
}

/** The description of a failure: its name, a colon and its message. */
export function describeError(error: unknown): string {
  if (error instanceof Error) return `${error.name}: ${error.message}`;
  return `Error: ${String(error)}`;
}

/** The page the opener runs in, as the browser gives it. */
export function browserPage(): OpenerPage {
  const nav = typeof navigator === 'undefined' ? undefined : navigator;
  return {
    root: typeof document === 'undefined' ? null : document.documentElement,
    locks: nav?.locks,
    storage: nav?.storage,
    events: typeof window === 'undefined' ? undefined : window,
    reload: () => location.reload(),
    hasWorkers: typeof Worker !== 'undefined',
    console,
  };
}

/** Rejects after `ms` with the time-out sentence unless the work settles first. */
function withTimeout<T>(work: Promise<T>, ms: number): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(`The learner database did not open within ${ms} ms`)), ms);
  });
  return Promise.race([work, timeout]).finally(() => clearTimeout(timer));
}

type LockAnswer = { kind: 'held'; release: () => void } | { kind: 'busy' } | { kind: 'unsupported' };

/** Asks for the profile's Web Lock; `wait` waits for it instead of answering busy. */
function takeLock(page: OpenerPage, name: string, wait: boolean): Promise<LockAnswer> {
  const locks = page.locks;
  if (!locks) return Promise.resolve({ kind: 'unsupported' });
  return new Promise<LockAnswer>((resolve) => {
    let settled = false;
    const answer = (a: LockAnswer) => {
      if (!settled) {
        settled = true;
        resolve(a);
      }
    };
    try {
      const options: LockOptions = wait ? { mode: 'exclusive' } : { mode: 'exclusive', ifAvailable: true };
      locks
        .request(name, options, (lock) => {
          if (!lock) {
            answer({ kind: 'busy' });
            return undefined;
          }
          // Held until released: the promise the callback returns keeps the lock.
          return new Promise<void>((release) => answer({ kind: 'held', release: () => release() }));
        })
        .catch(() => answer({ kind: 'unsupported' }));
    } catch {
      answer({ kind: 'unsupported' });
    }
  });
}

/** Makes a store opener. A page keeps one (see `pageStoreOpener`); the editor's preview makes its own. */
export function openLearnerStore(options: OpenerOptions = {}): StoreOpener {
  const profile = options.profile ?? 'default';
  const timeoutMs = options.timeoutMs ?? OPEN_TIMEOUT_MS;
  const busyPollMs = options.busyPollMs ?? BUSY_POLL_MS;
  const page = options.page ?? browserPage();
  const warn = (...args: unknown[]) => (page.console ?? console).warn(...args);
  const listeners = new Set<(state: StoreState) => void>();
  let current: StoreState | undefined;
  let resolveReady!: (state: StoreState) => void;
  const ready = new Promise<StoreState>((resolve) => (resolveReady = resolve));
  let persisted: Promise<boolean | undefined> | undefined;

  const setAttribute = (name: string, value: string | undefined) => {
    if (!page.root) return;
    if (value === undefined) page.root.removeAttribute(name);
    else page.root.setAttribute(name, value);
  };

  const publish = (state: StoreState) => {
    current = state;
    if (state.kind === 'open') {
      setAttribute('data-store', state.backend);
      setAttribute('data-store-error', state.error?.slice(0, ERROR_ATTRIBUTE_LENGTH));
    } else if (state.kind === 'busy') {
      setAttribute('data-store', 'busy');
      setAttribute('data-store-error', undefined);
    } else {
      setAttribute('data-store', 'failed');
      setAttribute('data-store-error', state.error.slice(0, ERROR_ATTRIBUTE_LENGTH));
    }
    markOnce(STORE_OPEN_SETTLED);
    resolveReady(state);
    for (const listener of [...listeners]) listener(state);
  };

  const askPersisted = async (): Promise<void> => {
    try {
      const answer = await page.storage?.persisted();
      if (typeof answer === 'boolean') setAttribute('data-store-persisted', String(answer));
    } catch {
      // The browser would not say; the attribute stays absent.
    }
  };

  /** One attempt to open: an open state, or busy when another window or tab holds the profile. */
  const attempt = async (release: (() => void) | undefined): Promise<StoreState | { kind: 'busy' }> => {
    try {
      if (options.memory) return { kind: 'open', store: new MemoryStore(), backend: 'memory' };
      if (options.openDriver) {
        const open = options.openDriver(profile).then(openSqlStore);
        return { kind: 'open', store: await withTimeout(open, timeoutMs), backend: 'sqlite-native' };
      }
      const opened = await openWorkerStore({
        profile,
        directory: OPFS_DIRECTORY,
        createWorker: options.createWorker,
        hasWorkers: page.hasWorkers ?? typeof Worker !== 'undefined',
        timeoutMs,
        onLost: (error) => {
          warn('Fennwold: the learner database stopped working; progress is no longer saved', error);
          publish({ kind: 'lost', error: describeError(error) });
        },
      });
      void askPersisted();
      return { kind: 'open', store: opened, backend: 'sqlite-opfs' };
    } catch (error) {
      if (error instanceof Error && error.name === 'ProfileBusy') return { kind: 'busy' };
      release?.();
      const description = describeError(error);
      warn(`Fennwold: learner progress is kept in memory only (${description})`);
      const state: StoreState = { kind: 'open', store: new MemoryStore(), backend: 'memory', error: description };
      if (isStoreError(error, 'schema-too-new')) state.notice = { key: 'store.schemaTooNew', params: error.facts };
      return state;
    }
  };

  /** Opens, and while the answer is busy tries again every poll interval. */
  const openAndPoll = async (release: (() => void) | undefined): Promise<void> => {
    let state = await attempt(release);
    while (state.kind === 'busy') {
      publish(state);
      await new Promise((resolve) => setTimeout(resolve, busyPollMs));
      state = await attempt(release);
    }
    publish(state);
  };

  const holdUntilCached = (release: () => void) => {
    page.events?.addEventListener('pagehide', (event) => {
      if ((event as PageTransitionEvent).persisted) release();
    });
    page.events?.addEventListener('pageshow', (event) => {
      if ((event as PageTransitionEvent).persisted) page.reload?.();
    });
  };

  const open = async () => {
    if (options.memory) return openAndPoll(undefined);
    const lockName = `fennwold-store-${profile}`;
    const lock = await takeLock(page, lockName, false);
    if (lock.kind === 'busy') {
      publish({ kind: 'busy' });
      const waited = await takeLock(page, lockName, true);
      const release = waited.kind === 'held' ? waited.release : undefined;
      if (release) holdUntilCached(release);
      return openAndPoll(release);
    }
    const release = lock.kind === 'held' ? lock.release : undefined;
    if (release) holdUntilCached(release);
    return openAndPoll(release);
  };
  // The page says the store is on its way from the first moment, deferred or not.
  setAttribute('data-store', 'pending');
  let begun = false;
  const start = () => {
    if (begun) return;
    begun = true;
    markOnce(STORE_OPEN_BEGUN);
    void open();
  };
  if (!options.deferred) start();

  return {
    profile,
    ready,
    start,
    subscribe(listener) {
      listeners.add(listener);
      if (current) listener(current);
      return () => listeners.delete(listener);
    },
    requestPersistence() {
      persisted ??= (async () => {
        try {
          const storage = page.storage;
          if (!storage?.persist || !storage.persisted) return undefined;
          const answer = (await storage.persisted()) || (await storage.persist());
          setAttribute('data-store-persisted', String(answer));
          return answer;
        } catch {
          return undefined;
        }
      })();
      return persisted;
    },
  };
}

let pageOpener: StoreOpener | undefined;

/**
 * The page's one store opener: the first call makes it with the driver
 * factory (desktop) and the worker factory (browser) it is given; later calls
 * get the same one.
 */
export function pageStoreOpener(options: OpenerOptions = {}): StoreOpener {
  pageOpener ??= openLearnerStore(options);
  return pageOpener;
}
