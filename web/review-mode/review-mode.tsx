// The editorial review mode's entry, loaded on demand for a review copy only: it reads the
// copy's record, loads the review in progress and draws the review panel beside the chapter.
import { render } from 'preact';
import { MAX_JSON_DEPTH, nestsDeeperThan } from '../editorial/json-depth';
import { readReviewRecord } from '../editorial/record';
import { wordsFor } from '../i18n/catalogues';
import { chapterKey } from '../reader/package/model';
import type { OpenedBook } from '../reader/package/open';
import { bookOutlines } from '../shell/book-outlines';
import type { FennHost } from '../shell/host/contract';
import { pageStorage } from '../shell/use-settings';
import { DraftStore } from './draft-store';
import { draftKey } from './draft';
import { ReviewPanel } from './panel';
import { rv } from './places';
import { addReviewStyles } from './styles';

/** The name of the performance measure of the panel's first render. */
export const PANEL_MEASURE = 'fenn-review-panel';

/** What the app root mounts the mode with. */
export interface ReviewMountOptions {
  /** The text of the copy's `review/record.json`. */
  readonly raw: string;
  readonly book: OpenedBook;
  readonly host?: FennHost;
  readonly language: string;
  readonly profile: string;
  /** The page's local storage (tests give their own). */
  readonly storage?: Storage;
  readonly doc?: Document;
}

// One store per page: a draft is loaded once per key, however often the mode mounts again.
let pageDrafts: { store: DraftStore; host: FennHost | undefined; storage: Storage | undefined } | undefined;
const draftsFor = (host: FennHost | undefined, storage: Storage | undefined): DraftStore => {
  if (!pageDrafts || pageDrafts.host !== host || pageDrafts.storage !== storage)
    pageDrafts = { store: new DraftStore(storage, host), host, storage };
  return pageDrafts.store;
};

/** Why a record does not read: the parse error, or its first two problems. */
function recordProblem(
  raw: string,
): { reason: string } | { record: ReturnType<typeof readReviewRecord> & { ok: true } } {
  // Nesting is measured first: millions of brackets would cost their memory before any check.
  if (nestsDeeperThan(raw)) return { reason: `the record nests its values more than ${MAX_JSON_DEPTH} levels deep` };
  let value: unknown;
  try {
    value = JSON.parse(raw);
  } catch (error) {
    return { reason: error instanceof Error ? error.message : String(error) };
  }
  const read = readReviewRecord(value);
  if (!read.ok)
    return {
      reason: read.problems
        .slice(0, 2)
        .map((p) => `${p.at}: ${p.message}`)
        .join('; '),
    };
  return { record: read };
}

/** Mounts the review mode into a new element of the page's body; gives the function that unmounts it. */
export function mountReview(options: ReviewMountOptions): () => void {
  const doc = options.doc ?? document;
  const storage = options.storage ?? pageStorage();
  const root = doc.documentElement;
  const words = wordsFor(options.language);
  addReviewStyles(doc);
  const element = doc.createElement('div');
  element.id = 'fenn-review';
  element.className = 'fenn-rv fenn-rv-ui';
  doc.body.appendChild(element);
  let unmounted = false;

  const read = recordProblem(options.raw);
  if ('reason' in read) {
    render(
      <p class="fenn-rv-broken" role="status">
        {rv(words, 'badRecord', { reason: read.reason })}
      </p>,
      element,
    );
  } else {
    const record = read.record.value;
    root.setAttribute('data-review', 'on');
    const listed = options.book.book.manifest.chapters;
    const slugs = new Map(
      bookOutlines(options.book).map((o, i) => [o.slug, listed[i]?.id ?? chapterKey(o.chapter.file)]),
    );
    const drafts = draftsFor(options.host, storage);
    void drafts.load(draftKey(record)).then((initial) => {
      if (unmounted) return;
      const began = performance.now();
      render(
        <ReviewPanel
          record={record}
          chapterOf={(slug) => slugs.get(slug)}
          host={options.host}
          words={words}
          profile={options.profile}
          storage={storage}
          drafts={drafts}
          initial={initial}
          doc={doc}
        />,
        element,
      );
      element.setAttribute('data-review-ready', '');
      // The panel's own first render, apart from whatever else ran before it, for the benchmarks.
      performance.measure(PANEL_MEASURE, { start: began });
    });
  }

  return () => {
    unmounted = true;
    render(null, element);
    element.remove();
    root.removeAttribute('data-review');
    root.removeAttribute('data-review-pick');
  };
}
