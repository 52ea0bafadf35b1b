// @vitest-environment happy-dom
// The live page beside the text in happy-dom: a changed text of a 300-block chapter compiled as a
// draft by the editor's own operation (book.yml and graph.yml read from the folder, the chapter
// compiled alone and pruned as the preview prunes it) and drawn, beside the anchor: the same
// chapter compiled alone from texts already in memory and drawn. One round in the suite; for
// figures: FENN_BENCH_RUNS=15 npx vitest run editor/bench
import { act, cleanup, render } from '@testing-library/preact';
import { cpSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { compileBook } from '../../source/book';
import { nodeBookFs } from '../../source/node-book-fs';
import type { CompiledChapter } from '../../source/chapter';
import type { SourceGraph } from '../../source/graph-file';
import type { SourceManifest } from '../../source/manifest';
import { render as renderDraft } from '../editor-model';
import { LivePage } from '../live-page';
import { cliGitOps } from '../testing-git';

const SAMPLE = join(__dirname, '..', '..', '..', 'samples', 'first-steps');
const FILE = 'chapters/01-long-chapter.md';

/** A chapter of 300 blocks: headings, paragraphs with inline formulas, display formulas and lists. */
function longChapter(blocks: number): string {
  const out = ['(distance-and-time)=', '# A long chapter', ''];
  for (let i = 0; i < blocks - 1; i++) {
    const kind = i % 6;
    if (kind === 0) out.push(`## Part ${Math.floor(i / 6) + 1}`, '');
    else if (kind === 1 || kind === 3)
      out.push(
        `Paragraph ${i}: a walker covers $d = ${i + 3}\\,\\mathrm{m}$ in $t = ${(i % 9) + 2}\\,\\mathrm{s}$.`,
        '',
      );
    else if (kind === 2) out.push(`$$v_{${i}} = \\frac{${i + 3}\\,\\mathrm{m}}{${(i % 9) + 2}\\,\\mathrm{s}}$$`, '');
    else if (kind === 4) out.push(`- distance ${i} m`, `- time ${(i % 9) + 2} s`, '');
    else out.push(`A plain paragraph, number ${i}, of a few words more than a line holds.`, '');
  }
  return out.join('\n');
}

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const dir = mkdtempSync(join(tmpdir(), 'fenn-live-bench-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

describe('the live page', () => {
  it('draws a changed 300-block chapter, beside compiling it alone and drawing it', async () => {
    const runs = Number(process.env.FENN_BENCH_RUNS ?? 1);
    cpSync(SAMPLE, dir, { recursive: true });
    const context = { dir, git: cliGitOps(), fs: nodeBookFs(dir), siblings: async () => [] };
    const manifestText = readFileSync(join(dir, 'book.yml'), 'utf8');
    const graphText = readFileSync(join(dir, 'graph.yml'), 'utf8');
    const base = longChapter(300);
    const draw = async (manifest: SourceManifest, graph: SourceGraph, chapter: CompiledChapter, marker: string) => {
      const view = render(<LivePage manifest={manifest} graph={graph} assets={{}} chapter={chapter} />);
      await act(async () => undefined);
      expect(view.container.textContent).toContain(marker);
      expect(view.container.querySelectorAll('.fenn-chapter h2').length).toBe(50);
      cleanup();
    };
    const live: number[] = [];
    const anchor: number[] = [];
    for (let run = 0; run < runs + 1; run++) {
      const marker = `typed${run}`;
      const text = `${base}\n\nA sentence ${marker} just typed.\n`;
      // The live page's path: the editor's draft render, then the page drawn.
      let started = performance.now();
      const draft = await renderDraft(context, '01-long-chapter', text);
      const book = compileBook({
        manifest: { path: 'book.yml', content: manifestText },
        graph: { path: 'graph.yml', content: graphText },
        chapters: [],
      });
      await draw(book.manifest!, book.graph!, draft.content, marker);
      const liveMs = performance.now() - started;
      // The anchor: the chapter compiled alone from texts in memory, and drawn.
      started = performance.now();
      const alone = compileBook({
        manifest: { path: 'book.yml', content: manifestText },
        graph: { path: 'graph.yml', content: graphText },
        chapters: [{ path: FILE, content: text }],
      });
      await draw(alone.manifest!, alone.graph!, alone.chapters[0], marker);
      const anchorMs = performance.now() - started;
      // The first round warms both paths up and is not counted.
      if (run > 0) {
        live.push(liveMs);
        anchor.push(anchorMs);
      }
    }
    if (runs > 1) {
      const sorted = [...live].sort((a, b) => a - b);
      const p95 = sorted[Math.min(sorted.length - 1, Math.round(0.95 * (sorted.length - 1)))];
      console.log(
        `live page (draft render + draw): median ${median(live).toFixed(1)} ms, p95 ${p95.toFixed(1)} ms; ` +
          `anchor (compile alone + draw): median ${median(anchor).toFixed(1)} ms; ` +
          `ratio ${(median(live) / median(anchor)).toFixed(2)}`,
      );
    }
    expect(live).toHaveLength(runs);
  }, 600_000);
});
