// The book checks: the self-test works the reader on the book it was started with, in a first
// pass before the reload and a second one after it. The checks whose subject is not built yet
// keep their place and skip.
import { appRootChecks } from './app-root-checks';
import type { KeptFacts } from './kept-facts';
import { pythonChecks } from './python-checks';
import { readerChecks } from './reader-checks';
import { reviewCopy } from './review-copy';
import { bookFacts, type BookFacts, type PackageReader } from './book-facts';
import { APP_ORIGIN } from './local-address';
import { networkSummary, NETWORK_PROBE, NETWORK_PROBE_ORIGIN, type NetworkRecord } from './network';
import { notBuilt, notBuiltSkip, SUBJECT } from './not-built';
import { pollUntil } from './poll';
import { SelfTestFailure, type Check } from './results';
import type { ViolationRecord } from './violations';

/** What the book checks use of the page and the run around them. */
export interface BookCheckContext {
  win: Window;
  readPackage(): Promise<{ bytes: Uint8Array; name: string }>;
  /** The page's policy violations so far. */
  violations(): ViolationRecord[];
  /** The network records of every page of the run so far, this one last. */
  networks(): NetworkRecord[];
  /** Reads a package; the reader's own by default. */
  readBook?: PackageReader;
  /** The host name this build should report on the page root. */
  host: string;
  /** Whether the page mounts the app root; without it the checks of its state skip as not built. */
  appRoot?: boolean;
  /** The run's timings, which some checks add to. */
  timings: Record<string, number>;
  /** Whether the page shows the reader screen (chapters, exercises, predictions, hints). */
  readerScreen?: boolean;
  /** When the program was launched (milliseconds since the epoch), when known. */
  launchedAtMs?: number;
  readProgress(bookId: string): Promise<unknown>;
  readRecords(bookId: string): Promise<unknown>;
  /** Whether the page runs Python in its code cells and code exercises. */
  pythonInPage?: boolean;
  /** The time limit of a Python step. */
  pythonMs?: number;
  /** Whether the page has the review mode, which a review copy opens in. */
  reviewMode?: boolean;
  readReviewDraft?(key: string): Promise<string | null>;
  /** The launch platform (the select-all key of a code editor depends on it). */
  platform: string;
}

/** The book checks of both passes, in their order. */
export interface BookChecks {
  firstPass: Check[];
  secondPass: Check[];
}

/** What the network check says it can and cannot see. */
export const NETWORK_NOTE =
  "the document's requests (navigation and resource timing) and its policy refusals, both halves; workers' own requests are not visible here (their policy allows only the app's files)";

function errorName(error: unknown): string {
  return error instanceof Error ? error.name : typeof error;
}

/** Builds the book checks over `kept`, which they fill for the second pass. */
export function bookChecks(context: BookCheckContext, kept: KeptFacts): BookChecks {
  const { win } = context;
  const doc = win.document;
  const root = doc.documentElement;
  let book: BookFacts | undefined;

  const readBook = async () => {
    const file = await context.readPackage();
    book = await bookFacts(file.bytes, file.name, context.readBook);
    kept.bookId = book.bookId;
    return book;
  };

  const appOrigin: Check = {
    name: 'app-origin',
    run: async () => {
      const href = win.location.href;
      const origin = `${win.location.protocol}//${win.location.host}`;
      if (origin !== APP_ORIGIN) {
        throw new SelfTestFailure(
          `the page is served from ${origin}, not the app's own origin ${APP_ORIGIN}: this is a development build, and its network record says nothing about the packaged app`,
          { href, origin },
        );
      }
      return { served: href, origin };
    },
  };

  const bookRead: Check = {
    name: 'book-read',
    fatal: true,
    run: async () => {
      const facts = await readBook();
      return { bookId: facts.bookId, exercises: facts.exercises.size };
    },
  };

  const reviewMode: Check = {
    name: 'review-mode',
    run: async () => {
      if (book?.review) return context.reviewMode ? reviewCopy(context) : notBuiltSkip(SUBJECT.reviewMode);
      const loaded = win.performance
        .getEntriesByType('resource')
        .map((entry) => entry.name)
        .filter((name) => name.includes('review-mode'));
      if (root.hasAttribute('data-review') || doc.getElementById('fenn-review') !== null || loaded.length > 0) {
        throw new SelfTestFailure("a learner's book shows the review mode, or loaded its code", { loaded });
      }
      return { review: false };
    },
  };

  const networkRefused: Check = {
    name: 'network-refused',
    run: async () => {
      let fetched: string;
      try {
        const answer = await win.fetch(NETWORK_PROBE, { cache: 'no-store' });
        fetched = `answered with HTTP ${answer.status}`;
      } catch (error) {
        fetched = `refused (${errorName(error)})`;
      }
      if (!fetched.startsWith('refused')) throw new SelfTestFailure(`a request to ${NETWORK_PROBE} was ${fetched}`);
      let violation: ViolationRecord;
      try {
        violation = await pollUntil(
          'the policy to report the refusal',
          () => context.violations().find((v) => v.blockedURI.startsWith(NETWORK_PROBE_ORIGIN)),
          3000,
        );
      } catch {
        throw new SelfTestFailure(
          'the request was refused, but the content security policy did not report it, so the network record below cannot be trusted',
        );
      }
      return { probe: NETWORK_PROBE, fetch: fetched, directive: violation.directive };
    },
  };

  const network: Check = {
    name: 'network',
    run: async () => {
      const records = context.networks();
      const { nonLocalRequests, refusedAttempts } = networkSummary(records);
      const requests = records.reduce((n, r) => n + r.requests.length, 0);
      const answer = { requests, nonLocalRequests, refusedAttempts, note: NETWORK_NOTE };
      if (nonLocalRequests.length > 0 || refusedAttempts.length > 0) {
        throw new SelfTestFailure('the app tried to reach something other than its own files', answer);
      }
      return answer;
    },
  };

  const appRoot = (suffix: string, sessionTiming: string) =>
    context.appRoot
      ? appRootChecks(context, suffix, sessionTiming)
      : ['book-opened', 'store', 'session'].map((name) => notBuilt(name + suffix, SUBJECT.appRoot));

  const reader = readerChecks({ ...context, book: () => book, kept });
  const readerFirst = context.readerScreen
    ? reader.firstPass
    : reader.firstPass.map((c) => notBuilt(c.name, SUBJECT.readerScreen));
  const readerSecond = context.readerScreen
    ? reader.secondPass
    : reader.secondPass.map((c) => notBuilt(c.name, SUBJECT.readerScreen));

  const python = pythonChecks({ ...context, book: () => book, kept });
  const pythonSecond = context.pythonInPage ? python : python.map((c) => notBuilt(c.name, SUBJECT.pythonInPage));

  return {
    firstPass: [
      appOrigin,
      ...appRoot('', 'pageToSessionReadyMs'),
      bookRead,
      ...readerFirst,
      reviewMode,
      networkRefused,
    ],
    secondPass: [
      {
        name: 'book-read-after-reload',
        fatal: true,
        run: async () => ({ bookId: (await readBook()).bookId }),
      },
      ...appRoot('-after-reload', 'pageReloadToSessionReadyMs'),
      ...readerSecond,
      ...pythonSecond,
      network,
    ],
  };
}
