// A whole book from its source texts: configuration, every chapter, ids, defaults,
// numbering and references, then the arrangement checks; and the one-entry cache that
// makes a repeated compile of unchanged texts free.
import type { SourceFile } from '../history/context';
import type { Diagnostic } from '../history/diagnostic';
import { type CompiledChapter, compileChapter } from './chapter';
import { applyAnswerDefaults, applyWorkingDefaults } from './defaults';
import { type SourceGraph, readGraph } from './graph-file';
import { type SourceManifest, readManifest } from './manifest';
import { checkPlacement } from './placement';
import { bookIdsUnique, resolveReferences } from './references';

/** What the compiler reads: book.yml and graph.yml (empty when missing) and the chapters in reading order. */
export interface CompileInput {
  readonly manifest: SourceFile;
  readonly graph: SourceFile;
  readonly chapters: readonly SourceFile[];
  /** The number of the first numbered chapter given, over book.yml's: a chapter compiled alone keeps its number. */
  readonly firstChapter?: number;
}

/** A compiled book: manifest and graph only when their files passed their checks. */
export interface CompiledBook {
  readonly chapters: readonly CompiledChapter[];
  readonly diagnostics: readonly Diagnostic[];
  readonly manifest?: SourceManifest;
  readonly graph?: SourceGraph;
}

/** One chapter's text compiled on its own: its tree and its findings. */
type ChapterCompiler = (source: SourceFile) => ReturnType<typeof compileChapter>;

const freshChapter: ChapterCompiler = (source) => compileChapter(source.content, source.path);

/** Compiles a book; every fault in the sources is a diagnostic, never an exception. */
export function compileBook(input: CompileInput): CompiledBook {
  return compileWith(input, freshChapter);
}

function compileWith(input: CompileInput, chapterOf: ChapterCompiler): CompiledBook {
  const diagnostics: Diagnostic[] = [];
  const { manifest, lines: manifestLines } = readManifest(input.manifest, diagnostics);
  const { graph, lines: graphLines } = readGraph(input.graph, diagnostics);
  const compiledChapters: CompiledChapter[] = [];
  for (const source of input.chapters) {
    const compiled = chapterOf(source);
    compiledChapters.push(compiled.chapter);
    diagnostics.push(...compiled.diagnostics);
  }
  bookIdsUnique(compiledChapters, diagnostics);
  // Each step answers new chapters and leaves the ones it is given alone, so a chapter taken
  // from the cache below is shared, never copied, and nodes no step touches stay shared.
  const withAnswers = applyAnswerDefaults(compiledChapters, manifest?.answers?.input);
  const withWorking = applyWorkingDefaults(withAnswers, manifest?.working);
  const chapters = resolveReferences(
    withWorking,
    diagnostics,
    manifest?.front ?? [],
    manifest?.back ?? [],
    input.firstChapter ?? manifest?.series?.firstChapter ?? 1,
  );
  checkPlacement({ chapters, manifest, manifestLines, graph, graphLines }, diagnostics);
  return { chapters, diagnostics, ...(manifest ? { manifest } : {}), ...(graph ? { graph } : {}) };
}

/** The texts a compile was made from, in the order manifest, graph, chapters. */
const keyOf = (input: CompileInput): readonly SourceFile[] => [input.manifest, input.graph, ...input.chapters];

let remembered: { key: readonly SourceFile[]; first: number | undefined; book: CompiledBook } | undefined;

/**
 * Each chapter's own compile as last made, by path: an edit usually changes one chapter, and
 * the others are then taken from here as they are (the book steps after it make new chapters);
 * only the findings are copied, since a caller may hand them on and change them.
 */
const rememberedChapters = new Map<string, { content: string; compiled: ReturnType<typeof compileChapter> }>();

const rememberedChapter: ChapterCompiler = (source) => {
  const hit = rememberedChapters.get(source.path);
  if (hit && hit.content === source.content)
    return { ...hit.compiled, diagnostics: hit.compiled.diagnostics.map((d) => ({ ...d })) };
  const compiled = compileChapter(source.content, source.path);
  rememberedChapters.set(source.path, { content: source.content, compiled });
  return { ...compiled, diagnostics: compiled.diagnostics.map((d) => ({ ...d })) };
};

/** One chapter's own compile made elsewhere (another thread), with the path and text it was made from. */
export interface ChapterCompile {
  readonly path: string;
  readonly content: string;
  readonly compiled: ReturnType<typeof compileChapter>;
}

/**
 * Compiles a book, or hands back the very object of the last call when every path and
 * text is the same; chapters whose text did not change since their last compile are not
 * parsed again. `known` are chapters compiled elsewhere from the same texts: they are taken
 * over (the caller must not keep them) and not parsed here. The result is shared: callers must
 * not change it.
 */
export function compileBookCached(input: CompileInput, known: readonly ChapterCompile[] = []): CompiledBook {
  for (const chapter of known) {
    rememberedChapters.set(chapter.path, { content: chapter.content, compiled: chapter.compiled });
  }
  const key = keyOf(input).map(({ path, content }) => ({ path, content }));
  if (
    remembered &&
    remembered.first === input.firstChapter &&
    remembered.key.length === key.length &&
    remembered.key.every((file, i) => file.path === key[i].path && file.content === key[i].content)
  ) {
    return remembered.book;
  }
  const book = compileWith(input, rememberedChapter);
  const paths = new Set(input.chapters.map((c) => c.path));
  for (const path of rememberedChapters.keys()) if (!paths.has(path)) rememberedChapters.delete(path);
  remembered = { key, first: input.firstChapter, book };
  return book;
}

/** The compile input of a folder read: a missing book.yml or graph.yml as an empty text. */
export function compileInputOf(folder: {
  manifest?: SourceFile;
  graph?: SourceFile;
  chapters: readonly SourceFile[];
}): CompileInput {
  return {
    manifest: folder.manifest ?? { path: 'book.yml', content: '' },
    graph: folder.graph ?? { path: 'graph.yml', content: '' },
    chapters: folder.chapters,
  };
}
