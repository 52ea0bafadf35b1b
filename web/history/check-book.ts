// The command-line check of a book source folder: the checks run with this machine's file
// access and sibling lookup, each finding printed with its place and fix, then a summary;
// the exit code is 1 when any finding is an error. The editor window never loads this module.
import { diagnosticLine } from '../source/build-book';
import { nodeBookFs, nodeSiblings } from '../source/node-book-fs';
import { type CheckOptions, type CheckResult, runChecks } from './check-runner';
import { nodeGitOps } from './node-git-ops';
import { nodeGradingRuntime } from './node-python';

/** The options of the command-line check, from its flags. */
const FLAGS: Record<string, Partial<Omit<CheckOptions, 'fs'>>> = {
  '--no-python': { python: false },
  '--no-self-tests': { selfTests: false },
  '--all': { all: true },
  '--packaged-only': { packagedOnly: true },
};

const USAGE = `usage: node tools/check-book.mjs <book source folder> [${[...Object.keys(FLAGS), '--json'].join('] [')}]\n`;

/**
 * The options the command line runs the checks with, over this machine's folder, its git
 * program and Python in worker threads; FENN_GIT=off switches the history and approval rules off.
 */
export function commandLineOptions(dir: string, extra: Partial<Omit<CheckOptions, 'fs'>> = {}): CheckOptions {
  const git = process.env.FENN_GIT === 'off' ? false : nodeGitOps();
  return {
    fs: nodeBookFs(dir),
    git,
    siblings: () => nodeSiblings(dir),
    ...(extra.python === false ? {} : { pythonRuntime: nodeGradingRuntime }),
    ...extra,
  };
}

const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? '' : 's'}`;

/** The summary line printed after the findings. */
export function summaryLine(result: CheckResult): string {
  const s = result.summary;
  return (
    `${s.bookId}: ${plural(s.errors, 'error')}, ${plural(s.warnings, 'warning')}, ${plural(s.notes, 'note')}; ` +
    `${plural(s.chapters, 'chapter')}, ${plural(s.exercises, 'exercise')}, ${plural(s.concepts, 'concept')}; lock ${s.lock}`
  );
}

/** Runs the check tool: prints the findings (or the result as JSON with --json) and gives the exit code. */
export async function main(
  argv: readonly string[],
  write: { out(text: string): void; err(text: string): void },
): Promise<number> {
  const folders = argv.filter((a) => !a.startsWith('--'));
  const unknown = argv.filter((a) => a.startsWith('--') && a !== '--json' && !(a in FLAGS));
  if (folders.length !== 1 || unknown.length > 0) {
    write.err(unknown.length > 0 ? `unknown option ${unknown[0]}\n${USAGE}` : USAGE);
    return 2;
  }
  const extra = Object.assign({}, ...argv.filter((a) => a in FLAGS).map((a) => FLAGS[a]));
  let result: CheckResult;
  try {
    result = await runChecks(folders[0], commandLineOptions(folders[0], extra));
  } catch (e) {
    write.err(`check-book: ${folders[0]}: ${e instanceof Error ? e.message : String(e)}\n`);
    return 2;
  }
  if (argv.includes('--json')) {
    write.out(`${JSON.stringify({ diagnostics: result.diagnostics, summary: result.summary })}\n`);
  } else {
    for (const d of result.diagnostics) write.out(`${diagnosticLine(d)}\n`);
    write.out(`${summaryLine(result)}\n`);
  }
  return result.summary.errors > 0 ? 1 : 0;
}
