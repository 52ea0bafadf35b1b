// An explore's scope at its starting values: every parameter at its start, then
// every model item and the stepped model evaluated with the explore's own draws.
// Predictions are checked against it, so that what the learner predicts is what
// the figure shows before anything is moved.
import { drawEnv, drawIdentity, evaluateText, ExprError, ExprUndefined, makeEnv, withVars } from '../expr';
import { quantityOf } from '../expr/evaluate';
import { num, vec, type Value } from '../expr/values';
import { runStepped, type Iterate, type ModelItemText } from '../math/stepped';
import { AuthorError, lineOf } from '../answers/author-error';
import type { ContentNode } from '../package/content';
import { computedFor } from '../explore/python-values';
import { isCellPrediction } from './cell-prediction';

/** The value a parameter starts at, as the book writes it. */
type ParamStart =
  | { kind: 'number'; value: number; unit?: string }
  | { kind: 'vector'; components: number[] }
  | { kind: 'choose'; options: ParamStart[] };

const isRecord = (x: unknown): x is Record<string, unknown> => typeof x === 'object' && x !== null && !Array.isArray(x);

/** How author messages name an explore: "explore "id" (line n)", or "prediction "id"" for a code cell's. */
export function predictionLabel(explore: ContentNode): string {
  const id = typeof explore.id === 'string' ? explore.id : '';
  const line = lineOf(explore.position);
  return `${isCellPrediction(explore) ? 'prediction' : 'explore'} "${id}"${line === undefined ? '' : ` (line ${line})`}`;
}

/** The reason of a failure, as the author reads it after the place it happened. */
export function reasonOf(error: unknown): string {
  if (error instanceof ExprError) return `${error.message}${error.fix ? `. Fix: ${error.fix}` : ''}`;
  if (error instanceof ExprUndefined) return `has no real value (${error.reason})`;
  return error instanceof Error ? error.message : String(error);
}

function startValue(start: unknown): Value {
  if (!isRecord(start)) throw new ExprError('syntax', 'the starting value cannot be read');
  const p = start as ParamStart;
  if (p.kind === 'number' && typeof p.value === 'number') {
    return p.unit ? quantityOf(p.value, p.unit) : num(p.value);
  }
  if (p.kind === 'vector' && Array.isArray(p.components)) return vec(p.components.map(Number));
  if (p.kind === 'choose' && Array.isArray(p.options)) {
    if (p.options.length === 0) throw new ExprError('syntax', 'choose() has no options');
    return startValue(p.options[0]);
  }
  throw new ExprError('syntax', 'the starting value cannot be read');
}

const itemsOf = (x: unknown): ModelItemText[] =>
  Array.isArray(x)
    ? x.filter((m): m is ModelItemText => isRecord(m) && typeof m.name === 'string' && typeof m.expr === 'string')
    : [];

/** The explore's values at its starting parameters; throws an AuthorError naming the item that fails. */
export function exploreScope(explore: ContentNode, logBase?: 'e' | 10): ReadonlyMap<string, Value> {
  const label = predictionLabel(explore);
  const id = typeof explore.id === 'string' ? explore.id : '';
  const seed = typeof explore.seed === 'number' ? explore.seed : 0;
  let env = makeEnv({ logBase: logBase ?? 'e', draws: drawIdentity({ id, seed }) });
  const vars = new Map<string, Value>();

  for (const param of Array.isArray(explore.params) ? explore.params : []) {
    if (!isRecord(param) || typeof param.name !== 'string') continue;
    try {
      vars.set(param.name, startValue(param.value));
    } catch (e) {
      throw new AuthorError(`${label}, params: ${param.name}: ${reasonOf(e)}`);
    }
  }
  env = withVars(env, vars);

  // A Python model's values at the start come from the table the build worked out; without an
  // entry there (a book built without Python) the items that need them are left out.
  const pythonModel = isRecord(explore.python);
  const computed = pythonModel
    ? computedFor(
        explore.python,
        [...vars].map(([name, defaultValue]) => ({ name, defaultValue })),
      )
    : undefined;
  for (const [name, value] of computed ?? []) vars.set(name, value);
  env = withVars(env, vars);
  const model = itemsOf(explore.model);
  for (const item of model) {
    try {
      vars.set(item.name, evaluateText(drawEnv(withVars(env, vars), item.name), item.expr));
    } catch (e) {
      if (pythonModel && !computed) continue;
      throw new AuthorError(`${label}, model: ${item.name}: ${reasonOf(e)}`);
    }
  }
  env = withVars(env, vars);

  const iterate = isRecord(explore.iterate) ? (explore.iterate as unknown as Iterate) : undefined;
  if (iterate && Array.isArray(iterate.step) && iterate.step.length > 0) {
    try {
      env = runStepped(env, model, iterate);
    } catch (e) {
      throw new AuthorError(`${label}, step: ${reasonOf(e)}`);
    }
  }
  return new Map(env.vars);
}
