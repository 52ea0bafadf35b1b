// Values inside a view: every bound, argument and item is an expression
// evaluated in the scope, its failures worded as view problems.
import { ExprError, ExprUndefined, evaluateText, withVars, type Env, type Value } from '../expr';
import { splitItems } from '../math/items';
import { ViewProblem, type SliderParam, type ViewOption, type ViewParam } from './figure-model';

/** How a view problem names a value of the wrong kind. */
export function viewKind(value: Value): string {
  switch (value.kind) {
    case 'vector':
      return `a vector with ${value.items.length} components`;
    case 'matrix':
      return 'a matrix';
    case 'quantity':
      return 'a number with a unit';
    case 'string':
      return 'a text';
    case 'list':
      return 'a list';
    case 'boolean':
      return 'a condition';
    default:
      return 'a number';
  }
}

/** The value of `text`, or a view problem about `what`. */
export function valueIn(env: Env, option: ViewOption, what: string, text: string): Value {
  try {
    return evaluateText(env, text);
  } catch (e) {
    if (e instanceof ExprUndefined) {
      throw new ViewProblem(
        option,
        `${what} "${text}" has no value: ${e.reason}`,
        'change the values so it has one',
        true,
      );
    }
    if (e instanceof ExprError) {
      throw new ViewProblem(option, `${what} "${text}" cannot be evaluated: ${e.message}`, 'correct the expression');
    }
    throw e;
  }
}

/** The plain number of `text`, or a view problem about `what`. */
export function numberIn(env: Env, option: ViewOption, what: string, text: string): number {
  const value = valueIn(env, option, what, text);
  if (value.kind !== 'number' || !Number.isFinite(value.value)) {
    const kind = value.kind === 'number' ? 'not finite' : viewKind(value);
    throw new ViewProblem(option, `${what} "${text}" is ${kind}, not a plain number`, 'give a number without units');
  }
  return value.value;
}

/** The environment with some extra names, such as row and col. */
export function withNames(env: Env, names: Readonly<Record<string, number>>): Env {
  return withVars(env, names);
}

/** A show item: its body and, after the last top-level " as ", its label without quotes. */
export interface ShowItem {
  readonly text: string;
  readonly body: string;
  readonly label?: string;
}

const QUOTES: readonly (readonly [string, string])[] = [
  ['"', '"'],
  ["'", "'"],
  ['“', '”'],
  ['‘', '’'],
];

/** The index of the last " as " outside quotes and brackets, or -1. */
function lastAs(text: string): number {
  let depth = 0;
  let quote: string | undefined;
  let found = -1;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quote) {
      if (c === quote) quote = undefined;
      continue;
    }
    if (c === '"' || c === "'") quote = c;
    else if (c === '(' || c === '[') depth++;
    else if (c === ')' || c === ']') depth--;
    else if (depth === 0 && /\s/.test(c) && /^\sas\s/.test(text.slice(i, i + 4))) found = i;
  }
  return found;
}

/** Splits "body as label" (the label's quotes dropped), or gives the body alone. */
export function splitLabel(text: string): ShowItem {
  const trimmed = text.trim();
  const at = lastAs(trimmed);
  if (at === -1) return { text: trimmed, body: trimmed };
  let label = trimmed.slice(at + 4).trim();
  for (const [open, close] of QUOTES) {
    if (label.length >= 2 && label.startsWith(open) && label.endsWith(close)) {
      label = label.slice(open.length, -close.length);
      break;
    }
  }
  return { text: trimmed, body: trimmed.slice(0, at).trim(), label };
}

const CALL = /^([A-Za-z_][A-Za-z0-9_]*)\s*\((.*)\)$/s;

/** A show item's body as a call: its name and its arguments split on top-level commas. */
export function callOf(body: string): { name: string; args: string[] } | undefined {
  const m = CALL.exec(body.trim());
  if (!m) return undefined;
  return { name: m[1], args: m[2].trim() === '' ? [] : splitItems(m[2], ',').map((i) => i.text) };
}

/** Refuses a call with the wrong number of arguments. */
export function argumentCount(name: string, args: readonly string[], n: number, form: string): void {
  if (args.length !== n) {
    throw new ViewProblem(
      'show',
      `${name}(...) takes ${n} ${n === 1 ? 'argument' : 'arguments'}, found ${args.length}`,
      `write ${form}`,
    );
  }
}

const numberOf = (v: Value | number | undefined): number | undefined =>
  typeof v === 'number' ? v : v?.kind === 'number' ? v.value : undefined;

/** The slider an item names, or a view problem; `item` names the item in the message. */
export function sliderParam(params: readonly ViewParam[] | undefined, name: string, item: string): SliderParam {
  const param = params?.find((p) => p.name === name);
  const value = param?.defaultValue;
  if (param && (param.unitText || (typeof value === 'object' && value.kind === 'quantity'))) {
    throw new ViewProblem(
      'show',
      `${item}: "${name}" has a unit, and these views draw plain numbers`,
      `drop the unit of ${name}`,
    );
  }
  const start = numberOf(value);
  if (
    !param ||
    param.control !== 'slider' ||
    start === undefined ||
    param.min === undefined ||
    param.max === undefined
  ) {
    throw new ViewProblem(
      'show',
      `${item}: "${name}" must be a slider parameter, such as "${name} = 1 in 0..10"`,
      `declare ${name} in :params: with a range`,
    );
  }
  const out: { -readonly [K in keyof SliderParam]: SliderParam[K] } = {
    name,
    min: param.min,
    max: param.max,
    step: param.step ?? (param.max - param.min) / 100,
    origin: param.min,
    defaultValue: start,
  };
  if (param.label !== undefined) out.label = param.label;
  return out;
}
