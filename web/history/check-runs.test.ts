import { describe, expect, it } from 'vitest';
import { memoryBookFs } from '../source/testing';
import { checkFolder, SOUND_BOOK } from './check-fixtures';
import type { CheckSummary } from './check-runner';
import { exerciseStatuses, previewCheck, selfTestRun } from './check-runs';
import { diagnostic } from './diagnostic';

const CHAPTER = {
  file: 'chapters/01-a.md',
  children: [
    {
      type: 'fenn:exercise',
      id: 'code',
      grader: 'graders/g.py::grade',
      variants: 3,
      position: { start: { line: 3 }, end: { line: 9 } },
    },
    {
      type: 'container',
      children: [{ type: 'fenn:exercise', id: 'plain', position: { start: { line: 12 }, end: { line: 20 } } }],
    },
    {
      type: 'fenn:exercise',
      id: 'skipped',
      grader: 'graders/h.py::grade',
      position: { start: { line: 22 }, end: { line: 30 } },
    },
    { type: 'fenn:exercise', id: 'clean', position: { start: { line: 32 }, end: { line: 40 } } },
  ],
};

describe('exerciseStatuses', () => {
  it('fails an exercise for an error in its grader file, and lists a skipped one with warnings as not graded', async () => {
    const summary = {
      ...(await checkFolder()).summary,
      selfTests: {
        exercises: 0,
        variants: 0,
        checks: 0,
        predictions: 0,
        code: 0,
        codeSkipped: 1,
        notGraded: [{ id: 'skipped', file: 'chapters/01-a.md', line: 22, reason: '--no-python' }],
      },
    } satisfies CheckSummary;
    const diagnostics = [
      diagnostic({
        severity: 'error',
        rule: 'selftest-vars',
        file: 'graders/g.py',
        line: 4,
        message: 'the grader cannot be loaded',
      }),
      diagnostic({
        severity: 'warning',
        rule: 'order-too-short',
        file: 'chapters/01-a.md',
        line: 15,
        message: 'short',
      }),
      diagnostic({
        severity: 'warning',
        rule: 'variants-identical',
        file: 'chapters/01-a.md',
        line: 25,
        message: 'same',
      }),
      diagnostic({ severity: 'warning', rule: 'x', file: 'chapters/02-b.md', line: 35, message: 'another chapter' }),
    ];
    const statuses = exerciseStatuses([CHAPTER], diagnostics, summary);
    expect(statuses.map((s) => [s.id, s.kind, s.variants, s.status, s.diagnostics.length, s.reason])).toEqual([
      ['code', 'code', 3, 'failed', 1, undefined],
      ['plain', 'declarative', 1, 'warnings', 1, undefined],
      ['skipped', 'code', 1, 'not-graded', 1, '--no-python'],
      ['clean', 'declarative', 1, 'passed', 0, undefined],
    ]);
  });
});

describe('the editor runs', () => {
  it('times a full run and lists the exercises; the preview run puts errors first', async () => {
    const files = {
      ...SOUND_BOOK,
      'chapters/old/x.md': '# x',
      'graph.yml': 'concepts:\n  speed: { title: Speed }\n  runner: { title: R }\n',
    };
    const full = await selfTestRun('/book', { fs: memoryBookFs(files), python: false });
    expect(full.ok).toBe(false);
    expect(full.ms).toBeGreaterThanOrEqual(0);
    expect(full.exercises.map((e) => [e.id, e.status])).toEqual([
      ['runner', 'failed'],
      ['walker', 'passed'],
      ['cyclist', 'passed'],
    ]);
    const quick = await previewCheck('/book', { fs: memoryBookFs(files) });
    expect(quick.diagnostics.map((d) => [d.severity, d.rule])).toEqual([
      ['error', 'concept-uncertified'],
      ['error', 'id-duplicate'],
      ['warning', 'concept-few-exercises'],
      ['warning', 'chapter-ignored'],
    ]);
  });
});

describe('the quick check after edits', () => {
  // Each run reuses what the last one found for chapters and blocks that did not change; a
  // finding must come and go with the text that causes it, in the chapter that changed and not
  // in the one beside it.
  const second = (extra: string) =>
    [
      '# Second',
      '',
      'Drag the slider to see the speed change.',
      '',
      '::::{exercise} sprinter',
      ':concepts: speed',
      ':vars: d = randint(50, 60)',
      ':variants: 3',
      '',
      'A sprinter covers {x}`d` m in 10 s. What is her speed? See {numref}`Exercise %s <runner>`.',
      '',
      ':::{answer} number',
      ':id: v',
      ':expect: d/10 * (1 m/s)',
      ':::',
      '',
      ':::{solution}',
      'Divide.',
      ':::',
      '::::',
      '',
      extra,
    ].join('\n');
  const run = async (extra: string, first = SOUND_BOOK['chapters/01-speed.md']) => {
    const files = { ...SOUND_BOOK, 'chapters/01-speed.md': first, 'chapters/02-second.md': second(extra) };
    const result = await previewCheck('/book', { fs: memoryBookFs(files) });
    return result.diagnostics.map((d) => [d.rule, d.file, d.line, d.message]);
  };

  it('reports what each version of the text holds, as a first check of it would', async () => {
    const screen = [
      'print-screen-words',
      'chapters/02-second.md',
      3,
      'the text says "Drag", which a reader of the printed book cannot do',
    ];
    const base = await run('');
    expect(base).toEqual([screen]);
    const broken = await run('The formula $\\color{red}{x}$ is red.');
    // The quick check lists errors first.
    expect(broken).toEqual([
      [
        'print-math',
        'chapters/02-second.md',
        22,
        'the formula $\\color{red}{x}$ cannot be set: \\color is not supported in print math',
      ],
      screen,
    ]);
    expect(await run('')).toEqual(base);
    // The first chapter gains an exercise before "runner": the second chapter's reference now
    // names Exercise 1.2, and its own text is the same as before.
    const moved = SOUND_BOOK['chapters/01-speed.md'].replace(
      '::::{exercise} runner',
      '::::{exercise} jogger\n:concepts: speed\n\nJog.\n\n:::{answer} number\n:id: v\n:expect: 1\n:::\n\n:::{solution}\nOne.\n:::\n::::\n\n::::{exercise} runner',
    );
    expect(await run('', moved)).toEqual(base);
  });
});
