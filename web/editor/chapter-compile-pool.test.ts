import { describe, expect, it } from 'vitest';
import type { SourceFile } from '../history/context';
import { compileChapter } from '../source/chapter';
import { shareChapters, startChapterPool, workerCount } from './chapter-compile-pool';

const chapter = (name: string, size: number): SourceFile => ({
  path: `chapters/${name}.md`,
  content: 'x'.repeat(size),
});

describe('the chapter-compile pool', () => {
  it.each([
    ['one long chapter alone, the short ones beside it', [9, 4, 3, 2], 2, [['a'], ['b', 'c', 'd']]],
    ['no more shares than chapters', [5, 5], 4, [['a'], ['b']]],
    ['every chapter in one share', [1, 2, 3], 1, [['c', 'b', 'a']]],
    ['nothing to share', [], 3, []],
    [
      'the lightest share takes the next',
      [6, 5, 4, 3],
      2,
      [
        ['a', 'd'],
        ['b', 'c'],
      ],
    ],
  ])('shares chapters: %s', (_what, sizes, count, expected) => {
    const chapters = sizes.map((size, i) => chapter(String.fromCharCode(97 + i), size));
    const shares = shareChapters(chapters, count);
    expect(shares.map((share) => share.map((c) => c.path.slice('chapters/'.length, -'.md'.length)))).toEqual(expected);
  });

  it.each([
    [undefined, 1],
    [1, 1],
    [2, 1],
    [4, 3],
    [16, 4],
  ])('starts as many workers on %s cores as %s', (cores, count) => {
    expect(workerCount(cores)).toBe(count);
  });

  /** A worker that compiles as the real one does, in the same thread, or stops with an error. */
  function testWorker(fails: boolean): Worker {
    const worker = {
      onmessage: null as ((e: MessageEvent) => void) | null,
      onerror: null as ((e: ErrorEvent) => void) | null,
      terminated: false,
      postMessage(message: { chapters: SourceFile[] }) {
        queueMicrotask(() => {
          if (fails) {
            worker.onerror?.({ message: 'out of memory', preventDefault() {} } as ErrorEvent);
            return;
          }
          const compiled = message.chapters.map(({ path, content }) => ({
            path,
            compiled: structuredClone(compileChapter(content, path)),
          }));
          worker.onmessage?.({ data: { compiled } } as MessageEvent);
        });
      },
      terminate() {
        worker.terminated = true;
      },
    };
    return worker as unknown as Worker;
  }

  it('answers the chapters its workers compiled, leaves out a failed share and ends every worker', async () => {
    const made: Worker[] = [];
    const pool = startChapterPool(3, () => {
      const worker = testWorker(made.length === 1);
      made.push(worker);
      return worker;
    });
    const chapters = [
      { path: 'chapters/01-a.md', content: '# A\n\nA long first chapter, with $x$ in it.\n' },
      { path: 'chapters/02-b.md', content: '# B\n\nShorter.\n' },
      { path: 'chapters/03-c.md', content: '# C\n' },
    ];
    const compiled = await pool.compile(chapters);
    // The second worker took the second-longest chapter and failed: the page compiles that one.
    expect(compiled.map((c) => c.path)).toEqual(['chapters/01-a.md', 'chapters/03-c.md']);
    expect(compiled[0]).toEqual({ ...chapters[0], compiled: compileChapter(chapters[0].content, chapters[0].path) });
    expect(made.map((w) => (w as unknown as { terminated: boolean }).terminated)).toEqual([true, true, true]);
  });

  it('answers nothing where no worker could start', async () => {
    const pool = startChapterPool(2, () => {
      throw new Error('workers are not allowed here');
    });
    expect(await pool.compile([chapter('a', 3)])).toEqual([]);
  });
});
