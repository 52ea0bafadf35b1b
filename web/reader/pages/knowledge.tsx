// The "What you know" page: what the learner has shown, what is due, and per chapter each
// topic's state with what comes next for it, from the session's knowledge overview.
import { useWords } from '../../i18n/context';
import { addReviewStyles } from './review-styles';
import type { Words } from '../../i18n/words';
import type { ConceptState } from '../../records/types';
import { chapterKey } from '../package/model';
import { gateLocationText, whenText, type GateLocation } from '../render/texts';
import { daysText } from './days';
import { chapterWithTitle, type ChapterOutline } from './outlines';
import type { PageLinks } from './review-page';
import { useTicking } from './ticking';

/** A gate as the overview lists it. */
export interface OverviewGate {
  readonly id: string;
  readonly chapter: string;
  readonly passed: boolean;
  readonly passedAt?: number;
}

/** A concept as the overview lists it. */
export interface OverviewConcept {
  readonly id: string;
  readonly title: string;
  readonly state: ConceptState;
  readonly gates: readonly string[];
  readonly missing: readonly { readonly id: string; readonly title: string }[];
  readonly dueAt?: number;
  readonly learnedState?: ConceptState;
  readonly certifiedBy?: { readonly gateId: string; readonly chapter: string; readonly passedAt: number };
  readonly opensAfter?: { readonly gateId: string; readonly chapter: string };
}

/** The session's knowledge overview. */
export interface KnowledgeOverview {
  readonly now: number;
  readonly chapters: readonly {
    readonly chapter: string;
    readonly concepts: readonly OverviewConcept[];
    readonly gates: readonly OverviewGate[];
  }[];
  readonly counts: Readonly<Record<ConceptState, number>>;
  readonly total: number;
  readonly dueItems: number;
  readonly nextDueAt?: number;
}

const STATE_LABEL: Readonly<Record<ConceptState, string>> = {
  learned: 'know.learned',
  due: 'know.due',
  shaky: 'know.shaky',
  open: 'know.open',
  locked: 'know.locked',
};

/** The summary sentence over the counts. */
export function knowledgeSummary(overview: Pick<KnowledgeOverview, 'counts' | 'total'>, words: Words): string {
  const shown = overview.counts.learned + overview.counts.due + overview.counts.shaky;
  if (shown === 0) return words.t('know.none');
  if (shown >= overview.total) return words.t('know.allShown', { n: overview.total });
  return words.t('know.someShown', { shown, n: overview.total });
}

/** Month and day in the words' language. */
function dayText(time: number, words: Words): string {
  return new Intl.DateTimeFormat(words.language, { month: 'long', day: 'numeric' }).format(time);
}

/** What comes next for one concept; `where` gives a gate's location. */
export function conceptDetail(
  concept: OverviewConcept,
  chapter: string,
  now: number,
  words: Words,
  where: (gateId: string) => GateLocation | undefined,
): string {
  const checkpoint = (gateId: string) => gateLocationText(where(gateId), words);
  const shown =
    concept.certifiedBy && chapterKey(concept.certifiedBy.chapter) !== chapterKey(chapter)
      ? words.t('know.shownAt', {
          checkpoint: checkpoint(concept.certifiedBy.gateId),
          date: dayText(concept.certifiedBy.passedAt, words),
        })
      : '';
  switch (concept.state) {
    case 'learned':
      return words.t('know.nextReview', {
        when: concept.dueAt !== undefined ? daysText(concept.dueAt, now, words) : words.t('know.later'),
        shown,
      });
    case 'due':
      return concept.learnedState === 'shaky' ? words.t('know.readyShaky') : words.t('know.ready', { shown });
    case 'shaky':
      return words.t('know.comesBack', {
        when: concept.dueAt !== undefined ? daysText(concept.dueAt, now, words) : words.t('know.soon'),
      });
    case 'open':
      return concept.gates.length > 0
        ? words.t('know.showBy', { checkpoint: checkpoint(concept.gates[0]) })
        : words.t('know.noCheckpoint');
    case 'locked':
      return words.t('know.opensAfter', {
        after: words.list(concept.missing.map((m) => m.title)),
        at: concept.opensAfter ? words.t('know.opensAt', { checkpoint: checkpoint(concept.opensAfter.gateId) }) : '',
      });
  }
}

/** Everything the knowledge page is given. */
export interface KnowledgePageProps {
  /** The session's overview; nothing while the learner's progress is not open here. */
  readonly overview: KnowledgeOverview | null;
  /** Whether the learner's progress is open here, in another window, still opening, or not at all. */
  readonly store: 'open' | 'busy' | 'pending' | 'none';
  readonly inApp: boolean;
  readonly outlines: readonly ChapterOutline[];
  readonly links: PageLinks;
  /** Where a gate stands in the book, for the checkpoint texts. */
  readonly where: (gateId: string) => GateLocation | undefined;
  readonly footer?: preact.ComponentChildren;
}

/** The knowledge page over an overview made afresh every 30 seconds, so that due times move on. */
export function LiveKnowledgePage(
  props: Omit<KnowledgePageProps, 'overview'> & {
    /** The overview at a time, or nothing while progress is not open. */
    readonly overviewAt: (now: number) => KnowledgeOverview | null;
    readonly clock: () => number;
  },
) {
  const now = useTicking(props.clock);
  return <KnowledgePage {...props} overview={props.overviewAt(now)} />;
}

/** The knowledge page; without an overview it says why. */
export function KnowledgePage(props: KnowledgePageProps) {
  const words = useWords();
  if (typeof document !== 'undefined') addReviewStyles(document);
  const o = props.overview;
  let body;
  if (!o) {
    const key =
      props.store === 'busy'
        ? props.inApp
          ? 'know.busyApp'
          : 'know.busy'
        : props.store === 'pending'
          ? 'exercise.loading'
          : 'know.cannotOpen';
    body = <p>{words.t(key)}</p>;
  } else {
    body = (
      <>
        <p class="fenn-know-summary">{knowledgeSummary(o, words)}</p>
        <div class="fenn-know-due">
          {o.dueItems > 0 ? (
            <>
              <p>{words.t('know.dueNow', { n: o.dueItems })}</p>
              <a class="fenn-btn fenn-btn--primary" href={props.links.review}>
                {words.t('know.startReview')}
              </a>
            </>
          ) : o.nextDueAt !== undefined ? (
            <p>{words.t('review.nothingDueNext', { when: whenText(o.nextDueAt, o.now, words) })}</p>
          ) : null}
        </div>
        {o.chapters.map((c) => {
          const outline = props.outlines.find((x) => chapterKey(x.chapter.file) === chapterKey(c.chapter));
          return (
            <section class="fenn-know-chapter" key={c.chapter}>
              <h2>
                {outline ? (
                  <a class="fenn-link" href={props.links.chapter(outline)}>
                    {chapterWithTitle(outline, ': ', words)}
                  </a>
                ) : (
                  words.t('know.otherTopics')
                )}
              </h2>
              <ul class="fenn-know-concepts">
                {c.concepts.map((concept) => (
                  <li data-state={concept.state} key={concept.id}>
                    <strong>{concept.title}</strong>{' '}
                    <span class="fenn-know-state">{words.t(STATE_LABEL[concept.state])}</span>{' '}
                    <span class="fenn-know-detail">{conceptDetail(concept, c.chapter, o.now, words, props.where)}</span>
                  </li>
                ))}
              </ul>
              {c.gates.length > 0 ? (
                <p class="fenn-know-gates">
                  {c.gates.map((g, i) => (
                    <span key={g.id}>
                      {c.gates.length === 1
                        ? words.t('know.checkpointOnly')
                        : words.t('know.checkpointNth', { n: i + 1 })}
                      {g.passed
                        ? g.passedAt !== undefined
                          ? words.t('know.passedOn', { date: dayText(g.passedAt, words) })
                          : words.t('know.passed')
                        : words.t('know.notPassed')}{' '}
                      {outline ? (
                        <a class="fenn-link" href={props.links.chapter(outline, `gate-${g.id}`)}>
                          {words.t('exercise.goToCheckpoint')}
                        </a>
                      ) : null}{' '}
                    </span>
                  ))}
                </p>
              ) : null}
            </section>
          );
        })}
      </>
    );
  }
  return (
    <section class="fenn-know">
      <h1 class="fenn-h fenn-h1" id="fenn-know-title" tabIndex={-1}>
        {words.t('know.title')}
      </h1>
      {body}
      {props.footer}
    </section>
  );
}
