// End to end over the bundled sample book: compiled from its Markdown source, a
// session on a real SQLite file answers every declarative exercise wrongly and rightly,
// a session reopened from the same file reads the same progress and gates back, and the
// code exercise is graded by the book's own grader in real Python.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, expect, it } from 'vitest';
import type { AnswerInput } from '../answers/input';
import { openNodeSqlite } from '../../records/node-sqlite';
import { LearnerStore } from '../../records/store';
import { compileBook, compileInputOf } from '../../source/book';
import { readBookFolder } from '../../source/book-folder';
import { nodeBookFs } from '../../source/node-book-fs';
import { createPythonRuntime } from '../../runtime/python-runtime';
import { nodeWorkerHost, REAL_PYTHON_TEST_MS } from '../../runtime/testing/node-workers';
import { ReaderSession } from './reader-session';
import { TestClock } from './testing/book';

const dir = mkdtempSync(join(tmpdir(), 'fenn-sample-session-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

const root = join(__dirname, '../../../samples/first-steps');
const compiled = async () => compileBook(compileInputOf(await readBookFolder(root, nodeBookFs(root))));

const WRONG: Readonly<
  Record<string, { blank: AnswerInput; unreadable: AnswerInput; wrong: AnswerInput; right: AnswerInput }>
> = {
  'runner-speed': { blank: '', unreadable: '5 kg', wrong: '4 m/s', right: '5 m/s' },
  'cyclist-table': {
    blank: { cells: { d5: '', d12: '' } },
    unreadable: { cells: { d5: '30', d12: '7 2)' } },
    wrong: { cells: { d5: '30', d12: '66' } },
    right: { cells: { d5: '30', d12: '72' } },
  },
  'two-runners': {
    blank: {
      rows: [
        ['', ''],
        ['', ''],
      ],
    },
    unreadable: {
      rows: [
        ['40', '80'],
        ['50', '('],
      ],
    },
    wrong: {
      rows: [
        ['40', '80'],
        ['50', '90'],
      ],
    },
    right: {
      rows: [
        ['40', '80'],
        ['50', '100'],
      ],
    },
  },
  'speed-program': {
    blank: { order: [] },
    unreadable: { order: ['line-9'] },
    wrong: { order: ['line-3', 'line-1', 'line-2', 'line-4'] },
    right: { order: ['line-2', 'line-1', 'line-3', 'line-4'] },
  },
  'walker-point': { blank: '', unreadable: '(6, ', wrong: { x: 3, y: 6 }, right: { x: 6, y: 3.1 } },
  'tortoise-line': { blank: '', unreadable: '5/', wrong: { x: 5, y: 0 }, right: { x: 1.25, y: 0 } },
  'snail-track': {
    blank: '',
    unreadable: { components: ['1', '1', '1', '1', '1', '1', '1', '0', '0', 'x'] },
    wrong: { components: ['1', '1', '1', '1', '0', '0', '0', '0', '0', '0'] },
    right: { components: ['1', '1', '1', '1', '1', '1', '1', '0', '0', '0'] },
  },
};

it('answers every exercise of the sample book and reads the same progress back from the file', async () => {
  const book = await compiled();
  expect(book.diagnostics).toEqual([]);
  const manifest = book.manifest as { id: string; version: string; language: string };
  const path = join(dir, 'profile.sqlite3');
  const clock = new TestClock();
  const open = async () =>
    ReaderSession.open({
      bookId: manifest.id,
      version: manifest.version,
      language: manifest.language,
      graph: book.graph as { concepts: Record<string, { title?: string; requires?: string[] }> },
      chapters: book.chapters,
      store: await LearnerStore.open(openNodeSqlite(path)),
      clock: clock.read,
    });

  const session = await open();
  const all = Object.values(session.snapshot().exercises);
  expect(all.map((e) => [e.id, e.kind])).toEqual([
    ['runner-speed', 'declarative'],
    ['speed-function', 'code'],
    ['cyclist-table', 'declarative'],
    ['two-runners', 'declarative'],
    ['speed-program', 'declarative'],
    ['walker-point', 'declarative'],
    ['tortoise-line', 'declarative'],
    ['snail-track', 'declarative'],
  ]);
  const ids = all.filter((e) => e.kind === 'declarative').map((e) => e.id);
  expect(ids.sort()).toEqual(Object.keys(WRONG).sort());
  for (const id of ids) {
    const exercise = session.snapshot().exercises[id];
    expect(exercise.locked).toBe(false);
    const partId = exercise.parts[0].id;
    const answers = WRONG[id];
    await session.present(id);
    clock.advance(10_000);
    expect((await session.submit(id, { [partId]: answers.blank })).recorded).toBe(false);
    expect((await session.submit(id, { [partId]: answers.unreadable })).recorded).toBe(false);
    expect(await session.submit(id, { [partId]: answers.wrong })).toMatchObject({ recorded: true, status: 'fail' });
    await session.requestHint(id);
    clock.advance(5000);
    const right = await session.submit(id, { [partId]: answers.right });
    expect(right).toMatchObject({ recorded: true, status: 'pass', responseMs: 5000 });
  }
  const done = session.snapshot();
  expect(Object.values(done.gates).map((g) => [g.id, g.passed])).toEqual([['speed-check', true]]);
  expect(done.gates['speed-check'].explanation).toEqual([
    'You have shown that you can work with Distance and time and Average speed.',
  ]);
  expect(Object.values(done.concepts).map((c) => [c.id, c.state])).toEqual([
    ['distance-time', 'learned'],
    ['average-speed', 'learned'],
  ]);

  const reopened = await open();
  const again = reopened.snapshot();
  expect(again.gates).toEqual(done.gates);
  expect(again.concepts).toEqual(done.concepts);
  expect(again.exercises).toEqual(done.exercises);
  expect(reopened.overview(clock.now)).toEqual(session.overview(clock.now));
});

it('grades the code exercise with the book grader on the book data: its wrong program fails with its mistake, its solution passes', async () => {
  const book = await compiled();
  const manifest = book.manifest as { id: string; version: string; language: string };
  const python = createPythonRuntime(await nodeWorkerHost(), {
    prewarm: false,
    limits: { bootTimeoutMs: REAL_PYTHON_TEST_MS },
    data: { 'runs.csv': readFileSync(join(root, 'data/runs.csv')) },
  });
  try {
    const session = await ReaderSession.open({
      bookId: manifest.id,
      version: manifest.version,
      language: manifest.language,
      graph: book.graph as { concepts: Record<string, { title?: string; requires?: string[] }> },
      chapters: book.chapters,
      store: await LearnerStore.open(openNodeSqlite(join(dir, 'code.sqlite3'))),
      clock: new TestClock().read,
      graders: { 'graders/speed.py': readFileSync(join(root, 'graders/speed.py'), 'utf8') },
      codeGraders: { python },
    });
    const exercise = book.chapters[2].children.find((n) => n.type === 'fenn:exercise')!;
    const codeOf = (type: string) =>
      (exercise.children as { type: string; code?: string }[]).find((c) => c.type === type)!.code!;
    const wrong = await session.submitCode('speed-function', codeOf('fenn:wrong'));
    expect(wrong).toMatchObject({ recorded: true, status: 'fail', verdict: { code: 'upside-down' } });
    expect(session.snapshot().exercises['speed-function'].hints.map((h) => h.reason)).toEqual(['mistake']);
    const starter = await session.submitCode('speed-function', codeOf('fenn:starter'));
    expect(starter).toMatchObject({ recorded: true, status: 'fail', verdict: { code: 'wrong-speed' } });
    const right = await session.submitCode('speed-function', codeOf('fenn:solution'));
    expect(right).toMatchObject({ recorded: true, status: 'pass' });
  } finally {
    python.dispose();
  }
}, 600_000);
