// @vitest-environment happy-dom
// Draws a long chapter to DOM and prints the time beside KaTeX alone on the same formulas (the
// anchor). One run in the suite; for figures: FENN_BENCH_RUNS=9 npx vitest run reader/render/bench
import { describe, expect, it } from 'vitest';
import { render } from 'preact';
import { act } from '@testing-library/preact';
import { ChapterView, FIRST_BLOCKS } from '../../pages/chapter-view';
import { buildOutlines } from '../../pages/outlines';
import { walk } from '../../package/content';
import { MathCache, pageMath } from '../math';
import { FIRST_FORMULAS } from '../math-deferral';
import { longChapter } from './long-chapter';

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

describe('long chapter benchmark', () => {
  it('draws 300 blocks with 200 formulas, the first screen first and typeset at once', async () => {
    const chapter = longChapter(300, 200);
    const formulas: { tex: string; display: boolean }[] = [];
    walk(chapter.children, (n) => {
      if (n.type === 'inlineMath' || n.type === 'math')
        formulas.push({ tex: String(n.value), display: n.type === 'math' });
    });
    const typeset: number[] = [];
    const drawn: number[] = [];
    const whole: number[] = [];
    const runs = Number(process.env.FENN_BENCH_RUNS ?? 1);
    for (let run = 0; run < runs; run++) {
      const cache = new MathCache();
      let t = performance.now();
      for (const f of formulas) cache.render(f.tex, f.display);
      typeset.push(performance.now() - t);
      // A fresh page cache, so that the draw typesets its first screen itself.
      const fresh = new MathCache();
      Object.assign(pageMath, { entries: (fresh as unknown as { entries: unknown }).entries });
      const host = document.createElement('div');
      const outline = buildOutlines([chapter], ['review', 'progress'], undefined, undefined, 1)[0];
      t = performance.now();
      render(<ChapterView outline={outline} />, host);
      drawn.push(performance.now() - t);
      expect(chapter.children).toHaveLength(300);
      // The first screen's blocks come first, every formula in them typeset.
      const article = host.querySelector('.fenn-chapter')!;
      expect(article.children).toHaveLength(FIRST_BLOCKS);
      const first = host.querySelectorAll('.fenn-math').length;
      expect(first).toBeLessThanOrEqual(FIRST_FORMULAS);
      expect(host.querySelectorAll('.fenn-math .katex')).toHaveLength(first);
      // Then the rest, part by part, after the first paint.
      while (article.children.length < 300) await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
      whole.push(performance.now() - t);
      expect(host.querySelectorAll('.fenn-math')).toHaveLength(200);
      render(null, host);
    }
    console.log(
      `long chapter in happy-dom (${runs} runs): first part drawn median ${median(drawn).toFixed(1)} ms; whole chapter drawn median ${median(whole).toFixed(1)} ms; KaTeX alone on all 200 formulas median ${median(typeset).toFixed(1)} ms`,
    );
    // Timed, not bounded: a loaded machine may take many times longer than the figures above.
  }, 60_000);
});
