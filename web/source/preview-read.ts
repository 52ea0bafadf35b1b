// The preview book of a source folder: compiled, with the last good book.yml and graph.yml
// kept while the current ones do not read, the assets, data and graders carried, and the
// content trimmed so the reader's rules hold.
import { type Diagnostic, diagnostic, errorsFirst } from '../history/diagnostic';
import { base64Encode } from '../reader/package/encoding';
import { compileBookCached, compileInputOf } from './book';
import { byCodeUnits, readBookFolder } from './book-folder';
import type { BookFs } from './book-fs';
import type { CompiledChapter } from './chapter';
import type { SourceGraph } from './graph-file';
import type { SourceManifest } from './manifest';
import { pruneGraph, pruneToConcepts } from './prune';

/** A book the preview can open. */
export interface PreviewBook {
  readonly manifest: SourceManifest;
  readonly graph: SourceGraph;
  readonly chapters: readonly CompiledChapter[];
  /** Path under graders/ to Python source. */
  readonly graders: Readonly<Record<string, string>>;
  /** Path starting assets/ to base64 bytes. */
  readonly assets: Readonly<Record<string, string>>;
  /** Path under data/ (without "data/") to base64 bytes. */
  readonly data: Readonly<Record<string, string>>;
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
  /** Runs the quick preview check; required when `check` is true. */
  readonly previewCheck?: (
    dir: string,
    fs: BookFs,
  ) => Promise<{
    book: { chapters: readonly CompiledChapter[]; manifest?: SourceManifest; graph?: SourceGraph };
    diagnostics: readonly Diagnostic[];
  }>;
}

/** Every file under a folder, depth first in code-unit order, hidden names and __pycache__ passed over. */
export async function walkFiles(
  fs: BookFs,
  folder: string,
  keep: (name: string) => boolean = () => true,
): Promise<string[]> {
  const out: string[] = [];
  const visit = async (path: string) => {
    let entries;
    try {
      entries = await fs.list(path);
    } catch {
      return;
    }
    for (const entry of [...(entries ?? [])].sort((a, b) => byCodeUnits(a.name, b.name))) {
      if (entry.name.startsWith('.') || entry.name === '__pycache__') continue;
      const child = `${path}/${entry.name}`;
      const kind = entry.kind === 'link' ? entry.target : entry.kind;
      if (kind === 'dir') await visit(child);
      else if (kind === 'file' && keep(entry.name)) out.push(child);
    }
  };
  await visit(folder);
  return out;
}

async function readAll(
  fs: BookFs,
  paths: readonly string[],
  key: (path: string) => string,
): Promise<Record<string, string>> {
  const out: Record<string, string> = {};
  for (const path of paths) {
    try {
      const bytes = await fs.readBytes(path);
      if (bytes !== undefined) out[key(path)] = base64Encode(bytes);
    } catch {
      // A file that cannot be read is left out of the preview.
    }
  }
  return out;
}

/** The measure of the first compile of the folder for the preview (the editor's opening benchmark reads it). */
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
  try {
    if (checked) {
      if (!options.previewCheck) throw new Error('the preview check is not available here');
      const run = await options.previewCheck(dir, fs);
      compiled = run.book;
      diagnostics = [...run.diagnostics];
    } else {
      const folder = await readBookFolder(dir, fs);
      const started = performance.now();
      const book = compileBookCached(compileInputOf(folder));
      measureOnce(SOURCE_COMPILED, started);
      compiled = book;
      diagnostics = errorsFirst(book.diagnostics);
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
  const assets = await readAll(fs, await walkFiles(fs, 'assets'), (p) => p);
  const data = await readAll(fs, await walkFiles(fs, 'data'), (p) => p.slice('data/'.length));
  const graders: Record<string, string> = {};
  for (const path of (await walkFiles(fs, 'graders', (name) => name.endsWith('.py'))).sort(byCodeUnits)) {
    try {
      const text = await fs.readText(path);
      if (text !== undefined) graders[path] = text;
    } catch {
      // An unreadable grader is left out; the checks report it.
    }
  }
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
