// An explore's evaluation environment at given parameter values, the environments at its
// parameters' extremes (which charts and fields fit steady axes over), the rows of its iteration
// table, and the function of x a plotted curve evaluates. Figures get their values from here so
// that every view of an explore sees the same model.
import type { Words } from '../../i18n/words';
import {
  analyse,
  drawEnv,
  drawIdentity,
  evaluate,
  evaluateText,
  makeEnv,
  parseExpression,
  withVars,
  type Env,
  type Node,
  type Unit,
  type Value,
} from '../expr';
import { quantityOf } from '../expr/evaluate';
import { num, vec } from '../expr/values';
import { prepareStepped, runSteps, runStepped, type Iterate, type ModelItemText } from '../math/stepped';
import { signedText } from './numbers';
import { numberInUnit } from './value-kinds';

/** A parameter's starting value as the content tree writes it. */
export type ParamStart =
  | { readonly kind: 'number'; readonly value: number; readonly unit?: string }
  | { readonly kind: 'vector'; readonly components: readonly number[] }
  | { readonly kind: 'choose'; readonly options: readonly ParamStart[] };

/** One end of a slider's range, with the unit it is written in. */
export interface RangeEnd {
  readonly value: number;
  readonly unit?: string;
}

/** An explore parameter as the environment builders read it. */
export interface ExploreParam {
  readonly name: string;
  readonly value: ParamStart;
  readonly control?: string;
  readonly range?: { readonly lo: RangeEnd; readonly hi: RangeEnd };
  readonly step?: number;
}

/** What the environment builders read of an explore. */
export interface ExploreModel {
  readonly id?: string;
  readonly seed?: number;
  readonly params?: readonly ExploreParam[];
  readonly model?: readonly ModelItemText[];
  readonly iterate?: Iterate;
}

/** Values that replace parameters (or bind other names, such as the draw counter). */
export type Overrides = ReadonlyMap<string, Value> | Readonly<Record<string, Value>>;

/** The name of the counter of "new draw" presses that seeded draws read. */
export const DRAW_PRESS = '__draw_press';

/** A parameter's default value: a number (as a quantity with its unit), a vector's components, a choice's first option. */
export function parameterDefault(start: ParamStart): Value {
  switch (start.kind) {
    case 'number':
      return start.unit ? quantityOf(start.value, start.unit) : num(start.value);
    case 'vector':
      return vec(start.components.map(Number));
    case 'choose':
      if (start.options.length === 0) throw new Error('a choice parameter has no options');
      return parameterDefault(start.options[0]);
  }
}

const entriesOf = (overrides: Overrides | undefined): [string, Value][] =>
  overrides === undefined
    ? []
    : overrides instanceof Map
      ? [...(overrides as ReadonlyMap<string, Value>).entries()]
      : Object.entries(overrides);

/** The explore's environment before its steps: parameters, other overrides and the model items, in order. */
function modelEnvironment(explore: ExploreModel, logBase: 'e' | 10, overrides?: Overrides): Env {
  const given = new Map(entriesOf(overrides));
  const draws = explore.id ? drawIdentity({ id: explore.id, seed: explore.seed ?? 0 }) : undefined;
  const vars = new Map<string, Value>();
  for (const param of explore.params ?? [])
    vars.set(param.name, given.get(param.name) ?? parameterDefault(param.value));
  for (const [name, value] of given) if (!vars.has(name)) vars.set(name, value);
  let env = makeEnv({ logBase, draws, vars });
  for (const item of explore.model ?? []) {
    const value = evaluateText(drawEnv(env, item.name), item.expr);
    env = withVars(env, { [item.name]: value });
  }
  return env;
}

/**
 * The explore's environment at the given values: parameters at their overrides or defaults, other
 * overrides bound, the model items evaluated in order, then the iteration applied. Throws what the
 * first failing item throws.
 */
export function exploreEnvironment(explore: ExploreModel, logBase: 'e' | 10 = 'e', overrides?: Overrides): Env {
  const env = modelEnvironment(explore, logBase, overrides);
  return explore.iterate ? runStepped(env, explore.model ?? [], explore.iterate) : env;
}

/** The states of an iterated explore: step 0, then the environment after each step (one state without steps). */
export function exploreStates(explore: ExploreModel, logBase: 'e' | 10 = 'e', overrides?: Overrides): Env[] {
  const env = modelEnvironment(explore, logBase, overrides);
  if (!explore.iterate || explore.iterate.step.length === 0) return [env];
  return runSteps(prepareStepped(explore.model ?? [], explore.iterate, env), env);
}

const usesDraws = (text: string): boolean => {
  try {
    return analyse(parseExpression(text, { mode: 'author' })).seeded;
  } catch {
    return false;
  }
};

/** Whether a model item or an iteration step draws seeded random numbers. */
export function isSeeded(explore: ExploreModel): boolean {
  return [...(explore.model ?? []), ...(explore.iterate?.step ?? [])].some((item) => usesDraws(item.expr));
}

/** A slider's range end as a value: in its own unit, else the parameter's. */
function endValue(end: RangeEnd, start: ParamStart): Value {
  const unit = end.unit ?? (start.kind === 'number' ? start.unit : undefined);
  return unit ? quantityOf(end.value, unit) : num(end.value);
}

/** The overrides at which the extremes are taken: none, each range end, each choice and each draw. */
export function extremeOverrides(explore: ExploreModel): Record<string, Value>[] {
  const out: Record<string, Value>[] = [{}];
  for (const p of explore.params ?? []) {
    if (p.control === 'slider' && p.range && p.value.kind === 'number') {
      out.push({ [p.name]: endValue(p.range.lo, p.value) }, { [p.name]: endValue(p.range.hi, p.value) });
    } else if (p.value.kind === 'choose') {
      for (const option of p.value.options) out.push({ [p.name]: parameterDefault(option) });
    }
  }
  if (explore.id && isSeeded(explore)) for (let press = 1; press <= 9; press++) out.push({ [DRAW_PRESS]: num(press) });
  return out;
}

/**
 * The environments at the defaults, at both ends of every slider with a range, at every option of
 * every choice and, for a seeded explore, at draws 1 to 9; those that fail to build are left out.
 */
export function parameterExtremes(explore: ExploreModel, logBase: 'e' | 10 = 'e'): Env[] {
  const out: Env[] = [];
  for (const overrides of extremeOverrides(explore)) {
    try {
      out.push(exploreEnvironment(explore, logBase, overrides));
    } catch {
      // A corner the model cannot reach (a division by zero at a slider's end) fits nothing.
    }
  }
  return out;
}

/** A row of an iteration table: the step and each column's value (undefined where it fails). */
export interface IterationRow {
  readonly kind: 'row';
  readonly step: number;
  readonly values: readonly (Value | undefined)[];
}

/** Where rows were left out of a long table. */
export interface IterationGap {
  readonly kind: 'gap';
  readonly hidden: number;
}

/** The rows of an iteration table and the gap marker between its head and its tail. */
export type IterationLine = IterationRow | IterationGap;

/** Tables longer than this show their head and tail only. */
export const ITERATION_ROWS = 60;
const HEAD_ROWS = 5;

/** The table of an iterated explore: one row per state; beyond 60 states the first 5, a gap and the last 54. */
export function iterationRows(states: readonly Env[], columns: readonly Node[]): IterationLine[] {
  const row = (step: number): IterationRow => ({
    kind: 'row',
    step,
    values: columns.map((column) => {
      try {
        return evaluate(column, states[step]);
      } catch {
        return undefined;
      }
    }),
  });
  const n = states.length;
  if (n <= ITERATION_ROWS) return states.map((_, step) => row(step));
  const tail = ITERATION_ROWS - HEAD_ROWS - 1;
  const head = Array.from({ length: HEAD_ROWS }, (_, step) => row(step));
  const last = Array.from({ length: tail }, (_, i) => row(n - tail + i));
  return [...head, { kind: 'gap', hidden: n - HEAD_ROWS - tail }, ...last];
}

/** What a plotted curve is built from. */
export interface CurveSpec {
  /** The environment at the given parameter values. */
  readonly scope: (values: ReadonlyMap<string, Value>) => Env;
  /** The current parameter values. */
  readonly values: ReadonlyMap<string, Value>;
  readonly x: {
    readonly name: string;
    readonly lo: number;
    readonly hi: number;
    readonly unit?: Unit;
    /** True when x is a parameter, so the model follows it. */
    readonly isParam: boolean;
  };
  readonly y: { readonly node: Node; readonly unit?: Unit; readonly tex: string; readonly spoken: string };
  /** The series variable and the value this curve draws it at. */
  readonly series?: { readonly name: string; readonly value: Value };
  readonly firstSlot?: number;
  readonly words: Pick<Words, 'number'>;
}

/** The function of x a curve evaluates, with the texts its axes and markers speak. */
export interface CurveFunction {
  readonly env: Env;
  /** y at x for the node (the curve's y without one); undefined when it fails or is not finite. */
  readonly fn: (node?: Node) => (x: number) => number | undefined;
  readonly xNum: (value: Value) => number | undefined;
  readonly yNum: (value: Value) => number | undefined;
  readonly xUnit?: Unit;
  readonly yUnit?: Unit;
  readonly lo: number;
  readonly hi: number;
  readonly xName: string;
  readonly yTex: string;
  readonly ySpoken: string;
  readonly xText: (x: number) => string;
  readonly yText: (y: number) => string;
  readonly firstSlot: number;
  readonly words: Pick<Words, 'number'>;
}

const unitText = (unit: Unit | undefined): string => {
  const text = unit?.toString() ?? '';
  return text ? ` ${text}` : '';
};

/** The curve of a plot at the described values: x bound on the environment, or the whole model rebuilt when x is a parameter. */
export function curveFunction(spec: CurveSpec): CurveFunction {
  const values = new Map(spec.values);
  if (spec.series) values.set(spec.series.name, spec.series.value);
  const env = spec.scope(values);
  const xUnit = spec.x.unit;
  const yUnit = spec.y.unit;
  const xValue = (x: number): Value => (xUnit ? quantityOf(x, xUnit) : num(x));
  const yNum = (value: Value): number | undefined => {
    const n = numberInUnit(value, yUnit);
    return n !== undefined && Number.isFinite(n) ? n : undefined;
  };
  const at = (x: number): Env => {
    if (!spec.x.isParam) return withVars(env, { [spec.x.name]: xValue(x) });
    const moved = new Map(values);
    moved.set(spec.x.name, xValue(x));
    return spec.scope(moved);
  };
  const fn =
    (node: Node = spec.y.node) =>
    (x: number): number | undefined => {
      try {
        return yNum(evaluate(node, at(x)));
      } catch {
        return undefined;
      }
    };
  const text = (n: number, unit: Unit | undefined) => `${spec.words.number(signedText(n))}${unitText(unit)}`;
  return {
    env,
    fn,
    xNum: (value) => numberInUnit(value, xUnit),
    yNum,
    xUnit,
    yUnit,
    lo: spec.x.lo,
    hi: spec.x.hi,
    xName: spec.x.name,
    yTex: spec.y.tex,
    ySpoken: spec.y.spoken,
    xText: (x) => text(x, xUnit),
    yText: (y) => text(y, yUnit),
    firstSlot: spec.firstSlot ?? 0,
    words: spec.words,
  };
}
