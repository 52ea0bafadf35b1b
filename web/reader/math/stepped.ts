// Stepped models of interactive figures: the step items applied repeat times,
// and each model item's values over the steps kept as its history.

import {
  ExprError,
  check,
  drawEnv,
  evaluate,
  kindWord,
  makeList,
  mat,
  parseExpression,
  vec,
  withHistories,
  withVars,
  type Env,
  type Node,
  type Value,
} from '../expr';

/** The most steps a model may take. */
export const MAX_REPEAT = 1000;

/** An item as the author writes it: a name and its expression text. */
export interface ModelItemText {
  readonly name: string;
  readonly expr: string;
}

/** The :step: items and the :repeat: text of a figure. */
export interface Iterate {
  readonly step: readonly ModelItemText[];
  readonly repeat: string;
}

/** A parsed item. */
export interface ModelItem {
  readonly name: string;
  readonly node: Node;
}

/** A prepared stepped model. */
export interface SteppedModel {
  readonly model: readonly ModelItem[];
  readonly step: readonly ModelItem[];
  readonly repeat: Node;
  readonly states: ReadonlySet<string>;
}

const prepared = new WeakMap<Iterate, SteppedModel>();

/** Parses and checks the model, step and repeat texts; cached per iterate object. */
export function prepareStepped(modelItems: readonly ModelItemText[], iterate: Iterate, env: Env): SteppedModel {
  const cached = prepared.get(iterate);
  if (cached) return cached;
  const names = new Set([...env.names, ...modelItems.map((m) => m.name)]);
  const known = withVars(
    env,
    Object.fromEntries(modelItems.filter((m) => !env.vars.has(m.name)).map((m) => [m.name, 0])),
  );
  const parse = (item: ModelItemText): ModelItem => {
    const node = parseExpression(item.expr, { mode: 'author', names });
    check(node, drawEnv(known, item.name));
    return { name: item.name, node };
  };
  const model = modelItems.map(parse);
  const modelNames = new Set(model.map((m) => m.name));
  for (const s of iterate.step) {
    if (!modelNames.has(s.name)) {
      throw new ExprError('type', `the step item "${s.name}" has no starting value: it is not a model item`, {
        fix: `give ${s.name} its value at step 0 in :model:, e.g. ${s.name} = ...`,
      });
    }
  }
  const step = iterate.step.map(parse);
  const repeat = parseExpression(iterate.repeat, { mode: 'author', names });
  check(repeat, withVars(known, {}, undefined));
  const stepped: SteppedModel = Object.freeze({ model, step, repeat, states: new Set(step.map((s) => s.name)) });
  prepared.set(iterate, stepped);
  return stepped;
}

function repeatCount(stepped: SteppedModel, env: Env): number {
  const v = evaluate(stepped.repeat, withVars(env, {}, undefined));
  if (v.kind === 'number' && Number.isInteger(v.value) && v.value >= 0 && v.value <= MAX_REPEAT) return v.value;
  throw new ExprError(
    'type',
    `:repeat: must be a whole number of steps from 0 to ${MAX_REPEAT}, found ${v.kind === 'number' ? String(v.value) : kindWord(v)}`,
    {
      fix: 'use a step slider such as k = 0 in 0..20 step 1, or a whole number up to 1000',
    },
  );
}

/** The environments of a run: step 0 (the given one), then after each step. */
export function runSteps(stepped: SteppedModel, env: Env): Env[] {
  const n = repeatCount(stepped, env);
  const run = [env];
  let current = env;
  const apply = (item: ModelItem, t: number): void => {
    const value = evaluate(item.node, drawEnv(current, item.name, t));
    current = withVars(current, { [item.name]: value });
  };
  for (let t = 1; t <= n; t++) {
    for (const item of stepped.step) apply(item, t);
    for (const item of stepped.model) if (!stepped.states.has(item.name)) apply(item, t);
    run.push(current);
  }
  return run;
}

/** One item's values over a run as a vector, a matrix or a list; undefined when they do not form one. */
function historyOf(values: readonly Value[]): Value | undefined {
  if (values.every((v) => v.kind === 'number')) return vec(values.map((v) => (v as { value: number }).value));
  if (values.every((v) => v.kind === 'vector')) {
    const rows = values.map((v) => (v as { items: number[] }).items);
    return rows.every((r) => r.length === rows[0].length) ? mat(rows) : undefined;
  }
  if (values.every((v) => v.kind === 'quantity') || values.every((v) => v.kind === 'string')) {
    try {
      return makeList([...values]);
    } catch (e) {
      if (e instanceof ExprError) return undefined;
      throw e;
    }
  }
  return undefined;
}

/** The last environment of a run with every model item's history merged in. */
export function collectHistories(stepped: SteppedModel, run: readonly Env[]): Env {
  const histories = new Map<string, Value>();
  for (const item of stepped.model) {
    const values = run.map((env) => env.vars.get(item.name)).filter((v): v is Value => v !== undefined);
    const h = values.length === run.length ? historyOf(values) : undefined;
    if (h) histories.set(item.name, h);
  }
  return withHistories(run[run.length - 1], histories);
}

/** Runs a figure's steps: the environment after the last step with the histories, or `env` when nothing steps. */
export function runStepped(env: Env, modelItems: readonly ModelItemText[], iterate?: Iterate | null): Env {
  if (!iterate || !iterate.step.length) return env;
  const stepped = prepareStepped(modelItems, iterate, env);
  return collectHistories(stepped, runSteps(stepped, env));
}
