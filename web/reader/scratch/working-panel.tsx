// The scratch paper under an exercise or a quick check: numbered rows to work an answer out in,
// checked line by line on request or evaluated live as a calculator, a reference card of what may
// be written, and the drawing area; for an exercise the rows are saved with the learner's work.
import { useContext, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import { addWorkingStyles } from '../../styles/reader-sheets';
import type { Words } from '../../i18n/words';
import { LiveRegion } from '../controls/live-region';
import { renderMessage } from '../math/messages';
import { checkLines, type LineResult } from '../math/working';
import { useDebouncedSave } from './debounced-save';
import { ScratchPad } from './scratch-pad';
import {
  addRow,
  joinEmptyRow,
  MAX_ROW_CHARS,
  MAX_ROWS,
  moveCaret,
  pageKeys,
  pastedLines,
  pasteRows,
  rowsOf,
  rowTexts,
  splitRow,
  type Caret,
  type Row,
  type RowEdit,
} from './rows';
import {
  addExample,
  checkApplies,
  checksOf,
  EXAMPLES,
  exampleRows,
  MODE_RULES,
  stepsSummary,
  type RowCheck,
  type WorkingMode,
} from './steps';
import { callSafely, ReadingSettingsContext, StoreContext, workRecord, type WorkStore } from './work-store';
import {
  keepPlotted,
  plotListOf,
  plottedOf,
  restorePlotMemory,
  savedPlot,
  togglePlot,
  type Plotted,
} from './plotted-rows';
import { freshMemory, ROW_PLOT, type PlottedRow } from './row-plot';
import { RowPlot } from './row-plot-panel';
import type { Plot } from '../math/working/result';

/** How long after the last edit the rows are saved. */
export const ROWS_SAVE_MS = 500;

/** What the scratch paper is given. */
export interface WorkingPanelProps {
  readonly exerciseId: string;
  readonly variant: number;
  readonly mode: WorkingMode;
  /** The block's DOM id; the panel's ids start with it and "-work". */
  readonly domId: string;
  readonly now: () => number;
  /** The learner is answering a passed exercise again from memory. */
  readonly fresh?: boolean;
  /** The block's announcer; without one the panel speaks through its own. */
  readonly say?: (text: string) => void;
  /** False for quick checks and predictions: nothing is loaded or saved. */
  readonly kept: boolean;
  /** The store to use instead of the page's (quick checks pass one that keeps nothing). */
  readonly store?: WorkStore | null;
}

const learnerText = (r: LineResult, words: Words) => (r.learner ? renderMessage(words, r.learner) : r.message);
const STATUS_ICONS: Readonly<Record<string, string>> = { holds: '✓', differs: '✗', note: '–', unreadable: '?' };

/** What one row shows: its status line, whether that comes from live evaluation, and its value. */
interface RowView {
  readonly status?: string;
  readonly message?: string;
  readonly live: boolean;
  readonly folded: boolean;
  readonly value?: string;
  readonly dataStatus?: string;
}

/** The scratch paper panel. */
export function WorkingPanel(props: WorkingPanelProps) {
  const words = useWords();
  useEffect(() => void addWorkingStyles(document), []);
  const storeCtx = useContext(StoreContext);
  const settings = useContext(ReadingSettingsContext);
  const store = props.store !== undefined ? props.store : storeCtx.store;
  const bookId = storeCtx.bookId;
  const rule = MODE_RULES[props.mode];
  const checkMode = rule.check;
  const calculator = checkMode === 'calculator';
  const record = workRecord(store, bookId, props.exerciseId, props.variant);
  const fresh = !!props.fresh;
  const base = `${props.domId}-work`;

  const [rows, setRows] = useState<Row[]>(() => rowsOf(fresh ? [] : (record.lines ?? []), pageKeys));
  const [open, setOpen] = useState(() => !fresh && hasWork(record));
  const [shown, setShown] = useState(!fresh);
  const [loaded, setLoaded] = useState(!!record.loaded || !store || !props.kept);
  const [checks, setChecks] = useState<Map<number, RowCheck>>(new Map());
  const [summary, setSummary] = useState('');
  const [why, setWhy] = useState<Set<number>>(new Set());
  const [focused, setFocused] = useState<number | undefined>(undefined);
  const [saveError, setSaveError] = useState<string | undefined>(undefined);
  const [drawError, setDrawError] = useState<string | undefined>(undefined);
  const [drawing, setDrawing] = useState(false);
  const [said, setSaid] = useState({ text: '', serial: 0 });
  const [plotted, setPlotted] = useState<Plotted>(() => (fresh ? new Map() : plottedOf(record.plot, rows)));
  const plotMemory = useRef(record.plotMemory ?? (record.plotMemory = freshMemory()));
  // Each plotted row's last plot, so a row being typed in keeps its curve until it reads again.
  const lastPlots = useRef(new Map<number, Plot>());
  const typed = useRef(false);
  const rowsRef = useRef(rows);
  rowsRef.current = rows;
  const caret = useRef<Caret | undefined>(undefined);
  const list = useRef<HTMLOListElement>(null);
  const live = useRef({ props, store, bookId });
  live.current = { props, store, bookId };

  const say = (text: string) => {
    if (props.say) props.say(text);
    else setSaid((s) => ({ text, serial: s.serial + 1 }));
  };

  const saving = useDebouncedSave(ROWS_SAVE_MS, () => {
    const { props: p, store: s, bookId: book } = live.current;
    if (!s || !p.kept) return undefined;
    const lines = rowTexts(rowsRef.current);
    const plot = savedPlot(record.plot, record.plotMemory);
    return callSafely(() =>
      s.saveWorking({
        bookId: book,
        exerciseId: p.exerciseId,
        variant: p.variant,
        lines,
        updatedAt: Math.round(p.now()),
        ...(plot ? { plot } : {}),
      }),
    ).then(
      () => setSaveError(undefined),
      (e) => {
        console.warn(`Fennwold: the scratch paper of exercise "${p.exerciseId}" could not be saved`, e);
        setSaveError(words.t('working.saveFailed'));
      },
    );
  });

  // The saved work is loaded once per page; rows the learner typed meanwhile are never replaced.
  useEffect(() => {
    if (record.loaded || !store || !props.kept) return;
    let gone = false;
    const quiet = <T,>(what: string, p: () => Promise<T>) =>
      callSafely(p).catch((e) => {
        console.warn(`Fennwold: the ${what} of exercise "${props.exerciseId}" could not be loaded`, e);
        return undefined;
      });
    void Promise.all([
      quiet('scratch paper', () => store.loadWorking(bookId, props.exerciseId, props.variant)),
      quiet('scratch drawing', () => store.loadScratch(bookId, props.exerciseId, props.variant)),
    ]).then(([working, scratch]) => {
      if (!record.loaded) {
        record.lines ??= working?.lines ?? [];
        record.strokes ??= scratch?.strokes ?? [];
        if (!record.plot && working?.plot) {
          record.plot = working.plot.rows;
          restorePlotMemory((record.plotMemory ??= freshMemory()), working.plot);
        }
        record.loaded = true;
      }
      if (gone) return;
      setLoaded(true);
      if (typed.current || live.current.props.fresh) return;
      const back = rowsOf(record.lines ?? [], pageKeys);
      setRows(back);
      setPlotted(plottedOf(record.plot, back));
      if (hasWork(record)) setOpen(true);
    });
    return () => {
      gone = true;
    };
  }, []);

  // When answering from memory ends, the earlier work comes back unless the learner wrote since.
  useEffect(() => {
    if (fresh || shown) return;
    setShown(true);
    if (!typed.current) {
      const back = rowsOf(record.lines ?? [], pageKeys);
      setRows(back);
      setPlotted(plottedOf(record.plot, back));
    }
  }, [fresh]);

  const texts = rowTexts(rows);
  const liveResults = useMemo(
    () =>
      calculator
        ? checkLines(texts, 'calculator', {
            logBase: storeCtx.logBase,
            functions: rule.functions,
            equations: rule.equations,
          })
        : undefined,
    [texts.join('\n'), calculator],
  );

  // The plot: the rows on it with their current (or, while typed in, last) plot.
  const plotOf = (index: number): Plot | undefined => liveResults?.[index]?.plot;
  rows.forEach((row, index) => {
    const plot = plotOf(index);
    if (plot && plotted.has(row.key)) lastPlots.current.set(row.key, plot);
  });
  const plottedRows: PlottedRow[] = rows.flatMap((row, index) => {
    const series = plotted.get(row.key);
    const plot = plotOf(index) ?? lastPlots.current.get(row.key);
    return series !== undefined && plot ? [{ key: row.key, line: index + 1, series, plot }] : [];
  });
  const revisionOf = useRef({ text: '', n: 0 });
  if (revisionOf.current.text !== texts.join('\n'))
    revisionOf.current = { text: texts.join('\n'), n: revisionOf.current.n + 1 };
  useEffect(() => {
    const { next, gone } = keepPlotted(plotted, rows, (key) => !!plotOf(rows.findIndex((r) => r.key === key)), focused);
    if (!gone.length) return;
    for (const key of gone) lastPlots.current.delete(key);
    // Focus in the plot panel goes back to the row whose curve left, so the learner can mend it.
    const doc = list.current?.ownerDocument;
    const active = doc?.activeElement;
    const left = rows.find((r) => gone.includes(r.key));
    if (left && active && doc?.getElementById(`${base}-plot`)?.contains(active))
      caret.current = { key: left.key, offset: left.text.length };
    setPlotted(next);
    say(words.t('working.plotGone'));
  }, [texts.join('\n'), focused]);
  useEffect(() => {
    // Until the saved work is known, and while it is put away, the page keeps its plot for it.
    if ((shown && loaded) || typed.current) record.plot = plotListOf(plotted, rows);
  }, [plotted, rows, loaded]);

  const pressPlot = (key: number, n: number) => {
    const { next, outcome } = togglePlot(plotted, key);
    if (outcome === 'full') {
      say(words.t('working.plotFull', { n: ROW_PLOT.maxCurves }));
      return;
    }
    if (outcome === 'removed') lastPlots.current.delete(key);
    setPlotted(next);
    record.plot = plotListOf(next, rows);
    saving.changed();
    say(words.t(outcome === 'removed' ? 'working.plotRemoved' : 'working.plotAdded', { n }));
  };

  const edit = (next: Row[], to?: Caret) => {
    typed.current = true;
    setRows(next);
    rowsRef.current = next;
    record.lines = rowTexts(next);
    setSummary('');
    caret.current = to;
    saving.changed();
  };

  const applyEdit = (result: RowEdit | undefined): boolean => {
    if (!result) return false;
    if ('refused' in result) {
      say(words.t('working.maxLines', { n: MAX_ROWS }));
      return true;
    }
    edit(result.rows.slice(), result.caret);
    if (result.cut) say(words.t('working.lineCut', { n: MAX_ROW_CHARS }));
    return true;
  };

  // After an edit the caret goes where the edit said, before the next key arrives.
  useLayoutEffect(() => {
    const to = caret.current;
    if (!to) return;
    caret.current = undefined;
    const input = list.current?.querySelector<HTMLInputElement>(`input[data-key="${to.key}"]`);
    if (!input) return;
    input.focus();
    input.setSelectionRange(to.offset, to.offset);
  });

  const onKeyDown = (e: KeyboardEvent, index: number) => {
    if (e.isComposing || e.altKey || e.metaKey || e.ctrlKey) return;
    const input = e.currentTarget as HTMLInputElement;
    const start = input.selectionStart ?? input.value.length;
    const end = input.selectionEnd ?? start;
    const current = rowsRef.current;
    if (e.key === 'Enter') {
      e.preventDefault();
      const result = splitRow(current, index, start, end, pageKeys);
      applyEdit(result);
      if (calculator && !('refused' in result)) {
        const split = result.rows[index + (start === 0 && end === 0 && current[index].text !== '' ? 1 : 0)];
        const r = checkLines(rowTexts(result.rows), 'calculator', {
          logBase: storeCtx.logBase,
          functions: rule.functions,
          equations: rule.equations,
        })[result.rows.indexOf(split)];
        const n = result.rows.indexOf(split) + 1;
        if (r?.status === 'value' && r.value !== undefined) say(words.t('working.rowValue', { n, value: r.value }));
        else if (r?.status === 'function') say(words.t('working.rowPlot', { n }));
      }
    } else if (e.key === 'Backspace' && input.value === '') {
      if (applyEdit(joinEmptyRow(current, index))) e.preventDefault();
    } else if (e.key === 'ArrowUp' || e.key === 'ArrowDown') {
      const to = moveCaret(current, index, start, e.key === 'ArrowDown');
      if (!to) return;
      e.preventDefault();
      caret.current = to;
      setRows(current.slice());
    }
  };

  const onPaste = (e: ClipboardEvent, index: number) => {
    const lines = pastedLines(e.clipboardData?.getData('text/plain') ?? '');
    if (!lines) return;
    e.preventDefault();
    const input = e.currentTarget as HTMLInputElement;
    const start = input.selectionStart ?? input.value.length;
    applyEdit(pasteRows(rowsRef.current, index, start, input.selectionEnd ?? start, lines, pageKeys));
  };

  const checkSteps = () => {
    if (!checkMode) return;
    const results = checkLines(texts, checkMode, {
      logBase: storeCtx.logBase,
      functions: rule.functions,
      equations: rule.equations,
    });
    setChecks(checksOf(rows, results));
    const text = stepsSummary(
      results,
      results.map((r) => learnerText(r, words)),
      words,
    );
    setSummary(text);
    say(text);
  };

  const addExampleRows = (index: number) => {
    const example = EXAMPLES[props.mode][index];
    const added = exampleRows(example, texts);
    const next = addExample(texts, added, MAX_ROWS);
    if (!next) {
      say(words.t('working.maxLines', { n: MAX_ROWS }));
      return;
    }
    const kept = texts.length > 0 && texts[texts.length - 1].trim() === '' ? rows.slice(0, -1) : rows.slice();
    const made = added.map((text) => ({ key: pageKeys(), text }));
    edit([...kept, ...made]);
    const from = kept.length + 1;
    const to = kept.length + made.length;
    say(from === to ? words.t('working.addedLine', { n: from }) : words.t('working.addedLines', { from, to }));
  };

  const view = (row: Row, index: number): RowView => {
    const check = checks.get(row.key);
    const liveResult = liveResults?.[index];
    const value = calculator && liveResult?.status === 'value' ? liveResult.value : undefined;
    const liveStatus =
      liveResult?.status === 'value' ? 'value' : liveResult?.status === 'function' ? 'function' : undefined;
    if (checkApplies(check, rows, index)) {
      const status = check.result.status;
      const silent =
        status === 'empty' || status === 'value' || status === 'function' || (status === 'note' && calculator);
      return {
        status: silent ? undefined : status,
        message: learnerText(check.result, words),
        live: false,
        folded: false,
        value,
        dataStatus: status === 'empty' ? liveStatus : status,
      };
    }
    if (calculator && liveResult?.status === 'unreadable' && focused !== row.key) {
      const folded = !!liveResult.letters && !why.has(row.key);
      return {
        status: 'unreadable',
        message: learnerText(liveResult, words),
        live: true,
        folded,
        value,
        dataStatus: 'unreadable',
      };
    }
    return { live: false, folded: false, value, dataStatus: liveStatus };
  };

  const lineCount = texts.filter((t) => t.trim()).length;
  const strokes = (record.strokes ?? []).length > 0 && (shown || drawing);
  const held = [
    ...(lineCount > 0 ? [words.t('working.lines', { n: lineCount })] : []),
    ...(strokes ? [words.t('working.aDrawing')] : []),
  ].join(', ');
  const help = calculator
    ? words.t('working.helpCalculator')
    : checkMode
      ? words.t('working.helpChecked')
      : words.t('working.helpPlain');
  const helpId = `${base}-help`;
  const earlier = hasWork(record);

  return (
    <div class="fenn-work" data-working={props.mode} data-loaded={loaded ? 'true' : undefined}>
      <button
        type="button"
        class="fenn-work-toggle"
        id={`${base}-toggle`}
        aria-expanded={open ? 'true' : 'false'}
        aria-controls={open ? `${base}-body` : undefined}
        onClick={() => setOpen(!open)}
      >
        <span class="fenn-work-chevron" aria-hidden="true">
          ›
        </span>
        {words.t('working.title')}
        {!open && held ? <span class="fenn-work-held"> ({held})</span> : null}
      </button>
      {open ? (
        <div class="fenn-work-body" id={`${base}-body`}>
          <p class="fenn-work-help" id={helpId}>
            {help}
          </p>
          {props.kept ? null : (
            <p class="fenn-ex-note" data-working-not-kept="true">
              {words.t('working.notKept')}
            </p>
          )}
          {!shown && earlier ? (
            <p class="fenn-ex-note" data-working-put-away="true">
              {words.t('working.putAway')}
            </p>
          ) : null}
          <ol class="fenn-work-lines" ref={list}>
            {rows.map((row, index) => {
              const v = view(row, index);
              const n = index + 1;
              const statusId = `${base}-status-${row.key}`;
              const valueId = `${base}-value-${row.key}`;
              const showStatus = v.status !== undefined && !v.folded;
              const describedBy =
                [showStatus ? statusId : '', v.value !== undefined ? valueId : ''].filter(Boolean).join(' ') ||
                (index === 0 ? helpId : undefined);
              return (
                <li
                  class="fenn-work-line"
                  key={row.key}
                  data-status={v.dataStatus}
                  data-folded={v.folded ? 'true' : undefined}
                >
                  <span class="fenn-work-n" aria-hidden="true">
                    {n}
                  </span>
                  <input
                    type="text"
                    class="fenn-work-input"
                    data-key={row.key}
                    value={row.text}
                    maxLength={MAX_ROW_CHARS}
                    aria-label={words.t('working.line', { n })}
                    autoComplete="off"
                    autoCapitalize="off"
                    autoCorrect="off"
                    spellcheck={false}
                    enterKeyHint="enter"
                    aria-invalid={showStatus && v.status === 'unreadable' ? 'true' : undefined}
                    aria-describedby={describedBy}
                    onInput={(e) => {
                      const text = (e.currentTarget as HTMLInputElement).value;
                      edit(rowsRef.current.map((r) => (r.key === row.key ? { key: r.key, text } : r)));
                    }}
                    onKeyDown={(e) => onKeyDown(e, index)}
                    onPaste={(e) => onPaste(e, index)}
                    onFocus={() => setFocused(row.key)}
                    onBlur={() => setFocused(undefined)}
                  />
                  {v.folded ? (
                    <button
                      type="button"
                      class="fenn-btn fenn-btn--quiet fenn-work-why"
                      data-action="why"
                      aria-expanded="false"
                      aria-label={words.t('working.whyLine', { n })}
                      onClick={() => {
                        setWhy(new Set(why).add(row.key));
                        if (v.message) say(v.message);
                      }}
                    >
                      ?
                    </button>
                  ) : null}
                  {showStatus ? (
                    <span
                      class={`fenn-work-status fenn-work-status--${v.status}`}
                      id={statusId}
                      data-status={v.status}
                      data-live={v.live ? 'true' : undefined}
                    >
                      <span aria-hidden="true">{STATUS_ICONS[v.status as string] ?? ''} </span>
                      {v.message}
                    </span>
                  ) : null}
                  {v.value !== undefined ? (
                    <span class="fenn-work-result" id={valueId} data-value={v.value}>
                      = {words.number(v.value)}
                    </span>
                  ) : null}
                  {rule.functions && (plotOf(index) || plotted.has(row.key)) ? (
                    <button
                      type="button"
                      class="fenn-btn fenn-btn--quiet fenn-work-plot"
                      data-action="plot"
                      aria-pressed={plotted.has(row.key) ? 'true' : 'false'}
                      aria-label={words.t('working.plotLine', { n })}
                      onClick={() => pressPlot(row.key, n)}
                    >
                      {words.t('working.plot')}
                    </button>
                  ) : null}
                </li>
              );
            })}
          </ol>
          <div class="fenn-ex-actions">
            {checkMode ? (
              <button type="button" class="fenn-btn" data-action="check-working" onClick={checkSteps}>
                {words.t('working.check')}
              </button>
            ) : null}
            <button
              type="button"
              class="fenn-btn fenn-btn--quiet"
              onClick={() => {
                const result = addRow(rowsRef.current, pageKeys);
                applyEdit(result);
              }}
            >
              {words.t('working.addLine')}
            </button>
          </div>
          {summary ? (
            <p class="fenn-ex-note" data-working-summary="true">
              {summary}
            </p>
          ) : null}
          {saveError ? (
            <p class="fenn-ex-note fenn-ex-note--error" role="alert">
              {saveError}
            </p>
          ) : null}
          {props.mode !== 'plain' ? (
            <ReferenceCard mode={props.mode} press={!!settings.pressExamples} onAdd={addExampleRows} />
          ) : null}
          {plottedRows.length ? (
            <RowPlot
              rows={plottedRows}
              domId={base}
              memory={plotMemory.current}
              revision={revisionOf.current.n}
              say={say}
              onMemory={() => saving.changed()}
            />
          ) : null}
          <ScratchPad
            key={shown ? 'shown' : 'away'}
            store={props.kept ? store : null}
            bookId={bookId}
            exerciseId={props.exerciseId}
            variant={props.variant}
            domId={props.domId}
            now={props.now}
            say={say}
            onSaveError={setDrawError}
            blank={!shown && !drawing}
            onDraw={() => setDrawing(true)}
          />
          {drawError ? (
            <p class="fenn-ex-note fenn-ex-note--error" role="alert">
              {drawError}
            </p>
          ) : null}
        </div>
      ) : null}
      {props.say ? null : <LiveRegion text={said.text} serial={said.serial} />}
    </div>
  );
}

function hasWork(record: { lines?: string[]; strokes?: unknown[] }): boolean {
  return (record.lines ?? []).some((t) => t.trim() !== '') || (record.strokes ?? []).length > 0;
}

/** "What can I write here?": what the paper takes and examples, which may add themselves to the rows. */
function ReferenceCard(props: { mode: WorkingMode; press: boolean; onAdd: (index: number) => void }) {
  const words = useWords();
  const rule = MODE_RULES[props.mode];
  const intro = [words.t('working.ref.enter')];
  if (rule.check === 'calculator') intro.push(words.t('working.ref.checks'));
  else if (rule.check) intro.push(words.t(`working.accepts.${rule.check}`));
  if (rule.functions) intro.push(words.t('working.helpPlot'));
  if (rule.equations) intro.push(words.t('working.helpPlotEquations'));
  return (
    <details class="fenn-work-ref-card">
      <summary class="fenn-work-ref-title">{words.t('working.ref.title')}</summary>
      <p>{intro.join(' ')}</p>
      <ul class="fenn-work-ref">
        {EXAMPLES[props.mode].map((example, i) => (
          <li key={example.text}>
            {props.press ? (
              <button
                type="button"
                class="fenn-btn fenn-btn--quiet"
                aria-label={words.t('working.ref.add', { text: example.text })}
                onClick={() => props.onAdd(i)}
              >
                <code>{example.text}</code>
              </button>
            ) : (
              <code>{example.text}</code>
            )}{' '}
            <span>{words.t(example.reading)}</span>
          </li>
        ))}
      </ul>
    </details>
  );
}
