// The editor's operations on a book folder: each reads the folder afresh, compiles what it needs
// and acts. Load the editor model (the compiled book with its editorial listing, checked or not),
// read a chapter for editing, save it with a check that the file did not change on disk
// meanwhile, compile a draft for the live page, check a saved chapter on its own, and show a
// chapter as it was at a version.
import { EDITORIAL_OUTLINES_FOLDER } from '../editorial/names';
import { runChecks } from '../history/check-runner';
import { SourceConflict, EditorialRefusal, type DiskText } from '../history/editorial-errors';
import { type Diagnostic, diagnostic } from '../history/diagnostic';
import {
  chapterIdOf,
  chapterNameProblem,
  findChapter as findListed,
  readEditorialBook,
} from '../history/editorial-book';
import { type EditorialRecord, readEditorialRecord } from '../history/editorial-record';
import type { ChapterRow, EditorialListing } from '../history/editorial-state';
import type { GitOps } from '../history/git-ops';
import { needGit } from '../history/history-ops';
import { type UnitDiff, unitDiff } from '../history/unit-diff';
import { isChildAudience, styleCheck, styleFix } from '../history/style';
import { base64Encode } from '../reader/package/encoding';
import { type CompiledBook, compileBook } from '../source/book';
import { type BookFolder, byCodeUnits, readBookFolder } from '../source/book-folder';
import type { BookFs } from '../source/book-fs';
import type { CompiledChapter } from '../source/chapter';
import type { SourceGraph } from '../source/graph-file';
import type { SourceManifest } from '../source/manifest';
import { pruneToConcepts } from '../source/prune';
import { type CompiledDraft, type DraftInput, REFERENCE_RULES, compileDraft } from './draft-compiler';

export { chapterIdOf, chapterNameProblem };

/** Where an operation works: the folder, its Git, its file system and its sibling editions. */
export interface OperationContext {
  readonly dir: string;
  readonly git: GitOps;
  readonly fs: BookFs;
  readonly siblings: () => Promise<BookFs[]>;
}

/** One chapter of the editor's listing: its editorial row. */
export type ChapterEntry = ChapterRow;

/** The editor's view of a book folder: its files, the compiled book, the editorial record and listing. */
export interface EditorModel {
  readonly files: BookFolder;
  readonly book: CompiledBook;
  readonly record: EditorialRecord;
  readonly model: EditorialListing;
  /** The checks' findings, when the model was loaded through them. */
  readonly diagnostics?: readonly Diagnostic[];
}

/** How the editor model is loaded: through the checks (Python off), and for which chapters only. */
export interface LoadOptions {
  readonly checked?: boolean;
  readonly only?: readonly string[];
}

/** A chapter's text as read or saved, with its stamp. */
export interface ChapterText {
  readonly chapter: string;
  readonly file: string;
  readonly text: string;
  readonly stamp: string;
}

/** What a save answers: the saved text, whether it was written and the chapter's own checks. */
export interface SavedText extends ChapterText {
  readonly written: boolean;
  readonly diagnostics: readonly Diagnostic[];
}

/** A draft compiled for the live page. */
export interface RenderedDraft {
  readonly chapter: string;
  readonly file: string;
  readonly content: CompiledChapter;
  readonly diagnostics: readonly Diagnostic[];
}

/** A chapter compiled as it was at a version ("now" for the folder as it is). */
export interface ChapterAtVersion {
  readonly chapter: string;
  readonly file: string;
  readonly version: string;
  readonly hash?: string;
  readonly date?: string;
  readonly subject?: string;
  readonly manifest: SourceManifest;
  readonly graph: SourceGraph;
  readonly content: CompiledChapter;
  readonly assets: Readonly<Record<string, string>>;
  readonly borrowed: readonly string[];
  readonly diagnostics: readonly Diagnostic[];
}

/** A chapter rendered at two versions, with its units paired and counted. */
export interface CompareRendered {
  readonly before: ChapterAtVersion;
  readonly after: ChapterAtVersion;
  readonly units: UnitDiff;
}

/** The lowercase hexadecimal SHA-256 of a text's UTF-8 bytes. */
export async function textStamp(text: string): Promise<string> {
  const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text));
  return [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
}

/** A kebab-case chapter id for a title: accents dropped, lower case, runs of other characters one hyphen. */
export function suggestChapterId(text: string): string {
  const id = text
    .normalize('NFKD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase()
    .replace(/[^\p{L}\p{N}]+/gu, '-')
    .replace(/^-+|-+$/g, '');
  return id === '' ? '13-new-chapter' : id;
}

const SEVERITY_ORDER: Readonly<Record<string, number>> = { error: 0, warning: 1 };

/** Errors, then warnings, then the rest, each group by line (a finding without a line first). */
function byGroupThenLine(list: readonly Diagnostic[]): Diagnostic[] {
  const rank = (d: Diagnostic) => SEVERITY_ORDER[d.severity] ?? 2;
  return [...list].sort((a, b) => rank(a) - rank(b) || (a.line ?? 0) - (b.line ?? 0));
}

/**
 * Reads the folder into the editor model. Unchecked, the book is compiled (cached while nothing
 * changed) and the listing built from it; checked, the source checks run (Python off) and their
 * book, listing and findings are the model's. Git false or absent leaves history out.
 */
export async function loadEditorModel(
  dir: string,
  git: GitOps | false | undefined,
  fs: BookFs,
  options: LoadOptions = {},
): Promise<EditorModel> {
  if (!options.checked) return readEditorialBook({ dir, fs, ...(git ? { git } : {}) });
  const [files, result, record] = await Promise.all([
    readBookFolder(dir, fs),
    runChecks(dir, { fs, git: git ?? false, python: false, ...(options.only ? { only: options.only } : {}) }),
    readEditorialRecord(dir, fs),
  ]);
  return { files, book: result.book, record, model: result.editorial, diagnostics: result.diagnostics };
}

/** The model's chapter with that path or id; refuses an unknown one, naming a few that exist. */
export function findChapter(model: Pick<EditorModel, 'model'>, pathOrId: string): ChapterEntry {
  return findListed(model.model, pathOrId);
}

/**
 * The listing entry of a chapter about to be written: no file, no sections, nothing said about it
 * yet. Refuses a name that cannot be a chapter file, suggesting one that can.
 */
export function newChapterEntry(model: Pick<EditorModel, 'record'>, id: string): ChapterEntry {
  const problem = chapterNameProblem(id);
  if (problem !== undefined) {
    throw new EditorialRefusal(
      `"${id}" cannot name a chapter: ${problem}`,
      `a chapter id is its file name without .md (chapters/<id>.md), such as ${suggestChapterId(id)}`,
      'request',
    );
  }
  const none = { open: 0, addressed: 0, resolved: 0, reopened: 0 };
  return {
    id,
    title: id,
    front: false,
    state: 'absent',
    listed: false,
    ...(model.record.outlines.has(id) ? { outline: `${EDITORIAL_OUTLINES_FOLDER}/${id}.md` } : {}),
    unsaved: false,
    sections: [],
    unlabelled: [],
    comments: none,
  };
}

/** The listing's entry of a chapter (Git left out: which chapters there are does not depend on it). */
async function listedChapter(context: OperationContext, id: string): Promise<ChapterEntry> {
  const { model } = await loadEditorModel(context.dir, false, context.fs);
  const entry = model.chapters.find((c) => c.id === id);
  if (!entry)
    throw new EditorialRefusal(
      `the book has no chapter ${id}`,
      'name a chapter by its file name without .md',
      'request',
    );
  return entry;
}

/** The chapter to edit: one the book has, with a file. */
async function chapterToEdit(context: OperationContext, chapter: string): Promise<{ id: string; file: string }> {
  const id = chapterIdOf(chapter);
  const entry = await listedChapter(context, id);
  if (!entry.file) {
    throw new EditorialRefusal(
      `${id} has no file yet (chapters/${id}.md)`,
      'create the file first; the editor edits chapters that exist',
      'request',
    );
  }
  return { id, file: entry.file };
}

/**
 * The chapter a save goes to: one the book has, or one whose file was removed while it was open
 * (the save then meets the removal as a conflict, and a forced save writes the file again).
 */
async function chapterToSave(context: OperationContext, chapter: string): Promise<{ id: string; file: string }> {
  const id = chapterIdOf(chapter);
  try {
    return await chapterToEdit(context, chapter);
  } catch (e) {
    if (!(e instanceof EditorialRefusal) || chapterNameProblem(id) !== undefined) throw e;
    const file = `chapters/${id}.md`;
    if ((await context.fs.kind(file)) !== undefined) throw e;
    return { id, file };
  }
}

async function onDisk(fs: BookFs, file: string): Promise<DiskText | undefined> {
  const text = await fs.readText(file);
  return text === undefined ? undefined : { text, stamp: await textStamp(text) };
}

/** The chapter's text for editing, with its stamp. */
export async function source(context: OperationContext, chapter: string): Promise<ChapterText> {
  const { id, file } = await chapterToEdit(context, chapter);
  const disk = await onDisk(context.fs, file);
  if (!disk) throw new EditorialRefusal(`${file} is not there any more`, 'open another chapter', 'state');
  return { chapter: id, file, ...disk };
}

async function bookFiles(fs: BookFs): Promise<{ manifest: string; graph: string }> {
  const [manifest, graph] = await Promise.all([fs.readText('book.yml'), fs.readText('graph.yml')]);
  return { manifest: manifest ?? '', graph: graph ?? '' };
}

/**
 * The chapters that come before `file` in reading order, as the folder holds them now: a draft
 * numbers its formulas and figures from its own place in the book.
 */
export async function chaptersBefore(fs: BookFs, file: string): Promise<string[]> {
  const entries = (await fs.list('chapters').catch(() => undefined)) ?? [];
  return entries
    .filter((e) => e.kind !== 'dir' && e.name.endsWith('.md') && !e.name.startsWith('.'))
    .map((e) => `chapters/${e.name}`)
    .filter((path) => byCodeUnits(path, file) < 0)
    .sort(byCodeUnits);
}

/** Compiles the current book.yml and graph.yml with one chapter text alone. */
function compileAlone(
  files: { manifest: string; graph: string },
  file: string,
  text: string,
  number?: number,
): CompiledBook {
  return compileBook({
    manifest: { path: 'book.yml', content: files.manifest },
    graph: { path: 'graph.yml', content: files.graph },
    chapters: [{ path: file, content: text }],
    ...(number !== undefined ? { firstChapter: number } : {}),
  });
}

/** The chapter's own checks: the compiler's findings about it (but references elsewhere) and house style. */
export async function checkChapterText(context: OperationContext, file: string, text: string): Promise<Diagnostic[]> {
  const book = compileAlone(await bookFiles(context.fs), file, text);
  const own = book.diagnostics.filter((d) => d.file === file && !REFERENCE_RULES.has(d.rule));
  const manifest = book.manifest;
  const id = chapterIdOf(file);
  const style = styleCheck(text, {
    child: isChildAudience(manifest?.audience),
    lang: manifest?.language ?? 'en',
    front: [...(manifest?.front ?? []), ...(manifest?.back ?? [])].includes(id),
    reprint: (manifest?.reprint ?? []).includes(id),
  });
  const styled = style.issues.map((issue) =>
    diagnostic({
      severity: issue.severity,
      rule: issue.kind,
      file,
      message: issue.message,
      fix: styleFix(issue.kind),
      ...(issue.line !== undefined ? { line: issue.line } : {}),
    }),
  );
  return byGroupThenLine([...own, ...styled]);
}

/** Saves a chapter's text unless the file changed on disk since the stamp was taken (`force` saves anyway). */
export async function writeSource(
  context: OperationContext,
  chapter: string,
  text: string,
  stamp: string,
  force = false,
): Promise<SavedText> {
  const { id, file } = await chapterToSave(context, chapter);
  const disk = await onDisk(context.fs, file);
  if (!force && disk?.stamp !== stamp) {
    throw new SourceConflict(
      disk
        ? `${file} changed on disk since you opened it (in another editor, or by Claude)`
        : `${file} was removed on disk since you opened it`,
      'reload it to take the text on disk, or keep yours to save over it',
      disk,
    );
  }
  const written = disk?.text !== text;
  if (written) await context.fs.writeText(file, text);
  return {
    chapter: id,
    file,
    text,
    stamp: await textStamp(text),
    written,
    diagnostics: await checkChapterText(context, file, text),
  };
}

/** Compiles an unsaved text for the live page: the chapter pruned as the preview prunes it, and its errors. */
export async function render(
  context: OperationContext,
  chapter: string,
  text: string,
  compile: (input: DraftInput) => Promise<CompiledDraft> | CompiledDraft = compileDraft,
): Promise<RenderedDraft> {
  const id = chapterIdOf(chapter);
  const file = `chapters/${id}.md`;
  const [files, before] = await Promise.all([bookFiles(context.fs), chaptersBefore(context.fs, file)]);
  const { content, diagnostics } = await compile({ file, text, ...files, before });
  return { chapter: id, file, content, diagnostics };
}

/** Every image of a chapter that lives in the book: candidates relative to chapters/ and to the root. */
export function chapterImagePaths(chapter: CompiledChapter): string[] {
  const urls: string[] = [];
  const visit = (node: unknown) => {
    if (!node || typeof node !== 'object') return;
    const n = node as { type?: unknown; url?: unknown; children?: unknown };
    if (n.type === 'image' && typeof n.url === 'string' && n.url !== '') urls.push(n.url);
    if (Array.isArray(n.children)) n.children.forEach(visit);
  };
  chapter.children.forEach(visit);
  const out = new Set<string>();
  for (const url of urls) {
    if (/^[a-zA-Z][a-zA-Z0-9+.-]*:/.test(url) || url.startsWith('//')) continue;
    const bare = url.replace(/[?#].*$/, '');
    for (const base of bare.startsWith('/') ? [[]] : [['chapters'], []]) {
      const segments: string[] = [...base];
      let ok = true;
      for (const segment of bare.split('/')) {
        if (segment === '' || segment === '.') continue;
        if (segment === '..') {
          if (segments.length === 0) {
            ok = false;
            break;
          }
          segments.pop();
          continue;
        }
        let decoded = segment;
        try {
          decoded = decodeURIComponent(segment);
        } catch {
          // A segment that is not valid percent-encoding stays as written.
        }
        segments.push(decoded);
      }
      if (ok && segments.length > 0) out.add(segments.join('/'));
    }
  }
  return [...out].sort();
}

/** A chapter compiled as it is now, or as it was at a Git revision. */
export async function chapterAtVersion(
  context: OperationContext,
  chapter: string,
  version: string,
): Promise<ChapterAtVersion> {
  const id = chapterIdOf(chapter);
  const entry = await listedChapter(context, id);
  if (!entry.file) {
    throw new EditorialRefusal(
      `${id} has no file yet, so it has no versions to show`,
      'write the chapter first',
      'request',
    );
  }
  const file = entry.file;
  let read: (path: string) => Promise<string | undefined>;
  let readBytes: (path: string) => Promise<Uint8Array | undefined>;
  let facts: { hash?: string; date?: string; subject?: string; version: string } = { version: 'now' };
  if (version === 'now') {
    read = (path) => context.fs.readText(path);
    readBytes = (path) => context.fs.readBytes(path);
  } else {
    await needGit(context, 'Comparing versions');
    const hash = await context.git.resolve(context.dir, version);
    if (!hash)
      throw new EditorialRefusal(`there is no version ${version}`, `fenn history ${id} lists its versions`, 'request');
    const [entryAt] = await context.git.log(context.dir, undefined, { rev: hash, limit: 1 });
    facts = {
      version: entryAt?.short ?? hash.slice(0, 7),
      hash,
      ...(entryAt ? { date: entryAt.date, subject: entryAt.subject } : {}),
    };
    read = (path) => context.git.show(context.dir, hash, path);
    readBytes = (path) => context.git.showBytes(context.dir, hash, path);
  }
  const text = await read(file);
  if (text === undefined) {
    throw new EditorialRefusal(
      `${file} is not in version ${version}`,
      `fenn history ${id} lists the versions that have it`,
      'request',
    );
  }
  const files = { manifest: (await read('book.yml')) ?? '', graph: (await read('graph.yml')) ?? '' };
  // Its number in the book today, so its formulas and exercises are numbered as the reader numbers them.
  let book = compileAlone(files, file, text, entry.number);
  const borrowed: string[] = [];
  let manifest = book.manifest;
  let graph = book.graph;
  if (version !== 'now' && (!manifest || !graph)) {
    const current = compileAlone(await bookFiles(context.fs), file, text, entry.number);
    if (!manifest && current.manifest) {
      manifest = current.manifest;
      borrowed.push('book.yml');
    }
    if (!graph && current.graph) {
      graph = current.graph;
      borrowed.push('graph.yml');
    }
    if (borrowed.length > 0) book = current;
  }
  if (!manifest || !graph) {
    throw new EditorialRefusal(
      `the book's ${manifest ? 'graph.yml' : 'book.yml'} cannot be read, so ${file} cannot be shown as a page`,
      'fix the errors fenn check shows in it, then compare again',
      'state',
    );
  }
  const content = pruneToConcepts([book.chapters[0]], graph)[0];
  const assets: Record<string, string> = {};
  for (const path of chapterImagePaths(content)) {
    const bytes = await readBytes(path).catch(() => undefined);
    if (bytes !== undefined) assets[path] = base64Encode(bytes);
  }
  return {
    chapter: id,
    file,
    ...facts,
    manifest,
    graph,
    content,
    assets,
    borrowed,
    diagnostics: book.diagnostics.filter((d) => d.file === file && d.severity === 'error'),
  };
}

/** A chapter as it was at one version and at another ("now" for the folder), and what changed between, unit by unit. */
export async function compareRendered(
  context: OperationContext,
  chapter: string,
  from: string,
  to: string,
): Promise<CompareRendered> {
  const before = await chapterAtVersion(context, chapter, from);
  const after = await chapterAtVersion(context, chapter, to);
  return { before, after, units: unitDiff(before.content, after.content) };
}
