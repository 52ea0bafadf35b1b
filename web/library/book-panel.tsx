// The panel of the selected book: cover and names, where the learner stands,
// progress by part, the book before in its series, and what can be done with it.
import { useEffect, useRef, useState } from 'preact/hooks';
import { useWords } from '../i18n/context';
import { CardCover } from './card-cover';
import type { LibraryEntry, Standing } from './entry';
import { entryStatus, type PanelStore } from './entry-texts';
import { barFill, partBars } from './part-bars';
import { RemoveControl } from './remove-control';
import { type BeforeLine, seriesLine } from './series';

/** A print edition action of the panel. */
export type PdfAction = 'read' | 'export' | 'print';

/** The book before in the series, as the panel shows it. */
export interface BeforeBlock extends BeforeLine {
  entry?: LibraryEntry;
}

/** What the panel shows and the actions it calls. */
export interface BookPanelProps {
  entry: LibraryEntry;
  standing: Standing;
  before?: BeforeBlock;
  store: PanelStore;
  openQuestions: number;
  embeddedLabel?: string;
  place: string;
  sheet: boolean;
  onOpen: (entry: LibraryEntry, reason: 'continue' | 'review') => void;
  onPdf: (entry: LibraryEntry, action: PdfAction) => Promise<{ ok: boolean; message?: string } | undefined | void>;
  onRemove: (entry: LibraryEntry) => Promise<void>;
  /** Says a sentence in the screen's status line. */
  announce?: (text: string) => void;
  titleRef?: preact.Ref<HTMLHeadingElement>;
}

/** The panel of one entry, beside the grid or in the narrow layout's sheet. */
export function BookPanel(props: BookPanelProps) {
  const { entry, standing, before, store, openQuestions, embeddedLabel, place, sheet, onOpen, onPdf, onRemove } = props;
  const words = useWords();
  const card = entry.card;
  const [back, setBack] = useState(false);
  const [pdfProblem, setPdfProblem] = useState<string | undefined>(undefined);
  const alive = useRef(true);
  useEffect(
    () => () => {
      alive.current = false;
    },
    [],
  );
  const title = card?.title ?? entry.name;
  const Heading = sheet ? 'h1' : 'h2';
  const summary = standing.summary;
  const due = summary?.dueItems ?? 0;
  const passed = summary?.gates.filter((g) => g.passed).length ?? 0;
  const placeholder = store === 'busy' ? '—' : '…';

  const pdf = async (action: PdfAction) => {
    setPdfProblem(undefined);
    const result = await onPdf(entry, action);
    if (!alive.current) return;
    if (result && !result.ok && result.message) {
      setPdfProblem(result.message);
      props.announce?.(result.message);
    }
  };

  const actions = card && (
    <div class="lib-actions">
      <button type="button" class="lib-primary" data-action="continue" onClick={() => onOpen(entry, 'continue')}>
        {words.t(standing.started ? 'library.continue' : 'library.start')}
      </button>
      {due > 0 && (
        <button type="button" data-action="review" onClick={() => onOpen(entry, 'review')}>
          {words.t('library.review', { n: due })}
        </button>
      )}
    </div>
  );

  const placeValue = () => {
    const p = standing.place;
    if (p) {
      const head =
        p.number !== undefined ? `${words.t('library.chapterShort', { n: p.number })} · ${p.title}` : p.title;
      return (
        <>
          {head}
          {p.sectionTitle && <span class="lib-fact-sub">{p.sectionTitle}</span>}
        </>
      );
    }
    return standing.started ? '—' : words.t('library.notStarted');
  };

  const series = card ? seriesLine(words, card) : undefined;
  const status = entryStatus(entry, words);
  return (
    <section class="lib-panel" data-panel={entry.id} aria-labelledby={`lib-panel-title-${sheet ? 'sheet' : 'side'}`}>
      <div class="lib-panel-head">
        <div class="lib-panel-cover">
          <CardCover
            card={card}
            fallbackTitle={entry.name}
            fallbackId={entry.id}
            size="panel"
            side={back ? 'back' : 'front'}
          />
          {card?.backCover && (
            <button
              type="button"
              class="lib-quiet"
              aria-pressed={back}
              data-action="back-cover"
              onClick={() => setBack(!back)}
            >
              {words.t('library.backCover')}
            </button>
          )}
        </div>
        <div class="lib-panel-names">
          <Heading
            id={`lib-panel-title-${sheet ? 'sheet' : 'side'}`}
            class="lib-panel-title"
            tabIndex={-1}
            ref={props.titleRef}
          >
            {title}
          </Heading>
          {card?.subtitle && (
            <p class="lib-panel-subtitle" data-subtitle="">
              {card.subtitle}
            </p>
          )}
          {series && (
            <p class="lib-panel-series" data-series-place="">
              {series}
            </p>
          )}
          {card && card.authors.length > 0 && <p class="lib-panel-authors">{card.authors.join(', ')}</p>}
          {status && <p class="lib-panel-status">{status}</p>}
          {entry.kind === 'embedded' && embeddedLabel && <p class="lib-panel-status">{embeddedLabel}</p>}
        </div>
      </div>
      {sheet && actions}
      {before && (
        <div class="lib-before series-before" data-series-before={before.finished ? 'finished' : 'open'}>
          <p>{before.text}</p>
          {before.entry && !before.finished && (
            <button
              type="button"
              class="lib-link"
              data-action="open-before"
              onClick={() => onOpen(before.entry!, 'continue')}
            >
              {words.t('series.open', { n: before.number })}
            </button>
          )}
        </div>
      )}
      {card?.description && (
        <div class="lib-description" data-description="">
          {card.description.split(/\n\s*\n/).map((p, i) => (
            <p key={i}>{p.trim()}</p>
          ))}
        </div>
      )}
      {entry.problem !== undefined ? (
        <p class="lib-problem" data-entry-problem="">
          {entry.problem}
        </p>
      ) : !card ? (
        <p class="lib-reading">{words.t('library.reading')}</p>
      ) : (
        <>
          {store === 'busy' && <p class="lib-store-busy">{words.t('library.storeBusy')}</p>}
          <dl class="lib-facts" data-progress="">
            <div data-row="checkpoints">
              <dt>{words.t('library.factCheckpoints')}</dt>
              <dd>{summary ? words.t('library.ofCount', { k: passed, n: summary.gates.length }) : placeholder}</dd>
            </div>
            <div data-row="skills">
              <dt>{words.t('library.factSkills')}</dt>
              <dd>
                {summary
                  ? words.t('library.ofCount', { k: summary.concepts.shown, n: summary.concepts.total })
                  : placeholder}
              </dd>
            </div>
            <div data-row="due">
              <dt>{words.t('library.factDue')}</dt>
              <dd>{summary ? words.number(due) : placeholder}</dd>
            </div>
            {openQuestions > 0 && (
              <div data-row="questions">
                <dt>{words.t('library.factQuestions')}</dt>
                <dd>{words.number(openQuestions)}</dd>
              </div>
            )}
            <div data-row="place">
              <dt>{words.t('library.factPlace')}</dt>
              <dd>{placeValue()}</dd>
            </div>
          </dl>
          <div class="lib-parts" role="group" aria-label={words.t('library.byPart')}>
            <h3 class="lib-parts-title">{words.t('library.byPart')}</h3>
            {partBars(card, words).map((bar) => {
              const fill = barFill(bar, summary, store === 'busy', words);
              return (
                <div class="lib-part-bar" data-part-bar={bar.label} key={bar.label}>
                  <span class="lib-part-label">{bar.label}</span>
                  <span class="lib-part-count">{fill.count}</span>
                  <span class="lib-meter" aria-hidden="true">
                    <span class="lib-meter-fill" style={{ width: `${fill.percent}%` }} />
                  </span>
                </div>
              );
            })}
          </div>
        </>
      )}
      {!sheet && entry.problem === undefined && actions}
      {card &&
        entry.problem === undefined &&
        (card.hasPdf ? (
          <div class="lib-pdf" role="group" aria-label={words.t('library.printEdition')}>
            <h3 class="lib-parts-title">{words.t('library.printEdition')}</h3>
            <div class="lib-actions">
              <button type="button" data-action="read-pdf" onClick={() => pdf('read')}>
                {words.t('library.readPdf')}
              </button>
              <button type="button" data-action="export-pdf" onClick={() => pdf('export')}>
                {words.t('library.export')}
              </button>
              <button type="button" data-action="print-pdf" onClick={() => pdf('print')}>
                {words.t('library.print')}
              </button>
            </div>
            {pdfProblem && <p data-pdf-problem="">{pdfProblem}</p>}
          </div>
        ) : (
          <p class="lib-no-pdf" data-no-pdf="">
            {words.t('library.noPdf')}
          </p>
        ))}
      {entry.kind === 'shelf' && <RemoveControl entry={entry} title={title} place={place} onRemove={onRemove} />}
    </section>
  );
}
