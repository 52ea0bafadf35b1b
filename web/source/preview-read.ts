// The preview book of a source folder: compiled, with the last good book.yml and graph.yml
// kept while the current ones do not read, the assets, data and graders carried, and the
// content trimmed so the reader's rules hold.
import { type Diagnostic, diagnostic, errorsFirst } from '../history/diagnostic';
import { type ChapterCompile, compileBookCached, compileInputOf } from './book';
import type { BookFs } from './book-fs';
import type { CompiledChapter } from './chapter';
import type { SourceGraph } from './graph-file';
import type { SourceManifest } from './manifest';
import { type PreviewExtras, type PreviewFiles, readPreviewExtras, readPreviewFiles } from './preview-files';
import { pruneGraph, pruneToConcepts } from './prune';

/** A book the preview can open. */
export interface PreviewBook extends PreviewExtras {
  readonly manifest: SourceManifest;
  readonly graph: SourceGraph;
  readonly chapters: readonly CompiledChapter[];
}

/** The preview book, or none, with the findings and the files whose last good version stands in. */
export interface PreviewRead {
  readonly book?: PreviewBook;
  readonly diagnostics: readonly Diagnostic[];
  readonly stale: readonly ('book.yml' | 'graph.yml')[];
  readonly checked: boolean;
}

/** Options of a preview read; the checked path runs the check runner and needs `check` true. */
export interface PreviewOptions {
  readonly check?: boolean;
  readonly fs: BookFs;
  /** The folder's files when they were read already (unchecked reads only). */
  readonly files?: Promise<PreviewFiles>;
  /** Chapters compiled elsewhere from those files, taken over by the compile (unchecked reads only). */
  readonly known?: Promise<readonly ChapterCompile[]>;
  /** Runs the quick preview check; required when `check` is true. */
  readonly previewCheck?: (
    dir: string,
    fs: BookFs,
  ) => Promise<{
    book: { chapters: readonly CompiledChapter[]; manifest?: SourceManifest; graph?: SourceGraph };
    diagnostics: readonly Diagnostic[];
  }>;
}

/** The measure of the first compile of the folder in the page, over the chapters compiled off it (the opening benchmark reads it). */
export const SOURCE_COMPILED = 'fennwold:source-compiled';

/** Records a measure from `start` to now, once per page, where the page has performance measures. */
export function measureOnce(name: string, start: number): void {
  if (typeof performance?.measure !== 'function' || performance.getEntriesByName(name).length > 0) return;
  try {
    performance.measure(name, { start, end: performance.now() });
  } catch {
    // An engine without measure options: the benchmark goes without this figure.
  }
}

/** Reads, compiles and trims the book for the preview; `previous` is the last preview book. */
export async function previewRead(
  dir: string,
  previous: PreviewBook | undefined,
  options: PreviewOptions,
): Promise<PreviewRead> {
  const checked = options.check ?? true;
  const fs = options.fs;
  let compiled: { chapters: readonly CompiledChapter[]; manifest?: SourceManifest; graph?: SourceGraph };
  let diagnostics: Diagnostic[];
  let extras: Promise<PreviewExtras>;
  try {
    if (checked) {
      if (!options.previewCheck) throw new Error('the preview check is not available here');
      const run = await options.previewCheck(dir, fs);
      compiled = run.book;
      diagnostics = [...run.diagnostics];
      extras = readPreviewExtras(fs);
    } else {
      const files = await (options.files ?? readPreviewFiles(dir, fs));
      // Chapters another thread could not compile are compiled here.
      const known = options.known ? await options.known.catch(() => []) : [];
      const started = performance.now();
      const book = compileBookCached(compileInputOf(files.folder), known);
      measureOnce(SOURCE_COMPILED, started);
      compiled = book;
      diagnostics = errorsFirst(book.diagnostics);
      extras = Promise.resolve(files.extras);
    }
  } catch (e) {
    const message = e instanceof Error ? e.message : String(e);
    return {
      diagnostics: [
        diagnostic({
          severity: 'error',
          rule: 'preview-read',
          file: '.',
          message: `the book folder could not be read: ${message}`,
          fix: 'check that the folder exists and that its files can be read, then save a file to try again',
        }),
      ],
      stale: [],
      checked,
    };
  }
  const stale: ('book.yml' | 'graph.yml')[] = [];
  let manifest = compiled.manifest;
  let graph = compiled.graph;
  if (!manifest && previous?.manifest) {
    manifest = previous.manifest;
    stale.push('book.yml');
  }
  if (!graph && previous?.graph) {
    graph = previous.graph;
    stale.push('graph.yml');
  }
  if (!manifest || !graph) return { diagnostics, stale, checked };
  const { assets, data, graders } = await extras;
  const prunedGraph = pruneGraph(graph);
  return {
    book: {
      manifest,
      graph: prunedGraph,
      chapters: pruneToConcepts(compiled.chapters, prunedGraph),
      graders,
      assets,
      data,
    },
    diagnostics,
    stale,
    checked,
  };
}
