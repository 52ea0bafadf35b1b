// An explore compiled once per node: its parameters as control records, its model items parsed,
// its readouts with their TeX, the stepped model, and the evaluation at any set of parameter
// values. Problems never throw: the first one is kept as `broken`, so the block can say so.
import type { Words } from '../../i18n/words';
import {
  drawEnv,
  drawIdentity,
  evaluate,
  makeEnv,
  parseExpression,
  parseUnitText,
  withVars,
  type Env,
  type Node,
  type Value,
} from '../expr';
import {
  DRAW_PRESS,
  exploreEnvironment,
  exploreStates,
  isSeeded,
  iterationRows,
  parameterDefault,
  parameterExtremes,
  type ExploreModel,
  type ExploreParam,
  type IterationLine,
  type ParamStart,
} from '../figures/explore-env';
import { niceStep } from '../figures/numbers';
import { buildPlotModel, type PlotModel, type PlotView } from '../figures/plot-model';
import { plotShowHook } from '../figures/plot-show';
import { isChartView } from '../figures/chart-model';
import { exploreChart, type ExploreChart } from './explore-chart';
import { parseGraphView, type ParsedGraph } from '../figures/graph-parse';
import { readPlaneShow, type PlaneShow } from './plane-scene';
import { buildField, type BuiltField, type SteadyLevels } from '../figures/field-model';
import { fractionTex, fractionText, reducedFraction } from '../math/fractions';
import { valueText } from '../math/display';
import { expressionTex, nameTex } from '../math/tex';
import { collectHistories, prepareStepped, type Iterate, type ModelItemText } from '../math/stepped';
import { reasonOf } from '../predict/explore-scope';
import { computedFor } from './python-values';
import type { ContentNode } from '../package/content';

/** The four ways a parameter is set. */
export type ControlKind = 'slider' | 'handle' | 'segmented' | 'constant';

/** One option of a segmented parameter. */
export interface ParamOption {
  readonly value: Value;
  readonly text: string;
}

/** A parameter as its control draws it. */
export interface ParamControl {
  readonly name: string;
  readonly control: ControlKind;
  readonly defaultValue: Value;
  /** The vector length, 0 for a scalar. */
  readonly components: number;
  /** A vector dragged on a plane. */
  readonly handle: boolean;
  /** A vector the figure drags or toggles (on a grid or map, cell by cell). */
  readonly drag: boolean;
  readonly unitText?: string;
  readonly label?: string;
  readonly min?: number;
  readonly max?: number;
  readonly step?: number;
  readonly options?: readonly ParamOption[];
}

/** A readout as the book writes it, with its TeX and parsed expression. */
export interface ReadoutSpec {
  readonly expr: string;
  readonly tex: string;
  readonly unit?: string;
  readonly node?: Node;
  readonly label?: string;
}

/** One readout's value at some parameter values. */
export interface ReadoutValue {
  readonly text: string;
  readonly ok: boolean;
  readonly tex?: string;
}

/** A column of the table of steps. */
export interface StepColumn {
  readonly expr: string;
  readonly tex: string;
  readonly unit?: string;
}

/** What the explore shows at some parameter values. */
export interface Evaluation {
  /** Every name bound: parameters, model items and their histories; nothing when the model failed. */
  readonly scope?: ReadonlyMap<string, Value>;
  readonly env?: Env;
  readonly readouts: readonly ReadoutValue[];
  /** The table of steps: every step up to 60, else the first five, a gap and the last 54. */
  readonly sequence?: readonly IterationLine[];
}

/** An explore ready to evaluate. */
export interface CompiledExplore {
  readonly id: string;
  readonly viewKind: string;
  readonly params: readonly ParamControl[];
  readonly readouts: readonly ReadoutSpec[];
  readonly columns: readonly StepColumn[];
  /** The first problem, as "explore "id", problem"; nothing when the explore compiles. */
  readonly broken?: string;
  /** Some model item or step draws at random. */
  readonly draws: boolean;
  /** The show items as the book writes them. */
  readonly show: readonly string[];
  /** A plot view's model: its fitted axes, curves and markers (the show items' among them). */
  readonly plot?: PlotModel;
  /** A plane's show items that read, split into the plane's own items and figure items. */
  readonly planeShow?: PlaneShow;
  /** A histogram's or bar chart's model, axis and markers. */
  readonly chart?: ExploreChart;
  /** A graph or circuit view's items, read. */
  readonly graph?: ParsedGraph;
  /** The scalar field over a plane, with levels that stay put as the parameters move. */
  readonly field?: { readonly built: BuiltField; readonly steady?: SteadyLevels };
  /** What the figures evaluate: the explore's parameters, model items and steps. */
  readonly model: ExploreModel;
  readonly logBase: 'e' | 10;
  /** Parameter name → starting value (after a Python model's defaults). */
  defaults(): Map<string, Value>;
  evaluate(values: ReadonlyMap<string, Value>): Evaluation;
}

/** The name of the learner's draw counter among an explore's values. */
export { DRAW_PRESS };

const isRecord = (x: unknown): x is Record<string, unknown> => typeof x === 'object' && x !== null && !Array.isArray(x);
const text = (x: unknown): string | undefined => (typeof x === 'string' ? x : undefined);

/** A choice option as text: a number with its unit, a vector as "(a, b)", a nested choice joined by " | ". */
function optionText(start: ParamStart): string {
  if (start.kind === 'number') return start.unit ? `${start.value} ${start.unit}` : String(start.value);
  if (start.kind === 'vector') return `(${start.components.join(', ')})`;
  return start.options.map(optionText).join(' | ');
}

const rangeEnd = (q: unknown): number | undefined =>
  isRecord(q) && typeof q.value === 'number' && Number.isFinite(q.value) ? q.value : undefined;

/** The control record of one parameter node. */
export function paramControl(param: ContentNode, viewKind: string): ParamControl {
  const name = String(param.name);
  const start = param.value as ParamStart;
  if (!isRecord(start)) throw new Error('the starting value cannot be read');
  const defaultValue = parameterDefault(start);
  const control = (text(param.control) ?? 'constant') as ControlKind;
  const components = start.kind === 'vector' ? start.components.length : 0;
  const unitText = start.kind === 'number' ? start.unit : undefined;
  if (unitText) parseUnitText(unitText);
  const step = typeof param.step === 'number' && param.step > 0 ? param.step : undefined;
  const base = {
    name,
    control,
    defaultValue,
    components,
    handle: control === 'handle' && viewKind === 'plane' && components === 2,
    drag: param.drag === true,
    ...(unitText ? { unitText } : {}),
    ...(text(param.label) !== undefined ? { label: text(param.label) } : {}),
  };
  const range = isRecord(param.range) ? param.range : undefined;
  const lo = rangeEnd(range?.lo);
  const hi = rangeEnd(range?.hi);
  if (control === 'slider' && lo !== undefined && hi !== undefined) {
    const min = Math.min(lo, hi);
    const max = Math.max(lo, hi);
    return { ...base, min, max, step: step ?? (max === min ? 1 : niceStep(max - min, 100)) };
  }
  if (start.kind === 'choose')
    return {
      ...base,
      ...(step !== undefined ? { step } : {}),
      options: start.options.map((o) => ({ value: parameterDefault(o), text: optionText(o) })),
    };
  return { ...base, ...(step !== undefined ? { step } : {}) };
}

const itemsOf = (x: unknown): ModelItemText[] =>
  Array.isArray(x)
    ? x.filter((m): m is ModelItemText => isRecord(m) && typeof m.name === 'string' && typeof m.expr === 'string')
    : [];

/** An expression as TeX, or its text in a text box when it does not parse. */
function texOf(expr: string): { tex: string; node?: Node } {
  try {
    const node = parseExpression(expr);
    return { tex: expressionTex(node), node };
  } catch {
    return { tex: `\\text{${expr.replace(/[\\{}$&#_%^~]/g, (c) => `\\${c}`)}}` };
  }
}

/** The fraction denominators of a number line view, when it is marked in fractions. */
export function lineFractions(view: unknown): number | undefined {
  if (!isRecord(view) || view.kind !== 'line') return undefined;
  const f = typeof view.fractions === 'number' ? view.fractions : Number(view.fractions);
  return Number.isInteger(f) && f > 1 ? f : undefined;
}

/** A number on a line marked in fractions: the fraction's text and TeX, or nothing off the marks. */
export function fractionReading(
  x: number,
  den: number,
  mixed: boolean,
): { readonly text: string; readonly tex: string } | undefined {
  const c = Math.round(x * den);
  if (Math.abs(x * den - c) > 1e-9) return undefined;
  const f = reducedFraction(c, den);
  if (!f) return undefined;
  if (f.den === 1) return { text: String(f.num), tex: String(f.num) };
  return { text: fractionText(f, mixed), tex: fractionTex(f, mixed) };
}

/** What the figures read of an explore node: its usable parameters, model items and steps. */
export function exploreModelOf(explore: ContentNode): ExploreModel {
  const iterate = isRecord(explore.iterate) ? (explore.iterate as unknown as Iterate) : undefined;
  const params = (Array.isArray(explore.params) ? explore.params : []).filter(
    (p): p is ExploreParam => isRecord(p) && typeof p.name === 'string' && isRecord(p.value),
  );
  return {
    id: text(explore.id) ?? '',
    seed: typeof explore.seed === 'number' ? explore.seed : 0,
    params,
    model: itemsOf(explore.model),
    ...(iterate && Array.isArray(iterate.step) && iterate.step.length > 0 ? { iterate } : {}),
  };
}

/** Compiles an explore; problems go to `broken`, never thrown. */
export function compileExplore(
  explore: ContentNode,
  words: Words,
  options: { logBase?: 'e' | 10; pythonDefaults?: ReadonlyMap<string, Value> } = {},
): CompiledExplore {
  const id = text(explore.id) ?? '';
  const view = isRecord(explore.view) ? explore.view : {};
  const viewKind = text(view.kind) ?? 'plane';
  const logBase = options.logBase ?? 'e';
  const seed = typeof explore.seed === 'number' ? explore.seed : 0;
  const base = makeEnv({ logBase, draws: drawIdentity({ id, seed }) });
  const model = exploreModelOf(explore);
  let broken: string | undefined;
  const fail = (problem: string) => (broken ??= `explore "${id}", ${problem}`);

  const params: ParamControl[] = [];
  for (const p of Array.isArray(explore.params) ? explore.params : []) {
    if (!isRecord(p) || typeof p.name !== 'string') continue;
    try {
      params.push(paramControl(p as ContentNode, viewKind));
    } catch (e) {
      fail(`params: ${p.name}: ${reasonOf(e)}`);
    }
  }
  // A Python model's first values: those the page's Python gave, else those the build worked out.
  const starts = new Map<string, Value>(options.pythonDefaults ?? computedFor(explore.python, params) ?? []);
  for (const p of params) starts.set(p.name, p.defaultValue);

  // Each model item is checked once here, so that a problem names the item it is in; the figures
  // evaluate the whole model through the shared explore environment.
  const items = model.model ?? [];
  let env = withVars(base, starts);
  for (const item of items) {
    if (broken) break;
    try {
      const node = parseExpression(item.expr);
      env = withVars(env, { [item.name]: evaluate(node, drawEnv(env, item.name)) });
    } catch (e) {
      // A Python model's items wait for its values; their absence at the start is no fault.
      if (!isRecord(explore.python)) fail(`model: ${item.name}: ${reasonOf(e)}`);
    }
  }
  const columns: StepColumn[] = [];
  const columnNodes: Node[] = [];
  if (!broken && model.iterate) {
    try {
      prepareStepped(items, model.iterate, env);
      const sequence = (model.iterate as { sequence?: unknown }).sequence;
      for (const c of Array.isArray(sequence) ? sequence : []) {
        const col = c as { expr: string; unit?: string };
        const shown = col.unit ? `${col.expr} in ${col.unit}` : col.expr;
        columnNodes.push(parseExpression(shown));
        columns.push({ expr: shown, tex: texOf(col.expr).tex, ...(col.unit ? { unit: col.unit } : {}) });
      }
    } catch (e) {
      fail(`step: ${reasonOf(e)}`);
    }
  }

  const readouts: ReadoutSpec[] = (Array.isArray(explore.readout) ? explore.readout : [])
    .filter((r): r is Record<string, unknown> => isRecord(r) && typeof r.expr === 'string')
    .map((r) => {
      const expr = String(r.expr);
      const { tex, node } = texOf(expr);
      return {
        expr,
        tex,
        ...(node ? { node } : {}),
        ...(typeof r.unit === 'string' ? { unit: r.unit } : {}),
        ...(typeof r.label === 'string' ? { label: r.label } : {}),
      };
    });

  const show = Array.isArray(explore.show) ? explore.show.filter((t): t is string => typeof t === 'string') : [];
  let plot: PlotModel | undefined;
  if (!broken && viewKind === 'plot') {
    const built = buildPlotModel(view as unknown as PlotView, {
      explore: model,
      logBase,
      // A Python model's first values stand in until the learner's values carry newer ones.
      scope: (values) => exploreEnvironment(model, logBase, new Map([...starts, ...values])),
      readouts,
      words,
      // Items that cannot be read are left out here; the author checks report them.
      ...(show.length ? { show: plotShowHook(show, model.params ?? []) } : {}),
    });
    if (built.ok) plot = built.model;
    else fail(built.problem);
  }

  /** Every state of the model at the values, and the scope after them; nothing when the model fails. */
  const scopeAt = (values: ReadonlyMap<string, Value>): { states: Env[]; scope: Env } | undefined => {
    try {
      const states = exploreStates(model, logBase, values);
      // After the steps the scope holds the last step's values and every item's history.
      const scope = model.iterate
        ? collectHistories(prepareStepped(items, model.iterate, states[0]), states)
        : states[0];
      return { states, scope };
    } catch {
      return undefined;
    }
  };

  let planeShow: PlaneShow | undefined;
  let field: CompiledExplore['field'];
  if (!broken && viewKind === 'plane') {
    const start = scopeAt(starts);
    if (start && show.length) planeShow = readPlaneShow(show, start.scope, model.params ?? []);
    const built = start ? buildField(view, { explore: model, env: start.scope }) : undefined;
    if (built?.ok) {
      const steady = built.field.steadyAt(parameterExtremes(model, logBase));
      field = { built: built.field, ...(steady ? { steady } : {}) };
    } else if (built) fail(built.problem.message);
  }

  let chart: ExploreChart | undefined;
  if (!broken && isChartView(view)) {
    const built = exploreChart(view, { explore: model, params, show, starts, logBase, words });
    if (built.ok) chart = built.chart;
    else fail(built.problem.message);
  }

  let graph: ParsedGraph | undefined;
  if (!broken && viewKind === 'graph') {
    const start = scopeAt(starts);
    const circuit = (view as { readonly circuit?: unknown }).circuit === true;
    const read = parseGraphView(show, circuit, { env: start?.scope ?? env, params, model: items });
    if (read.ok) graph = read.graph;
    else fail(`show: ${read.problem.message}`);
  }

  const fractions = lineFractions(view);
  const mixed = words.presentation.fractionForm === 'mixed';
  const noValue = (): ReadoutValue => ({ text: words.t('explore.noValue'), ok: false });

  const readoutAt = (spec: ReadoutSpec, scope: Env): ReadoutValue => {
    if (!spec.node) return noValue();
    try {
      const value = evaluate(spec.node, scope);
      if (fractions !== undefined && !spec.unit && value.kind === 'number') {
        const f = fractionReading(value.value, fractions, mixed);
        if (f) return { text: f.text, ok: true, tex: f.tex };
      }
      const shown = valueText(value, spec.unit ? { unit: spec.unit } : {});
      return { text: localised(shown, words), ok: true };
    } catch {
      return noValue();
    }
  };

  return Object.freeze({
    id,
    viewKind,
    params,
    readouts,
    columns,
    ...(broken ? { broken } : {}),
    show,
    ...(plot ? { plot } : {}),
    ...(chart ? { chart } : {}),
    ...(graph ? { graph } : {}),
    ...(planeShow ? { planeShow } : {}),
    ...(field ? { field } : {}),
    draws: isSeeded(model),
    model,
    logBase,
    defaults: () => new Map(starts),
    evaluate(values: ReadonlyMap<string, Value>): Evaluation {
      const at = scopeAt(values);
      if (!at) return { readouts: readouts.map(noValue) };
      const { states, scope } = at;
      const sequence = columnNodes.length > 0 ? iterationRows(states, columnNodes) : undefined;
      return {
        scope: scope.vars,
        env: scope,
        readouts: readouts.map((r) => readoutAt(r, scope)),
        ...(sequence ? { sequence } : {}),
      };
    },
  });
}

/** A number text in the learner's decimal mark. */
function localised(shown: string, words: Words): string {
  return words.decimalComma ? shown.replace(/(\d)\.(\d)/g, '$1,$2') : shown;
}

/** The TeX of a parameter's name: a one-letter vector name gets an arrow. */
export function paramNameTex(p: ParamControl): string {
  const tex = nameTex(p.name);
  return p.components > 0 && p.name.length === 1 ? `\\vec{${tex}}` : tex;
}

/** Two values equal as the explore compares them (for "changed" and "at default"). */
export function sameValue(a: Value | undefined, b: Value | undefined): boolean {
  if (!a || !b || a.kind !== b.kind) return false;
  switch (a.kind) {
    case 'number':
    case 'boolean':
    case 'string':
      return a.value === (b as typeof a).value;
    case 'quantity':
      return a.value === (b as typeof a).value && valueText(a) === valueText(b);
    case 'vector':
      return a.items.length === (b as typeof a).items.length && a.items.every((x, i) => x === (b as typeof a).items[i]);
    case 'matrix':
      return JSON.stringify(a.rows) === JSON.stringify((b as typeof a).rows);
    case 'list':
      return (
        a.items.length === (b as typeof a).items.length &&
        a.items.every((x, i) => sameValue(x, (b as typeof a).items[i]))
      );
  }
}
