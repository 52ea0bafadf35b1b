// @vitest-environment happy-dom
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { checkSubmission, prepareVariant } from '../reader/answers';
import { packageFiles, sampleFiles, zipFiles } from '../reader/package/fixtures/build';
import { bookFacts, type BookFacts } from './book-facts';
import type { KeptFacts } from './kept-facts';
import { readerChecks, type FileAttempt, type FileRecords } from './reader-checks';
import { runChecks } from './run-checks';

let book: BookFacts;
beforeAll(async () => {
  book = await bookFacts(zipFiles(packageFiles(sampleFiles())), 'first-steps.fenn');
});

afterEach(() => {
  document.body.innerHTML = '';
  window.location.hash = '';
});

interface ReaderOptions {
  /** The page shows only the sample's exercise, whose hint is the chapter's only one. */
  onlyTheSample?: boolean;
  /** The reader checks answers but never marks a right one passed. */
  neverPasses?: boolean;
  /** The page shows no exercise at all. */
  noExercises?: boolean;
}

/**
 * A reader screen as the markup contract describes it, with the sample book's exercise, another
 * exercise (still open once the first has passed) with a hint to ask for, and a prediction, which answers clicks the way the reader does and writes what the learner
 * did into a stand-in for the profile's database file.
 */
function readerPage(options: ReaderOptions = {}) {
  const attempts: FileAttempt[] = [];
  const records: FileRecords = { predictions: [], hints: [], file: '/data/profiles/self-test.sqlite3' };
  document.body.innerHTML = `
    <nav aria-label="Contents"><a href="#/01-distance-and-time">1</a><a href="#/02-average-speed">2</a><a href="#/x/y">not a chapter</a></nav>
    <main><article class="fenn-chapter"><h1>Distance and time</h1></article></main>`;
  const article = document.querySelector('article')!;
  const showChapter2 = () => {
    article.innerHTML = `
      <h1>Average speed</h1>
      <p><span class="katex">v</span></p>
      ${
        options.noExercises
          ? ''
          : `<section id="exercise-runner-speed">
        <div data-exercise-id="runner-speed" data-state="open" data-variant="0">
          <form>
            <div data-part="speed"><input id="runner-speed-speed" /><span class="fenn-ans-preview"></span></div>
            <div class="fenn-ex-actions"><button type="submit">Check answer</button><button type="button">Hint</button></div>
          </form>
        </div>
      </section>
      ${
        options.onlyTheSample
          ? ''
          : `<section id="exercise-other">
        <div data-exercise-id="other" data-state="open" data-variant="0">
          <div class="fenn-ex-actions"><button type="button">Hint</button></div>
        </div>
      </section>`
      }`
      }
      <section id="explore-guess">
        <div class="fenn-predict" data-committed="false">
          <input id="guess-number" /><button class="fenn-predict-commit" type="button">Commit prediction</button>
        </div>
      </section>`;
    const exercise = article.querySelector<HTMLElement>('[data-exercise-id]');
    const input = article.querySelector<HTMLInputElement>('#runner-speed-speed');
    input?.addEventListener('input', () => {
      article.querySelector('.fenn-ans-preview')!.textContent = input.value;
    });
    article.querySelector('form')?.addEventListener('submit', (event) => {
      event.preventDefault();
      const prepared = prepareVariant(book.exercises.get('runner-speed')!, { bookId: book.bookId, variant: 0 });
      const verdict = checkSubmission(prepared, { speed: input!.value });
      const passed = verdict.status === 'pass' && !options.neverPasses;
      setTimeout(() => {
        if (passed) exercise!.setAttribute('data-state', 'passed');
        const line = document.createElement('p');
        line.className = 'fenn-verdict';
        line.setAttribute('data-status', verdict.status);
        exercise!.append(line);
        attempts.push({
          exerciseId: 'runner-speed',
          variant: 0,
          status: verdict.status,
          ts: Date.now(),
          file: records.file,
        });
      }, 30);
    });
    for (const button of [...article.querySelectorAll('button')].filter((b) => b.textContent === 'Hint')) {
      button.addEventListener('click', () => {
        const owner = button.closest('[data-exercise-id]')!;
        const hint = document.createElement('div');
        hint.className = 'fenn-hint';
        hint.setAttribute('data-hint-reason', 'request');
        owner.append(hint);
        records.hints.push({ exerciseId: owner.getAttribute('data-exercise-id')!, ts: Date.now(), requested: true });
      });
    }
    article.querySelector('.fenn-predict-commit')!.addEventListener('click', () => {
      const prediction = article.querySelector('.fenn-predict')!;
      prediction.setAttribute('data-committed', 'true');
      prediction.insertAdjacentHTML(
        'beforeend',
        '<div class="fenn-predict-result"><p class="fenn-predict-compare">You said 1; the figure shows 5.</p></div>',
      );
      records.predictions.push({ exploreId: 'guess', ts: Date.now() });
    });
  };
  window.addEventListener('hashchange', () => {
    if (window.location.hash === '#/02-average-speed') showChapter2();
  });
  return { attempts, records, showChapter2 };
}

function checksFor(page: ReturnType<typeof readerPage>, kept: KeptFacts = {}) {
  const timings: Record<string, number> = {};
  const checks = readerChecks({
    win: window as unknown as Window,
    book: () => book,
    kept,
    timings,
    launchedAtMs: Date.now() - 1000,
    readProgress: async () => page.attempts.map((a) => ({ ...a })),
    readRecords: async () => structuredClone(page.records),
  });
  return { checks, kept, timings };
}

describe('readerChecks on a page that keeps the markup contract', () => {
  it('answers, commits, asks for a hint, finds each in the file, and reads each back after the reload', async () => {
    const page = readerPage();
    page.showChapter2();
    const { checks, kept, timings } = checksFor(page);
    const first = await runChecks(checks.firstPass.slice(1), null);
    expect(first.checks.map((c) => [c.name, c.ok, c.error])).toEqual([
      ['chapter-1-interactive', true, undefined],
      ['exercise-pass', true, undefined],
      ['progress-written', true, undefined],
      ['prediction-committed', true, undefined],
      ['hint-requested', true, undefined],
    ]);
    expect(first.checks[1].detail).toMatchObject({ exercise: 'runner-speed', variant: 0, parts: 1 });
    expect(first.checks[2].detail).toMatchObject({ exercise: 'runner-speed', attempts: 1, file: page.records.file });
    expect(kept).toMatchObject({
      exercise: { id: 'runner-speed', variant: 0 },
      prediction: { anchor: 'explore-guess' },
      hint: { id: 'other' },
    });
    expect(timings.launchToChapter1InteractiveMs).toBeGreaterThanOrEqual(1000);

    // The reloaded page shows what was kept; the second pass reads it back.
    const second = await runChecks(checksFor(page, JSON.parse(JSON.stringify(kept))).checks.secondPass, null);
    expect(second.checks.map((c) => [c.name, c.ok, c.error])).toEqual([
      ['progress-read-back', true, undefined],
      ['prediction-read-back', true, undefined],
      ['hint-read-back', true, undefined],
    ]);
    expect(second.checks[1].detail).toEqual({ anchor: 'explore-guess', shown: 'You said 1; the figure shows 5.' });
  });

  it('fails an exercise the reader checked but did not pass, and then the file check too', async () => {
    const page = readerPage({ neverPasses: true });
    page.showChapter2();
    const run = await runChecks(checksFor(page).checks.firstPass.slice(2, 4), null);
    expect(run.checks[0].error).toBe('exercise runner-speed did not pass with the right answers (state open, checked)');
    expect(run.checks[1].error).toBe(
      'not checked: exercise runner-speed did not pass (see exercise-pass), so there is no pass to find in the file',
    );
  });

  it('lets hint-requested skip when the only exercise with a hint is the one just passed', async () => {
    const page = readerPage({ onlyTheSample: true });
    page.showChapter2();
    const run = await runChecks(checksFor(page).checks.firstPass.slice(2, 6), null);
    expect(run.checks.map((c) => [c.name, c.ok, c.skipped ?? false])).toEqual([
      ['exercise-pass', true, false],
      ['progress-written', true, false],
      ['prediction-committed', true, false],
      ['hint-requested', true, true],
    ]);
  });

  it('turns a skip into a failure when the book has what the page does not show', async () => {
    const page = readerPage({ noExercises: true });
    page.showChapter2();
    const run = await runChecks([checksFor(page).checks.firstPass[2]], null);
    expect(run.checks[0].error).toBe(
      "skipped (the chapter checked has no exercise answered in text fields), but the chapter checked has 1 exercise answered in fields: the reader's markup may have changed",
    );
  });

  it('skips the read-backs when nothing was kept before the reload', async () => {
    const run = await runChecks(checksFor(readerPage()).checks.secondPass, null);
    expect(run.checks.map((c) => c.detail)).toEqual([
      { reason: 'no exercise was passed before the reload' },
      { reason: 'no prediction was committed before the reload' },
      { reason: 'no hint was asked for before the reload' },
    ]);
  });

  it('opens the first chapter with exercises through the contents, then finds its math unstyled', async () => {
    const page = readerPage();
    const { checks, kept } = checksFor(page);
    const run = await runChecks([checks.firstPass[0]], null);
    expect(kept.chapter1).toBe('Average speed');
    expect(run.checks[0].error).toMatch(/^KaTeX's stylesheet is not applied \(font-family/);
  });
});
