// The book checks that work the reader screen like a learner: the first chapter with exercises
// and its mathematics, an exercise answered rightly, a prediction committed and a hint asked for,
// each write confirmed in the profile's database file; after the reload, that each comes back.
import type { KeptFacts } from './kept-facts';
import { waitForCommit } from './database-commit';
import { expectedAnswers } from './expected-answers';
import { guardedCheck } from './guarded-check';
import { counted, GUARD_EXPECTATIONS } from './guard-expectations';
import { hasRequestableHint, type BookFacts } from './book-facts';
import {
  buttonLabelled,
  chapterHeading,
  contentsChapterLinks,
  enabled,
  exerciseElement,
  fillPrediction,
  mainElement,
  typeInto,
} from './page-actions';
import { pollUntil } from './poll';
import { SelfTestFailure, SelfTestSkip, type Check } from './results';

/** An attempt row as `self_test_read_progress` reads it. */
export interface FileAttempt {
  exerciseId: string;
  variant: number;
  status: string;
  ts: number;
  file: string;
}

/** The predictions and hints as `self_test_read_records` reads them. */
export interface FileRecords {
  predictions: { exploreId: string; ts: number }[];
  hints: { exerciseId: string; ts: number; requested: boolean }[];
  file: string;
}

/** What the reader checks use: the page, the book's facts, what the run keeps and the native readers. */
export interface ReaderCheckContext {
  win: Window;
  book: () => BookFacts | undefined;
  kept: KeptFacts;
  timings: Record<string, number>;
  /** When the program was launched (milliseconds since the epoch), when known. */
  launchedAtMs?: number;
  readProgress(bookId: string): Promise<unknown>;
  readRecords(bookId: string): Promise<unknown>;
}

const wait = (win: Window, ms: number) => new Promise<void>((resolve) => win.setTimeout(resolve, ms));

function skip(reason: string): SelfTestSkip {
  return new SelfTestSkip({ reason });
}

/** Runs `probe` until it answers, or fails with `failure()` instead of the timeout's own message. */
async function within<T>(what: string, probe: () => T | null | undefined, ms: number, failure: () => SelfTestFailure) {
  try {
    return await pollUntil(what, probe, ms);
  } catch (error) {
    if (error instanceof SelfTestFailure && error.message.startsWith('timed out')) throw failure();
    throw error;
  }
}

function predictionOf(holder: Element | null): Element | null {
  if (!holder) return null;
  return holder.matches('.fenn-predict') ? holder : holder.querySelector('.fenn-predict');
}

/** The reader screen's checks of the first pass and the second, each in its place. */
export function readerChecks(context: ReaderCheckContext): { firstPass: Check[]; secondPass: Check[] } {
  const { win, kept } = context;
  const doc = win.document;
  const facts = () => {
    const book = context.book();
    if (!book) throw new SelfTestFailure('the book facts are missing (book-read did not run)');
    return book;
  };
  const guarded = (name: string, run: () => Promise<unknown>, expect = GUARD_EXPECTATIONS[name]): Check => ({
    name,
    run: guardedCheck(run, () => {
      const book = context.book();
      return book ? expect(book) : null;
    }),
  });
  // The exercise exercise-pass passed is no longer open, so its hint cannot be asked for: a
  // chapter whose only exercise with a hint is that one has nothing left for hint-requested.
  const hintExpectation = (book: BookFacts) => {
    const passed = kept.exercise ? book.exercises.get(kept.exercise.id) : undefined;
    const n = book.firstChapter.requestableHints - (passed && hasRequestableHint(passed) ? 1 : 0);
    return n > 0 ? `the chapter checked has ${counted(n, 'exercise')} with a hint to ask for` : null;
  };
  const readProgress = async () => (await context.readProgress(kept.bookId ?? facts().bookId)) as FileAttempt[];
  const readRecords = async () => (await context.readRecords(kept.bookId ?? facts().bookId)) as FileRecords;
  const exerciseState = (id: string) => exerciseElement(doc, id)?.getAttribute('data-state') ?? null;

  const chapterKatex = guarded('chapter-1-katex', async () => {
    const book = facts();
    let heading = await pollUntil("the first chapter's heading", () => chapterHeading(doc), 15_000);
    const index = book.firstChapter.index;
    if (index > 0) {
      const link = contentsChapterLinks(doc)[index];
      if (!link) throw new SelfTestFailure(`the contents have no link to chapter ${index + 1} in reading order`);
      const before = win.location.hash;
      const previous = heading;
      link.click();
      await pollUntil(`chapter ${index + 1} to open`, () => (win.location.hash !== before ? true : null), 5000);
      heading = await pollUntil(
        "the chapter's heading",
        () => {
          const now = chapterHeading(doc);
          return now !== previous ? now : null;
        },
        10_000,
      );
    }
    kept.chapter1 = heading;
    if (book.firstChapter.math === 0) return skip('the chapter has no math');
    const first = await pollUntil('KaTeX math in the chapter', () => mainElement(doc)?.querySelector('.katex'), 10_000);
    const family = win.getComputedStyle(first).fontFamily;
    if (!family.includes('KaTeX_Main'))
      throw new SelfTestFailure(`KaTeX's stylesheet is not applied (font-family ${family})`);
    await doc.fonts.ready;
    const faces = await doc.fonts.load('16px KaTeX_Main');
    if (faces.length === 0 || !doc.fonts.check('16px KaTeX_Main'))
      throw new SelfTestFailure("KaTeX's main font did not load from the app's files");
    const main = mainElement(doc)!;
    return {
      title: heading,
      katexElements: main.querySelectorAll('.katex').length,
      mathml: main.querySelectorAll('.katex-mathml math').length,
      fontLoaded: true,
    };
  });

  const chapterInteractive = guarded('chapter-1-interactive', async () => {
    const book = facts();
    if (!book.chapters.some((c) => c.fieldExercises > 0))
      return skip('no chapter of this book has an exercise answered in fields');
    await pollUntil(
      "an open exercise's answer field",
      () =>
        mainElement(doc)?.querySelector(
          '[data-exercise-id][data-state="open"] [data-part] input:not([disabled]):not([readonly])',
        ),
      15_000,
    );
    if (book.firstChapter.predicts > 0)
      await pollUntil(
        '"Commit prediction" to be enabled',
        () => [...(mainElement(doc)?.querySelectorAll('.fenn-predict-commit') ?? [])].find(enabled),
        15_000,
      );
    const launchToChapter1InteractiveMs =
      context.launchedAtMs === undefined ? null : Math.round(Date.now() - context.launchedAtMs);
    const pageToChapter1InteractiveMs = Math.round(win.performance.now());
    if (launchToChapter1InteractiveMs !== null)
      context.timings.launchToChapter1InteractiveMs = launchToChapter1InteractiveMs;
    context.timings.pageToChapter1InteractiveMs = pageToChapter1InteractiveMs;
    return { launchToChapter1InteractiveMs, pageToChapter1InteractiveMs };
  });

  const exercisePass = guarded('exercise-pass', async () => {
    const book = facts();
    const candidate = [...(mainElement(doc)?.querySelectorAll<HTMLElement>('[data-exercise-id]') ?? [])].find((el) => {
      const node = book.exercises.get(el.getAttribute('data-exercise-id') ?? '');
      const parts = [...el.querySelectorAll('[data-part]')];
      return (
        el.getAttribute('data-state') === 'open' &&
        node !== undefined &&
        node.grader === undefined &&
        parts.length > 0 &&
        parts.every((p) => p.querySelectorAll('input').length === 1)
      );
    });
    if (!candidate) return skip('the chapter checked has no exercise answered in text fields');
    const id = candidate.getAttribute('data-exercise-id')!;
    const variant = await pollUntil(
      "the exercise's variant",
      () => {
        const v = exerciseElement(doc, id)?.getAttribute('data-variant');
        return v !== null && v !== undefined && /^\d+$/.test(v) ? Number(v) : null;
      },
      5000,
    );
    const answers = await expectedAnswers(book.exercises.get(id)!, book.bookId, variant);
    const fieldOf = (part: string) =>
      [...(exerciseElement(doc, id)?.querySelectorAll('[data-part]') ?? [])]
        .find((p) => p.getAttribute('data-part') === part)
        ?.querySelector('input') ?? null;
    for (const { part, text } of answers) {
      const field = fieldOf(part);
      if (!field) throw new SelfTestFailure(`exercise ${id} has no field for part ${part}`);
      typeInto(field, text ?? '');
    }
    const fields = () =>
      answers.map(({ part, text }) => {
        const field = fieldOf(part);
        const preview = field?.closest('[data-part]')?.querySelector('.fenn-ans-preview');
        return {
          part,
          typed: text ?? '',
          value: field?.value ?? null,
          connected: field?.isConnected ?? false,
          preview: preview ? (preview.textContent ?? '') : null,
        };
      });
    const where = () => {
      const el = exerciseElement(doc, id);
      return {
        inPage: el !== null,
        state: el?.getAttribute('data-state') ?? null,
        session: doc.documentElement.getAttribute('data-session'),
        focus: doc.activeElement?.tagName ?? null,
        visible: doc.visibilityState,
      };
    };
    await within(
      `the reader to take in the answer to exercise ${id}`,
      () => (fields().every((f) => f.value === f.typed && f.preview !== '') ? true : null),
      5000,
      () =>
        new SelfTestFailure(`the reader did not take in the answer typed into exercise ${id}`, {
          variant,
          fields: fields(),
          context: where(),
        }),
    );
    const button = exerciseElement(doc, id)?.querySelector<HTMLButtonElement>('button[type="submit"]');
    if (!button) throw new SelfTestFailure(`exercise ${id} has no Check answer button`);
    const submittedAt = Date.now();
    kept.exerciseTried = id;
    const clicked = win.performance.now();
    button.click();
    let verdictSeen = false;
    try {
      await pollUntil(
        `exercise ${id} to be checked`,
        () => {
          const el = exerciseElement(doc, id);
          if (el?.getAttribute('data-state') === 'passed') return true;
          const submit = el?.querySelector('button[type="submit"]');
          if (el?.querySelector('.fenn-verdict, .fenn-ex-note--error') && enabled(submit)) {
            verdictSeen = true;
            return false;
          }
          return null;
        },
        10_000,
      );
    } catch {
      // Timed out: still checking.
    }
    if (exerciseState(id) !== 'passed') {
      const el = exerciseElement(doc, id);
      const verdicts = [...(el?.querySelectorAll('.fenn-verdict') ?? [])].map((v) => ({
        status: v.getAttribute('data-status'),
        code: v.getAttribute('data-code'),
        text: v.textContent?.trim() ?? '',
      }));
      throw new SelfTestFailure(
        `exercise ${id} did not pass with the right answers (state ${exerciseState(id)}, ${verdictSeen ? 'checked' : 'still checking after 10 s'})`,
        {
          variant,
          verdicts,
          fields: fields(),
          note: el?.querySelector('.fenn-ex-note')?.textContent?.trim() ?? null,
          busy: el?.querySelector('button[type="submit"]')?.getAttribute('aria-busy') ?? null,
          context: where(),
          waitedMs: Math.round(win.performance.now() - clicked),
        },
      );
    }
    kept.exercise = { id, variant, submittedAt };
    return { exercise: id, variant, parts: answers.length, checkToPassMs: Math.round(win.performance.now() - clicked) };
  });

  const progressWritten = guarded('progress-written', async () => {
    if (kept.exerciseTried !== undefined && kept.exercise === undefined)
      throw new SelfTestFailure(
        `not checked: exercise ${kept.exerciseTried} did not pass (see exercise-pass), so there is no pass to find in the file`,
      );
    const tried = kept.exercise;
    if (!tried) return skip('no exercise was passed');
    const { reading, ms } = await waitForCommit('the pass', readProgress, (rows) =>
      rows.some((r) => r.exerciseId === tried.id && r.status === 'pass' && r.ts >= tried.submittedAt),
    );
    return {
      file: reading[0]?.file ?? null,
      exercise: tried.id,
      variant: tried.variant,
      attempts: reading.length,
      committedAfterMs: ms,
    };
  });

  const predictionCommitted = guarded('prediction-committed', async () => {
    const prediction = mainElement(doc)?.querySelector('.fenn-predict[data-committed="false"]');
    if (!prediction) return skip('the chapter checked has no prediction to commit');
    const anchor = prediction.closest('[id]')?.id;
    if (!anchor) throw new SelfTestFailure("the prediction's block has no id to find it by after the reload");
    const commit = await pollUntil(
      '"Commit prediction" to be enabled',
      () => {
        const button = predictionOf(doc.getElementById(anchor))?.querySelector('.fenn-predict-commit');
        return enabled(button) ? button : null;
      },
      15_000,
    );
    const form = predictionOf(doc.getElementById(anchor))!;
    fillPrediction(form);
    await wait(win, 150);
    const clickedAt = Date.now();
    commit.click();
    await within(
      'the prediction to show as committed',
      () => (predictionOf(doc.getElementById(anchor))?.getAttribute('data-committed') === 'true' ? true : null),
      10_000,
      () => {
        const problem = predictionOf(doc.getElementById(anchor))?.querySelector('.fenn-predict-problem')?.textContent;
        return new SelfTestFailure(
          `the prediction in #${anchor} was not committed${problem ? `: ${problem.trim()}` : ''}`,
        );
      },
    );
    const { reading, ms } = await waitForCommit('the prediction', readRecords, (r) =>
      r.predictions.some((p) => p.ts >= clickedAt),
    );
    kept.prediction = { anchor };
    return { anchor, predictionsInFile: reading.predictions.length, committedAfterMs: ms };
  });

  const hintRequested = guarded(
    'hint-requested',
    async () => {
      const withHint = [
        ...(mainElement(doc)?.querySelectorAll<HTMLElement>('[data-exercise-id][data-state="open"]') ?? []),
      ]
        .map((el) => ({ el, button: buttonLabelled(el.querySelector('.fenn-ex-actions') ?? el, 'Hint') }))
        .find(({ el, button }) => button !== null && el.querySelector('.fenn-ex-actions') !== null);
      if (!withHint) return skip('no open exercise in the chapter checked has a hint to ask for');
      const id = withHint.el.getAttribute('data-exercise-id')!;
      const clickedAt = Date.now();
      withHint.button!.click();
      await pollUntil(
        `exercise ${id}'s hint to show`,
        () => exerciseElement(doc, id)?.querySelector('.fenn-hint[data-hint-reason="request"]'),
        10_000,
      );
      const { reading, ms } = await waitForCommit('the hint', readRecords, (r) =>
        r.hints.some((h) => h.exerciseId === id && h.requested && h.ts >= clickedAt),
      );
      kept.hint = { id };
      return { exercise: id, hintsInFile: reading.hints.length, committedAfterMs: ms };
    },
    hintExpectation,
  );

  const progressReadBack: Check = {
    name: 'progress-read-back',
    run: async () => {
      const passed = kept.exercise;
      if (!passed) return skip('no exercise was passed before the reload');
      await pollUntil(`exercise ${passed.id} on the page`, () => exerciseElement(doc, passed.id), 10_000);
      const state = await pollUntil(
        `exercise ${passed.id} to settle`,
        () => {
          const s = exerciseState(passed.id);
          // "unavailable" is the card before the session's view of the exercise has come in.
          return s !== null && s !== 'pending' && s !== 'unavailable' ? s : null;
        },
        10_000,
      );
      if (state !== 'passed')
        throw new SelfTestFailure(`after the reload, exercise ${passed.id} is ${state}, not passed`);
      return { exercise: passed.id, state, attemptsInFile: (await readProgress()).length };
    },
  };

  const predictionReadBack: Check = {
    name: 'prediction-read-back',
    run: async () => {
      const committed = kept.prediction;
      if (!committed) return skip('no prediction was committed before the reload');
      const { anchor } = committed;
      const shown = await within(
        `the prediction in #${anchor} to show as committed`,
        () => {
          const p = predictionOf(doc.getElementById(anchor));
          return p?.getAttribute('data-committed') === 'true' && p.querySelector('.fenn-predict-result') ? p : null;
        },
        10_000,
        () =>
          new SelfTestFailure(
            `after the reload, the prediction in #${anchor} is not shown as committed (data-committed=${
              predictionOf(doc.getElementById(anchor))?.getAttribute('data-committed') ?? 'none'
            })`,
          ),
      );
      const compare = shown.querySelector('.fenn-predict-compare')?.textContent?.trim();
      return { anchor, shown: compare ? compare.slice(0, 160) : null };
    },
  };

  const hintReadBack: Check = {
    name: 'hint-read-back',
    run: async () => {
      const asked = kept.hint;
      if (!asked) return skip('no hint was asked for before the reload');
      await pollUntil(`exercise ${asked.id} on the page`, () => exerciseElement(doc, asked.id), 10_000);
      await within(
        `exercise ${asked.id}'s hint to show again`,
        () => exerciseElement(doc, asked.id)?.querySelector('.fenn-hint[data-hint-reason="request"]'),
        10_000,
        () =>
          new SelfTestFailure(
            `after the reload, the hint asked for on ${asked.id} is not shown (state ${exerciseState(asked.id)})`,
          ),
      );
      return { exercise: asked.id, state: exerciseState(asked.id) };
    },
  };

  return {
    firstPass: [chapterKatex, chapterInteractive, exercisePass, progressWritten, predictionCommitted, hintRequested],
    secondPass: [progressReadBack, predictionReadBack, hintReadBack],
  };
}
