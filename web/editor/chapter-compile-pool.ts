// The chapters of a book compiled in a few workers at once while the editor window's page loads its
// own code: the workers start (and load the compiler) before the texts are read, each takes a share
// of the chapters balanced by length, and every worker ends once it answered. A chapter a worker
// could not compile is simply not among the answers: the page compiles it itself.
import type { SourceFile } from '../history/context';
import type { ChapterCompile } from '../source/book';

/** Workers the pool starts at most: the rest of the machine is left to the page and the painting. */
export const MAX_COMPILE_WORKERS = 4;

/** A one-time pool: `compile` once, then the workers are gone. */
export interface ChapterCompilePool {
  compile(chapters: readonly SourceFile[]): Promise<ChapterCompile[]>;
  /** Ends the workers without compiling. */
  close(): void;
}

/** The shares of the chapters for `count` workers: the longest first, each to the lightest share. */
export function shareChapters(chapters: readonly SourceFile[], count: number): SourceFile[][] {
  const shares = Array.from({ length: Math.max(1, Math.min(count, chapters.length)) }, () => ({
    size: 0,
    chapters: [] as SourceFile[],
  }));
  const longestFirst = [...chapters].sort((a, b) => b.content.length - a.content.length);
  for (const chapter of longestFirst) {
    const lightest = shares.reduce((best, share) => (share.size < best.size ? share : best));
    lightest.chapters.push(chapter);
    lightest.size += chapter.content.length;
  }
  return shares.map((share) => share.chapters).filter((share) => share.length > 0);
}

/** How many workers to start on a machine with `cores` cores. */
export const workerCount = (cores: number | undefined): number =>
  Math.max(1, Math.min(MAX_COMPILE_WORKERS, (cores ?? 2) - 1));

type WorkerMaker = () => Worker;

const makeWorker: WorkerMaker = () =>
  new Worker(new URL('./chapter-compile.worker.ts', import.meta.url), { type: 'module', name: 'fennwold-chapters' });

/** One worker's answer for its share; nothing when it failed (the page then compiles the share). */
function ask(worker: Worker, share: readonly SourceFile[]): Promise<ChapterCompile[]> {
  return new Promise((resolve) => {
    const byPath = new Map(share.map((chapter) => [chapter.path, chapter.content]));
    worker.onmessage = (
      event: MessageEvent<{ compiled: { path: string; compiled: ChapterCompile['compiled'] }[] }>,
    ) => {
      worker.terminate();
      resolve(
        event.data.compiled.flatMap(({ path, compiled }) => {
          const content = byPath.get(path);
          return content === undefined ? [] : [{ path, content, compiled }];
        }),
      );
    };
    worker.onerror = (event) => {
      event.preventDefault();
      worker.terminate();
      console.error(
        'Fennwold editor: a chapter-compile worker stopped; its chapters compile in the page',
        event.message,
      );
      resolve([]);
    };
    worker.postMessage({ chapters: share });
  });
}

/** Starts `count` workers now, so they load while the texts are read; none where the engine has no workers. */
export function startChapterPool(count: number, make: WorkerMaker = makeWorker): ChapterCompilePool {
  const workers: Worker[] = [];
  if (make !== makeWorker || typeof Worker === 'function') {
    try {
      for (let i = 0; i < count; i++) workers.push(make());
    } catch (e) {
      console.error('Fennwold editor: the chapter-compile workers did not start; chapters compile in the page', e);
    }
  }
  return {
    async compile(chapters) {
      if (workers.length === 0) return [];
      const shares = shareChapters(chapters, workers.length);
      for (const idle of workers.slice(shares.length)) idle.terminate();
      const answers = await Promise.all(shares.map((share, i) => ask(workers[i], share)));
      return answers.flat();
    },
    close() {
      for (const worker of workers) worker.terminate();
    },
  };
}
