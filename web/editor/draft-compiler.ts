// The live page's compile of an unsaved chapter text: the chapter compiled with the book's current
// book.yml and graph.yml alone, pruned as the preview prunes it, and told apart block by block from
// the draft before it. It holds no host and no page, so it runs in the draft worker as well as in
// the page (tests, and an engine without workers).
import type { Diagnostic } from '../history/diagnostic';
import { chapterNumbers } from '../reader/package/model';
import { compileBook } from '../source/book';
import { readManifest } from '../source/manifest';
import type { CompiledChapter } from '../source/chapter';
import { pruneToConcepts } from '../source/prune';
import { type BlockPatch, diffBlocks } from './draft-blocks';

/** Findings about references into other chapters: a chapter compiled alone cannot settle them. */
export const REFERENCE_RULES: ReadonlySet<string> = new Set([
  'ref-ambiguous',
  'front-ref',
  'back-ref',
  'ref-no-number',
  'ref-unknown',
]);

/** What a draft is compiled from. */
export interface DraftInput {
  /** The chapter's path in the book, chapters/<id>.md. */
  readonly file: string;
  readonly text: string;
  /** The texts of book.yml and graph.yml (empty when missing). */
  readonly manifest: string;
  readonly graph: string;
  /** The paths of the book's chapters before this one, so it keeps its own number. */
  readonly before: readonly string[];
}

/** A compiled draft: the chapter pruned as the preview shows it, and its errors. */
export interface CompiledDraft {
  readonly content: CompiledChapter;
  readonly diagnostics: readonly Diagnostic[];
}

/** The number the chapter has in the book, from the chapters before it and book.yml's unnumbered ones. */
export function draftNumber(input: Pick<DraftInput, 'file' | 'manifest' | 'before'>): number | undefined {
  const { manifest } = readManifest({ path: 'book.yml', content: input.manifest }, []);
  const unnumbered = [...(manifest?.front ?? []), ...(manifest?.back ?? [])];
  return chapterNumbers([...input.before, input.file], unnumbered, manifest?.series?.firstChapter ?? 1).at(-1);
}

/** Compiles a draft. */
export function compileDraft(input: DraftInput): CompiledDraft {
  const number = draftNumber(input);
  const book = compileBook({
    manifest: { path: 'book.yml', content: input.manifest },
    graph: { path: 'graph.yml', content: input.graph },
    chapters: [{ path: input.file, content: input.text }],
    ...(number !== undefined ? { firstChapter: number } : {}),
  });
  const compiled = book.chapters[0];
  const content = book.graph ? pruneToConcepts([compiled], book.graph)[0] : compiled;
  const diagnostics = book.diagnostics.filter(
    (d) => d.file === input.file && d.severity === 'error' && !REFERENCE_RULES.has(d.rule),
  );
  return { content, diagnostics };
}

/** A draft to compile, against the version of the chapter the page holds (0: none). */
export interface DraftRequest extends DraftInput {
  readonly since: number;
  readonly version: number;
}

/** A compiled draft as a patch on the page's version `since` (every block new when that is 0). */
export interface DraftReply {
  readonly file: string;
  readonly since: number;
  readonly version: number;
  readonly patch: BlockPatch;
  readonly diagnostics: readonly Diagnostic[];
  readonly reused: number;
}

/** Compiles drafts one after another, each as a patch on the one before when the page holds it. */
export function draftCompiler(): (request: DraftRequest) => DraftReply {
  let last: { file: string; version: number; signatures: readonly string[] } | undefined;
  return (request) => {
    const { content, diagnostics } = compileDraft(request);
    const known = last && last.file === request.file && last.version === request.since && request.since !== 0;
    const diff = diffBlocks(known ? last!.signatures : [], content.children);
    last = { file: request.file, version: request.version, signatures: diff.signatures };
    return {
      file: request.file,
      since: known ? request.since : 0,
      version: request.version,
      patch: diff.patch,
      diagnostics,
      reused: diff.reused,
    };
  };
}
