// The review page over the reader session: runs started through the session, the book's
// exercises drawn by the page's registered exercise card answering through the run, and the
// learner's progress deciding what the empty page says.
import type { ComponentChildren } from 'preact';
import type { ReviewRunView, SubmitResult } from '../answering/session-view';
import { ReviewRunContext } from '../answering/exercise-card';
import type { ItemSnapshot } from '../../records/review';
import type { ContentNode } from '../package/content';
import { useRenderEnv } from '../render/context';
import type { ChapterOutline } from './outlines';
import { ReviewPage, type PageLinks, type ReviewRun } from './review-page';
import { pageSession, useSessionSnapshot } from './use-session';

const SHOWN_STATES = new Set(['learned', 'due', 'shaky']);

/** The current review item's exercise, drawn by the page's exercise card inside the run. */
export function ReviewExercise({ node, run, item }: { node: ContentNode; run: ReviewRun; item: ItemSnapshot }) {
  const env = useRenderEnv();
  const Card = env.renderers['fenn:exercise'];
  const view: ReviewRunView = {
    item: {
      hints: item.hints as ReviewRunView['item']['hints'],
      passed: item.passed,
      fresh: item.fresh,
      firstAnswer: item.first !== undefined,
    },
    // The run hands back what the session's submit gave it.
    submit: (id, answers) => run.submit(id, answers) as Promise<SubmitResult>,
    reveal: (id) => run.reveal(id, { confirmSpendLast: true }),
    ...(run.submitCode ? { submitCode: (id: string, source: string) => run.submitCode!(id, source) } : {}),
  };
  if (!Card) return null;
  return (
    <ReviewRunContext.Provider value={view}>
      <Card node={node} session={env.session} />
    </ReviewRunContext.Provider>
  );
}

/** Everything the review page over the session is given besides what the render context holds. */
export interface SessionReviewPageProps {
  /** Whether the learner's progress is open here, in another window, still opening, or not at all. */
  readonly store: 'open' | 'busy' | 'pending' | 'none';
  readonly outlines: readonly ChapterOutline[];
  readonly links: PageLinks;
  /** Starts the runtimes code questions need (the runtimes holder's `prepareChapter`). */
  readonly prepareCode?: (blocks: { readonly children: readonly ContentNode[] }) => void;
}

/** The review page of the book the render context's session holds. */
export function SessionReviewPage(props: SessionReviewPageProps): ComponentChildren {
  const env = useRenderEnv();
  const session = pageSession(env.session);
  const snapshot = useSessionSnapshot(session);
  const learnedAny = Object.values(snapshot?.concepts ?? {}).some((c) => SHOWN_STATES.has(c.state));
  return (
    <ReviewPage
      store={session ? props.store : props.store === 'open' ? 'pending' : props.store}
      inApp={env.session.inApp}
      start={async () => {
        if (!session) throw new Error('no reader session');
        return session.startReview();
      }}
      outlines={props.outlines}
      links={props.links}
      now={env.session.now}
      learnedAny={learnedAny}
      exercise={(id) => session?.blocks.exercises.get(id)}
      Exercise={ReviewExercise}
      prepareCode={props.prepareCode}
    />
  );
}
