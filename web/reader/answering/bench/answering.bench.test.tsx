// @vitest-environment happy-dom
// Answering latency in happy-dom over the real reader session: a keypress until the preview is
// on the page, and a submission until its verdict line is on the page, beside the anchors (the
// session's own preview and submit without a screen). One round in the suite; for figures:
// FENN_BENCH_RUNS=50 npx vitest run reader/answering/bench
import { describe, expect, it } from 'vitest';
import { act, render } from '@testing-library/preact';
import { MemoryStore } from '../../../records/store';
import type { ContentNode } from '../../package/content';
import { DEFAULT_RENDER_ENV, RenderContext, withEnv } from '../../render/context';
import { ReaderSession } from '../../session';
import { ExerciseCard } from '../exercise-card';

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const para = (value: string): ContentNode => ({ type: 'paragraph', children: [{ type: 'text', value }] });

/** An expression exercise, the kind whose preview does the most work. */
const EXERCISE: ContentNode = {
  type: 'fenn:exercise',
  id: 'x1',
  working: 'off',
  children: [
    para('Expand (x + 1)^2.'),
    {
      type: 'fenn:answer',
      id: 'p',
      answerType: 'expression',
      expect: '(x + 1)^2',
      mistakes: [],
      options: { free: 'x' },
    },
  ],
};

async function until(test: () => boolean): Promise<void> {
  for (let i = 0; i < 10_000 && !test(); i++) await act(async () => void (await Promise.resolve()));
  if (!test()) throw new Error('never happened');
}

describe('answering latency', () => {
  it('previews a keypress and paints a verdict', async () => {
    const runs = Number(process.env.FENN_BENCH_RUNS ?? 1);
    const store = new MemoryStore();
    let now = 1_700_000_000_000;
    const session = await ReaderSession.open({
      bookId: 'bench',
      version: '1',
      graph: { concepts: {} },
      chapters: [{ file: 'one', children: [EXERCISE] }],
      store,
      clock: () => now,
      graders: {},
      codeGraders: {},
    });
    const env = withEnv(DEFAULT_RENDER_ENV, { session: { session, backend: 'memory', now: () => now, inApp: true } });
    const view = render(
      <RenderContext.Provider value={env}>
        <ExerciseCard node={EXERCISE} session={env.session} />
      </RenderContext.Provider>,
    );
    const input = () => view.container.querySelector('#exercise-x1-p-input') as HTMLInputElement;
    const preview = () => view.container.querySelector('#exercise-x1-p-preview')!;
    const verdict = () => view.container.querySelector('#exercise-x1-p-verdict');
    const keyToPreview: number[] = [];
    const submitToVerdict: number[] = [];
    const previewAnchor: number[] = [];
    const submitAnchor: number[] = [];
    for (let run = 0; run < runs; run++) {
      const typed = `x^2 + 2x + ${run + 2}`;
      let t = performance.now();
      session.preview('x1', 'p', typed);
      previewAnchor.push(performance.now() - t);

      t = performance.now();
      await act(async () => {
        input().value = typed;
        input().dispatchEvent(new Event('input', { bubbles: true }));
      });
      await until(() => preview().textContent!.startsWith('Reads as'));
      keyToPreview.push(performance.now() - t);

      // The typed text differs from the last answer, so any verdict shown is stale until the new one comes.
      now += 1000;
      t = performance.now();
      await act(
        async () => void view.container.querySelector('form')!.dispatchEvent(new Event('submit', { cancelable: true })),
      );
      await until(() => verdict() !== null && !verdict()!.classList.contains('fenn-verdict--stale'));
      submitToVerdict.push(performance.now() - t);

      now += 1000;
      t = performance.now();
      await session.submit('x1', { p: typed });
      submitAnchor.push(performance.now() - t);
    }
    expect(verdict()).not.toBeNull();
    const row = (name: string, xs: number[]) => `| ${name} | ${median(xs).toFixed(2)} ms |`;
    console.log(
      [
        `answering latency in happy-dom, median of ${runs}:`,
        row('keypress → preview on the page (a reading shows at once)', keyToPreview),
        row("anchor: the session's preview alone", previewAnchor),
        row('submit → verdict line on the page', submitToVerdict),
        row("anchor: the session's submit alone (memory store)", submitAnchor),
      ].join('\n'),
    );
  }, 120_000);
});
