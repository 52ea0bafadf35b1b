// An explore evaluated at its parameters' defaults, as the learner first sees it: the model must
// build, every readout, table column and drawn part must have a value, and the figure checks of
// the reader (show items, fields, charts) and the plot's own rules must pass. A value missing at
// the start is a warning; anything that fails is an error.
import { DEFAULT_WORDS } from '../i18n/catalogues';
import { ExprError, ExprUndefined } from '../reader/expr/errors';
import { evaluate, type Env } from '../reader/expr/evaluate';
import { parseExpression } from '../reader/expr/parser';
import { exploreModelOf } from '../reader/explore/compile';
import { checkChart, isChartView } from '../reader/figures/chart-model';
import { exploreEnvironment, exploreStates, parameterDefault } from '../reader/figures/explore-env';
import { checkField } from '../reader/figures/field-model';
import type { PlotParam } from '../reader/figures/plot-model';
import { showItemChecks } from '../reader/figures/show-checks';
import { itemExpressions } from '../reader/figures/show-parse';
import { collectHistories, prepareStepped, type ModelItemText } from '../reader/math/stepped';
import type { ContentNode } from '../reader/package/content';
import type { CheckContext } from './context';
import type { ExploreRole } from './explore-expressions';
import { type ComputedData, dataProblem } from './data-file-rules';
import { namesRead, plotViewRules } from './plot-view-rules';
import { graphViewFindings, LINES_VIEW_KINDS, linesViewFindings, type ViewFinding } from './figure-view-checks';
import { expressionText } from '../reader/expr/parser';

const isRecord = (x: unknown): x is Record<string, unknown> => typeof x === 'object' && x !== null && !Array.isArray(x);
const listOf = (x: unknown): Record<string, unknown>[] => (Array.isArray(x) ? x.filter(isRecord) : []);
const lineOf = (node: ContentNode): number | undefined => node.position?.start?.line;
const messageOf = (e: unknown) => (e instanceof Error ? e.message : String(e));
const isEvalError = (e: unknown): e is ExprError | ExprUndefined =>
  e instanceof ExprError || e instanceof ExprUndefined;

/** Plane show items whose parts are points and arrows the learner sees at once. */
const PLANE_PARTS = new Set(['point', 'points', 'segment', 'polygon', 'parallelogram']);

/** Where an explore's start fails to build: the option, the words that open the message, and the error. */
interface StartFailure {
  readonly option: string;
  readonly what: string;
  readonly error: unknown;
}

/** The explore's states and its scope after them at the defaults, or where the start fails. */
function startOf(node: ContentNode, logBase: 'e' | 10): { states: Env[]; scope: Env } | { failure: StartFailure } {
  const model = exploreModelOf(node);
  for (const p of model.params ?? []) {
    try {
      parameterDefault(p.value);
    } catch (error) {
      return { failure: { option: 'params', what: `:params: ${p.name}`, error } };
    }
  }
  const items = model.model ?? [];
  for (let k = 1; k <= items.length; k++) {
    try {
      exploreEnvironment({ ...model, model: items.slice(0, k), iterate: undefined }, logBase);
    } catch (error) {
      return { failure: { option: 'model', what: `:model: ${items[k - 1].name}`, error } };
    }
  }
  try {
    const states = exploreStates(model, logBase);
    const scope = model.iterate ? collectHistories(prepareStepped(items, model.iterate, states[0]), states) : states[0];
    return { states, scope };
  } catch (error) {
    return { failure: { option: model.iterate ? 'step' : 'model', what: model.iterate ? ':step:' : ':model:', error } };
  }
}

/** Evaluates one explore at its defaults and reports what the learner would find missing or broken. */
export function evaluateExplore(
  context: CheckContext,
  file: string,
  node: ContentNode,
  roles: readonly ExploreRole[],
  data: readonly ComputedData[] = [],
) {
  const id = String(node.id ?? '');
  const owner = `explore:${id}`;
  if (!context.measures(file) || context.brokenBlocks.has(owner) || isRecord(node.python)) return;
  const directive = `explore ${id}`;
  const start = lineOf(node) ?? 1;
  const at = (option: string) => context.optionLine(file, start, option);
  const logBase = context.logBase;
  const error = (rule: string, option: string, message: string, fix: string, line?: number) => {
    context.error(rule, file, line ?? at(option), message, fix, directive);
    context.brokenBlocks.add(owner);
  };

  const built = startOf(node, logBase);
  if ('failure' in built) {
    const { option, what, error: e } = built.failure;
    error(
      'expr-eval',
      option,
      `${what} at the parameter defaults: ${messageOf(e)}`,
      'correct the parameter or model item so it evaluates at the defaults',
    );
    return;
  }
  const { states, scope } = built;

  /** Evaluates one text at an environment; reports a missing value as a warning, a failure as an error. */
  const tryValue = (option: string, what: string, text: string, env: Env): boolean => {
    try {
      evaluate(parseExpression(text, { names: [...env.names] }), env);
      return true;
    } catch (e) {
      if (!isEvalError(e)) throw e;
      if (e instanceof ExprUndefined)
        context.warn(
          'expr-undefined',
          file,
          at(option),
          `${what} has no real value at the parameter defaults: ${e.message}`,
          'change the defaults so the first thing the learner sees has a value',
          directive,
        );
      else
        error(
          'expr-eval',
          option,
          `${what} at the parameter defaults: ${e.message}`,
          e.fix ?? 'correct the expression',
        );
      return false;
    }
  };

  for (const readout of listOf(node.readout)) {
    const expr = String(readout.expr ?? '');
    const shown = typeof readout.unit === 'string' ? `${expr} in ${readout.unit}` : expr;
    tryValue('readout', `:readout: ${expr}`, shown, scope);
  }
  const iterate = isRecord(node.iterate) ? node.iterate : undefined;
  for (const column of listOf(iterate?.sequence)) {
    const expr = String(column.expr ?? '');
    const shown = typeof column.unit === 'string' ? `${expr} in ${column.unit}` : expr;
    // Every row of the table is shown, so each step's value must exist; the first gap is reported.
    states.every((state, step) => tryValue('sequence', `:sequence: ${expr} at step ${step}`, shown, state));
  }

  const view = isRecord(node.view) ? node.view : {};
  const show = Array.isArray(node.show) ? node.show.map(String) : [];
  const warned = new Set<string>();
  if (view.kind === 'plane') {
    for (const text of show) {
      const read = itemExpressions(text, 'plane');
      if (!read.ok) continue;
      const body = text.trim();
      const call = /^([A-Za-z_]\w*)\s*\(/.exec(body)?.[1];
      if (call !== undefined && !PLANE_PARTS.has(call)) continue;
      for (const part of read.list) {
        if (!tryValue('show', `:show: "${body}"`, part.text, scope)) {
          warned.add(body);
          break;
        }
      }
    }
  }

  const model = exploreModelOf(node);
  const params = model.params as readonly PlotParam[] | undefined;
  if ((view.kind === 'plane' || view.kind === 'plot') && show.length > 0) {
    for (const found of showItemChecks({
      explore: model,
      view,
      show,
      logBase,
      words: DEFAULT_WORDS,
    })) {
      if ([...warned].some((item) => found.message.startsWith(`"${item}"`))) continue;
      error('show-item', 'show', `:show: ${found.message}`, found.fix);
    }
  }
  if (view.kind === 'plot') plotViewRules(context, file, node, { params: params ?? [], logBase });
  const place = (found: ViewFinding) => {
    if (found.severity === 'warning')
      context.warn(found.rule, file, at(found.option), found.message, found.fix, directive);
    else error(found.rule, found.option, found.message, found.fix);
  };
  if (LINES_VIEW_KINDS.has(String(view.kind))) linesViewFindings(node, view, show, scope).forEach(place);

  if (!context.brokenBlocks.has(owner)) {
    if (view.kind === 'plane' && isRecord(view.field)) {
      for (const found of checkField(view, { explore: model, env: scope }))
        error('field-view', 'view', `:view: ${found.message}`, found.fix);
    }
    if (isChartView(view)) {
      for (const found of checkChart(view, { env: scope, show, params: params ?? [], words: DEFAULT_WORDS }))
        error('chart-view', 'view', `:view: ${found.message}`, found.fix);
    }
    if (view.kind === 'graph')
      graphViewFindings(node, view, show, scope, model.model ?? ([] as ModelItemText[])).forEach(place);
  }

  // Data calls whose file or column is computed are read at the defaults; one that moves with the
  // parameters is read there only, which the author is told.
  const paramNames = new Set((model.params ?? []).map((p) => p.name));
  const items = new Map<string, string[]>();
  for (const item of [...(model.model ?? []), ...(model.iterate?.step ?? [])])
    items.set(item.name, [...(items.get(item.name) ?? []), item.expr]);
  for (const { item, calls } of data) {
    for (const call of calls) {
      const problem = dataProblem(call, scope);
      if (problem)
        error(
          problem.rule,
          '',
          `${item.what}: at the parameters' defaults: ${problem.message}`,
          problem.fix,
          item.line,
        );
      const args = `${expressionText(call.file)}, ${expressionText(call.column)}`;
      const read = [call.file, call.column].flatMap((arg) => [
        ...namesRead(expressionText(arg), [...scope.names], items),
      ]);
      const moved = [...new Set(read)].filter((name) => paramNames.has(name));
      if (moved.length === 0) continue;
      const through = moved.length === 1 ? moved[0] : `${moved.slice(0, -1).join(', ')} and ${moved.at(-1)}`;
      context.report({
        severity: 'note',
        rule: 'data-computed',
        file,
        line: item.line,
        directive,
        message: `${item.what}: data(${args}) names its file or column through ${through}, which the learner changes, so fenn check read it at the parameters' defaults only; another value is read when the learner reaches it, and a file or column data/ does not have then gives no value`,
        fix: 'if every value should name a file and column the book has, write them as quoted text and choose between the columns with if(...), so each is read here',
      });
    }
  }

  // The roles of the text and the prediction show values of the start: each must have one.
  for (const role of roles) {
    try {
      evaluate(role.node, scope);
    } catch (e) {
      if (!isEvalError(e)) throw e;
      context.error(
        e instanceof ExprUndefined ? 'expr-undefined' : 'expr-eval',
        role.file,
        role.line,
        `{x}\`${role.text}\` at the parameter defaults: ${e.message}`,
        e instanceof ExprUndefined
          ? 'change the defaults so the first thing the learner sees has a value'
          : ((e as ExprError).fix ?? 'correct the expression'),
        directive,
      );
    }
  }
}
