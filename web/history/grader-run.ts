// The self-test of one code exercise: its Python grader run on the solution (twice, to catch a
// verdict that is not repeatable), each wrong block, the starter and an empty submission, in
// every variant, and every surprise turned into a finding for the author.
import type { ContentNode } from '../reader/package/content';
import { childNodes } from '../reader/package/content';
import { fillVars } from './code-vars';
import { graderReference } from './package-walk';
import type { ModelRequest, ModelResult } from '../runtime/outcomes';

/** A verdict as the grading runtime gives it. */
export interface GraderVerdict {
  readonly status: string;
  readonly code?: string;
  readonly message?: string;
  readonly observed?: unknown;
}

/** The part of the Python runtime a grader run uses. */
export interface GradingPython {
  grade(request: {
    source: string;
    grader: { file: string; function: string; source: string };
    seed: number;
    timeoutMs?: number;
    vars?: Readonly<Record<string, unknown>>;
  }): Promise<{ readonly verdict: GraderVerdict }>;
  /** Runs an explore's model, for the checks of predictions whose answers it gives. */
  runModel?(request: ModelRequest): Promise<ModelResult>;
}

/** What the grader run found wrong with an exercise. */
export interface GraderFinding {
  readonly exercise: string;
  readonly variant?: number;
  readonly part?: string;
  readonly kind: 'author-error' | 'solution-fails' | 'nondeterministic' | 'mistake-not-caught' | 'blank-passes';
  readonly severity: 'error';
  readonly message: string;
}

/** How a grader run is made. */
export interface GraderRunOptions {
  /** The chapter file, for the places in messages. */
  readonly file?: string;
  /** False skips grading the solution a second time. */
  readonly determinism?: boolean;
  readonly seedFor?: (variant: number) => number;
  readonly seed?: number;
  readonly varsFor?: (variant: number) => Readonly<Record<string, unknown>> | undefined;
  /** How many submissions are graded at once (default 2). */
  readonly concurrency?: number;
}

/** One submission: what it is called, its code, its node, and what it should come to. */
interface Submission {
  readonly what: string;
  readonly code: string;
  readonly node: ContentNode;
  readonly directive: string;
  readonly role: 'solution' | 'again' | 'wrong' | 'blank';
  readonly mistake?: string;
}

const verdictText = (v: GraderVerdict): string =>
  `${v.status}${v.code !== undefined ? ` (${v.code})` : ''}${v.message ? `: ${v.message}` : ''}`.replace(/[.\s]+$/, '');
const observedText = (value: unknown): string => (value === undefined ? 'nothing' : JSON.stringify(value));

/** Grades `items` with at most `limit` in flight, keeping their order. */
async function inOrder<T, R>(items: readonly T[], limit: number, work: (item: T) => Promise<R>): Promise<R[]> {
  const out: R[] = new Array(items.length);
  let next = 0;
  const lane = async () => {
    while (next < items.length) {
      const index = next++;
      out[index] = await work(items[index]);
    }
  };
  await Promise.all(Array.from({ length: Math.max(1, Math.min(limit, items.length)) }, lane));
  return out;
}

/** Runs an exercise's grader on its submissions in every variant; the findings, in order, each once. */
export async function runGrader(
  exercise: ContentNode,
  graderSource: string | undefined,
  python: GradingPython,
  options: GraderRunOptions = {},
): Promise<GraderFinding[]> {
  if (exercise.runtime !== 'python') return [];
  const id = String(exercise.id ?? '');
  const findings: GraderFinding[] = [];
  const seen = new Set<string>();
  const add = (kind: GraderFinding['kind'], message: string, variant?: number) => {
    const key = `code\u0000${kind}\u0000${message}`;
    if (seen.has(key)) return;
    seen.add(key);
    findings.push({
      exercise: id,
      ...(variant !== undefined ? { variant } : {}),
      part: 'code',
      kind,
      severity: 'error',
      message,
    });
  };
  const location = (node: ContentNode, directive: string) => {
    const line = node.position?.start?.line;
    const place = line === undefined ? '' : options.file !== undefined ? `${options.file}:${line}: ` : `line ${line}: `;
    return `${place}${directive} of exercise "${id}"`;
  };
  const own = location(exercise, '{exercise}');
  const grader = typeof exercise.grader === 'string' ? exercise.grader : undefined;
  if (grader === undefined) {
    add('author-error', `${own}: it runs Python but has no :grader:. Fix: add :grader: graders/<file>.py::<function>`);
    return findings;
  }
  const reference = graderReference(grader);
  if (!reference) {
    add(
      'author-error',
      `${own}: ":grader: ${grader}" is not a grader reference. Fix: write it as graders/<file>.py::<function>`,
    );
    return findings;
  }
  if (graderSource === undefined) {
    add(
      'author-error',
      `${own}: the grader file ${reference.file} does not exist. Fix: add it to the book, or correct :grader:`,
    );
    return findings;
  }
  const children = childNodes(exercise);
  const solution = children.find((c) => c.type === 'fenn:solution' && typeof c.code === 'string');
  if (!solution) {
    add(
      'author-error',
      `${own}: it has no code solution, so it cannot be self-tested. Fix: add a :::{solution} python block`,
    );
    return findings;
  }
  const language = typeof solution.language === 'string' ? solution.language : 'python';
  if (language !== 'python') {
    add(
      'author-error',
      `${location(solution, `{solution} ${language}`)}: the solution must be Python, the exercise's runtime. Fix: write :::{solution} python`,
    );
    return findings;
  }
  const ref = `${reference.file}::${reference.function}`;
  const submissions: Submission[] = [
    { what: 'the solution', code: String(solution.code), node: solution, directive: '{solution}', role: 'solution' },
  ];
  if (options.determinism !== false) submissions.push({ ...submissions[0], role: 'again' });
  for (const wrong of children.filter((c) => c.type === 'fenn:wrong')) {
    const mistake = String(wrong.mistake ?? '');
    submissions.push({
      what: `the wrong block "${mistake}"`,
      code: String(wrong.code ?? ''),
      node: wrong,
      directive: `{wrong} ${mistake}`,
      role: 'wrong',
      mistake,
    });
  }
  const starter = children.find((c) => c.type === 'fenn:starter');
  if (starter) {
    submissions.push({
      what: 'the starter',
      code: String(starter.code ?? ''),
      node: starter,
      directive: '{starter}',
      role: 'blank',
    });
  }
  if (!starter || String(starter.code ?? '').trim() !== '') {
    submissions.push({ what: 'an empty submission', code: '', node: exercise, directive: '{exercise}', role: 'blank' });
  }
  const variants = Math.max(1, typeof exercise.variants === 'number' ? exercise.variants : 1);
  const timeoutMs = typeof exercise.timeout === 'number' ? exercise.timeout : undefined;
  for (let v = 0; v < variants; v++) {
    const seed = options.seedFor?.(v) ?? options.seed ?? v;
    const c = variants > 1 ? ` in variant ${v} (seed ${seed})` : '';
    const vars = options.varsFor?.(v);
    const verdicts = await inOrder(submissions, options.concurrency ?? 2, async (s) => {
      try {
        const answer = await python.grade({
          source: fillVars(s.code, vars),
          grader: { ...reference, source: graderSource },
          seed,
          ...(timeoutMs !== undefined ? { timeoutMs } : {}),
          ...(vars && Object.keys(vars).length > 0 ? { vars } : {}),
        });
        return answer.verdict;
      } catch (e) {
        return { status: 'grader-error', message: e instanceof Error ? e.message : String(e) } as GraderVerdict;
      }
    });
    const messages = new Set(verdicts.map((r) => r.message ?? ''));
    if (verdicts.every((r) => r.status === 'grader-error') && messages.size === 1) {
      const message = verdicts[0].message || 'grader-error';
      add('author-error', `${own}: the grader ${ref} crashed on every submission${c}. Fix the grader: ${message}`, v);
      continue;
    }
    const first = verdicts[0];
    submissions.forEach((s, i) => {
      const r = verdicts[i];
      const where = location(s.node, s.directive);
      if (r.status === 'grader-error') {
        if (s.role === 'again' && first.status === 'grader-error') return;
        add(
          'author-error',
          `${where}: the grader ${ref} crashed on ${s.what}${c}. Fix the grader: ${r.message || r.code || 'grader-error'}`,
          v,
        );
        return;
      }
      if (s.role === 'solution' && r.status !== 'pass') {
        add(
          'solution-fails',
          `${where}: the solution does not pass${c}: ${verdictText(r)}. Fix the solution, or the grader ${ref}`,
          v,
        );
      } else if (s.role === 'again') {
        const sameVerdict = r.status === first.status && r.code === first.code;
        if (sameVerdict && JSON.stringify(r.observed) === JSON.stringify(first.observed)) return;
        const happened = sameVerdict
          ? `${verdictText(r)}, observed ${observedText(first.observed)} then ${observedText(r.observed)}`
          : `${verdictText(first)}, then ${verdictText(r)}`;
        add(
          'nondeterministic',
          `${where}: the solution, graded twice with the same seed${c}, got ${happened}. Fix the grader ${ref}: a verdict may depend only on the submission and the seed (no clock, no unseeded randomness)`,
          v,
        );
      } else if (s.role === 'wrong') {
        if (r.status === 'fail' && r.code === s.mistake) return;
        const outcome =
          r.status === 'pass'
            ? 'passes, so the grader cannot tell it from a right answer'
            : r.status === 'fail'
              ? r.code !== undefined
                ? `is caught as "${r.code}", not "${s.mistake}"`
                : `is caught as a fail without a code, not "${s.mistake}"`
              : `${r.status === 'timeout' ? 'runs out of time' : 'raises an error'}, so the grader never judged it (${verdictText(r)})`;
        add(
          'mistake-not-caught',
          `${where}: ${s.what} ${outcome}${c}. Fix: make ${ref} return Verdict.fail("${s.mistake}", ...) for this mistake, or correct the block`,
          v,
        );
      } else if (s.role === 'blank' && r.status === 'pass') {
        add(
          'blank-passes',
          `${where}: ${s.what} passes${c}, so the exercise is solved without any work. Fix the grader ${ref} so it checks what the exercise asks for`,
          v,
        );
      }
    });
  }
  return findings;
}
