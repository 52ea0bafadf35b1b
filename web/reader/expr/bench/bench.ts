// Parse-and-evaluate throughput of the expression language beside mathjs, on
// the same book-like expressions and sample points, in one run.

import { create, all } from 'mathjs';
import { evaluate, makeEnv, withVars } from '../evaluate';
import { parseExpression } from '../parser';
import { num, type Value } from '../values';
import { compareAtPoints, parseAgainst, parseDomain, pointEvaluator, samplePoints } from '../../math';
import { CASES, EQUIVALENCE_PAIRS, points } from './cases';

const math = create(all, {});

function valueNumber(v: Value): number {
  if (v.kind === 'number' || v.kind === 'quantity') return v.value;
  throw new Error(`unexpected ${v.kind}`);
}

function mathNumber(v: unknown): number {
  if (typeof v === 'number') return v;
  const u = v as {
    toNumber?: (unit?: string) => number;
    value: number | null;
    units?: unknown[];
    formatUnits?: () => string;
  };
  if (u && typeof u.toNumber === 'function') return u.toNumber(u.formatUnits ? u.formatUnits() : undefined);
  throw new Error(`unexpected mathjs value ${String(v)}`);
}

function time(fn: () => number, minMs: number): { opsPerSec: number; sink: number } {
  let ops = 0;
  let sink = 0;
  const start = performance.now();
  let now = start;
  while (now - start < minMs) {
    const r = fn();
    sink += r;
    ops++;
    now = performance.now();
  }
  return { opsPerSec: (ops * 1000) / (now - start), sink };
}

/** One line of the benchmark: what was measured, our rate and the reference library's. */
export interface BenchRow {
  what: string;
  ours: number;
  mathjs: number;
}

/** Measures evaluation and equivalence checks against the reference library, each case for at least the given time. */
export function runBench(minMs = 1500, pointsPerCase = 20): BenchRow[] {
  const base = makeEnv({});
  const samples = CASES.map((c) => points(pointsPerCase, c.vars));

  // The two engines must agree before their speed means anything.
  CASES.forEach((c, i) => {
    for (const p of samples[i]) {
      const ours = valueNumber(evaluate(parseExpression(c.ours, { names: c.vars }), withVars(base, p)));
      const theirs = mathNumber(math.evaluate(c.mathjs, { ...p }));
      if (Math.abs(ours - theirs) > 1e-9 * Math.max(1, Math.abs(theirs))) {
        throw new Error(`${c.ours} at ${JSON.stringify(p)}: ours ${ours}, mathjs ${theirs}`);
      }
    }
  });

  const oursParseEval = () => {
    let s = 0;
    CASES.forEach((c, i) => {
      for (const p of samples[i])
        s += valueNumber(evaluate(parseExpression(c.ours, { names: c.vars }), withVars(base, p)));
    });
    return s;
  };
  const mathParseEval = () => {
    let s = 0;
    CASES.forEach((c, i) => {
      for (const p of samples[i]) s += mathNumber(math.evaluate(c.mathjs, { ...p }));
    });
    return s;
  };

  const trees = CASES.map((c) => parseExpression(c.ours, { names: c.vars }));
  const envs = samples.map((ps) =>
    ps.map((p) => withVars(base, Object.fromEntries(Object.entries(p).map(([k, v]) => [k, num(v)])))),
  );
  const compiled = CASES.map((c) => math.compile(c.mathjs));
  const oursEval = () => {
    let s = 0;
    trees.forEach((t, i) => {
      for (const e of envs[i]) s += valueNumber(evaluate(t, e));
    });
    return s;
  };
  const mathEval = () => {
    let s = 0;
    compiled.forEach((cpl, i) => {
      for (const p of samples[i]) s += mathNumber(cpl.evaluate({ ...p }));
    });
    return s;
  };

  // One answer check of a formula: read both formulas and compare them at the
  // 20 sample points of the answer part (drawn once per variant, as the
  // checker keeps them). mathjs compiles the same two formulas and compares
  // them at the same points by the same closeness rule.
  const domains = EQUIVALENCE_PAIRS.map((pair) => parseDomain({ free: pair.free }));
  const key = { bookId: 'bench', exerciseId: 'formula', variant: 0, partId: 'p1' };
  const pairPoints = domains.map((d) => samplePoints(d, key).points);
  const oursCheck = () => {
    let agreed = 0;
    EQUIVALENCE_PAIRS.forEach((pair, i) => {
      const d = domains[i];
      const r = compareAtPoints(
        pairPoints[i],
        pointEvaluator(parseAgainst(pair.answer, d), d),
        pointEvaluator(parseAgainst(pair.expected, d), d),
      );
      if (r.status === 'agree') agreed++;
    });
    return agreed;
  };
  const mathCheck = () => {
    let agreed = 0;
    EQUIVALENCE_PAIRS.forEach((pair, i) => {
      const answer = math.compile(pair.mathjsAnswer);
      const expected = math.compile(pair.mathjsExpected);
      const rights = pairPoints[i].map((p) => mathNumber(expected.evaluate({ ...p })));
      const scale = rights.reduce((m, v) => Math.max(m, Math.abs(v)), 0) || 1;
      const ok = pairPoints[i].every((p, j) => {
        const l = mathNumber(answer.evaluate({ ...p }));
        const d = Math.abs(l - rights[j]);
        return d <= 1e-12 * scale || d <= 1e-9 * Math.max(Math.abs(l), Math.abs(rights[j]));
      });
      if (ok) agreed++;
    });
    return agreed;
  };
  if (oursCheck() !== EQUIVALENCE_PAIRS.length || mathCheck() !== EQUIVALENCE_PAIRS.length) {
    throw new Error('every benchmark pair must be found equivalent by both engines');
  }

  const perRound = CASES.length * pointsPerCase;
  const rate = (fn: () => number) => time(fn, minMs).opsPerSec * perRound;
  // Warm both engines up before measuring.
  time(oursParseEval, 200);
  time(mathParseEval, 200);
  return [
    { what: 'parse + evaluate (expressions per second)', ours: rate(oursParseEval), mathjs: rate(mathParseEval) },
    { what: 'evaluate a parsed tree (evaluations per second)', ours: rate(oursEval), mathjs: rate(mathEval) },
    {
      what: `formula answer check, ${EQUIVALENCE_PAIRS.length} pairs at 20 points (checks per second)`,
      ours: time(oursCheck, minMs).opsPerSec * EQUIVALENCE_PAIRS.length,
      mathjs: time(mathCheck, minMs).opsPerSec * EQUIVALENCE_PAIRS.length,
    },
  ];
}

/** The benchmark rows as text, one line each with the ratio to the reference library. */
export function report(rows: BenchRow[]): string {
  const lines = [`${CASES.length} book-like expressions (plain numbers, functions, units), sampled at many points`];
  for (const r of rows) {
    const ratio = r.ours / r.mathjs;
    lines.push(
      `${r.what}: ours ${Math.round(r.ours).toLocaleString('en')}, mathjs ${Math.round(r.mathjs).toLocaleString('en')} (${ratio.toFixed(2)}×)`,
    );
  }
  return lines.join('\n');
}
