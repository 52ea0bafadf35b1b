// The knowledge page over the reader session: the overview made afresh on the 30-second tick
// and whenever the session changes, with each checkpoint placed among the book's chapters.
import { useMemo } from 'preact/hooks';
import type { ComponentChildren } from 'preact';
import { walk } from '../package/content';
import { useRenderEnv } from '../render/context';
import { gateLocation, type GateChapter } from '../render/texts';
import type { DueSource } from './due-reviews';
import { LiveKnowledgePage } from './knowledge';
import type { ChapterOutline } from './outlines';
import type { PageLinks } from './review-page';
import { pageSession, useSessionSnapshot, type PageSession } from './use-session';

/** Each chapter's gates in order, with its number and title, for telling where a gate stands. */
export function gateChapters(outlines: readonly ChapterOutline[]): GateChapter[] {
  return outlines.map((outline) => {
    const gates: string[] = [];
    walk(outline.chapter.children, (node) => {
      if (node.type === 'fenn:gate' && typeof node.id === 'string') gates.push(node.id);
    });
    return { gates, number: outline.number, title: outline.title };
  });
}

const DUE_SOURCES = new WeakMap<Pick<PageSession, 'dueReviews' | 'subscribe'>, DueSource>();

/** The session's due reviews as the app bar's watcher reads them, read again on every change; the same source for the same session. */
export function sessionDue(session: Pick<PageSession, 'dueReviews' | 'subscribe'> | null): DueSource | null {
  if (!session) return null;
  let source = DUE_SOURCES.get(session);
  if (!source) {
    source = {
      due: (now) => {
        const due = session.dueReviews(now);
        return due.nextDueAt === undefined ? { count: due.items } : { count: due.items, next: due.nextDueAt };
      },
      subscribe: (listener) => session.subscribe(() => listener()),
    };
    DUE_SOURCES.set(session, source);
  }
  return source;
}

/** Everything the knowledge page over the session is given besides what the render context holds. */
export interface SessionKnowledgePageProps {
  /** Whether the learner's progress is open here, in another window, still opening, or not at all. */
  readonly store: 'open' | 'busy' | 'pending' | 'none';
  readonly outlines: readonly ChapterOutline[];
  readonly links: PageLinks;
  /** Below the page: the profile panel. */
  readonly footer?: ComponentChildren;
}

/** "What you know" for the book the render context's session holds. */
export function SessionKnowledgePage(props: SessionKnowledgePageProps) {
  const env = useRenderEnv();
  const session = pageSession(env.session);
  // Following the snapshot re-renders the page when an answer changes what the learner knows.
  useSessionSnapshot(session);
  const chapters = useMemo(() => gateChapters(props.outlines), [props.outlines]);
  return (
    <LiveKnowledgePage
      overviewAt={(now) => (session ? session.overview(now) : null)}
      clock={env.session.now}
      store={session ? props.store : props.store === 'open' ? 'pending' : props.store}
      inApp={env.session.inApp}
      outlines={props.outlines}
      links={props.links}
      where={(gateId) => gateLocation(gateId, chapters)}
      footer={props.footer}
    />
  );
}
