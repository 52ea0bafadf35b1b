// The session's test book opened on a fresh memory store, for the pages' tests and the reading
// window: a reader session, its clock, the right answers, and the learner passing the checkpoint.
import { MemoryStore } from '../../../records/store';
import type { Graph } from '../../package/book';
import { ReaderSession } from '../../session';
import { CHAPTERS, DeferredGrader, GRADERS, GRAPH, TestClock } from '../../session/testing/book';

/** The test book's graph, as the opened book gives it to the pages. */
export const BOOK_GRAPH = GRAPH as Graph;

/** A reader session over the test book on a fresh memory store, its clock on 4 May 2026, 9:00 UTC. */
export async function openTestBook(): Promise<{ session: ReaderSession; clock: TestClock }> {
  const clock = new TestClock(Date.UTC(2026, 4, 4, 9));
  const session = await ReaderSession.open({
    bookId: 'book',
    version: '1.0.0',
    graph: GRAPH,
    chapters: CHAPTERS,
    store: new MemoryStore(),
    clock: clock.read,
    graders: GRADERS,
    codeGraders: { python: new DeferredGrader() },
  });
  return { session, clock };
}

/** The right answer to an exercise of the test book on its current variant. */
export function rightAnswer(session: ReaderSession, id: string): string {
  const n = Number(session.snapshot().exercises[id].values.n?.text);
  return { e1: '5', e2: String(2 * n), e4: String(n + 1) }[id] ?? '';
}

/** The learner passes the checkpoint on Adding; returns when Adding falls due. */
export async function passCheckpoint(session: ReaderSession): Promise<number> {
  await session.submit('e1', { p: rightAnswer(session, 'e1') });
  await session.submit('e2', { p: rightAnswer(session, 'e2') });
  return session.snapshot().concepts.a.dueAt as number;
}
