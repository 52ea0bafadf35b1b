// Every exercise and check tried the way a learner meets it before the book ships: the reader's
// own self-test of each declarative exercise (every variant) and check, and each code exercise's
// grader run in the Python runtime; their findings grouped across variants and placed on the
// option line they concern.
import { authorChecksOfCheck, authorChecksOfExercise } from '../reader/answers';
import { fnv1a64, graderSeed } from '../reader/expr/rng';
import type { ContentNode } from '../reader/package/content';
import { childNodes, isNode } from '../reader/package/content';
import { cellPredictionExplore } from '../reader/predict/cell-prediction';
import { authorChecksOfPrediction } from '../reader/predict/prediction-checks';
import type { CheckContext } from './context';
import { type GradingPython, runGrader } from './grader-run';
import { pythonModelRules, runPythonModels } from './python-model-rules';
import { packagedFate } from './package-walk';
import { drawExerciseVariant } from './exercise-draws';
import { varsToJson } from '../reader/answers/placeholders';
import { computeModels, type ModelRunner } from '../source/python-computed';
import type { BookFs } from '../source/book-fs';
import type { DataFiles } from '../runtime/outcomes';

/** What the exercise self-tests tried, and the code exercises they did not grade. */
export interface SelfTestCounts {
  readonly exercises: number;
  readonly variants: number;
  readonly checks: number;
  readonly predictions: number;
  readonly code: number;
  readonly codeSkipped: number;
  readonly notGraded: readonly {
    readonly id: string;
    readonly file: string;
    readonly line?: number;
    readonly reason: string;
  }[];
}

/** One finding of a self-test, from the reader's checks or a grader run. */
export interface SelfTestFinding {
  readonly variant?: number;
  readonly part?: string;
  readonly kind: string;
  readonly severity: 'error' | 'warning';
  readonly message: string;
}

/** A block whose findings are reported: where it is, its directive, its variants and its answers' lines. */
export interface ReportedBlock {
  readonly file: string;
  readonly directive: string;
  readonly variants: number;
  readonly line: number;
  readonly answerLines: Readonly<Record<string, number>>;
}

/** The default fix of each kind, and the option lines a finding of that kind is placed on. */
const KINDS: Record<string, { fix: string; options: readonly string[] }> = {
  vars: { fix: 'correct :vars: so that every item evaluates', options: ['vars'] },
  where: { fix: 'widen the ranges in :vars: or relax :where:, so that most draws pass', options: ['where'] },
  'author-error': { fix: 'correct the option the message names', options: [] },
  'sampling-failed': { fix: 'narrow :domain: to where expect is defined', options: ['domain', 'expect'] },
  'expect-fails': { fix: 'correct :expect:, its :tolerance: or :units:', options: ['expect'] },
  'expect-text-fails': { fix: 'give the answer :units: or a form learners can type', options: ['expect'] },
  'display-rounding': {
    fix: 'widen the tolerance, or do not display the rounded value',
    options: ['tolerance', 'expect'],
  },
  'mistake-collides': { fix: 'add a :where: condition that excludes such variants', options: ['mistakes'] },
  'mistake-shadowed': { fix: 'add a :where: condition, or remove the duplicate mistake', options: ['mistakes'] },
  'mistake-not-caught': { fix: "correct the mistake's expression, or remove it", options: ['mistakes'] },
  'blank-passes': { fix: 'change :expect: or the defaults so that no answer is given for free', options: ['expect'] },
  'tiny-expect': {
    fix: 'round expect, set :units: (such as zJ), or give an absolute :tolerance:',
    options: ['expect'],
  },
  'solution-fails': { fix: 'correct the solution or the grader', options: [] },
  nondeterministic: { fix: 'make the grader depend only on the submission and the seed', options: [] },
};

const lineOf = (node: ContentNode): number | undefined => node.position?.start?.line;
const lowerFirst = (text: string) => text.charAt(0).toLowerCase() + text.slice(1);
const variantsOf = (node: ContentNode) => (typeof node.variants === 'number' && node.variants > 0 ? node.variants : 1);

/** A message split at its trailing ". Fix: ..." or " Fix ...", the fix's first letter lowered. */
function splitFix(message: string): { message: string; fix?: string } {
  const at = message.search(/\. Fix: | Fix (?=[a-z])/);
  if (at < 0) return { message };
  const fixText = message.slice(at).replace(/^\. Fix: | Fix /, '');
  return { message: message.slice(0, at), fix: lowerFirst(fixText) };
}

/** Reports one block's findings, each group of findings that repeat across variants once. */
export function reportFindings(
  context: CheckContext,
  block: ReportedBlock,
  findings: readonly SelfTestFinding[],
): void {
  const groups = new Map<string, { first: SelfTestFinding; variants: number[] }>();
  findings.forEach((finding, index) => {
    const variant =
      finding.variant ??
      (/variant (\d+)/.exec(finding.message) ? Number(/variant (\d+)/.exec(finding.message)![1]) : undefined);
    const subject =
      finding.kind === 'author-error'
        ? finding.message.replace(/variant \d+( \([^)]*\))?/g, 'variant')
        : (/mistake "([^"]*)"/.exec(finding.message)?.[1] ?? '');
    const key =
      variant === undefined ? `single ${index}` : `${finding.part ?? ''}\u0000${finding.kind}\u0000${subject}`;
    const group = groups.get(key);
    if (group) {
      if (variant !== undefined && !group.variants.includes(variant)) group.variants.push(variant);
    } else {
      groups.set(key, { first: finding, variants: variant === undefined ? [] : [variant] });
    }
  });
  for (const { first, variants } of groups.values()) {
    const cleaned = first.message
      .replace(/^(exercise|check|explore) "[^"]*"( \(line \d+\))?(, variant \d+( \([^)]*\))?)?: /, '')
      .replace(/ \(line \d+\)/g, '');
    let { message, fix } = splitFix(cleaned);
    const kind = KINDS[first.kind];
    fix ??= kind?.fix ?? 'correct the block';
    if (block.variants > 1 && variants.length === block.variants) {
      message += `; it happens in all ${block.variants} variants`;
      if (first.kind === 'where') {
        fix = 'relax :where: or widen the ranges in :vars:; no variant can satisfy it, so it may contradict the ranges';
      }
    } else if (variants.length > 1) {
      const others = variants.slice(1);
      message +=
        others.length === 1
          ? `; also in variant ${others[0]}`
          : `; also in variants ${others.slice(0, -1).join(', ')} and ${others.at(-1)}`;
    }
    const start =
      first.kind === 'vars' || first.kind === 'where' || first.part === undefined
        ? block.line
        : (block.answerLines[first.part] ?? block.line);
    const named = first.kind === 'author-error' ? /(?:^|, |: )([a-z-]+):/.exec(first.message)?.[1] : undefined;
    let line = start;
    for (const option of [...(named ? [named] : []), ...(kind?.options ?? [])]) {
      const found = context.findOption(block.file, start, option);
      if (found !== undefined) {
        line = found;
        break;
      }
    }
    context.report({
      severity: first.severity,
      rule: `selftest-${first.kind}`,
      file: block.file,
      line,
      message,
      fix,
      directive: block.directive,
    });
  }
}

/**
 * Self-test findings by block, across runs: the editor checks the book after every change, and
 * most blocks did not change. A block's findings depend only on its own content, the book's id
 * and logarithm base and the data files its expressions read, which together are the key; the
 * table is emptied when it grows past its limit.
 */
const TRIED = new Map<string, readonly SelfTestFinding[]>();
const TRIED_LIMIT = 5_000;

/**
 * Each block's JSON text by the block: compiled nodes are never changed, and an edit leaves most
 * of them the very objects of the last compile, so each is written out once.
 */
const blockTexts = new WeakMap<ContentNode, string>();

function blockText(block: ContentNode): string {
  let text = blockTexts.get(block);
  if (text === undefined) blockTexts.set(block, (text = JSON.stringify(block)));
  return text;
}

/** The findings of one block's self-test, from the table when the same block was tried before. */
function triedBefore(
  block: ContentNode,
  key: readonly unknown[],
  run: () => readonly SelfTestFinding[],
): readonly SelfTestFinding[] {
  const text = `${JSON.stringify(key)}\n${blockText(block)}`;
  const known = TRIED.get(text);
  if (known) return known;
  const found = Object.freeze([...run()]);
  if (TRIED.size >= TRIED_LIMIT) TRIED.clear();
  TRIED.set(text, found);
  return found;
}

/** A fingerprint of the data files, so findings read from other data are not taken for these. */
function dataKey(data: DataFiles | undefined): string {
  const names = Object.keys(data ?? {}).sort();
  return names.map((name) => `${name}:${fnv1a64(data![name]).toString(36)}`).join(',');
}

/** The self-test options a run takes from the check options. */
export interface SelfTestOptions {
  /** The folder's file access, for the grader files. */
  readonly fs: BookFs;
  readonly python?: boolean;
  readonly pythonRuntime?: GradingPython | MakeGradingPython;
  readonly pythonConcurrency?: number;
  /** The book's data files (paths inside data/), handed to a runtime the self-tests make. */
  readonly data?: DataFiles;
}

/** Makes a grading runtime over the book's data files; the self-tests dispose of it at the end. */
export type MakeGradingPython = (
  data: DataFiles,
) => (GradingPython & { dispose?(): void }) | Promise<GradingPython & { dispose?(): void }>;

/** Checks a code exercise's grader reference and file; gives the grader's source, or undefined (the exercise is then broken). */
export async function graderFileRules(
  context: CheckContext,
  fs: BookFs,
  file: string,
  exercise: ContentNode,
): Promise<string | undefined> {
  const id = String(exercise.id ?? '');
  const directive = `exercise ${id}`;
  const grader = String(exercise.grader ?? '');
  const line = context.optionLine(file, lineOf(exercise) ?? 1, 'grader');
  const fail = (rule: string, message: string, fix: string) => {
    context.error(rule, file, line, message, fix, directive);
    context.brokenBlocks.add(`exercise:${id}`);
    return undefined;
  };
  const at = grader.lastIndexOf('::');
  const fn = at < 0 ? '' : grader.slice(at + 2).trim();
  if (at < 0 || !/^[A-Za-z_][A-Za-z0-9_]*$/.test(fn)) {
    return fail(
      'grader-invalid',
      `":grader: ${grader}" is not a grader reference`,
      'write it as graders/<file>.py::<function>',
    );
  }
  const path = grader.slice(0, at).trim();
  if (!path.endsWith('.py')) {
    return fail(
      'grader-invalid',
      `the grader ${path} is not a Python file: a grader is a .py file, run by fenn.grade (SPEC 7.5)`,
      `write :grader: ${path.replace(/\.[^./]*$/, '')}.py::${fn} with a .py file`,
    );
  }
  const fate = await packagedFate(fs, path);
  if (fate.fate === 'missing') {
    return fail(
      'grader-missing',
      `the grader file ${path} does not exist`,
      `add ${path} to the book folder, or correct :grader:`,
    );
  }
  if (fate.fate === 'excluded') {
    const name = path.split('/').at(-1)!.replace(/^\.+/, '') || 'grader.py';
    return fail(
      'grader-invalid',
      `the package would not contain the grader ${path}: ${fate.reason}`,
      `put the grader directly in graders/, as a plain file whose name does not start with "." (for example graders/${name}), and name that in :grader:`,
    );
  }
  const source = (await fs.readText(path)) ?? '';
  if (!definesName(source, fn)) {
    return fail(
      'grader-missing',
      `${path} defines no function "${fn}" at its top level, so the grader cannot be called`,
      `define def ${fn}(sub, seed): at the top level of ${path}, or correct the name after :: in :grader:`,
    );
  }
  return source;
}

/** Whether Python source defines a name at its top level. */
export function definesName(source: string, name: string): boolean {
  const n = name.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  return source
    .split(/\r?\n/)
    .some(
      (line) =>
        new RegExp(`^(?:async\\s+)?def\\s+${n}\\b|^class\\s+${n}\\b|^${n}\\s*(?::[^=]*)?=(?!=)`).test(line) ||
        new RegExp(`^from\\s+\\S+\\s+import\\s+.*\\b${n}\\b`).test(line) ||
        new RegExp(`^import\\s+.*\\bas\\s+${n}\\b`).test(line),
    );
}

/** The answers' first lines of a block, by answer id. */
const answerLines = (context: CheckContext, node: ContentNode): Record<string, number> =>
  Object.fromEntries(context.answersOf(node).map((a) => [String(a.id ?? ''), lineOf(a) ?? lineOf(node) ?? 1]));

/** Runs the self-tests of the measured, unbroken blocks and gives what was tried. */
export async function selfTests(context: CheckContext, options: SelfTestOptions): Promise<SelfTestCounts> {
  const counts = { exercises: 0, variants: 0, checks: 0, predictions: 0, code: 0, codeSkipped: 0 };
  const notGraded: { id: string; file: string; line?: number; reason: string }[] = [];
  const queued: { node: ContentNode; file: string; source: string }[] = [];
  const checkOptions = { bookId: context.bookId, logBase: context.logBase };
  const data = dataKey(options.data);
  const usable = (kind: string, node: ContentNode, file: string) =>
    context.measures(file) && !context.brokenBlocks.has(`${kind}:${String(node.id ?? '')}`);

  for (const { node, file } of context.exercises) {
    const isCode = node.grader !== undefined || node.runtime !== undefined;
    if (!usable('exercise', node, file)) {
      if (isCode && context.measures(file)) counts.codeSkipped++;
      continue;
    }
    const id = String(node.id ?? '');
    if (!isCode) {
      if (context.answersOf(node).length === 0) continue;
      counts.exercises++;
      counts.variants += variantsOf(node);
      const findings = triedBefore(node, ['exercise', checkOptions, data], () =>
        authorChecksOfExercise(node, checkOptions),
      );
      reportFindings(
        context,
        {
          file,
          directive: `exercise ${id}`,
          variants: variantsOf(node),
          line: lineOf(node) ?? 1,
          answerLines: answerLines(context, node),
        },
        findings,
      );
      continue;
    }
    if (node.grader === undefined) {
      if (context.findOption(file, lineOf(node) ?? 1, 'grader') !== undefined) counts.codeSkipped++;
      continue;
    }
    const source = await graderFileRules(context, options.fs, file, node);
    const hasSolution = childNodes(node).some((c) => c.type === 'fenn:solution');
    if (source === undefined || !hasSolution) {
      counts.codeSkipped++;
      continue;
    }
    queued.push({ node, file, source });
  }
  for (const { node, file } of context.checks) {
    if (!usable('check', node, file)) continue;
    counts.checks++;
    const findings = triedBefore(node, ['check', checkOptions, data], () => authorChecksOfCheck(node, checkOptions));
    reportFindings(
      context,
      {
        file,
        directive: `check ${String(node.answerType ?? '')}`,
        variants: 1,
        line: lineOf(node) ?? 1,
        answerLines: { [String(node.id ?? '')]: lineOf(node) ?? 1 },
      },
      findings,
    );
  }
  // Python models: their files are checked first, so an explore whose model cannot be found is
  // broken before its prediction is tried.
  const models = await pythonModelRules(context, options.fs);
  // Predictions: an explore's, and each of a code cell's that has an id, as an explore of its own.
  const predictions: { explore: ContentNode; predict: ContentNode; file: string; directive: string }[] = [];
  for (const { node, file } of context.explores) {
    if (!isNode(node.predict) || !usable('explore', node, file)) continue;
    const directive = `predict ${String(node.predict.answerType ?? '')}`;
    predictions.push({ explore: node, predict: node.predict, file, directive });
  }
  for (const { node, file } of context.cells) {
    if (!context.measures(file) || !Array.isArray(node.predicts)) continue;
    for (const predict of node.predicts) {
      if (!isNode(predict) || typeof predict.id !== 'string' || predict.id === '') continue;
      predictions.push({ explore: cellPredictionExplore(predict), predict, file, directive: `predict ${predict.id}` });
    }
  }
  const checkPrediction = ({ explore, predict, file, directive }: (typeof predictions)[number]) => {
    counts.predictions++;
    const line = lineOf(predict) ?? lineOf(explore) ?? 1;
    reportFindings(
      context,
      { file, directive, variants: 1, line, answerLines: { predict: line } },
      triedBefore(explore, ['prediction', checkOptions, data], () => authorChecksOfPrediction(explore, checkOptions)),
    );
  };
  // A prediction on an explore whose model is Python is checked against the model's values at the
  // start, so it waits for Python below (unless its values were worked out already).
  const modelled = predictions.filter(({ explore }) => typeof explore.python === 'object' && explore.python !== null);
  for (const p of predictions) if (!modelled.includes(p)) checkPrediction(p);
  // A model whose explore asks nothing is run on its own, once, after the code exercises.
  const unasked = models.filter(({ node }) => !modelled.some(({ explore }) => explore === node));
  if (queued.length === 0 && modelled.length === 0 && unasked.length === 0) return { ...counts, notGraded };

  const runtimeOption = options.pythonRuntime;
  // Every queued exercise is listed as not graded, with one warning naming them all.
  const skipAll = (reason: string) => {
    for (const { explore, file } of modelled) {
      const id = String(explore.id ?? '');
      context.warn(
        'selftest-python-skipped',
        file,
        lineOf(explore),
        `the prediction of explore "${id}" was not tested (${reason}): its answer comes from the explore's Python model`,
        'run fenn check without --no-python before building',
        `explore ${id}`,
      );
    }
    if (queued.length === 0) return { ...counts, notGraded };
    for (const { node, file } of queued) {
      counts.codeSkipped++;
      notGraded.push({ id: String(node.id ?? ''), file, line: lineOf(node), reason });
    }
    const ids = queued.map(({ node }) => `"${String(node.id ?? '')}"`);
    const first = queued[0];
    context.warn(
      'selftest-python-skipped',
      first.file,
      lineOf(first.node),
      `code self-tests were skipped (${reason}): ${ids.join(', ')} ${ids.length === 1 ? 'was' : 'were'} not graded`,
      'run fenn check without --no-python before building',
      `exercise ${String(first.node.id ?? '')}`,
    );
    return { ...counts, notGraded };
  };
  if (options.python === false || runtimeOption === undefined) {
    return skipAll(options.python === false ? '--no-python' : 'no Python runtime');
  }

  let made: (GradingPython & { dispose?(): void }) | undefined;
  try {
    made = typeof runtimeOption === 'function' ? await runtimeOption(options.data ?? {}) : undefined;
  } catch (error) {
    // A runtime that cannot start is a fault of this machine, not of the book: say so and go on.
    return skipAll(`the Python runtime did not start: ${error instanceof Error ? error.message : String(error)}`);
  }
  const python = made ?? (runtimeOption as GradingPython);
  try {
    if (modelled.length > 0) {
      if (!python.runModel) {
        made?.dispose?.();
        made = undefined;
        return skipAll('this Python runtime does not run models');
      }
      await checkModelledPredictions(
        context,
        options.fs,
        modelled,
        { runModel: python.runModel.bind(python) },
        checkPrediction,
      );
    }
    const c = Math.max(1, options.pythonConcurrency ?? 2);
    const processors =
      typeof navigator !== 'undefined' && navigator.hardwareConcurrency ? navigator.hardwareConcurrency : 4;
    const w = Math.max(2, Math.min(8, processors - 2));
    const atOnce = Math.max(1, Math.floor(w / c));
    const results: Awaited<ReturnType<typeof runGrader>>[] = new Array(queued.length);
    let next = 0;
    const lane = async () => {
      while (next < queued.length) {
        const index = next++;
        const { node, file, source } = queued[index];
        const id = String(node.id ?? '');
        results[index] = await runGrader(node, source, python, {
          file,
          concurrency: c,
          seedFor: (v) => graderSeed(context.bookId, id, v),
          varsFor: drawnVarsOf(context, node),
        });
      }
    };
    await Promise.all(Array.from({ length: Math.min(atOnce, queued.length) }, lane));
    queued.forEach(({ node, file }, index) => {
      counts.code++;
      const id = String(node.id ?? '');
      for (const finding of results[index]) {
        const placed = /^[^:]+:(\d+): /.exec(finding.message);
        const line = placed ? Number(placed[1]) : lineOf(node);
        const body = finding.message
          .replace(/^[^:]+:\d+: /, '')
          .replace(/^line \d+: /, '')
          .replace(/^\{exercise\} of exercise "[^"]*": /, '');
        const { message, fix } = splitFix(body);
        context.report({
          severity: 'error',
          rule: `selftest-${finding.kind}`,
          file,
          line,
          message,
          fix: fix ?? KINDS[finding.kind]?.fix ?? 'correct the exercise or its grader',
          directive: `exercise ${id}`,
        });
      }
    });
    if (python.runModel) await runPythonModels(context, unasked, { runModel: python.runModel.bind(python) });
  } finally {
    made?.dispose?.();
  }
  return { ...counts, notGraded };
}

/**
 * Works out each explore's Python model at its starting values (a model that fails is reported at
 * its explore and its prediction left untested), then checks the prediction against them.
 */
async function checkModelledPredictions<P extends { explore: ContentNode; file: string }>(
  context: CheckContext,
  fs: BookFs,
  modelled: readonly P[],
  runner: ModelRunner,
  check: (prediction: P) => void,
): Promise<void> {
  const graders = new Map<string, string>();
  for (const { explore } of modelled) {
    const file = (explore.python as { file?: unknown }).file;
    if (typeof file !== 'string' || graders.has(file)) continue;
    if ((await packagedFate(fs, file)).fate !== 'included') continue;
    const source = await fs.readText(file);
    if (source !== undefined) graders.set(file, source);
  }
  for (const prediction of modelled) {
    const { chapters, diagnostics } = await computeModels(
      [{ file: prediction.file, children: [prediction.explore] }],
      graders,
      runner,
    );
    for (const d of diagnostics) context.report(d);
    if (diagnostics.length === 0) check({ ...prediction, explore: chapters[0].children[0] as ContentNode });
  }
}

// A code exercise's drawn values by variant, as its grader and placeholders get them from the
// reader; nothing when it draws none.
function drawnVarsOf(
  context: CheckContext,
  node: ContentNode,
): ((variant: number) => Readonly<Record<string, unknown>> | undefined) | undefined {
  if (typeof node.vars !== 'string' || node.vars.trim() === '') return undefined;
  return (variant) => {
    const drawn = drawExerciseVariant(context, node, variant)?.vars;
    return drawn && drawn.size > 0 ? varsToJson(drawn) : undefined;
  };
}
