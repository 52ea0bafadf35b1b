// One run of the source checks over a book folder: read it, compile it, take over the
// compiler's findings, then every rule group in its fixed order through one check context,
// and hand back the sorted findings with a summary.
import { setDataFiles } from '../reader/expr/functions';
import type { ContentNode } from '../reader/package/content';
import { readBookFolder } from '../source/book-folder';
import type { BookFs } from '../source/book-fs';
import { type CompiledBook, compileBookCached, compileInputOf } from '../source/book';
import type { SourceManifest } from '../source/manifest';
import { packagedChapters } from '../source/packaged';
import { capabilityRules } from './capability-rules';
import { coverRules } from './cover-rules';
import { variantRules } from './variant-rules';
import { codeVarRules } from './code-var-rules';
import { takeOverCompilerFindings } from './compiler-findings';
import { CheckContext, type Located } from './context';
import type { Diagnostic } from './diagnostic';
import { readEditorialRecord } from './editorial-record';
import { editorialRules } from './editorial-rules';
import type { EditorialListing } from './editorial-state';
import { expressionRules } from './expression-rules';
import { bookFileRules, chapterFolderRules } from './folder-rules';
import { graphRules } from './graph-rules';
import type { GitOps } from './git-ops';
import { type LockState, checkLock, conceptBlockIds } from './lock';
import { dataFiles, packageFiles } from './package-walk';
import { approvedRelease, releaseRules } from './release-rules';
import { seriesRules } from './series-rules';
import { printRules } from './print-rules';
import { predictionRules, printedPredictionRules, printValueRules } from './prediction-rules';
import { type MakeGradingPython, type SelfTestCounts, selfTests } from './self-tests';
import type { GradingPython } from './grader-run';

/** A sibling edition folder's file access, for the series rules. */
export type SiblingLookup = () => Promise<readonly BookFs[]>;

/** What a run of the checks is asked to do. */
export interface CheckOptions {
  /** The folder's file access (the command-line tool passes its own). */
  readonly fs: BookFs;
  /** Chapter files to evaluate; the others are still compiled and checked for form. */
  readonly only?: readonly string[];
  /** The Git adaptor for the history and approval rules; false or absent for none. */
  readonly git?: GitOps | false;
  /** Evaluate only the chapters the release would package. */
  readonly packagedOnly?: boolean;
  /** Treat every chapter as released and packaged (the release rules do not run). */
  readonly all?: boolean;
  /** The sibling edition folders for the series rules; none without it. */
  readonly siblings?: SiblingLookup;
  /** Called with the compiled book once every rule but the exercise self-tests has run. */
  readonly onParsed?: (book: CompiledBook) => void;
  /** False skips the exercise self-tests. */
  readonly selfTests?: boolean;
  /** False skips running Python (code exercises are reported as skipped). */
  readonly python?: boolean;
  /** The Python grading runtime, or a function making one over the book's data (disposed of after the run). */
  readonly pythonRuntime?: GradingPython | MakeGradingPython;
  /** How many submissions of one exercise are graded at once (default 2). */
  readonly pythonConcurrency?: number;
}

/** The counts and states a run reports beside its findings. */
export interface CheckSummary {
  readonly bookId: string;
  readonly errors: number;
  readonly warnings: number;
  readonly notes: number;
  readonly chapters: number;
  readonly concepts: number;
  readonly exercises: number;
  readonly gates: number;
  readonly explores: number;
  readonly checks: number;
  readonly cells: number;
  /** Per chapter file, the capabilities its content needs. */
  readonly capabilities: Readonly<Record<string, readonly string[]>>;
  /** What the self-tests tried; absent when they did not run. */
  readonly selfTests?: SelfTestCounts;
  /** The measured chapter files, when the run was narrowed. */
  readonly only?: readonly string[];
  readonly lock: LockState;
}

/** What a run gives back. */
export interface CheckResult {
  readonly diagnostics: readonly Diagnostic[];
  readonly summary: CheckSummary;
  readonly book: CompiledBook;
  /** The editorial state listing the editorial rules built. */
  readonly editorial: EditorialListing;
}

const lineRange = (node: ContentNode): [number, number] | undefined => {
  const start = node.position?.start?.line;
  if (typeof start !== 'number') return undefined;
  const end = node.position?.end?.line;
  return [start, typeof end === 'number' ? end : start];
};

/** Marks every exercise, check and explore broken that holds one of the compiler's errors. */
function markBrokenBlocks(context: CheckContext, compilerFindings: readonly Diagnostic[]): void {
  const errors = compilerFindings.filter((d) => d.severity === 'error' && d.line !== undefined);
  const mark = (kind: string, blocks: readonly Located[]) => {
    for (const { node, file } of blocks) {
      const range = lineRange(node);
      if (!range) continue;
      if (errors.some((d) => d.file === file && d.line! >= range[0] && d.line! <= range[1])) {
        context.brokenBlocks.add(`${kind}:${String(node.id ?? '')}`);
      }
    }
  };
  mark('exercise', context.exercises);
  mark('check', context.checks);
  mark('explore', context.explores);
}

/** The summary's counts over the sorted findings and the context. */
function summarise(
  context: CheckContext,
  diagnostics: readonly Diagnostic[],
  lock: LockState,
  capabilities: Record<string, readonly string[]>,
): CheckSummary {
  const count = (severity: string) => diagnostics.filter((d) => d.severity === severity).length;
  const graph = context.book.graph as { concepts?: Record<string, unknown> } | undefined;
  const measured = context.measuredFiles;
  return {
    bookId: context.bookId,
    errors: count('error'),
    warnings: count('warning'),
    notes: count('note'),
    chapters: context.files.chapters.length,
    concepts: Object.keys(graph?.concepts ?? {}).length,
    exercises: context.exercises.length,
    gates: context.gates.length,
    explores: context.explores.length,
    checks: context.checks.length,
    cells: context.cells.length,
    capabilities,
    ...(measured ? { only: measured } : {}),
    lock,
  };
}

/**
 * Runs the source checks over a book folder. Rule groups never stop the run; only an
 * error of the file access itself (not a missing file) rejects.
 */
export async function runChecks(folder: string, options: CheckOptions): Promise<CheckResult> {
  const fs = options.fs;
  // 1. The folder, and the packaged files whose data/ part the expressions read.
  const read = await readBookFolder(folder, fs);
  let data = new Map<string, Uint8Array>();
  try {
    data = dataFiles((await packageFiles(fs)).files);
  } catch {
    // The run goes on without data files; the expressions then report what they miss.
  }
  setDataFiles(data);

  // 2. The compiled book and the context every rule reads it through.
  const compiled = compileBookCached(compileInputOf(read));
  const context = new CheckContext(read, compiled);
  const git = options.git ?? false;
  const record = await readEditorialRecord(folder, fs);
  const approved = approvedRelease(compiled.manifest as SourceManifest | undefined, compiled.chapters, record);
  const manifest = approved.manifest;
  const releaseView = manifest ? packagedChapters(compiled.chapters, manifest, options.all) : undefined;

  // 3. Narrow the evaluated chapters.
  if (options.only) context.measureOnly(options.only);
  if (options.packagedOnly && !options.all && manifest?.release && releaseView) {
    context.measureOnly(releaseView.packaged.map((c) => c.file));
  }

  // 4. The compiler's own findings.
  const texts = new Map<string, string>();
  for (const file of [read.manifest, read.graph]) if (file) texts.set(file.path, file.content);
  for (const d of takeOverCompilerFindings(
    compiled.diagnostics,
    { manifest: read.manifest !== undefined, graph: read.graph !== undefined },
    texts,
  )) {
    context.report(d);
  }

  // 5, 6. The folder's own shape, and the covers book.yml names.
  chapterFolderRules(context);
  bookFileRules(context, folder);
  await coverRules(context, fs, 'cover');
  await coverRules(context, fs, 'back-cover');

  // 7. Blocks the compiler already found faulty are not evaluated again.
  markBrokenBlocks(context, compiled.diagnostics);

  // 8. The concept graph and the gates, then ids shared by a concept and a block.
  graphRules(context);
  conceptBlockIds(context);

  // 9. Every expression parsed with the names in scope where it stands.
  expressionRules(context);

  // 10. No explore shows the answer to its own prediction before the learner commits, the
  // variants of an exercise differ, and text vars go into code unquoted.
  predictionRules(context);
  await variantRules(context, fs);
  codeVarRules(context);

  // 11. What each chapter needs from the engine, against what book.yml declares.
  const capabilities = capabilityRules(context);

  // 12. What the printed book needs, and no printed panel that answers its own question.
  printRules(context);
  printValueRules(context);
  printedPredictionRules(context);

  // 13. What this release ships, then the lock file.
  if (manifest && releaseView && !options.all) releaseRules(context, releaseView, manifest);
  const released =
    manifest?.release && releaseView && !options.all
      ? Object.fromEntries(releaseView.released.map((id) => [id, releaseView.titles[id] ?? id]))
      : undefined;
  const lock = checkLock(context, released);

  // 14. The book before this one in its series.
  await seriesRules(context, options.siblings);

  // 15. The editorial record against the book.
  const editorial = await editorialRules(context, record, {
    dir: folder,
    git,
    all: options.all,
    approvedRelease: approved.applies,
    released: releaseView?.released,
  });

  // 16. Every rule but the self-tests has run.
  options.onParsed?.(compiled);

  // 17. Every exercise and check tried as a learner meets it.
  const tried =
    options.selfTests === false
      ? undefined
      : await selfTests(context, {
          fs,
          python: options.python,
          pythonRuntime: options.pythonRuntime,
          pythonConcurrency: options.pythonConcurrency,
          data: Object.fromEntries(data),
        });

  // 19. Sorted findings and the summary.
  const diagnostics = context.sorted();
  const summary = summarise(context, diagnostics, lock, capabilities);
  return { diagnostics, summary: tried ? { ...summary, selfTests: tried } : summary, book: compiled, editorial };
}
