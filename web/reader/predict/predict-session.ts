// The reader session as a prediction form uses it: the snapshot of an explore or a cell's
// prediction, committing, and the live preview of a typed number.
import { useEffect, useState } from 'preact/hooks';
import type { ReaderSession } from '../session';
import type { ExploreSnapshot, PredictSnapshot, Snapshot } from '../session/types';
import type { SessionContext } from '../render/context';

/** What the prediction forms call on the session. */
export type PredictSession = Pick<ReaderSession, 'snapshot' | 'subscribe' | 'predict' | 'previewPredict'>;

/** The session the page was given, or nothing while there is none. */
export function predictSession(context: SessionContext): PredictSession | null {
  return (context.session as PredictSession | null | undefined) ?? null;
}

/** One explore (or cell prediction) in a snapshot, when the snapshot knows it. */
export function exploreOf(snapshot: Snapshot | undefined, id: string): ExploreSnapshot | undefined {
  return snapshot?.explores[id];
}

/** The prediction of one explore (or cell prediction) in a snapshot. */
export function predictionOf(snapshot: Snapshot | undefined, id: string): PredictSnapshot | undefined {
  return exploreOf(snapshot, id)?.predict;
}

/** The note beside a commit button while the session is not ready, by the store's backend. */
export function notReadyKey(backend: string, inApp: boolean): string {
  if (backend === 'pending') return 'predict.loading';
  if (backend === 'busy') return inApp ? 'predict.busyApp' : 'predict.busy';
  return 'predict.unavailable';
}

/** The session's latest snapshot, re-rendering the caller on each change; nothing without a session. */
export function usePredictSnapshot(session: PredictSession | null): Snapshot | undefined {
  const [, setVersion] = useState(0);
  useEffect(() => session?.subscribe((s) => setVersion(s.version)), [session]);
  return session?.snapshot();
}
