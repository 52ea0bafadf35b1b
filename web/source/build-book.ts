// Writing a compiled book in the package layout, ready for the packing tool: the
// manifest with its chapter list and what is still to come, the graph, one content file
// per chapter, and the graders, scenes, data and assets. Nothing is written when the
// sources have an error, and an output folder holding anything but an earlier build is
// never replaced.
import { lstat, mkdir, readFile, readdir, rename, rm, writeFile } from 'node:fs/promises';
import { basename, dirname, join, resolve } from 'node:path';
import { type Diagnostic, diagnostic } from '../history/diagnostic';
import { chapterKey } from '../reader/package/model';
import { layoutProblem, pathProblem } from '../reader/package/rules.mjs';
import { compileBook, compileInputOf } from './book';
import { byCodeUnits, readBookFolder } from './book-folder';
import { nodeBookFs } from './node-book-fs';
import { packagedChapters } from './packaged';
import type { BookFs } from './book-fs';
import { computeModels, hasPythonModels, type BuiltChapter, type ModelRunner } from './python-computed';
import { nodeGradingRuntime } from '../history/node-python';
import type { DataFiles } from '../runtime/outcomes';

/** The folders copied into the package as they are. */
const COPIED = ['graders', 'scenes', 'data', 'assets'] as const;
/** What an earlier build leaves at the top of its output folder. */
const BUILD_NAMES = new Set(['manifest.json', 'graph.json', 'content', ...COPIED]);

/** The outcome of a build: the findings, and whether the output was written. */
export interface BuildResult {
  readonly ok: boolean;
  readonly diagnostics: readonly Diagnostic[];
  /** Files written, by path inside the output folder. */
  readonly files: readonly string[];
}

/** One finding as a line of the tool's report. */
export function diagnosticLine(d: Diagnostic): string {
  const place = d.line !== undefined ? `${d.file}:${d.line}` : d.file;
  return `${place}: ${d.severity} ${d.rule}: ${d.message}${d.fix ? ` (fix: ${d.fix})` : ''}`;
}

const error = (rule: string, file: string, message: string, fix: string) =>
  diagnostic({ severity: 'error', rule, file, message, fix });

/** Every file of a copied folder, refusing links and special files. */
async function copiedFiles(fs: BookFs, folder: string, diagnostics: Diagnostic[]): Promise<string[]> {
  const out: string[] = [];
  const visit = async (path: string) => {
    const entries = [...((await fs.list(path)) ?? [])].sort((a, b) => byCodeUnits(a.name, b.name));
    for (const entry of entries) {
      if (entry.name.startsWith('.') || entry.name === '__pycache__') continue;
      const child = `${path}/${entry.name}`;
      if (entry.kind === 'dir') await visit(child);
      else if (entry.kind === 'file') out.push(child);
      else if (entry.kind === 'link')
        diagnostics.push(
          error(
            'build-file',
            child,
            `${child} is a symbolic link, and a package holds only the book's own files`,
            'put the file itself in its place, or remove the link',
          ),
        );
      else
        diagnostics.push(
          error('build-file', child, `${child} is not a regular file`, 'remove it from the book folder'),
        );
    }
  };
  await visit(folder);
  return out;
}

/** Runs `work` with a model runner over the book's data files; a runtime that will not start is the reason. */
async function withModelRunner<T>(
  fs: BookFs,
  copies: ReadonlyMap<string, string[]>,
  make: MakeModelRunner,
  work: (runner: ModelRunner, graders: ReadonlyMap<string, string>) => Promise<T>,
): Promise<{ ok: true; value: T } | { ok: false; reason: string }> {
  const data: Record<string, Uint8Array> = {};
  for (const path of copies.get('data') ?? []) {
    const bytes = await fs.readBytes(path);
    if (bytes !== undefined) data[path.slice('data/'.length)] = bytes;
  }
  const graders = new Map<string, string>();
  for (const path of copies.get('graders') ?? []) {
    const bytes = await fs.readBytes(path);
    if (bytes !== undefined) graders.set(path, new TextDecoder().decode(bytes));
  }
  let runner: (ModelRunner & { dispose(): void }) | undefined;
  try {
    runner = await make(data);
    return { ok: true, value: await work(runner, graders) };
  } catch (e) {
    return { ok: false, reason: e instanceof Error ? e.message : String(e) };
  } finally {
    runner?.dispose();
  }
}

/** Whether the output folder may be replaced: missing, empty, or an earlier build. */
async function replaceable(out: string): Promise<string | undefined> {
  let names: string[];
  try {
    const stats = await lstat(out);
    if (!stats.isDirectory()) return `${out} is not a folder, so it is not replaced`;
    names = await readdir(out);
  } catch (e) {
    if ((e as { code?: string }).code === 'ENOENT') return undefined;
    throw e;
  }
  if (names.length === 0) return undefined;
  const strangers = names.filter((n) => !BUILD_NAMES.has(n));
  let earlier = false;
  try {
    earlier = JSON.parse(await readFile(join(out, 'manifest.json'), 'utf8')).format === 'fenn-manifest';
  } catch {
    earlier = false;
  }
  if (strangers.length > 0 || !earlier) {
    const named = strangers.length > 0 ? strangers.slice(0, 3).join(', ') : names.slice(0, 3).join(', ');
    return `${out} holds other files (${named}), so it is not replaced: choose a new folder, or empty this one`;
  }
  return undefined;
}

/** A Python runtime the build runs models in, made over the book's data files. */
export type MakeModelRunner = (data: DataFiles) => Promise<ModelRunner & { dispose(): void }>;

/** How a build runs: `python` false builds without running the book's Python models. */
export interface BuildOptions {
  readonly python?: false | MakeModelRunner;
}

/** Compiles the book in `source` and writes it in the package layout to `out`. */
export async function buildBook(source: string, out: string, options: BuildOptions = {}): Promise<BuildResult> {
  const fs = nodeBookFs(source);
  const diagnostics: Diagnostic[] = [];
  const fail = (): BuildResult => ({ ok: false, diagnostics, files: [] });
  if ((await fs.kind('.')) !== 'dir') {
    diagnostics.push(
      error(
        'book-folder',
        source,
        `${source} is not a folder`,
        'name the book source folder, the one holding book.yml',
      ),
    );
    return fail();
  }
  const folder = await readBookFolder(fs.dir, fs);
  const book = compileBook(compileInputOf(folder));
  for (const name of ['book.yml', 'graph.yml'] as const) {
    const present = name === 'book.yml' ? folder.manifest : folder.graph;
    if (!present)
      diagnostics.push(
        error(
          'book-file-missing',
          name,
          `${name} is missing`,
          `create ${name} in ${source} (SPEC ${name === 'book.yml' ? 5 : 6}); fenn new shows an example`,
        ),
      );
  }
  diagnostics.push(
    ...book.diagnostics.filter(
      (d) => !(d.file === 'book.yml' && !folder.manifest) && !(d.file === 'graph.yml' && !folder.graph),
    ),
  );
  if (folder.chapters.length === 0)
    diagnostics.push(
      error(
        'book-no-chapters',
        'chapters/',
        'the book has no chapters',
        'add Markdown chapters as chapters/01-name.md',
      ),
    );
  for (const skipped of folder.skipped) {
    diagnostics.push(
      diagnostic({
        severity: 'warning',
        rule: 'chapter-skipped',
        file: skipped.path,
        message: `${skipped.path} is not read as a chapter${skipped.kind === 'not-md' ? ': a chapter file ends in .md' : skipped.kind === 'folder' ? ': chapters are files directly in chapters/' : `: ${skipped.detail}`}`,
      }),
    );
  }
  for (const chapter of book.chapters) {
    const id = chapterKey(chapter.file);
    const why = pathProblem(`content/${id}.json`) ?? layoutProblem(`content/${id}.json`);
    if (why)
      diagnostics.push(
        error(
          'chapter-name',
          chapter.file,
          `the chapter id "${id}" cannot name a package file: ${why}`,
          'rename the chapter file with letters, digits and hyphens, such as 01-first.md',
        ),
      );
  }
  const copies = new Map<string, string[]>();
  for (const name of COPIED) copies.set(name, await copiedFiles(fs, name, diagnostics));
  if (diagnostics.some((d) => d.severity === 'error') || !book.manifest || !book.graph) return fail();
  const refusal = await replaceable(resolve(out));
  if (refusal) {
    diagnostics.push(
      error('build-output', out, refusal, 'name an output folder that is missing, empty or an earlier build'),
    );
    return fail();
  }

  const packaged = packagedChapters(book.chapters, book.manifest);
  let builtChapters: readonly BuiltChapter[] = packaged.packaged;
  if (options.python !== false && hasPythonModels(builtChapters)) {
    const computed = await withModelRunner(fs, copies, options.python ?? nodeGradingRuntime, (runner, graders) =>
      computeModels(builtChapters, graders, runner),
    );
    if (computed.ok) {
      builtChapters = computed.value.chapters;
      diagnostics.push(...computed.value.diagnostics);
      if (diagnostics.some((d) => d.severity === 'error')) return fail();
    } else {
      diagnostics.push(
        diagnostic({
          severity: 'warning',
          rule: 'python-not-run',
          file: 'graders/',
          message: `the book's Python models were not worked out ahead: ${computed.reason}; the reader works them out when the book is opened`,
        }),
      );
    }
  }
  const chapters = packaged.packaged.map((chapter) => {
    const id = chapterKey(chapter.file);
    const number = packaged.numbers[id];
    return {
      content: `content/${id}.json`,
      title: packaged.titles[id],
      id,
      ...(number !== undefined ? { number } : {}),
    };
  });
  const manifest = {
    format: 'fenn-manifest',
    formatVersion: 1,
    ...book.manifest,
    chapters,
    coming: packaged.coming.map((c) => ({
      number: c.number,
      title: c.title,
      ...(c.id !== undefined ? { id: c.id } : {}),
    })),
    ...(packaged.inProgress ? { status: 'in-progress' } : {}),
    showComing: packaged.showComing,
  };
  const written = new Map<string, Uint8Array | string>();
  written.set('manifest.json', `${JSON.stringify(manifest, null, 2)}\n`);
  written.set('graph.json', `${JSON.stringify(book.graph, null, 2)}\n`);
  for (const chapter of builtChapters)
    written.set(
      `content/${chapterKey(chapter.file)}.json`,
      JSON.stringify({ file: chapter.file, children: chapter.children }),
    );
  for (const paths of copies.values()) {
    for (const path of paths) {
      const bytes = await fs.readBytes(path);
      if (bytes !== undefined) written.set(path, bytes);
    }
  }

  const target = resolve(out);
  const temp = join(dirname(target), `.${basename(target)}.${process.pid}.tmp`);
  await rm(temp, { recursive: true, force: true });
  try {
    for (const [path, bytes] of written) {
      await mkdir(dirname(join(temp, path)), { recursive: true });
      await writeFile(join(temp, path), bytes);
    }
    const old = `${temp}.old`;
    let moved = false;
    try {
      await rename(target, old);
      moved = true;
    } catch (e) {
      if ((e as { code?: string }).code !== 'ENOENT') throw e;
    }
    await rename(temp, target);
    if (moved) await rm(old, { recursive: true, force: true });
  } catch (e) {
    await rm(temp, { recursive: true, force: true });
    throw e;
  }
  return { ok: true, diagnostics, files: [...written.keys()] };
}

/** The command line: node tools/compile-book.mjs <source> <out> [--no-python]; answers the exit code. */
export async function main(
  argv: readonly string[],
  write: { out(text: string): void; err(text: string): void },
): Promise<number> {
  const noPython = argv.includes('--no-python');
  const paths = argv.filter((a) => a !== '--no-python');
  if (paths.length !== 2 || paths.some((a) => a.startsWith('--'))) {
    write.err('usage: node tools/compile-book.mjs <book source folder> <output folder> [--no-python]\n');
    return 2;
  }
  const [source, out] = paths;
  const result = await buildBook(source, out, noPython ? { python: false } : {});
  for (const d of result.diagnostics) write.err(`${diagnosticLine(d)}\n`);
  if (!result.ok) {
    const errors = result.diagnostics.filter((d) => d.severity === 'error').length;
    write.err(`compile-book: ${errors === 1 ? 'one error' : `${errors} errors`}; nothing was written\n`);
    return 1;
  }
  write.out(`${out}: ${result.files.length} files\n`);
  return 0;
}
