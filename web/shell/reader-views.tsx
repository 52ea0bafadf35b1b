// The reader screen's two views besides the chapters, the review and "What you know", and the
// review entry of its bar, over the screen's reader session.
import { useMemo } from 'preact/hooks';
import { loadCodeEditor } from '../reader/code/editor-load';
import { ProfilePanel } from '../records/profile-panel';
import type { ChapterOutline } from '../reader/pages/outlines';
import type { PageLinks } from '../reader/pages/review-page';
import { ReviewEntry } from '../reader/pages/review-entry';
import { SessionKnowledgePage, sessionDue } from '../reader/pages/session-knowledge';
import { SessionReviewPage } from '../reader/pages/session-review';
import { useDueReviews } from '../reader/pages/ticking';
import type { PageSession } from '../reader/pages/use-session';
import type { ContentNode } from '../reader/package/content';
import { chapterRoute, viewRoute, type RouteView } from '../reader/routes';
import type { BookRuntimes } from '../runtime/book-runtimes';
import { useProgress } from './progress-context';
import { bootNeeded } from './runtimes-holder';
import type { SessionStatus } from './session-status';

/** What the pages say of the learner's progress, from the screen's session status. */
export function pageStore(status: SessionStatus['kind']): 'open' | 'busy' | 'pending' | 'none' {
  return ({ ready: 'open', busy: 'busy', pending: 'pending', failed: 'none' } as const)[status];
}

/** The addresses the pages link to. */
export const READER_LINKS: PageLinks = Object.freeze({
  review: viewRoute('review'),
  progress: viewRoute('progress'),
  chapter: (outline: ChapterOutline, anchor?: string) => chapterRoute(outline.slug, anchor),
});

/** The session a ready status holds, as the pages use it. */
export function readySession(status: SessionStatus): PageSession | null {
  return status.kind === 'ready' ? status.session : null;
}

/** The full profile panel at the foot of "What you know", for the book on screen. */
function KnowFooter({ bookId, profile, storage }: { bookId: string; profile: string; storage: Storage | undefined }) {
  const progress = useProgress();
  if (!progress) return null;
  return (
    <ProfilePanel
      state={progress.state}
      bookId={bookId}
      now={progress.now}
      inApp={progress.inApp}
      host={progress.host}
      profile={profile}
      storage={storage}
    />
  );
}

/** What a view page is given. */
export interface ViewPageProps {
  readonly view: RouteView;
  readonly status: SessionStatus['kind'];
  readonly outlines: readonly ChapterOutline[];
  readonly bookId: string;
  readonly profile: string;
  readonly storage: Storage | undefined;
  /** The book's runtimes, started ahead of a review's code questions. */
  readonly code?: Pick<BookRuntimes, 'runtimes'>;
}

/** What a review run with code questions starts before the first of them: the editor's load and the runtimes they need. */
export function prepareReviewCode(
  code: Pick<BookRuntimes, 'runtimes'> | undefined,
  loadEditor: () => Promise<unknown> = loadCodeEditor,
): (blocks: { readonly children: readonly ContentNode[] }) => void {
  return (blocks) => {
    loadEditor().catch(() => {
      // Each code field says so itself and shows plain code.
    });
    if (code) bootNeeded(code, blocks);
  };
}

/** The review page or "What you know", inside the screen's render context. */
export function ViewPage(props: ViewPageProps) {
  const store = pageStore(props.status);
  const footer = useMemo(
    () => <KnowFooter bookId={props.bookId} profile={props.profile} storage={props.storage} />,
    [props.bookId, props.profile, props.storage],
  );
  const prepareCode = useMemo(() => prepareReviewCode(props.code), [props.code]);
  return props.view === 'review' ? (
    <SessionReviewPage store={store} outlines={props.outlines} links={READER_LINKS} prepareCode={prepareCode} />
  ) : (
    <SessionKnowledgePage store={store} outlines={props.outlines} links={READER_LINKS} footer={footer} />
  );
}

/** The bar's review entry: the questions due now, shown on every view but the review itself. */
export function BarReviewEntry({
  session,
  now,
  current,
}: {
  session: PageSession | null;
  now: () => number;
  current: boolean;
}) {
  const due = useDueReviews(sessionDue(session), now);
  return <ReviewEntry href={READER_LINKS.review} current={current} count={due.count} />;
}
