// @vitest-environment happy-dom
// Opening a review copy in happy-dom: the reader screen mounted on a book of three chapters with
// the review mode beside it (a record of 500 threads), until the review panel is on the page and
// its highlights' frame has run, beside the anchor: the same book opened without its record, until
// its chapter is on the page and a frame has run. The two alternate in one run. One round in the
// suite; for figures: FENN_BENCH_RUNS=21 npx vitest run review-mode/bench
import { cleanup, render } from '@testing-library/preact';
import { beforeEach, describe, expect, it } from 'vitest';
import { ReaderScreen } from '../../shell/reader-screen';
import { mountReview } from '../review-mode';
import { MemoryStorage } from '../test-fixtures';
import { BENCH_THREADS, benchBook as book, benchRecordText } from './review-book';

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const frame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

async function until(test: () => boolean): Promise<void> {
  const end = performance.now() + 20_000;
  while (!test() && performance.now() < end) await new Promise((resolve) => setTimeout(resolve, 0));
  if (!test()) throw new Error(`never happened: ${document.getElementById('fenn-review')?.outerHTML.slice(0, 400)}`);
}

const chapterShown = () => document.querySelector('main#main h1')?.textContent === 'Chapter 1';
const panelThreads = () => document.querySelectorAll('#fenn-rv-panel [data-rv-thread]').length;

/** Opens the book, with its record or without, until the screen is painted; gives the milliseconds. */
async function open(raw: string | undefined): Promise<number> {
  history.replaceState(null, '', '/index.html#/motion');
  const opened = book();
  const t = performance.now();
  render(<ReaderScreen opened={opened} />);
  // Mounted as the app root does, once the book is on the screen.
  const unmount =
    raw === undefined
      ? undefined
      : mountReview({ raw, book: opened, language: 'en', profile: 'bench', storage: new MemoryStorage() });
  await until(chapterShown);
  if (raw !== undefined)
    await until(() => document.querySelector('.fenn-rv[data-review-ready]') !== null && panelThreads() > 0);
  await frame();
  const took = performance.now() - t;
  unmount?.();
  cleanup();
  localStorage.clear();
  return took;
}

describe('opening a review copy', () => {
  // A wide window, where the panel is docked beside the chapter and open from the start.
  beforeEach(() => {
    window.matchMedia = ((query: string) => ({
      matches: query.includes('1100'),
      media: query,
      addEventListener() {},
      removeEventListener() {},
    })) as unknown as typeof window.matchMedia;
  });

  it('paints the panel of 500 threads beside the same book opened without its record', async () => {
    const runs = Number(process.env.FENN_BENCH_RUNS ?? 1);
    const raw = benchRecordText();
    // One of each first, so that modules and styles are loaded before anything is timed.
    await open(undefined);
    await open(raw);
    const plain: number[] = [];
    const reviewed: number[] = [];
    let shown = 0;
    for (let run = 0; run < runs; run++) {
      const first = run % 2 === 0;
      if (first) plain.push(await open(undefined));
      reviewed.push(await open(raw));
      if (!first) plain.push(await open(undefined));
    }
    // The panel lists the threads of the chapter shown.
    history.replaceState(null, '', '/index.html#/motion');
    render(<ReaderScreen opened={book()} />);
    const off = mountReview({ raw, book: book(), language: 'en', profile: 'bench', storage: new MemoryStorage() });
    await until(() => panelThreads() > 0);
    shown = panelThreads();
    off();
    cleanup();
    expect(shown).toBeGreaterThan(0);
    const ratio = median(reviewed) / median(plain);
    console.log(
      [
        `opening a review copy in happy-dom, median of ${runs} (${shown} threads listed for the chapter shown):`,
        `| review copy, ${BENCH_THREADS} threads: open → panel painted | ${median(reviewed).toFixed(1)} ms |`,
        `| anchor: the same book without its record: open → chapter painted | ${median(plain).toFixed(1)} ms |`,
        `| ratio (target ≤ 1.3×) | ${ratio.toFixed(2)}× |`,
      ].join('\n'),
    );
  }, 600_000);
});
