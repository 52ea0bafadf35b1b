// An explore drawn as a learner meets it in a test: its block over a real reader session on a
// memory store, in the render context of a book.
import { render } from '@testing-library/preact';
import { MemoryStore } from '../../../records/store';
import type { ContentNode } from '../../package/content';
import { DEFAULT_RENDER_ENV, RenderContext, withEnv } from '../../render/context';
import { ReaderSession } from '../../session';
import { BOOK_ID, bookArgs, TestClock } from '../../session/testing/book';
import { ExploreBlock } from '../explore-block';

/** Renders an explore node in a one-chapter book with its own session. */
export async function drawExplore(node: ContentNode) {
  const store = new MemoryStore();
  const clock = new TestClock();
  const session = await ReaderSession.open({
    ...bookArgs(store, clock, {}),
    chapters: [{ file: 'one', children: [node] }],
  });
  const env = withEnv(DEFAULT_RENDER_ENV, {
    session: { session, backend: 'memory', now: clock.read, inApp: true },
    book: { ...DEFAULT_RENDER_ENV.book, id: BOOK_ID },
  });
  return render(
    <RenderContext.Provider value={env}>
      <ExploreBlock node={node} session={env.session} />
    </RenderContext.Provider>,
  );
}
