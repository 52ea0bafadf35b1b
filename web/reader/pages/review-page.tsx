// The review page: walks the learner through the questions that are due, one at a time, with
// feedback on when each topic comes back, and sums up what the review did.
import { useContext, useEffect, useRef, useState } from 'preact/hooks';
import type { ComponentType } from 'preact';
import { useWords } from '../../i18n/context';
import { addReviewStyles } from './review-styles';
import type { ItemSnapshot, SessionSnapshot } from '../../records/review';
import type { ContentNode } from '../package/content';
import { chapterKey } from '../package/model';
import { whenText } from '../render/texts';
import { responseTimeText } from '../answering/card-state';
import { exerciseSection, OutlinesContext } from './concept-places';
import { daysText } from './days';
import { chapterWithTitle, type ChapterOutline } from './outlines';
import { reviewAfterSentence, reviewCountSentence, reviewFeedback } from './review-texts';

/** What the page needs of a review run (the records' review session). */
export interface ReviewRun {
  begin(): Promise<SessionSnapshot>;
  next(): Promise<SessionSnapshot>;
  /** Answers an item's exercise; the first answer of an item rates its concepts. */
  submit(exerciseId: string, answer: unknown): Promise<unknown>;
  /** Answers a code exercise's item with the learner's code. */
  submitCode?(exerciseId: string, code: string): Promise<unknown>;
  reveal(exerciseId: string, options?: { confirmSpendLast?: boolean }): Promise<unknown>;
  subscribe(listener: (snapshot: SessionSnapshot) => void): () => void;
  close(): void;
}

/** The addresses the page links to. */
export interface PageLinks {
  readonly review: string;
  readonly progress: string;
  chapter(outline: ChapterOutline, anchor?: string): string;
}

/** Everything the review page is given. */
export interface ReviewPageProps {
  /** Whether the learner's progress is open here, in another window, still opening, or not at all. */
  readonly store: 'open' | 'busy' | 'pending' | 'none';
  readonly inApp: boolean;
  /** Opens a review run through the session. */
  readonly start: () => Promise<ReviewRun>;
  readonly outlines: readonly ChapterOutline[];
  readonly links: PageLinks;
  readonly now: () => number;
  /** Some concept is learned already (else nothing can be due yet). */
  readonly learnedAny: boolean;
  /** The exercise node of the book by id, if the book has it. */
  readonly exercise: (id: string) => ContentNode | undefined;
  /** The exercise card, answering through the run. */
  readonly Exercise: ComponentType<{ node: ContentNode; run: ReviewRun; item: ItemSnapshot }>;
  /** Starts what the run's code exercises need (Python), given them as a chapter's blocks, before they come up. */
  readonly prepareCode?: (blocks: { readonly children: readonly ContentNode[] }) => void;
}

/** The page of spaced reviews: runs the due items one by one through the reader session. */
export function ReviewPage(props: ReviewPageProps) {
  const words = useWords();
  const places = useContext(OutlinesContext);
  if (typeof document !== 'undefined') addReviewStyles(document);
  const heading = useRef<HTMLHeadingElement>(null);
  const itemHeading = useRef<HTMLHeadingElement>(null);
  const [run, setRun] = useState<ReviewRun | null>(null);
  const [snap, setSnap] = useState<SessionSnapshot | null>(null);
  const [failed, setFailed] = useState<string | null>(null);
  const [revealed, setRevealed] = useState<Set<string>>(new Set());
  const [serial, setSerial] = useState(0);
  const acting = useRef(false);

  useEffect(() => heading.current?.focus(), []);
  useEffect(() => {
    if (props.store !== 'open') return;
    let live = true;
    let opened: ReviewRun | null = null;
    let unsubscribe = () => undefined as void;
    props
      .start()
      .then(async (r) => {
        opened = r;
        if (!live) return r.close();
        unsubscribe = r.subscribe((s) => live && setSnap(s));
        setRun(r);
        setSnap(await r.begin());
      })
      .catch((e) => {
        console.warn('Fennwold: could not start the review', e);
        if (live) setFailed(words.t('review.cannotStart'));
      });
    return () => {
      live = false;
      unsubscribe();
      opened?.close();
    };
  }, [props.store, serial]);

  // A run with code questions starts Python once, ahead of the first of them.
  const prepared = useRef<ReviewRun | null>(null);
  useEffect(() => {
    if (!snap || !run || prepared.current === run || !props.prepareCode) return;
    prepared.current = run;
    const code = snap.items.filter((i) => i.kind === 'code').map((i) => props.exercise(i.exerciseId));
    const blocks = code.filter((n): n is ContentNode => n !== undefined);
    if (blocks.length > 0) props.prepareCode({ children: blocks });
  }, [snap, run]);

  const current = snap?.current;
  useEffect(() => {
    if (current && current.index > 0) window.scrollTo?.(0, 0);
    itemHeading.current?.focus();
  }, [current?.index]);
  useEffect(() => {
    if (snap?.finished) heading.current?.focus();
  }, [snap?.finished]);

  const act = async (work: () => Promise<unknown>) => {
    if (acting.current) return;
    acting.current = true;
    try {
      await work();
    } finally {
      acting.current = false;
    }
  };

  const state = snap ? (snap.finished ? 'finished' : 'active') : 'pending';
  const now = props.now();
  const when = (t: number) => whenText(t, now, words);
  const firstChapter = props.outlines[0] ? props.links.chapter(props.outlines[0]) : '#';
  let body;
  if (props.store !== 'open') {
    const key =
      props.store === 'busy'
        ? props.inApp
          ? 'review.busyApp'
          : 'review.busy'
        : props.store === 'pending'
          ? 'exercise.loading'
          : 'review.noProgress';
    body = <p>{words.t(key)}</p>;
  } else if (failed) {
    body = <p class="fenn-review-problem">{failed}</p>;
  } else if (!snap || !run) {
    body = <p>{words.t('review.gettingReady')}</p>;
  } else if (snap.items.length === 0) {
    const next = snap.summary.nextDueAt;
    body = (
      <>
        <p>
          {!props.learnedAny
            ? words.t('review.nothingYet')
            : next !== undefined
              ? `${words.t('review.nothingDueNext', { when: when(next) })} ${words.t('review.spaced')}`
              : words.t('review.nothingDue')}
        </p>
        <p>
          <a class="fenn-link" href={props.links.progress}>
            {words.t('review.seeWhatYouKnow')}
          </a>
        </p>
      </>
    );
  } else if (snap.finished) {
    body = reviewDone({
      snap,
      now,
      links: props.links,
      outlines: props.outlines,
      firstChapter,
      onAnother: () => setSerial(serial + 1),
    });
  } else if (current) {
    const outline = props.outlines.find((o) => chapterKey(o.chapter.file) === chapterKey(current.chapter));
    const node = props.exercise(current.exerciseId);
    const answered = current.state === 'answered';
    const later = snap.items.some((i) => i.index > current.index && i.state === 'waiting');
    const shown = revealed.has(current.exerciseId);
    body = (
      <>
        <p class="fenn-review-position">
          {words.t('review.position', { position: current.index + 1, total: snap.items.length })}
        </p>
        <h2 class="fenn-review-item" tabIndex={-1} ref={itemHeading}>
          <span class="fenn-visually-hidden">
            {words.t('review.positionHidden', { position: current.index + 1, total: snap.items.length })}
          </span>
          {words.list(current.concepts.map((c) => c.title))}
        </h2>
        <p class="fenn-review-from">
          {outline
            ? words.t('review.from', { chapter: chapterWithTitle(outline, ', ', words) })
            : words.t('review.fromThisBook')}{' '}
          {words.t(current.repeat ? 'review.repeat' : 'review.newVersion')}
        </p>
        {node ? <props.Exercise node={node} run={run} item={current} /> : <p>{words.t('review.missing')}</p>}
        <div
          class="fenn-review-status"
          role="status"
          data-rating={answered ? (current.ratings[0]?.rating ?? 'none') : undefined}
        >
          {answered ? reviewFeedback(current, now, words, shown) : null}
        </div>
        {failed === null ? null : <p>{failed}</p>}
        <div class="fenn-review-actions">
          {answered || !node ? (
            <button
              type="button"
              class="fenn-btn fenn-btn--primary"
              onClick={() =>
                act(async () => {
                  try {
                    setSnap(await run.next());
                  } catch (e) {
                    console.warn('Fennwold: could not go on with the review', e);
                  }
                })
              }
            >
              {words.t(later ? 'review.next' : 'review.finish')}
            </button>
          ) : (
            <button
              type="button"
              class="fenn-btn"
              onClick={() =>
                act(async () => {
                  try {
                    await run.reveal(current.exerciseId, { confirmSpendLast: true });
                    setRevealed(new Set([...revealed, current.exerciseId]));
                    setTimeout(() => document.getElementById(`exercise-${current.exerciseId}-solution`)?.focus(), 0);
                  } catch (e) {
                    console.warn('Fennwold: could not show the solution', e);
                    setFailed(words.t('review.revealFailed'));
                  }
                })
              }
            >
              {words.t('review.dontRemember')}
            </button>
          )}
        </div>
      </>
    );
  }
  return (
    <section class="fenn-review" data-review={state}>
      <h1 class="fenn-h fenn-h1" tabIndex={-1} ref={heading}>
        {snap?.finished ? words.t('review.done') : words.t('review.title')}
      </h1>
      {body}
    </section>
  );

  function reviewDone(p: {
    snap: SessionSnapshot;
    now: number;
    links: PageLinks;
    outlines: readonly ChapterOutline[];
    firstChapter: string;
    onAnother: () => void;
  }) {
    const s = p.snap.summary;
    const time = (t: number) => (
      <time dateTime={new Date(t).toISOString()} title={whenText(t, p.now, words)}>
        {daysText(t, p.now, words)}
      </time>
    );
    const itemOf = (conceptId: string) => p.snap.items.find((i) => i.ratings.some((r) => r.conceptId === conceptId));
    // Where to read a concept again: where the book teaches it, else the section around the exercise asked.
    const readAgain = (conceptId: string) => {
      const item = itemOf(conceptId);
      const holder = item && p.outlines.find((o) => chapterKey(o.chapter.file) === chapterKey(item.chapter));
      const place =
        places.sections.get(conceptId) ?? (holder && item ? exerciseSection(holder, item.exerciseId) : undefined);
      if (!place) return null;
      return (
        <a class="fenn-link" href={p.links.chapter(place.outline, place.anchor)}>
          {place.anchor === undefined
            ? words.t('review.readAgainChapter', { chapter: chapterWithTitle(place.outline, ', ', words) })
            : words.t('review.readAgainSection', { title: place.title })}
        </a>
      );
    };
    // The response time of a concept's item, when its exercise asks for it and the first answer passed.
    const responseTime = (conceptId: string) => {
      const item = itemOf(conceptId);
      if (!item || item.first?.status !== 'pass' || props.exercise(item.exerciseId)?.showTime !== true) return null;
      const text = responseTimeText(item.first.responseMs, words);
      return text ? (
        <>
          {' '}
          <span class="fenn-review-time" data-response-time={String(item.first.responseMs)}>
            {text}
          </span>
        </>
      ) : null;
    };
    return (
      <>
        <p>{reviewCountSentence(s, words)}</p>
        {s.strengthened.length > 0 ? (
          <>
            <h2>{words.t('review.strengthened')}</h2>
            <ul>
              {s.strengthened.map((r) => (
                <li key={r.conceptId}>
                  {r.title}: {words.t('review.nextReview')} {time(r.dueAt)}
                  {r.rating === 'hard' ? words.t('review.hintSooner') : null}.{responseTime(r.conceptId)}
                </li>
              ))}
            </ul>
          </>
        ) : null}
        {s.needsAnotherLook.length > 0 ? (
          <>
            <h2>{words.t('review.needsLook')}</h2>
            <p>{words.t('review.comesSooner')}</p>
            <ul>
              {s.needsAnotherLook.map((r) => (
                <li key={r.conceptId}>
                  {r.title}: {r.rating === 'hard' ? words.t('review.gotWithHint') : null}
                  {words.t('review.comesBackLabel')} {time(r.dueAt)}. {readAgain(r.conceptId)}
                </li>
              ))}
            </ul>
          </>
        ) : null}
        {s.stillDue.length > 0 ? (
          <p>{words.t('review.stillDue', { list: words.list(s.stillDue.map((c) => c.title)) })}</p>
        ) : null}
        {s.unavailable.length > 0 ? (
          <p>{words.t('review.unavailable', { list: words.list(s.unavailable.map((c) => c.title)) })}</p>
        ) : null}
        <p>{reviewAfterSentence(s, p.now, words, (t) => whenText(t, p.now, words))}</p>
        <p class="fenn-review-actions">
          {s.dueNow > 0 ? (
            <button type="button" class="fenn-btn fenn-btn--primary" onClick={p.onAnother}>
              {words.t('review.another')}
            </button>
          ) : null}{' '}
          <a class="fenn-link" href={p.links.progress}>
            {words.t('review.seeWhatYouKnow')}
          </a>{' '}
          <a class="fenn-link" href={p.firstChapter}>
            {words.t('review.backToBook')}
          </a>
        </p>
      </>
    );
  }
}
