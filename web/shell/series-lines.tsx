// The reader screen's lines about a book's series: where the book stands in it, the book it
// follows with how far the learner got there, and the chapter head's eyebrow.
import { useEffect, useMemo, useState } from 'preact/hooks';
import type { Words } from '../i18n/words';
import type { Card } from '../library/cards';
import { beforeLine, type BeforeLine, type BookProgress, seriesLine, summaryProgress } from '../library/series';
import type { StoreOpener } from '../records/opener';
import { loadRecords } from '../records/progress';
import type { GateRecord } from '../records/types';
import type { Manifest } from '../reader/package/book';
import type { ChapterOutline } from '../reader/pages/outlines';

/** The previous book of the series on the shelf, as the app root hands it to the reader screen: its card and a way to open it. */
export interface SeriesBefore {
  card: Card;
  open: () => void;
}

/** What the progress in the book before is read from: the records loader's store, or only its gate passes. */
export type BeforeStore = Parameters<typeof loadRecords>[0] & {
  listGates(bookId: string): Promise<GateRecord[]>;
};

/**
 * How far the learner got in the book before: with its card, its gates passed and counted by the
 * records loader; without one, only the number of its gates passed, and started when any.
 */
export async function progressBefore(
  store: BeforeStore,
  bookId: string,
  card: Card | undefined,
  now: number,
): Promise<BookProgress> {
  if (card) {
    const summary = await loadRecords(
      store,
      { bookId: card.bookId, graph: card.graph as never, chapters: card.chapters as never },
      now,
    );
    return summaryProgress(summary);
  }
  const passed = new Set((await store.listGates(bookId)).map((g) => g.gateId)).size;
  return { passed, started: passed > 0 };
}

/**
 * The series-before line of the book shown, kept up to date with the store while it is open; the
 * line stands without progress until the progress is known, and when reading it fails.
 */
export function useBeforeLine(
  manifest: Pick<Manifest, 'series'>,
  before: SeriesBefore | undefined,
  state: StoreOpener | undefined,
  now: () => number,
  words: Words,
): BeforeLine | undefined {
  const after = manifest.series?.after;
  const card = before?.card;
  const [progress, setProgress] = useState<{ after: string; progress: BookProgress } | undefined>(undefined);
  useEffect(() => {
    if (!after || !state) return;
    let live = true;
    const unsubscribe = state.subscribe((s) => {
      if (s.kind !== 'open') return;
      // The progress shown stays until the new reading replaces it (a card found later only
      // adds the total), so the line does not flicker.
      progressBefore(s.store, after, card, now()).then(
        (p) => live && setProgress({ after, progress: p }),
        () => undefined,
      );
    });
    return () => {
      live = false;
      unsubscribe();
    };
  }, [after, card, state]);
  const known = progress?.after === after ? progress?.progress : undefined;
  return useMemo(
    () => (manifest.series ? beforeLine(words, manifest.series, card, known) : undefined),
    [manifest.series, card, known, words],
  );
}

/** The series-before paragraph: the sentence, and while the book before is not finished and can be opened, the button that opens it. */
export function SeriesBeforeLine({ line, open, words }: { line: BeforeLine; open?: () => void; words: Words }) {
  return (
    <p class="series-before" data-series-before={line.finished ? 'finished' : 'open'}>
      {line.text}
      {open && !line.finished && (
        <>
          {' '}
          <button type="button" class="link-button series-open" data-action="open-before" onClick={open}>
            {words.t('series.open', { n: line.number })}
          </button>
        </>
      )}
    </p>
  );
}

/** The series block at the head of the contents: the book's place in its series and the book it follows. */
export function TocSeries({
  manifest,
  line,
  open,
  words,
}: {
  manifest: Pick<Manifest, 'series' | 'edition'>;
  line: BeforeLine | undefined;
  open?: () => void;
  words: Words;
}) {
  const place = seriesLine(words, manifest);
  if (place === undefined && line === undefined) return null;
  return (
    <div class="toc-series" data-toc-series="">
      {place !== undefined && <p class="toc-series-place">{place}</p>}
      {line && <SeriesBeforeLine line={line} open={open} words={words} />}
    </div>
  );
}

/** Whether a chapter has a head: a number, or the first chapter after an unfinished book before. */
export const hasChapterHead = (outline: ChapterOutline, first: boolean, line: BeforeLine | undefined): boolean =>
  outline.number !== undefined || (first && line !== undefined && !line.finished);

/** The head above a chapter's title: the unfinished book before on the first chapter, then "Part n · Chapter n". */
export function ChapterHead({
  outline,
  part,
  first,
  line,
  open,
  words,
}: {
  outline: ChapterOutline;
  /** The number of the part the chapter lies in, when it lies in a numbered part. */
  part?: number;
  first: boolean;
  line?: BeforeLine;
  open?: () => void;
  words: Words;
}) {
  if (!hasChapterHead(outline, first, line)) return null;
  return (
    <div class="chapter-head">
      {first && line && !line.finished && <SeriesBeforeLine line={line} open={open} words={words} />}
      {outline.number !== undefined && (
        <p class="chapter-eyebrow">
          {part !== undefined && <span class="chapter-eyebrow-part">{words.t('app.partOf', { n: part })}</span>}
          {words.t('app.chapter', { n: outline.number })}
        </p>
      )}
    </div>
  );
}
