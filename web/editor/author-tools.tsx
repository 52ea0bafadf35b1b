// The author tools over the preview: the problems the checks found, the checks on request, the
// preview progress (reset, gates, predictions, variants), the preview clock and print preview.
// Its texts are the tool's own English; learners never see it.
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { Diagnostic } from '../history/diagnostic';
import { buildOutlines } from '../reader/pages/outlines';
import { previewOutlines, shownOutline, useHash } from './preview-outlines';
import { viewRoute } from '../reader/routes';
import type { PreviewBook } from '../source/preview-read';
import {
  chapterPredictions,
  countPhrase,
  passGate,
  previewIndex,
  type ProgressSummary,
  progressSummary,
  resetPrediction,
  resetProgress,
} from './author-progress';
import { DiagnosticsList, FullCheckView } from './diagnostics-view';
import { offsetText, type PreviewClock } from './preview-clock';
import type { DiagnosticsRead, FullCheckReport, PreviewServer } from './preview-server';
import type { PreviewState } from './preview-state';
import type { PreviewStore } from './preview-store';

/** The session storage key of whether the panel is open ("1" or "0"). */
export const TOOLS_OPEN_KEY = 'fennwold-author-tools-open';

const DAY_MS = 86_400_000;
const WEEK_MS = 7 * DAY_MS;

/** Properties of the author tools. */
export interface AuthorToolsProps {
  readonly book: PreviewBook | null;
  readonly state: PreviewState;
  readonly clock: PreviewClock;
  readonly server: PreviewServer;
  readonly profile: string;
  readonly storage?: Storage;
}

const errorsOf = (list: readonly Diagnostic[]) => list.filter((d) => d.severity === 'error').length;
const warningsOf = (list: readonly Diagnostic[]) => list.filter((d) => d.severity === 'warning').length;
const messageOf = (e: unknown) => (e instanceof Error ? e.message : String(e));

function storedOpen(storage: Storage | undefined): boolean | undefined {
  try {
    const value = storage?.getItem(TOOLS_OPEN_KEY);
    return value === '1' ? true : value === '0' ? false : undefined;
  } catch {
    return undefined;
  }
}

/** The chapter file the reader shows: the route's chapter, or the first on no route; none on other views. */
function useShownChapter(book: PreviewBook | null): { file: string; children: readonly unknown[] } | undefined {
  const hash = useHash();
  const outlines = useMemo(() => previewOutlines(book), [book]);
  return shownOutline(outlines, hash)?.chapter as { file: string; children: readonly unknown[] } | undefined;
}

/** The badge of the toggle: errors, not checked, warnings or no problems. */
export function toolsBadge(read: DiagnosticsRead | undefined): { text: string; error: boolean } | undefined {
  if (!read) return undefined;
  const errors = errorsOf(read.diagnostics);
  if (errors > 0) return { text: countPhrase(errors, 'error'), error: true };
  if (!read.checked) return { text: 'not checked', error: false };
  const warnings = warningsOf(read.diagnostics);
  if (warnings > 0) return { text: countPhrase(warnings, 'warning'), error: false };
  return { text: 'no problems', error: false };
}

/** The author tools' toggle and panel. */
export function AuthorTools({ book, state, clock, server, profile, storage = sessionStorage }: AuthorToolsProps) {
  const [open, setOpenState] = useState<boolean>(() => storedOpen(storage) ?? false);
  const [read, setRead] = useState<DiagnosticsRead | undefined>(undefined);
  const [loadError, setLoadError] = useState<string | undefined>(undefined);
  const [checking, setChecking] = useState(false);
  const [full, setFull] = useState<
    | { kind: 'idle' }
    | { kind: 'running' }
    | { kind: 'done'; report: FullCheckReport }
    | { kind: 'failed'; message: string }
  >({ kind: 'idle' });
  const [store, setStore] = useState<PreviewStore | undefined>(state.store);
  const [offset, setOffset] = useState(clock.offsetMs);
  const [summary, setSummary] = useState<ProgressSummary | undefined>(undefined);
  const [status, setStatus] = useState('');
  const [busy, setBusy] = useState(false);
  const [, setBackend] = useState(state.backend);
  const toggle = useRef<HTMLButtonElement>(null);
  const index = useMemo(() => (book ? previewIndex(book) : undefined), [book]);
  const chapter = useShownChapter(book);

  const setOpen = (value: boolean) => {
    setOpenState(value);
    try {
      storage?.setItem(TOOLS_OPEN_KEY, value ? '1' : '0');
    } catch {
      // The choice lasts this page only.
    }
  };

  useEffect(() => {
    server.diagnostics().then(
      (answer) => {
        setRead(answer);
        if (storedOpen(storage) === undefined && errorsOf(answer.diagnostics) > 0) setOpenState(true);
      },
      (e) => setLoadError(messageOf(e)),
    );
  }, [server]);

  useEffect(() => {
    const stopStore = state.onStore(setStore);
    const stopState = state.subscribe(() => setBackend(state.backend));
    const stopClock = clock.onChange(setOffset);
    return () => {
      stopStore();
      stopState();
      stopClock();
    };
  }, [state, clock]);

  const recompute = async () => {
    if (!store || !index) return;
    try {
      setSummary(await progressSummary(store, index, clock.now()));
    } catch (e) {
      console.error('Fennwold preview: the author tools could not read the progress', e);
    }
  };
  useEffect(() => {
    void recompute();
    if (!store) return;
    return store.onChange(() => void recompute());
  }, [store, index, offset]);

  const act = async (work: () => Promise<string>) => {
    setBusy(true);
    try {
      const message = await work();
      state.reopen();
      await recompute();
      setStatus(message);
    } catch (e) {
      setStatus(`That did not work: ${messageOf(e)}`);
    } finally {
      setBusy(false);
    }
  };

  const checkBook = async () => {
    setChecking(true);
    setStatus('Checking the book: every rule but the Python self-tests…');
    try {
      const answer = await server.check();
      setRead(answer);
      setLoadError(undefined);
      setStatus(
        `The book is checked: ${countPhrase(errorsOf(answer.diagnostics), 'error')}, ${countPhrase(warningsOf(answer.diagnostics), 'warning')}.`,
      );
    } catch (e) {
      setStatus(`The book could not be checked: ${messageOf(e)}`);
    } finally {
      setChecking(false);
    }
  };

  const fullCheck = async () => {
    setFull({ kind: 'running' });
    setStatus('Running the full check: every exercise in every variant, code in Python…');
    try {
      const report = await server.fullCheck();
      setFull({ kind: 'done', report });
      const failed = report.exercises.filter((e) => e.status === 'failed').length;
      setStatus(
        `Full check done: ${countPhrase(report.summary.errors, 'error')}, ${countPhrase(report.summary.warnings, 'warning')}; ${countPhrase(failed, 'exercise')} failed.`,
      );
    } catch (e) {
      setFull({ kind: 'failed', message: messageOf(e) });
      setStatus(`The full check could not run: ${messageOf(e)}`);
    }
  };

  const moveClock = (ms: number | 'reset', what: string) => {
    if (ms === 'reset') clock.reset();
    else clock.move(ms);
    state.reopen();
    setStatus(`Preview clock moved ${what}.`);
  };

  const badge = toolsBadge(read);
  const root = document.documentElement;
  useEffect(() => {
    root.setAttribute('data-clock-offset', String(offset));
    if (summary) {
      root.setAttribute('data-due-count', String(summary.reviewItems));
      root.setAttribute('data-due-concepts', summary.dueConcepts.join(' '));
    }
    if (read) {
      root.setAttribute('data-errors', String(errorsOf(read.diagnostics)));
      root.setAttribute('data-warnings', String(warningsOf(read.diagnostics)));
      root.setAttribute('data-diagnostics-version', String(read.version));
    }
  }, [offset, summary, read]);

  return (
    <div class={open ? 'fenn-dev fenn-dev--open' : 'fenn-dev'} data-fenn-dev="">
      <button
        type="button"
        class="fenn-dev-toggle"
        title="Author tools (fenn preview only)"
        aria-expanded={open}
        aria-controls="fenn-dev-panel"
        ref={toggle}
        onClick={() => setOpen(!open)}
      >
        Author tools
        {badge && (
          <span class={badge.error ? 'fenn-dev-badge fenn-dev-badge--error' : 'fenn-dev-badge'}>{badge.text}</span>
        )}
        {offset !== 0 && <span class="fenn-dev-badge fenn-dev-badge--clock">clock {offsetText(offset)}</span>}
      </button>
      <p class="fenn-dev-status" role="status" aria-live="polite">
        {status}
      </p>
      {open && (
        <section id="fenn-dev-panel" class="fenn-dev-panel" aria-label="Author tools">
          <header class="fenn-dev-head">
            <h2>Author tools</h2>
            <p>
              Preview only: learners never see this. Progress here is the preview profile’s
              {book ? ` (${profile}, ${store ? state.backend : 'opening'})` : ''}.
            </p>
            <button
              type="button"
              onClick={() => {
                setOpen(false);
                toggle.current?.focus();
              }}
            >
              Close
            </button>
          </header>
          <ProblemsSection
            read={read}
            loadError={loadError}
            checking={checking}
            onCheck={checkBook}
            full={full}
            onFullCheck={fullCheck}
          />
          <ProgressSection
            book={book}
            store={store}
            summary={summary}
            chapter={chapter}
            busy={busy}
            onReset={() =>
              act(async () => {
                await resetProgress(store!, book!.manifest.id);
                return 'Progress for this book was reset: no attempts, gates or reviews are left in the preview profile.';
              })
            }
            onPass={(id) =>
              act(async () => {
                const learned = await passGate(store!, index!, id, clock.now());
                return `Gate ${id} recorded as passed${learned.length ? `; learned: ${learned.join(', ')}` : ''}.`;
              })
            }
            onResetPrediction={(id, label) =>
              act(async () => {
                await resetPrediction(store!, book!.manifest.id, id);
                return `The prediction of ${label} was taken back: it waits for a new one.`;
              })
            }
            onPick={(id, variant) =>
              act(async () => {
                await store!.pickVariant(book!.manifest.id, id, variant, clock.now());
                return `${id} now shows variant ${variant}, on this page only.`;
              })
            }
          />
          <section class="fenn-dev-section" aria-labelledby="fenn-dev-clock">
            <h3 id="fenn-dev-clock">Clock</h3>
            <p>
              Preview clock: {offsetText(offset)} ({new Date(clock.now()).toISOString().slice(0, 16).replace('T', ' ')}{' '}
              UTC)
            </p>
            <div class="fenn-dev-actions">
              <button type="button" onClick={() => moveClock(DAY_MS, '+1 day')}>
                +1 day
              </button>
              <button type="button" onClick={() => moveClock(WEEK_MS, '+1 week')}>
                +1 week
              </button>
              <button type="button" disabled={offset === 0} onClick={() => moveClock('reset', 'back to now')}>
                Reset clock
              </button>
            </div>
            {summary && (
              <p data-dev-reviews="">
                Reviews due at this time: {countPhrase(summary.reviewItems, 'item')}
                {summary.dueConcepts.length > 0 ? ` (${summary.dueConcepts.join(', ')})` : ''}. Learned:{' '}
                {summary.learned.length > 0 ? summary.learned.join(', ') : 'nothing yet'}.
                {summary.reviewItems > 0 && location.hash !== viewRoute('review') && (
                  <>
                    {' '}
                    <a href={viewRoute('review')}>Open the review</a>
                  </>
                )}
              </p>
            )}
            <p class="fenn-dev-hint">
              The reader runs on this clock: the app bar’s Review entry, the review and “What you know” follow it, and
              an open review plans again when it moves. Rows written while the clock is ahead keep their stamps; after
              Reset clock the reader warns that the clock is behind them until progress is reset.
            </p>
          </section>
          <section class="fenn-dev-section" aria-labelledby="fenn-dev-print">
            <h3 id="fenn-dev-print">Print</h3>
            <p>{server.noPrint}</p>
          </section>
        </section>
      )}
    </div>
  );
}

function ProblemsSection({
  read,
  loadError,
  checking,
  onCheck,
  full,
  onFullCheck,
}: {
  read: DiagnosticsRead | undefined;
  loadError: string | undefined;
  checking: boolean;
  onCheck: () => void;
  full:
    | { kind: 'idle' }
    | { kind: 'running' }
    | { kind: 'done'; report: FullCheckReport }
    | { kind: 'failed'; message: string };
  onFullCheck: () => void;
}) {
  const diagnostics = read?.diagnostics ?? [];
  const errors = errorsOf(diagnostics);
  const warnings = warningsOf(diagnostics);
  return (
    <section class="fenn-dev-section" aria-labelledby="fenn-dev-problems">
      <h3 id="fenn-dev-problems">Problems</h3>
      {loadError !== undefined && <p role="alert">The diagnostics could not be loaded: {loadError}</p>}
      {read?.stale.map((file) => {
        const first = diagnostics.find((d) => d.file === file && d.severity === 'error');
        const yaml = first?.rule === 'yaml-syntax';
        const where = first?.line !== undefined ? ` at line ${first.line} (${first.message.split('\n')[0]})` : '';
        return (
          <p key={file} class="fenn-dev-stale">
            {file} has {yaml ? 'a YAML error' : 'an error'}
            {where}; the reader shows the last version that could be read until it is fixed.
          </p>
        );
      })}
      {read && !read.checked && (
        <>
          <p>
            Not checked since the last change: the book is checked when you ask, so edits and comments never wait for
            it.
            {diagnostics.length > 0
              ? ` Reading it finds ${countPhrase(errors, 'error')} and ${countPhrase(warnings, 'warning')}.`
              : ''}
          </p>
          {diagnostics.length > 0 && <DiagnosticsList label="Found while reading" diagnostics={diagnostics} />}
          <button type="button" disabled={checking} onClick={onCheck}>
            {checking ? 'Checking…' : 'Check the book'}
          </button>
          <p class="fenn-dev-hint">fenn check, all but the Python self-tests: seconds for a long book.</p>
        </>
      )}
      {read?.checked && (
        <>
          <p>
            {errors + warnings === 0
              ? 'fenn check (all but the Python self-tests) finds nothing to fix.'
              : `fenn check, all but the Python self-tests: ${countPhrase(errors, 'error')}, ${countPhrase(warnings, 'warning')}${errors > 0 && warnings > 0 ? ', errors first' : ''}.`}
          </p>
          {diagnostics.length > 0 && <DiagnosticsList label="Problems found" diagnostics={diagnostics} />}
        </>
      )}
      <button type="button" disabled={full.kind === 'running'} onClick={onFullCheck}>
        {full.kind === 'running' ? 'Checking…' : 'Run full check'}
      </button>
      <p class="fenn-dev-hint">Adds the code exercises’ self-tests, run in Python.</p>
      {full.kind === 'failed' && <p role="alert">The full check could not run: {full.message}</p>}
      {full.kind === 'done' && <FullCheckView report={full.report} />}
    </section>
  );
}

function ProgressSection({
  book,
  store,
  summary,
  chapter,
  busy,
  onReset,
  onPass,
  onResetPrediction,
  onPick,
}: {
  book: PreviewBook | null;
  store: PreviewStore | undefined;
  summary: ProgressSummary | undefined;
  chapter: { file: string; children: readonly unknown[] } | undefined;
  busy: boolean;
  onReset: () => void;
  onPass: (id: string) => void;
  onResetPrediction: (id: string, label: string) => void;
  onPick: (id: string, variant: number) => void;
}) {
  const predictions = useMemo(() => (chapter ? chapterPredictions(chapter) : []), [chapter]);
  const exercises = (summary?.exercises ?? []).filter((e) => chapter && e.chapter === chapter.file);
  const [chosen, setChosen] = useState<string | undefined>(undefined);
  const exercise = exercises.find((e) => e.id === chosen) ?? exercises[0];
  const [variant, setVariant] = useState<number | undefined>(undefined);
  const shownVariant = exercise?.variant ?? 0;
  const pickedVariant = variant ?? shownVariant;
  if (!book) return null;
  return (
    <section class="fenn-dev-section" aria-labelledby="fenn-dev-progress">
      <h3 id="fenn-dev-progress">Progress</h3>
      {!store ? (
        <p>The preview profile is still opening.</p>
      ) : (
        <>
          <button type="button" disabled={busy} onClick={onReset}>
            Reset progress
          </button>
          <p class="fenn-dev-hint">Clears this book’s rows in the preview profile.</p>
          <h4>Gates</h4>
          <ul class="fenn-dev-gates">
            {(summary?.gates ?? []).map((g) => {
              const stateWord = g.jumped ? 'jumped' : g.passed ? 'passed' : 'open';
              return (
                <li key={g.id} data-dev-gate={g.id} data-dev-gate-state={stateWord}>
                  {g.id} certifies {g.certifies.join(', ')}:{' '}
                  {g.jumped ? 'passed here (no counted passes)' : g.passed ? 'passed' : 'not passed'}
                  {!g.passed && (
                    <button type="button" disabled={busy} aria-label={`Pass gate ${g.id}`} onClick={() => onPass(g.id)}>
                      Pass
                    </button>
                  )}
                </li>
              );
            })}
          </ul>
          <h4>Predictions</h4>
          {!chapter ? (
            <p>Open a chapter to take back a prediction made in it.</p>
          ) : predictions.length === 0 ? (
            <p>This chapter asks for no prediction.</p>
          ) : predictions.every((p) => !summary?.predictions.has(p.id)) ? (
            <p>No prediction in this chapter is committed.</p>
          ) : (
            <ul aria-label="Committed predictions">
              {predictions
                .filter((p) => summary?.predictions.has(p.id))
                .map((p) => (
                  <li key={p.id} data-dev-prediction={p.id}>
                    {p.label}{' '}
                    <button
                      type="button"
                      disabled={busy}
                      aria-label={`Reset the prediction of ${p.label}`}
                      onClick={() => onResetPrediction(p.id, p.label)}
                    >
                      Reset
                    </button>
                  </li>
                ))}
            </ul>
          )}
          <h4>Variant shown</h4>
          {!chapter ? (
            <p>Open a chapter to pick the variant its exercises show.</p>
          ) : !exercise ? (
            <p>This chapter has no exercises.</p>
          ) : (
            <>
              <label>
                Exercise{' '}
                <select
                  value={exercise.id}
                  onChange={(e) => {
                    setChosen((e.target as HTMLSelectElement).value);
                    setVariant(undefined);
                  }}
                >
                  {exercises.map((e) => (
                    <option key={e.id} value={e.id}>
                      {e.id}
                    </option>
                  ))}
                </select>
              </label>{' '}
              <label>
                Variant{' '}
                <select
                  value={String(pickedVariant)}
                  onChange={(e) => setVariant(Number((e.target as HTMLSelectElement).value))}
                >
                  {Array.from({ length: exercise.variants }, (_, v) => (
                    <option key={v} value={String(v)}>
                      {v === shownVariant ? `${v} (shown)` : String(v)}
                    </option>
                  ))}
                </select>
              </label>{' '}
              <button
                type="button"
                disabled={busy || pickedVariant === shownVariant}
                onClick={() => {
                  onPick(exercise.id, pickedVariant);
                  setVariant(undefined);
                }}
              >
                Show variant
              </button>
              <p>
                {exercise.id} shows variant {shownVariant} of 0–{exercise.variants - 1}
                {exercise.picked ? ' (picked here; a reload goes back)' : ''}
                {exercise.locked ? '; it is locked' : ''}.
              </p>
            </>
          )}
        </>
      )}
    </section>
  );
}
