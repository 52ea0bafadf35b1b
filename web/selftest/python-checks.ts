// The second pass's checks of Python in the page: a code cell runs, a runaway cell stops and runs
// again, and a code exercise is graded: its declared wrong program fails with its mistake, the
// book's worked solution passes.
import type { BookFacts } from './book-facts';
import { putCode, editorCode } from './code-editor';
import { guardedCheck } from './guarded-check';
import { GUARD_EXPECTATIONS } from './guard-expectations';
import type { KeptFacts } from './kept-facts';
import {
  chapterHeading,
  contentsChapterLinks,
  enabled,
  exerciseElement,
  fillPrediction,
  mainElement,
} from './page-actions';
import { pollUntil } from './poll';
import { SelfTestFailure, SelfTestSkip, type Check } from './results';
import type { ContentNode } from '../reader/package/content';

/** How long a Python step may take by default: the first run starts the interpreter. */
export const PYTHON_MS = 60_000;
/** The loop the stop check runs. */
export const RUNAWAY_CODE = 'while True: pass';

/** What the Python checks use: the page, the platform (for the select-all key), the book's facts and the run's timings. */
export interface PythonCheckContext {
  win: Window;
  platform: string;
  book: () => BookFacts | undefined;
  kept: KeptFacts;
  timings: Record<string, number>;
  launchedAtMs?: number;
  pythonMs?: number;
  /** An exercise variant's drawn values put into its code; the reader's own by default. */
  fillCode?: (exercise: ContentNode, bookId: string, variant: number, code: string) => Promise<string>;
}

const CELL = '[data-block="cell"] .fenn-cell';
const wait = (win: Window, ms: number) => new Promise<void>((resolve) => win.setTimeout(resolve, ms));
const runs = (cell: Element) => Number(cell.getAttribute('data-runs') ?? '0');

const defaultFill: NonNullable<PythonCheckContext['fillCode']> = async (exercise, bookId, variant, code) => {
  const [{ prepareVariant }, { fillPlaceholders }] = await Promise.all([
    import('../reader/answers'),
    import('../reader/answers/placeholders'),
  ]);
  return fillPlaceholders(code, prepareVariant(exercise, { bookId, variant }).drawn);
};

function children(node: ContentNode, type: string): ContentNode[] {
  return (Array.isArray(node.children) ? node.children : []).filter((c) => c?.type === type);
}

function codeOf(node: ContentNode | undefined): string | undefined {
  return typeof node?.code === 'string' && node.code.trim() !== '' ? node.code : undefined;
}

/** `python-cell`, `python-stop` and `code-exercise-graded`, in that order. */
export function pythonChecks(context: PythonCheckContext): Check[] {
  const { win, kept } = context;
  const doc = win.document;
  const limit = context.pythonMs ?? PYTHON_MS;
  const root = doc.documentElement;
  let cell: HTMLElement | null = null;
  const guarded = (name: string, run: () => Promise<unknown>): Check => ({
    name,
    run: guardedCheck(run, () => {
      const book = context.book();
      return book ? GUARD_EXPECTATIONS[name](book) : null;
    }),
  });
  const firstCell = () => mainElement(doc)?.querySelector<HTMLElement>(CELL) ?? null;

  const commitPredictions = async (block: Element) => {
    for (let round = 0; round < 8; round += 1) {
      const open = block.querySelector('.fenn-predict[data-committed="false"]');
      if (!open) return;
      fillPrediction(open);
      await wait(win, 150);
      open.querySelector<HTMLButtonElement>('.fenn-predict-commit')?.click();
      await wait(win, 300);
    }
  };

  const pythonCell = guarded('python-cell', async () => {
    let chapterOpenedAt = win.performance.now();
    if (!firstCell()) {
      for (const link of contentsChapterLinks(doc)) {
        if (link.getAttribute('aria-current') === 'page') continue;
        const before = win.location.hash;
        link.click();
        chapterOpenedAt = win.performance.now();
        try {
          await pollUntil('the chapter to change', () => (win.location.hash !== before ? true : null), 3000);
          await pollUntil('a code cell', firstCell, 1500);
          break;
        } catch {
          // This chapter shows no cell: try the next.
        }
      }
    }
    cell = firstCell();
    if (!cell) return new SelfTestSkip({ reason: 'no chapter of this book has a code cell' });
    const chapter = chapterHeading(doc);
    if (chapter) kept.codeChapter = chapter;
    const run = cell.querySelector<HTMLElement>('[data-action="run"]');
    if (!run) throw new SelfTestFailure('the cell has no [data-action="run"] button');
    await commitPredictions(cell.closest('[data-block="cell"]') ?? cell);
    const target = cell;
    const button = await pollUntil(
      'Run to be enabled',
      () => {
        const b = target.querySelector('[data-action="run"]');
        return enabled(b) ? b : null;
      },
      limit,
    );
    const before = runs(target);
    const clicked = win.performance.now();
    button.click();
    await pollUntil("the cell's result (data-runs)", () => (runs(target) > before ? true : null), limit);
    const now = win.performance.now();
    const runClickToPythonResultMs = Math.round(now - clicked);
    const chapterOpenToPythonResultMs = Math.round(now - chapterOpenedAt);
    context.timings.runClickToPythonResultMs = runClickToPythonResultMs;
    context.timings.chapterOpenToPythonResultMs = chapterOpenToPythonResultMs;
    if (context.launchedAtMs !== undefined)
      context.timings.launchToFirstPythonResultMs = Math.round(Date.now() - context.launchedAtMs);
    const status = target.getAttribute('data-run-status');
    if (status !== 'ok') {
      const output = target.querySelector('.fenn-output-error')?.textContent?.slice(0, 300);
      throw new SelfTestFailure(`the cell ran with status ${status}${output ? `: ${output}` : ''}`, {
        chapter,
        status,
        python: root.getAttribute('data-python'),
        pythonStop: root.getAttribute('data-python-stop'),
        pythonError: root.getAttribute('data-python-error'),
        chapterOpenToPythonResultMs,
        runClickToPythonResultMs,
      });
    }
    let drawing: { svgPaths: number } | null = null;
    if (/turtle/i.test(target.textContent ?? '') || target.querySelector('[data-turtle], .fenn-turtle')) {
      const paths = await pollUntil(
        'the drawing (an SVG path)',
        () => {
          const n = target.querySelectorAll('[data-turtle] svg path, .fenn-turtle svg path').length;
          return n > 0 ? n : null;
        },
        5000,
      );
      drawing = { svgPaths: paths };
    }
    return { chapter, status, drawing, runClickToPythonResultMs };
  });

  const pythonStop = guarded('python-stop', async () => {
    const target = cell;
    if (!target) return new SelfTestSkip({ reason: 'no code cell ran' });
    const editor = await pollUntil(
      "the cell's editor",
      () => target.querySelector<HTMLElement>('.cm-content[contenteditable="true"]'),
      15_000,
    );
    const kept = editorCode(editor);
    const status = () => target.getAttribute('data-run-status');
    await putCode(editor, RUNAWAY_CODE, context.platform);
    const runsBefore = runs(target);
    target.querySelector<HTMLElement>('[data-action="run"]')?.click();
    await pollUntil('the loop to be running', () => (status() === 'running' ? true : null), 10_000);
    await wait(win, 300);
    const stop = await pollUntil(
      'the Stop button',
      () => target.querySelector<HTMLElement>('[data-action="stop"]'),
      5000,
    );
    const stopClicked = win.performance.now();
    stop.click();
    // Without shared memory a stop restarts Python and replays the earlier cells: a whole boot.
    await pollUntil('the run to stop', () => (status() === 'stopped' ? true : null), limit);
    const stopMs = Math.round(win.performance.now() - stopClicked);
    context.timings.stopMs = stopMs;
    await putCode(editor, kept, context.platform);
    const again = await pollUntil(
      'Run to be back',
      () => {
        const b = target.querySelector('[data-action="run"]');
        return enabled(b) ? b : null;
      },
      limit,
    );
    const stoppedRuns = runs(target);
    const rerunClicked = win.performance.now();
    again.click();
    await pollUntil('the cell to run again', () => (runs(target) > stoppedRuns ? true : null), limit);
    if (status() !== 'ok') throw new SelfTestFailure(`after Stop, the cell ran with status ${status()}`);
    return {
      how: root.getAttribute('data-python-stop'),
      stopMs,
      runsBefore,
      rerunAfterStopMs: Math.round(win.performance.now() - rerunClicked),
    };
  });

  const codeExerciseGraded = guarded('code-exercise-graded', async () => {
    const book = context.book();
    if (!book) throw new SelfTestFailure('the book facts are missing (book-read did not run)');
    const candidates = [
      ...(mainElement(doc)?.querySelectorAll<HTMLElement>('[data-exercise-id][data-kind="code"]') ?? []),
    ]
      .map((el) => ({ el, node: book.exercises.get(el.getAttribute('data-exercise-id') ?? '') }))
      .filter(({ node }) => node?.grader !== undefined && codeOf(children(node, 'fenn:solution')[0]) !== undefined);
    if (candidates.length === 0)
      return new SelfTestSkip({ reason: 'this chapter has no code exercise with a worked solution' });
    const open = candidates.find(({ el }) => el.getAttribute('data-state') !== 'locked');
    if (!open)
      return new SelfTestSkip({
        reason: `every code exercise of this chapter is locked until an earlier checkpoint is passed (${candidates.length} with a worked solution)`,
        locked: true,
      });
    const id = open.el.getAttribute('data-exercise-id')!;
    const node = open.node!;
    const state = () => exerciseElement(doc, id)?.getAttribute('data-state') ?? null;
    try {
      await pollUntil(`exercise ${id} to be open`, () => (state() === 'open' ? true : null), 10_000);
    } catch {
      throw new SelfTestFailure(`exercise ${id} is ${state()}, not open`);
    }
    const editor = await pollUntil(
      'the code editor',
      () => exerciseElement(doc, id)?.querySelector<HTMLElement>('.fenn-codeblock .cm-content[contenteditable="true"]'),
      15_000,
    );
    if (!exerciseElement(doc, id)?.querySelector('[data-action="check"]'))
      throw new SelfTestFailure(`exercise ${id} has no Check code button`);
    const variant = Number(exerciseElement(doc, id)?.getAttribute('data-variant') ?? '0') || 0;
    const fill = context.fillCode ?? defaultFill;
    const submit = async (code: string) => {
      await putCode(editor, await fill(node, book.bookId, variant, code), context.platform);
      const check = await pollUntil(
        'Check code to be enabled',
        () => {
          const b = exerciseElement(doc, id)?.querySelector('[data-action="check"]');
          return enabled(b) ? b : null;
        },
        limit,
      );
      const checks = () => Number(exerciseElement(doc, id)?.getAttribute('data-checks') ?? '0');
      const before = checks();
      const started = win.performance.now();
      check.click();
      await pollUntil("the grader's verdict (data-checks)", () => (checks() > before ? true : null), limit);
      const verdict = exerciseElement(doc, id)?.querySelector('.fenn-verdict');
      return {
        status: verdict?.getAttribute('data-status') ?? null,
        code: verdict?.getAttribute('data-code') ?? null,
        ms: Math.round(win.performance.now() - started),
      };
    };
    let failing: { status: string | null; code: string | null } | null = null;
    const wrong = children(node, 'fenn:wrong').find((w) => codeOf(w) !== undefined);
    const starter = codeOf(children(node, 'fenn:starter')[0]);
    if (wrong) {
      const graded = await submit(codeOf(wrong)!);
      const mistake = String(wrong.mistake ?? '');
      if (graded.status !== 'fail' || graded.code !== mistake)
        throw new SelfTestFailure(
          `the declared wrong submission "${mistake}" was graded ${graded.status ?? '?'}/${graded.code ?? '-'}, not fail/${mistake}`,
        );
      failing = graded;
      context.timings.firstGradeMs = graded.ms;
    } else if (starter !== undefined) {
      const graded = await submit(starter);
      if (graded.status !== 'fail') throw new SelfTestFailure(`the starter code was graded ${graded.status}, not fail`);
      failing = graded;
      context.timings.firstGradeMs = graded.ms;
    }
    const solution = await submit(codeOf(children(node, 'fenn:solution')[0])!);
    context.timings.gradeSolutionMs = solution.ms;
    try {
      await pollUntil(`exercise ${id} to pass`, () => (state() === 'passed' ? true : null), 5000);
    } catch {
      const el = exerciseElement(doc, id);
      const texts = [
        ...(el?.querySelectorAll('.fenn-verdict, .fenn-ex-feedback, .fenn-output-error, [role="alert"]') ?? []),
      ]
        .slice(0, 4)
        .map((e) => e.textContent?.trim() ?? '');
      throw new SelfTestFailure(
        `the book's solution to ${id} did not pass (state ${state()}, verdict ${solution.status}/${solution.code})`,
        { verdict: solution, texts, python: root.getAttribute('data-python') },
      );
    }
    return {
      exercise: id,
      failing: failing && { status: failing.status, code: failing.code },
      solution: { status: solution.status, code: solution.code },
    };
  });

  return [pythonCell, pythonStop, codeExerciseGraded];
}
