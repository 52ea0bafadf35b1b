// The book checks that read the app root's state on the page root: the book opened from its
// package, the progress store is the native database, and the session is ready.
import { pollUntil } from './poll';
import { SelfTestFailure, type Check } from './results';

/** What these checks read: the page, the host name this build should report, and the run's timings. */
export interface AppRootCheckContext {
  win: Window;
  host: string;
  timings: Record<string, number>;
}

/** Store states that do not survive the page. */
export const NOT_DURABLE_STORES: readonly string[] = ['memory', 'failed', 'busy'];

/** How much of the page's own text a failed open quotes. */
const QUOTED_TEXT = 300;

function settled(root: Element, name: string, busy: string): string | null {
  const value = root.getAttribute(name);
  return value !== null && value !== busy ? value : null;
}

function pageText(doc: Document): string {
  const shown = doc.querySelector('[data-screen="start"], main, [role="alert"]');
  return (shown?.textContent ?? '').replace(/\s+/g, ' ').trim().slice(0, QUOTED_TEXT);
}

/**
 * `book-opened`, `store` and `session` (fatal), named with `suffix` ("" or "-after-reload");
 * `sessionTiming` is the timing the session check records.
 */
export function appRootChecks(context: AppRootCheckContext, suffix: string, sessionTiming: string): Check[] {
  const { win } = context;
  const doc = win.document;
  const root = doc.documentElement;
  return [
    {
      name: `book-opened${suffix}`,
      fatal: true,
      run: async () => {
        const source = await pollUntil(
          'the book to open (<html data-book-source>)',
          () => settled(root, 'data-book-source', 'opening'),
          30_000,
        );
        if (source !== 'package') {
          const text = pageText(doc);
          throw new SelfTestFailure(`the package did not open (data-book-source=${source})${text ? `: ${text}` : ''}`);
        }
        const host = root.getAttribute('data-host');
        if (host !== context.host)
          throw new SelfTestFailure(
            `the reader runs with host ${JSON.stringify(host)}, not ${JSON.stringify(context.host)}`,
          );
        const packageStatus = root.getAttribute('data-package-status');
        if (packageStatus === null) throw new SelfTestFailure('the reader reports no verify status for the package');
        return { source, packageStatus, bookId: root.getAttribute('data-book-id'), host };
      },
    },
    {
      name: `store${suffix}`,
      fatal: true,
      run: async () => {
        const store = await pollUntil(
          '<html data-store> to settle',
          () => settled(root, 'data-store', 'pending'),
          20_000,
        );
        if (NOT_DURABLE_STORES.includes(store))
          throw new SelfTestFailure(`progress is not kept durably (data-store=${store})`);
        if (store !== 'sqlite-native')
          throw new SelfTestFailure(`progress is kept in ${store}, not the app's native SQLite database`);
        return { store, error: root.getAttribute('data-store-error') };
      },
    },
    {
      name: `session${suffix}`,
      fatal: true,
      run: async () => {
        const state = await pollUntil(
          '<html data-session> to settle',
          () => settled(root, 'data-session', 'pending'),
          20_000,
        );
        if (state !== 'ready')
          throw new SelfTestFailure(
            `the session is ${state}: ${root.getAttribute('data-session-error') ?? 'no detail'}`,
          );
        context.timings[sessionTiming] = Math.round(win.performance.now());
        return state;
      },
    },
  ];
}
