// The editor window's two check runs: the quick one behind the live preview (no Python, errors
// first), and the full one with the exercises' self-tests, whose result lists every exercise
// with its status and the findings that concern it.
import type { ContentNode } from '../reader/package/content';
import { childNodes, isNode } from '../reader/package/content';
import { type CheckOptions, type CheckResult, type CheckSummary, runChecks } from './check-runner';
import { type Diagnostic, errorsFirst } from './diagnostic';
import type { GitOps } from './git-ops';
import type { BookFs } from '../source/book-fs';

/** How an exercise came out of a full check. */
export type ExerciseStatusKind = 'passed' | 'warnings' | 'failed' | 'not-graded';

/** One exercise of a full check: where it is, what kind, how it came out and why. */
export interface ExerciseStatus {
  readonly id: string;
  readonly file: string;
  readonly line?: number;
  readonly kind: 'code' | 'declarative';
  readonly variants: number;
  readonly status: ExerciseStatusKind;
  readonly diagnostics: readonly Diagnostic[];
  /** Why it was not graded (only for "not-graded"). */
  readonly reason?: string;
}

/** The answer of a full check: whether it has no error, its summary and findings, every exercise, and how long it took. */
export interface SelfTestRunResult {
  readonly ok: boolean;
  readonly summary: CheckSummary;
  readonly diagnostics: readonly Diagnostic[];
  readonly exercises: readonly ExerciseStatus[];
  readonly ms: number;
}

/** Every exercise of the chapters, depth first in document order, with the findings that concern it. */
export function exerciseStatuses(
  chapters: readonly { file: string; children: readonly ContentNode[] }[],
  diagnostics: readonly Diagnostic[],
  summary: CheckSummary,
): ExerciseStatus[] {
  const notGraded = new Map((summary.selfTests?.notGraded ?? []).map((entry) => [entry.id, entry.reason]));
  const out: ExerciseStatus[] = [];
  const visit = (nodes: readonly ContentNode[], file: string) => {
    for (const node of nodes) {
      if (!isNode(node)) continue;
      if (node.type === 'fenn:exercise') out.push(statusOf(node, file, diagnostics, notGraded));
      visit(childNodes(node), file);
    }
  };
  for (const chapter of chapters) visit(chapter.children, chapter.file);
  return out;
}

function statusOf(
  node: ContentNode,
  file: string,
  diagnostics: readonly Diagnostic[],
  notGraded: ReadonlyMap<string, string>,
): ExerciseStatus {
  const id = String(node.id ?? '');
  const start = node.position?.start?.line;
  const end = node.position?.end?.line ?? start;
  const grader = typeof node.grader === 'string' && node.grader !== '' ? node.grader : undefined;
  const graderFile = grader?.split('::')[0].trim();
  const own = diagnostics.filter(
    (d) =>
      d.directive === `exercise ${id}` ||
      (graderFile !== undefined && d.file === graderFile) ||
      (d.file === file && start !== undefined && d.line !== undefined && d.line >= start && d.line <= end!),
  );
  const reason = notGraded.get(id);
  const status: ExerciseStatusKind = own.some((d) => d.severity === 'error')
    ? 'failed'
    : reason !== undefined
      ? 'not-graded'
      : own.length > 0
        ? 'warnings'
        : 'passed';
  return {
    id,
    file,
    ...(start !== undefined ? { line: start } : {}),
    kind: grader !== undefined ? 'code' : 'declarative',
    variants: typeof node.variants === 'number' ? node.variants : 1,
    status,
    diagnostics: own,
    ...(status === 'not-graded' ? { reason } : {}),
  };
}

/** The full check of the editor: the checks with self-tests, timed, and every exercise's status. */
export async function selfTestRun(folder: string, options: CheckOptions): Promise<SelfTestRunResult> {
  const started = performance.now();
  const result = await runChecks(folder, { ...options, selfTests: true });
  return {
    ok: result.summary.errors === 0,
    summary: result.summary,
    diagnostics: result.diagnostics,
    exercises: exerciseStatuses(result.book.chapters, result.diagnostics, result.summary),
    ms: Math.round(performance.now() - started),
  };
}

/** The quick check behind the editor's preview: no Python, the skipped-Python warning dropped, errors first. */
export async function previewCheck(
  folder: string,
  options: { fs: BookFs; git?: GitOps | false },
): Promise<CheckResult> {
  const result = await runChecks(folder, { fs: options.fs, git: options.git ?? false, python: false });
  return {
    ...result,
    diagnostics: errorsFirst(result.diagnostics.filter((d) => d.rule !== 'selftest-python-skipped')),
  };
}
