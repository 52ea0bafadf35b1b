// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import type { ContentNode } from '../reader/package/content';
import { chapterStats, type BookFacts } from './book-facts';
import { putCode } from './code-editor';
import { pythonChecks, RUNAWAY_CODE } from './python-checks';
import { SelfTestFailure } from './results';
import { runChecks } from './run-checks';

afterEach(() => {
  document.body.innerHTML = '';
});

/** An editor that takes a paste the way the page's code editor does: the pasted text replaces all. */
function editorHtml(code: string): string {
  return `<div class="cm-content" contenteditable="true">${code
    .split('\n')
    .map((l) => `<div class="cm-line">${l}</div>`)
    .join('')}</div>`;
}

function acceptPastes(root: ParentNode): void {
  for (const editor of root.querySelectorAll<HTMLElement>('.cm-content')) {
    editor.addEventListener('paste', (event) => {
      const text = (event as ClipboardEvent).clipboardData?.getData('text/plain') ?? '';
      editor.innerHTML = text
        .split('\n')
        .map((l) => `<div class="cm-line">${l}</div>`)
        .join('');
    });
  }
}

const code = (root: Element) => [...root.querySelectorAll('.cm-line')].map((l) => l.textContent).join('\n');

/** A code cell that runs its code, loops on the runaway program until stopped, and fails on `raise`. */
function cellPage() {
  document.body.innerHTML = `<main><h1>Loops</h1><section data-block="cell"><div class="fenn-cell" data-runs="0">
    ${editorHtml('print(1)')}<button data-action="run">Run</button></div></section></main>`;
  const cell = document.querySelector<HTMLElement>('.fenn-cell')!;
  acceptPastes(cell);
  cell.querySelector('[data-action="run"]')!.addEventListener('click', () => {
    if (code(cell) === RUNAWAY_CODE) {
      cell.setAttribute('data-run-status', 'running');
      const stop = document.createElement('button');
      stop.setAttribute('data-action', 'stop');
      stop.addEventListener('click', () => {
        cell.setAttribute('data-run-status', 'stopped');
        stop.remove();
      });
      cell.append(stop);
      return;
    }
    setTimeout(() => {
      const failed = code(cell).includes('raise');
      cell.setAttribute('data-run-status', failed ? 'error' : 'ok');
      if (failed) cell.insertAdjacentHTML('beforeend', '<pre class="fenn-output-error">ValueError: no</pre>');
      cell.setAttribute('data-runs', String(Number(cell.getAttribute('data-runs')) + 1));
    }, 20);
  });
  return cell;
}

const exercise: ContentNode = {
  type: 'fenn:exercise',
  id: 'sum',
  grader: 'graders/sum.py::grade',
  children: [
    { type: 'fenn:solution', language: 'python', code: 'def total(xs):\n    return sum(xs) + {{a}}' },
    { type: 'fenn:wrong', mistake: 'off-by-one', code: 'def total(xs):\n    return 0' },
  ],
};

/** A code exercise graded by comparing with its solution (with a = 3); the wrong program gets its mistake. */
function exercisePage(options: { solutionFails?: boolean; locked?: boolean } = {}) {
  document.body.innerHTML = `<main><div data-exercise-id="sum" data-kind="code" data-state="${options.locked ? 'locked' : 'open'}" data-variant="0" data-checks="0">
    <div class="fenn-codeblock">${editorHtml('')}</div><button data-action="check">Check code</button></div></main>`;
  const el = document.querySelector<HTMLElement>('[data-exercise-id]')!;
  acceptPastes(el);
  el.querySelector('[data-action="check"]')!.addEventListener('click', () => {
    const right = code(el) === 'def total(xs):\n    return sum(xs) + 3' && !options.solutionFails;
    el.querySelector('.fenn-verdict')?.remove();
    el.insertAdjacentHTML(
      'beforeend',
      `<p class="fenn-verdict" data-status="${right ? 'pass' : 'fail'}" ${right ? '' : 'data-code="off-by-one"'}>verdict</p>`,
    );
    if (right) el.setAttribute('data-state', 'passed');
    el.setAttribute('data-checks', String(Number(el.getAttribute('data-checks')) + 1));
  });
}

function checks() {
  const book = {
    bookId: 'b',
    exercises: new Map([['sum', exercise]]),
    review: false,
    chapters: [],
    firstChapter: chapterStats(0, []),
    codeChapter: { ...chapterStats(0, []), cells: 1, gradedCodeExercises: 1 },
  } as BookFacts;
  const timings: Record<string, number> = {};
  const kept = {};
  const list = pythonChecks({
    win: window as unknown as Window,
    platform: 'linux',
    book: () => book,
    kept,
    timings,
    pythonMs: 5000,
    fillCode: async (_node, _book, _variant, text) => text.replace('{{a}}', '3'),
  });
  return { list, timings, kept };
}

describe('putCode', () => {
  it('pastes the code without its final line feed', async () => {
    document.body.innerHTML = editorHtml('old');
    acceptPastes(document.body);
    const editor = document.querySelector<HTMLElement>('.cm-content')!;
    await putCode(editor, 'a = 1\nb = 2\n', 'linux');
    expect(code(document.body)).toBe('a = 1\nb = 2');
  });

  it('fails with what it wanted and what the editor shows when nothing takes the code', async () => {
    document.body.innerHTML = editorHtml('old');
    const editor = document.querySelector<HTMLElement>('.cm-content')!;
    const failure = (await putCode(editor, 'new', 'linux').catch((e: unknown) => e)) as SelfTestFailure;
    expect(failure.message).toBe('could not put the code into the editor');
    expect(failure.detail).toEqual({ want: 'new', got: 'old' });
  });
});

describe('pythonChecks', () => {
  it('runs the cell, stops the runaway loop, runs the cell again with its own code', async () => {
    const cell = cellPage();
    const { list, timings, kept } = checks();
    const run = await runChecks(list.slice(0, 2), null);
    expect(run.checks.map((c) => [c.name, c.ok, c.error])).toEqual([
      ['python-cell', true, undefined],
      ['python-stop', true, undefined],
    ]);
    expect(run.checks[0].detail).toMatchObject({ chapter: 'Loops', status: 'ok', drawing: null });
    expect(run.checks[1].detail).toMatchObject({ runsBefore: 1 });
    expect(code(cell)).toBe('print(1)');
    expect(cell.getAttribute('data-runs')).toBe('2');
    expect(kept).toEqual({ codeChapter: 'Loops' });
    expect(Object.keys(timings)).toEqual(
      expect.arrayContaining(['runClickToPythonResultMs', 'chapterOpenToPythonResultMs', 'stopMs']),
    );
  });

  it('fails a cell that ran with an error, quoting its output', async () => {
    const cell = cellPage();
    cell.querySelector('.cm-line')!.textContent = 'raise ValueError("no")';
    const run = await runChecks(checks().list.slice(0, 1), null);
    expect(run.checks[0].error).toBe('the cell ran with status error: ValueError: no');
  });

  it('grades the declared wrong program as its mistake and the solution as a pass', async () => {
    exercisePage();
    const run = await runChecks(checks().list.slice(2), null);
    expect(run.checks[0]).toMatchObject({
      ok: true,
      detail: {
        exercise: 'sum',
        failing: { status: 'fail', code: 'off-by-one' },
        solution: { status: 'pass', code: null },
      },
    });
  });

  it.each<[{ solutionFails?: boolean; locked?: boolean }, string | undefined]>([
    [{ solutionFails: true }, "the book's solution to sum did not pass (state open, verdict fail/off-by-one)"],
    [{ locked: true }, undefined],
  ])('code-exercise-graded on %o', async (options, error) => {
    exercisePage(options);
    const run = await runChecks(checks().list.slice(2), null);
    expect(run.checks[0].error).toBe(error);
    if (options.locked)
      expect(run.checks[0].detail).toEqual({
        reason:
          'every code exercise of this chapter is locked until an earlier checkpoint is passed (1 with a worked solution)',
        locked: true,
      });
  });

  it('guards a cell check that finds no cell although the book has one', async () => {
    document.body.innerHTML = '<main><h1>Nothing here</h1></main>';
    const run = await runChecks(checks().list.slice(0, 1), null);
    expect(run.checks[0].error).toBe(
      "skipped (no chapter of this book has a code cell), but chapter 1 has 1 code cell: the reader's markup may have changed",
    );
  });
});
