// Two versions of a chapter compared: the pages side by side with their changed blocks marked,
// stepped through change by change and scrolled together, or the source changes.
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { ChapterAtVersion } from '../editor/editor-model';
import { failureText } from '../editor/errors';
import type { CompareResult } from '../history/history-ops';
import { changeStops, compareSummary } from './change-stops';
import { ComparePane } from './compare-pane';
import type { CompareRendered } from '../editor/editor-model';
import type { EditorialBackend } from './editorial-backend';
import { useModal } from './modal';
import type { CompareRequest } from './history-panel';
import { SourceDiffView } from './source-diff-view';

/** A version named for the dialog: "Now, as the file is", or its short id and day. */
export const sideLabel = (side: Pick<ChapterAtVersion, 'version' | 'date'>): string =>
  side.version === 'now' ? 'Now, as the file is' : `${side.version} · ${(side.date ?? '').slice(0, 10)}`;

const unitIn = (pane: HTMLElement | null, key: number): HTMLElement | null =>
  pane?.querySelector<HTMLElement>(`.fenn-ed-unit[data-key="${key}"]`) ?? null;

/** Scrolls the other pane so the partner of the first unit seen in `from` stands at the same height. */
export function alignPanes(from: HTMLElement, to: HTMLElement): number | undefined {
  const top = from.getBoundingClientRect().top;
  const units = [...from.querySelectorAll<HTMLElement>('.fenn-ed-unit')];
  const first = units.findIndex((u) => u.getBoundingClientRect().bottom > top);
  if (first < 0) return undefined;
  for (let i = first; i >= 0; i--) {
    const unit = units[i];
    const partner = unitIn(to, Number(unit.dataset.key));
    if (!partner) continue;
    const rect = unit.getBoundingClientRect();
    const offset = rect.top - top;
    // The top unit is placed proportionally: as far into its partner as the pane is into it.
    const into = i === first && rect.height > 0 ? Math.min(1, Math.max(0, -offset / rect.height)) : 0;
    const partnerRect = partner.getBoundingClientRect();
    const wanted =
      to.scrollTop +
      (partnerRect.top - to.getBoundingClientRect().top) +
      (i === first ? into * partnerRect.height : -offset);
    const limit = Math.max(0, to.scrollHeight - to.clientHeight);
    return Math.min(limit, Math.max(0, wanted));
  }
  return undefined;
}

/** The compare dialog. */
export function CompareDialog({
  backend,
  request,
  onClose,
}: {
  backend: EditorialBackend;
  request: CompareRequest;
  onClose: () => void;
}) {
  const [read, setRead] = useState<CompareRendered | undefined>(undefined);
  const [error, setError] = useState<string | undefined>(undefined);
  const [view, setView] = useState<'pages' | 'source'>('pages');
  const [patch, setPatch] = useState<CompareResult | undefined>(undefined);
  const [patchError, setPatchError] = useState<string | undefined>(undefined);
  const [step, setStep] = useState<number | undefined>(undefined);
  const modal = useModal(onClose);
  const closeButton = useRef<HTMLButtonElement>(null);
  const panes = { before: useRef<HTMLDivElement>(null), after: useRef<HTMLDivElement>(null) };
  const aligning = useRef<{ pane: HTMLElement; top: number } | undefined>(undefined);

  useEffect(() => {
    closeButton.current?.focus();
    backend.compareRendered(request.chapter, request.from, request.to).then(setRead, (e) => setError(failureText(e)));
  }, []);

  useEffect(() => {
    if (view !== 'source' || patch || patchError) return;
    backend
      .compare(request.chapter, request.from, request.to === 'now' ? undefined : request.to)
      .then(setPatch, (e) => setPatchError(failureText(e)));
  }, [view]);

  const stops = useMemo(() => (read ? changeStops(read.units) : []), [read]);

  const goTo = (i: number) => {
    const stop = stops[i];
    const pane = panes[stop.side].current;
    const unit = unitIn(pane, stop.key);
    if (pane && unit) {
      const wanted =
        pane.scrollTop +
        unit.getBoundingClientRect().top -
        pane.getBoundingClientRect().top -
        (pane.clientHeight - unit.getBoundingClientRect().height) / 2;
      pane.scrollTop = Math.max(0, wanted);
      unit.focus({ preventScroll: true });
    }
    setStep(i);
  };
  const stepBy = (by: 1 | -1) => {
    if (stops.length === 0) return;
    goTo(step === undefined ? (by === 1 ? 0 : stops.length - 1) : (step + by + stops.length) % stops.length);
  };

  const follow = (from: 'before' | 'after') => () => {
    const source = panes[from].current;
    const target = panes[from === 'before' ? 'after' : 'before'].current;
    if (!source || !target) return;
    const last = aligning.current;
    if (last && last.pane === source && Math.abs(source.scrollTop - last.top) <= 2) return;
    const top = alignPanes(source, target);
    if (top === undefined || Math.abs(target.scrollTop - top) <= 2) return;
    aligning.current = { pane: target, top };
    target.scrollTop = top;
  };

  const title = `Compare ${request.file}`;
  const status = error
    ? error
    : !read
      ? 'Reading both versions…'
      : `${compareSummary(read.units.counts)}${step !== undefined ? ` Change ${step + 1} of ${stops.length}.` : ''}`;
  const borrowed = read ? [...new Set([...read.before.borrowed, ...read.after.borrowed])] : [];

  return (
    <dialog {...modal} class="fenn-ed-compare fenn-ed-ui" aria-labelledby="fenn-ed-compare-title">
      <header class="fenn-ed-layer-bar">
        <h2 id="fenn-ed-compare-title" class="fenn-ed-layer-title">
          {title}
          {read && (
            <span class="fenn-ed-file">
              {' '}
              {sideLabel(read.before)} → {sideLabel(read.after)}
            </span>
          )}
        </h2>
        <div class="fenn-ed-buttons" role="group" aria-label="View">
          <button type="button" aria-pressed={view === 'pages'} onClick={() => setView('pages')}>
            Pages side by side
          </button>
          <button type="button" aria-pressed={view === 'source'} onClick={() => setView('source')}>
            Source changes
          </button>
        </div>
        <button type="button" ref={closeButton} class="fenn-ed-primary" onClick={onClose}>
          Close
        </button>
      </header>
      <p class="fenn-ed-compare-status" role="status" aria-live="polite">
        {status}
      </p>
      {borrowed.length > 0 && (
        <p class="fenn-ed-note">
          {borrowed.join(' and ')} could not be read at one of the versions, so today's stands in for it there; the
          chapter's own text is that version's.
        </p>
      )}
      {view === 'pages' ? (
        <>
          <div class="fenn-ed-buttons">
            <button type="button" disabled={stops.length === 0} onClick={() => stepBy(-1)}>
              Previous change
            </button>
            <button type="button" disabled={stops.length === 0} onClick={() => stepBy(1)}>
              Next change
            </button>
          </div>
          {read && (
            <div class="fenn-ed-columns fenn-ed-compare-panes">
              <section class="fenn-ed-pane" aria-label={`Older version: ${sideLabel(read.before)}`}>
                <h3>Older version: {sideLabel(read.before)}</h3>
                <div class="fenn-ed-pane-scroll" ref={panes.before} onScroll={follow('before')}>
                  <ComparePane book={read.before} units={read.units.before} slug="before" number={request.number} />
                </div>
              </section>
              <section class="fenn-ed-pane" aria-label={`Newer version: ${sideLabel(read.after)}`}>
                <h3>Newer version: {sideLabel(read.after)}</h3>
                <div class="fenn-ed-pane-scroll" ref={panes.after} onScroll={follow('after')}>
                  <ComparePane book={read.after} units={read.units.after} slug="after" number={request.number} />
                </div>
              </section>
            </div>
          )}
        </>
      ) : patchError ? (
        <p class="fenn-ed-error-line" role="alert">
          {patchError}
        </p>
      ) : patch ? (
        <SourceDiffView diff={patch.diff} file={patch.file} from={patch.from} to={patch.to} />
      ) : (
        <p class="fenn-ed-quiet">Reading the source changes…</p>
      )}
    </dialog>
  );
}
