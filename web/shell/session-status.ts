// The reader screen's reader session: opened on the learner's store, in
// memory when that store cannot take it, and kept in step with the store.
import { useEffect, useRef, useState } from 'preact/hooks';
import type { Words } from '../i18n/words';
import { MemoryStore } from '../records/store';
import type { LearnerStore } from '../records/store';
import type { StoreNotice, StoreOpener } from '../records/opener';
import type { OpenedBook } from '../reader/package/open';
import type { PageSession } from '../reader/pages/use-session';

/** The least the reader screen uses of a reader session: what its pages read, and a refresh. */
export interface ReaderSessionLike extends PageSession {
  refresh(): unknown;
}

/** What a reader session is opened with. */
export interface SessionOpenOptions {
  bookId: string;
  version: string;
  graph: OpenedBook['book']['graph'];
  chapters: OpenedBook['book']['chapters'];
  store: LearnerStore;
  clock: () => number;
  graders?: Record<string, string>;
  codeGraders?: unknown;
  logBase?: 'e' | 10;
  language: string;
  words?: () => Words;
}

/** Opens a reader session; the app wires the real one in. */
export type OpenSession = (options: SessionOpenOptions) => Promise<ReaderSessionLike>;

/** What the screen knows of its session. */
export type SessionStatus =
  | { kind: 'pending' }
  | { kind: 'busy' }
  | { kind: 'ready'; session: ReaderSessionLike; backend: string; store: LearnerStore; error?: string }
  | { kind: 'failed'; error: string };

const describe = (error: unknown): string =>
  error instanceof Error ? `${error.name}: ${error.message}` : String(error);

/** Writes the session's state on the root element. */
function mark(root: HTMLElement, status: SessionStatus): void {
  root.setAttribute('data-session', status.kind);
  const error = status.kind === 'failed' ? status.error : status.kind === 'ready' ? status.error : undefined;
  if (error !== undefined) root.setAttribute('data-session-error', error.slice(0, 300));
  else root.removeAttribute('data-session-error');
}

/** Opens the session on the store, then in memory; never throws. */
export async function openSessionStatus(
  open: OpenSession,
  options: Omit<SessionOpenOptions, 'store'>,
  store: LearnerStore,
  backend: string,
  storeError: string | undefined,
  root: HTMLElement,
  log: Pick<Console, 'warn' | 'error'> = console,
): Promise<SessionStatus> {
  root.setAttribute('data-session', 'pending');
  let status: SessionStatus;
  try {
    const session = await open({ ...options, store });
    status = { kind: 'ready', session, backend, store, ...(storeError !== undefined ? { error: storeError } : {}) };
  } catch (first) {
    const error = describe(first);
    log.warn(
      `Fennwold: the reader session could not be opened on the learner's store (${error}); a fresh session in memory is used`,
    );
    const memory = new MemoryStore();
    try {
      const session = await open({ ...options, store: memory });
      status = { kind: 'ready', session, backend: 'memory', store: memory, error };
    } catch (second) {
      log.error('Fennwold: the reader session could not be opened', second);
      status = { kind: 'failed', error: describe(second) };
    }
  }
  mark(root, status);
  return status;
}

/** The session of the book shown, following the store opener; the last state wins. */
export function useSessionStatus(
  open: OpenSession | undefined,
  options: Omit<SessionOpenOptions, 'store'>,
  opener: StoreOpener | undefined,
  root: HTMLElement = document.documentElement,
): { status: SessionStatus; lost?: string; message?: StoreNotice } {
  const [status, setStatus] = useState<SessionStatus>({ kind: 'pending' });
  const [lost, setLost] = useState<string | undefined>(undefined);
  const [message, setMessage] = useState<StoreNotice | undefined>(undefined);
  const generation = useRef(0);
  const optionsRef = useRef(options);
  optionsRef.current = options;
  useEffect(() => {
    if (!opener || !open) return;
    let mounted = true;
    const stop = opener.subscribe((state) => {
      if (state.kind === 'lost') {
        setLost(state.error);
        return;
      }
      const mine = ++generation.current;
      setMessage(state.kind === 'open' ? state.notice : undefined);
      if (state.kind === 'busy') {
        const busy: SessionStatus = { kind: 'busy' };
        mark(root, busy);
        setStatus(busy);
        return;
      }
      void openSessionStatus(open, optionsRef.current, state.store, state.backend, state.error, root).then((s) => {
        if (mounted && mine === generation.current) setStatus(s);
      });
    });
    return () => {
      mounted = false;
      stop();
    };
  }, [opener, open, root]);

  // Back on screen, the session catches up with the time that passed.
  useEffect(() => {
    if (status.kind !== 'ready') return;
    const visible = () => {
      if (document.visibilityState === 'visible') status.session.refresh();
    };
    document.addEventListener('visibilitychange', visible);
    return () => document.removeEventListener('visibilitychange', visible);
  }, [status]);
  return { status, lost, message };
}
