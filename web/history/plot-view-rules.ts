// The rules of a plot view at the explore's defaults: x runs along a number in a unit that fits
// the parameter it moves, each series value is a distinct value of its variable, y is a number
// somewhere on the range, and y depends on x and on the series variable, so the plot draws what
// the author meant rather than a flat line or one curve drawn many times.
import { ExprError, ExprUndefined } from '../reader/expr/errors';
import { evaluate, quantityOf, toSIValue, withVars, type Env } from '../reader/expr/evaluate';
import { parseExpression, parseUnitText, walk, type Node } from '../reader/expr/parser';
import { dimensionsEqual, type Unit } from '../reader/expr/units';
import { kindWord, num, valueWords, type Value } from '../reader/expr/values';
import { exploreModelOf } from '../reader/explore/compile';
import { exploreEnvironment, parameterDefault } from '../reader/figures/explore-env';
import type { PlotParam } from '../reader/figures/plot-model';
import type { ContentNode } from '../reader/package/content';
import type { CheckContext } from './context';

const isRecord = (x: unknown): x is Record<string, unknown> => typeof x === 'object' && x !== null && !Array.isArray(x);
const listOf = (x: unknown): Record<string, unknown>[] => (Array.isArray(x) ? x.filter(isRecord) : []);
const lineOf = (node: ContentNode): number | undefined => node.position?.start?.line;

/** How many places along x the curve is tried for a value. */
const SAMPLES = 11;

const unitOfParam = (p: PlotParam): string | undefined =>
  p.value.kind === 'number' ? (p.value.unit ?? p.range?.lo.unit ?? p.range?.hi.unit) : undefined;

/** The names an expression reads, and through the given items (model items and steps) those they read. */
export function namesRead(
  text: string,
  known: readonly string[],
  items: ReadonlyMap<string, readonly string[]>,
): Set<string> {
  const out = new Set<string>();
  const pending = [text];
  const seen = new Set<string>();
  while (pending.length > 0) {
    const next = pending.pop()!;
    let tree: Node;
    try {
      tree = parseExpression(next, { names: [...known] });
    } catch {
      continue;
    }
    walk(tree, (n) => {
      if (n.type !== 'name' || out.has(n.name)) return;
      out.add(n.name);
      if (!seen.has(n.name)) {
        seen.add(n.name);
        pending.push(...(items.get(n.name) ?? []));
      }
    });
  }
  return out;
}

/** The plot view rules of one explore; each error breaks it. */
export function plotViewRules(
  context: CheckContext,
  file: string,
  node: ContentNode,
  options: { readonly params: readonly PlotParam[]; readonly logBase: 'e' | 10 },
): void {
  const view = isRecord(node.view) ? node.view : {};
  const xView = isRecord(view.x) ? view.x : {};
  const range = isRecord(xView.range) ? xView.range : {};
  const lo = isRecord(range.lo) ? range.lo : {};
  const hi = isRecord(range.hi) ? range.hi : {};
  const x = String(xView.name ?? '');
  const yText = isRecord(view.y) ? String(view.y.expr ?? '') : '';
  const series = isRecord(view.series) ? view.series : undefined;
  const seriesName = series ? String(series.name ?? '') : '';
  const id = String(node.id ?? '');
  const directive = `explore ${id}`;
  const start = lineOf(node) ?? 1;
  const viewLine = context.optionLine(file, start, 'view');
  const seriesLine = context.findOption(file, start, 'series') ?? viewLine;
  const report = (rule: string, line: number, message: string, fix: string) => {
    context.error(rule, file, line, message, fix, directive);
    context.brokenBlocks.add(`explore:${id}`);
  };
  const warn = (rule: string, line: number, message: string, fix: string) =>
    context.warn(rule, file, line, message, fix, directive);

  const model = exploreModelOf(node);
  const scope = (overrides: Record<string, Value>): Env => exploreEnvironment(model, options.logBase, overrides);
  const xParam = options.params.find((p) => p.name === x);
  const seriesParam = options.params.find((p) => p.name === seriesName);

  // x: a number, its range in a unit the parameter can be read in.
  if (xParam) {
    let start: Value | undefined;
    try {
      start = parameterDefault(xParam.value);
    } catch {
      return; // a parameter without a default is the start's own finding
    }
    if (start.kind !== 'number' && start.kind !== 'quantity') {
      report(
        'plot-view',
        viewLine,
        `:view: the plot's x, "${x}", is ${kindWord(start)}; a plot runs along a number`,
        'plot over a number parameter, or over a variable of y: plot(..., t in 0..10)',
      );
      return;
    }
  }
  const rangeUnitText =
    (typeof lo.unit === 'string' ? lo.unit : undefined) ?? (typeof hi.unit === 'string' ? hi.unit : undefined);
  const rangeText = `${String(lo.value)}..${String(hi.value)}${rangeUnitText ? ` ${rangeUnitText}` : ''}`;
  let xUnit: Unit | undefined;
  if (rangeUnitText !== undefined) {
    try {
      xUnit = parseUnitText(rangeUnitText);
    } catch (e) {
      report(
        'plot-view',
        viewLine,
        `:view: the plot's range ${rangeText} is in "${rangeUnitText}", which is not a unit`,
        e instanceof ExprError && e.fix ? e.fix : 'write the range in a unit such as s, m or kg',
      );
      return;
    }
  }
  const paramUnitText = xParam ? unitOfParam(xParam) : undefined;
  if (xParam && paramUnitText !== undefined) {
    const paramUnit = parseUnitText(paramUnitText);
    if (!xUnit && !paramUnit.isDimensionless) {
      report(
        'plot-view',
        viewLine,
        `:view: the plot's range ${rangeText} has no unit, but ${x} is in ${paramUnitText}`,
        `write the range in ${paramUnitText}: plot(..., ${x} in ${String(lo.value)} ${paramUnitText}..${String(hi.value)} ${paramUnitText})`,
      );
      return;
    }
    if (xUnit && !dimensionsEqual(xUnit.dimension, paramUnit.dimension)) {
      report(
        'plot-view',
        viewLine,
        `:view: the plot's range ${rangeText} is in ${rangeUnitText}, but ${x} is in ${paramUnitText}, which measures something else`,
        `write the range in ${paramUnitText} or another unit of the same kind`,
      );
      return;
    }
  }

  let defaults: Env;
  try {
    defaults = scope({});
  } catch {
    return; // a model that fails at its defaults is the start's own finding
  }

  // The series: each value of its variable's kind, each once.
  const seriesValues: { text: string; value: Value }[] = [];
  for (const text of series && Array.isArray(series.values) ? series.values.map(String) : []) {
    let value: Value;
    try {
      value = evaluate(parseExpression(text, { names: [...defaults.names] }), defaults);
    } catch (e) {
      report(
        'plot-series',
        seriesLine,
        `:series: ${seriesName} = ${text}: ${(e as Error).message}`,
        'correct the value',
      );
      continue;
    }
    const problem = seriesParam ? seriesProblem(seriesParam, value) : undefined;
    if (problem) {
      report(
        'plot-series',
        seriesLine,
        `:series: ${seriesName} = ${text}: ${problem}`,
        `give ${seriesName} values like its default in :params:`,
      );
      continue;
    }
    const twin = seriesValues.find((s) => sameValue(s.value, value));
    if (twin) {
      report(
        'plot-series',
        seriesLine,
        `:series: ${seriesName} lists ${twin.text} and ${text}, the same value, so one curve would be drawn over the other`,
        'list each value once',
      );
      continue;
    }
    seriesValues.push({ text, value });
  }

  // y: a number somewhere along x at the defaults (a curve may have holes, not be missing whole).
  const lowX = Number(lo.value);
  const highX = Number(hi.value);
  if (!Number.isFinite(lowX) || !Number.isFinite(highX) || !(lowX < highX)) return;
  const xValue = (v: number): Value => (xUnit ? quantityOf(v, xUnit) : num(v));
  const firstSeries = seriesValues[0];
  let missing: ExprUndefined | undefined;
  let found = false;
  for (let i = 0; i < SAMPLES && !found; i++) {
    const at = xValue(lowX + ((highX - lowX) * i) / (SAMPLES - 1));
    let env: Env;
    try {
      const overrides: Record<string, Value> = {};
      if (xParam) overrides[x] = at;
      if (seriesParam && firstSeries) overrides[seriesName] = firstSeries.value;
      env = scope(overrides);
      const bound: Record<string, Value> = {};
      if (!xParam) bound[x] = at;
      if (seriesName && !seriesParam && firstSeries) bound[seriesName] = firstSeries.value;
      env = withVars(env, bound);
    } catch {
      continue; // a corner the model cannot reach is a hole in the curve
    }
    try {
      const v = evaluate(parseExpression(yText, { names: [...env.names] }), env);
      if (v.kind !== 'number' && v.kind !== 'quantity') {
        report(
          'plot-view',
          viewLine,
          `:view: y = ${yText} is ${kindWord(v)}, not a number`,
          `plot an expression that gives one number for each ${x}`,
        );
        return;
      }
      found = true;
    } catch (e) {
      if (e instanceof ExprUndefined) {
        missing ??= e;
        continue;
      }
      if (!(e instanceof ExprError)) throw e;
      report(
        'plot-view',
        viewLine,
        `:view: y = ${yText} at the parameter defaults: ${e.message}`,
        e.fix ?? 'correct the expression',
      );
      return;
    }
  }
  if (!found && missing)
    warn(
      'expr-undefined',
      viewLine,
      `:view: y = ${yText} has no real value at the parameter defaults: ${missing.message}`,
      'change the defaults so the first thing the learner sees has a value',
    );

  // What y depends on: a parameter moves the model items built on it; a plot's own name does not.
  const known = [...defaults.names, x, seriesName].filter((n) => n !== '');
  const steps = isRecord(node.iterate) ? listOf(node.iterate.step) : [];
  const items = new Map<string, string[]>();
  for (const item of [...listOf(node.model), ...steps]) {
    const name = String(item.name);
    items.set(name, [...(items.get(name) ?? []), String(item.expr ?? '')]);
  }
  const direct = namesRead(yText, known, new Map());
  const through = namesRead(yText, known, items);
  const reads = (name: string, isParam: boolean) => (isParam ? through : direct).has(name);
  if (series && seriesName !== '' && !reads(seriesName, !!seriesParam))
    warn(
      'plot-unused',
      seriesLine,
      `:series: y = ${yText} does not depend on ${seriesName}, so every curve of the series is the same curve`,
      `use ${seriesName} in y, or remove :series:`,
    );
  if (x !== '' && !reads(x, !!xParam))
    warn(
      'plot-unused',
      viewLine,
      `:view: y = ${yText} does not depend on ${x}, so the plot is a flat line`,
      `write y in terms of ${x}, or plot over the parameter y depends on`,
    );
}

/** Two series values that draw the same curve. */
function sameValue(a: Value, b: Value): boolean {
  try {
    const x = toSIValue(a);
    const y = toSIValue(b);
    return Math.abs(x - y) <= 1e-9 * Math.max(1, Math.abs(x), Math.abs(y));
  } catch {
    return valueWords(a) === valueWords(b);
  }
}

/** Why a series value cannot stand for its parameter, or nothing when it can. */
function seriesProblem(param: PlotParam, value: Value): string | undefined {
  let start: Value;
  try {
    start = parameterDefault(param.value);
  } catch {
    return undefined;
  }
  if (start.kind !== 'number' && start.kind !== 'quantity') return undefined;
  if (value.kind !== 'number' && value.kind !== 'quantity')
    return `${param.name} is a number and this is ${kindWord(value)}`;
  const want = start.kind === 'quantity' ? start.unit : undefined;
  const got = value.kind === 'quantity' ? value.unit : undefined;
  if (!want && !got) return undefined;
  if (want && got && dimensionsEqual(want.dimension, got.dimension)) return undefined;
  return `its unit (${got ? got.toString() : 'none'}) does not match ${param.name}'s (${want ? want.toString() : 'none'})`;
}
