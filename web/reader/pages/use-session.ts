// The reader session as the pages hold it: the session in the render context, and its latest
// snapshot followed through its subscription.
import { useEffect, useState } from 'preact/hooks';
import type { ReaderSession, Snapshot } from '../session';
import type { SessionContext } from '../render/context';

/** What the pages call on the session. */
export type PageSession = Pick<
  ReaderSession,
  'snapshot' | 'subscribe' | 'blocks' | 'overview' | 'startReview' | 'dueReviews' | 'clockAhead'
>;

/** The session the page was given, or nothing while there is none. */
export function pageSession(context: SessionContext): PageSession | null {
  return (context.session as PageSession | null | undefined) ?? null;
}

/** The session's latest snapshot, re-rendering the caller on each change; nothing without a session. */
export function useSessionSnapshot(session: PageSession | null): Snapshot | undefined {
  const [, setVersion] = useState(0);
  useEffect(() => session?.subscribe((s) => setVersion(s.version)), [session]);
  return session?.snapshot();
}
