// The editor window's first reads, begun before the editor's own code loads: which folder the
// window works on, every file the preview needs, and the chapters compiled in workers meanwhile.
// The editor takes these promises over when its code is in (`openSourceEditor`).
import type { ChapterCompile } from '../source/book';
import { hostBookFs } from '../source/book-fs';
import { type PreviewFiles, readPreviewFiles } from '../source/preview-files';
import type { HostChannel } from '../shell/host/channel';
import { createSourceCommands, type SourceInfo } from '../shell/host/source-commands';
import { startChapterPool, workerCount } from './chapter-compile-pool';

/** What the window asked for before its editor loaded. */
export interface SourceStart {
  readonly info: Promise<SourceInfo>;
  readonly files: Promise<PreviewFiles>;
  /** The chapters compiled off the page; those missing are compiled by the page. */
  readonly known: Promise<readonly ChapterCompile[]>;
}

/** The measures of the opening's parts that start here (the opening benchmark reads them). */
export const SOURCE_INFO = 'fennwold:source-info';
/** The measure of every file the preview needs read over the window's commands. */
export const SOURCE_FILES = 'fennwold:source-files';
/** The measure of the chapters compiled in the workers, from their texts read to the last answer. */
export const SOURCE_CHAPTERS = 'fennwold:source-chapters';

const measure = (name: string, start: number) => {
  try {
    performance.measure(name, { start, end: performance.now() });
  } catch {
    // An engine without measure options: the benchmark goes without this figure.
  }
};

/** Asks `source_info`, reads the folder and compiles its chapters off the page, all at once. */
export function startSource(channel: HostChannel, workers = workerCount(navigator.hardwareConcurrency)): SourceStart {
  const begun = performance.now();
  const pool = startChapterPool(location.protocol === 'fennwold:' ? workers : 0);
  const info = createSourceCommands(() => channel).sourceInfo();
  const files = info.then(async (answer) => {
    measure(SOURCE_INFO, begun);
    const read = await readPreviewFiles(answer.root, hostBookFs(answer.root, channel));
    measure(SOURCE_FILES, begun);
    return read;
  });
  const known = files.then(
    async (read) => {
      const started = performance.now();
      const compiled = await pool.compile(read.folder.chapters);
      measure(SOURCE_CHAPTERS, started);
      return compiled;
    },
    () => {
      pool.close();
      return [];
    },
  );
  // Whoever takes these over sees a failure; until then none is left unhandled.
  info.catch(() => undefined);
  files.catch(() => undefined);
  return { info, files, known };
}
