// The prediction rules of a check run: an explore's starting state must not show the answer to
// its own prediction before the learner commits, and neither may a printed panel beside the
// question; and every print value sets its parameter to something the screen could show.
import { evaluateText, makeEnv, type Env, type Value } from '../reader/expr';
import { quantityOf, toSIValue } from '../reader/expr/evaluate';
import { dimensionsEqual } from '../reader/expr/units';
import { convert, kindWord } from '../reader/expr/values';
import {
  exploreEnvironment,
  exploreStates,
  parameterDefault,
  type ExploreModel,
  type ExploreParam,
} from '../reader/figures/explore-env';
import { unitText } from '../reader/math/display';
import type { ContentNode } from '../reader/package/content';
import { childNodes, isNode } from '../reader/package/content';
import type { CheckContext } from './context';
import { figureShowing, linesSpan, type RevealTest } from './figure-reveals';

const lineOf = (node: ContentNode): number | undefined => node.position?.start?.line;
const isRecord = (x: unknown): x is Record<string, unknown> => typeof x === 'object' && x !== null && !Array.isArray(x);
const text = (x: unknown): string | undefined => (typeof x === 'string' ? x : undefined);

/** A number as messages write it: four significant digits, a true minus sign, "× 10^" before an exponent. */
export function messageNumber(x: number): string {
  if (!Number.isFinite(x)) return String(x).replace('-', '−');
  const [mantissa, exponent] = String(Number(x.toPrecision(4))).split('e');
  const shown = exponent === undefined ? mantissa : `${mantissa} × 10^${Number(exponent)}`;
  return shown.replace(/-/g, '−');
}

/** A value as messages write it: numbers as `messageNumber`, texts as they are, lists in brackets, points as (x, y). */
export function messageValue(v: Value): string {
  switch (v.kind) {
    case 'number':
      return messageNumber(v.value);
    case 'quantity': {
      const unit = unitText(v.unit);
      return unit ? `${messageNumber(v.value)} ${unit}` : messageNumber(v.value);
    }
    case 'vector':
      return `(${v.items.map(messageNumber).join(', ')})`;
    case 'matrix':
      return `[${v.rows.map((r) => `[${r.map(messageNumber).join(', ')}]`).join(', ')}]`;
    case 'boolean':
      return v.value ? 'true' : 'false';
    case 'string':
      return v.value;
    case 'list':
      return `[${v.items.map((i) => (i.kind === 'string' ? `“${i.value}”` : messageValue(i))).join(', ')}]`;
  }
}

/** The explore as the environment builders read it. */
const modelOf = (explore: ContentNode): ExploreModel => explore as unknown as ExploreModel;
const paramsOf = (explore: ContentNode): ExploreParam[] =>
  Array.isArray(explore.params)
    ? (explore.params as unknown[]).filter((p): p is ExploreParam => isRecord(p) && typeof p.name === 'string')
    : [];

/** How close a shown value must come to the answer to give it away. */
interface Answer {
  readonly kind: 'number' | 'position';
  readonly value: Value;
  /** The largest difference that still matches, in the answer's own unit. */
  readonly tolerance: number;
}

/** The answer of a number or position prediction at the defaults, with its tolerance; nothing for the others. */
function answerOf(explore: ContentNode, predict: ContentNode, env: Env): Answer | undefined {
  const type = text(predict.answerType);
  const expect = text(predict.expect);
  if (expect === undefined || (type !== 'number' && type !== 'position')) return undefined;
  const value = evaluateText(env, expect);
  if (type === 'position') {
    const span = viewSpan(explore.view) ?? linesSpan(explore, env);
    if (span === undefined) return undefined;
    return { kind: 'position', value, tolerance: span / 100 };
  }
  if (value.kind !== 'number' && value.kind !== 'quantity') return undefined;
  return { kind: 'number', value, tolerance: toleranceOf(predict, value, env) };
}

/** The prediction's tolerance in the answer's unit: its own (a percentage or an amount), else 0.1 % of the answer. */
function toleranceOf(predict: ContentNode, value: Value & { value: number }, env: Env): number {
  const given = text(predict.tolerance)?.trim();
  let tolerance = Math.abs(value.value) / 1000;
  if (given) {
    if (given.endsWith('%')) tolerance = (Math.abs(value.value) * Number(given.slice(0, -1))) / 100;
    else {
      const amount = evaluateText(env, given);
      if (amount.kind === 'number') tolerance = Math.abs(amount.value);
      else if (amount.kind === 'quantity' && value.kind === 'quantity')
        tolerance = Math.abs(convert(amount, value.unit).value);
    }
  }
  return Math.max(Number.isFinite(tolerance) ? tolerance : 0, 1e-12);
}

/** Whether a shown value matches a number answer: a number a number, a quantity one of the same dimension. */
function matchesNumber(shown: Value, answer: Answer): boolean {
  const expected = answer.value;
  if (expected.kind === 'number')
    return shown.kind === 'number' && Math.abs(shown.value - expected.value) <= answer.tolerance;
  if (expected.kind !== 'quantity' || shown.kind !== 'quantity') return false;
  if (!dimensionsEqual(shown.unit.dimension, expected.unit.dimension)) return false;
  return Math.abs(convert(shown, expected.unit).value - expected.value) <= answer.tolerance;
}

/** Whether a shown value matches the answer (a point within its tolerance for a position). */
function matches(shown: Value, answer: Answer): boolean {
  if (answer.kind === 'number') return matchesNumber(shown, answer);
  const want = answer.value;
  if (want.kind === 'vector' && shown.kind === 'vector' && shown.items.length === want.items.length)
    return Math.hypot(...shown.items.map((x, i) => x - want.items[i])) <= answer.tolerance;
  if (want.kind === 'number' && shown.kind === 'number') return Math.abs(shown.value - want.value) <= answer.tolerance;
  return false;
}

/** The larger span of a plane's axes, or a line's span; nothing for other views. */
function viewSpan(view: unknown): number | undefined {
  if (!isRecord(view)) return undefined;
  const span = (axis: unknown) => {
    if (!isRecord(axis) || !isRecord(axis.lo) || !isRecord(axis.hi)) return undefined;
    const lo = Number(axis.lo.value);
    const hi = Number(axis.hi.value);
    return Number.isFinite(lo) && Number.isFinite(hi) ? Math.abs(hi - lo) : undefined;
  };
  const spans = [span(view.x), span(view.y), span(view.range)].filter((s): s is number => s !== undefined);
  return spans.length > 0 ? Math.max(...spans) : undefined;
}

/** A readout that shows the answer at the environment: "reads expr = value". */
function readoutShowing(explore: ContentNode, env: Env, answer: Answer): string | undefined {
  for (const readout of Array.isArray(explore.readout) ? explore.readout : []) {
    const expr = isRecord(readout) ? text(readout.expr) : undefined;
    if (expr === undefined) continue;
    const shown = attempt(() => evaluateText(env, expr));
    if (shown && matches(shown, answer)) return `reads ${expr} = ${messageValue(shown)}`;
  }
  return undefined;
}

/** A row of the iteration table that shows the answer (the last row alone for a number). */
function tableRowShowing(explore: ContentNode, states: readonly Env[], answer: Answer): string | undefined {
  const iterate = isRecord(explore.iterate) ? explore.iterate : undefined;
  const columns = Array.isArray(iterate?.sequence)
    ? (iterate.sequence as unknown[])
        .map((c) => (isRecord(c) ? text(c.expr) : undefined))
        .filter((c) => c !== undefined)
    : [];
  const rows = answer.kind === 'number' ? [states.length - 1] : states.map((_, i) => i);
  for (const step of rows) {
    for (const column of columns) {
      const shown = attempt(() => evaluateText(states[step], column));
      if (shown && matches(shown, answer))
        return `lists ${column} = ${messageValue(shown)} at step ${step} in its table`;
    }
  }
  return undefined;
}

/** A {x} role of the explore's own text whose value is the answer. */
function roleShowing(explore: ContentNode, env: Env, answer: Answer): string | undefined {
  const walk = (nodes: readonly ContentNode[]): string | undefined => {
    for (const node of nodes) {
      if (node.type === 'fenn:x' && typeof node.expr === 'string') {
        const expr = node.expr;
        const shown = attempt(() => evaluateText(env, expr));
        if (shown && matches(shown, answer)) return `shows {x}\`${expr}\` = ${messageValue(shown)} in its text`;
      }
      const inner = walk(childNodes(node));
      if (inner) return inner;
    }
    return undefined;
  };
  return walk(childNodes(explore));
}

/** A draggable parameter of a plane whose start is the predicted point. */
function handleShowing(explore: ContentNode, answer: Answer): string | undefined {
  if (!isRecord(explore.view) || explore.view.kind !== 'plane') return undefined;
  for (const param of paramsOf(explore)) {
    if (param.control !== 'handle' && (param as { drag?: unknown }).drag !== true) continue;
    const start = attempt(() => parameterDefault(param.value));
    if (start?.kind === 'vector' && start.items.length === 2 && matches(start, answer))
      return `starts the handle of ${param.name} at (${start.items.map(messageNumber).join(', ')})`;
  }
  return undefined;
}

/** The answer as the figure tests compare and write it. */
const revealTest = (answer: Answer): RevealTest => ({
  kind: answer.kind,
  matches: (shown) => matches(shown, answer),
  say: messageValue,
});

const attempt = <T>(work: () => T): T | undefined => {
  try {
    return work();
  } catch {
    return undefined;
  }
};

/** Whether an explore's predictions are tested for reveals: a number or position prediction, no Python model. */
function testable(explore: ContentNode): explore is ContentNode & { predict: ContentNode } {
  return isNode(explore.predict) && !isRecord(explore.python) && explore.python === undefined;
}

/** How the explore's starting state shows its prediction's answer, or nothing. */
export function revealedOnScreen(explore: ContentNode, logBase: 'e' | 10 = 'e'): string | undefined {
  if (!testable(explore)) return undefined;
  return attempt(() => {
    const states = exploreStates(modelOf(explore), logBase);
    const env = states[states.length - 1];
    const answer = answerOf(explore, explore.predict, env);
    if (!answer) return undefined;
    const figure = () => attempt(() => figureShowing(explore, env, revealTest(answer)));
    if (answer.kind === 'position')
      return readoutShowing(explore, env, answer) ?? figure() ?? handleShowing(explore, answer);
    return (
      readoutShowing(explore, env, answer) ??
      figure() ??
      (isRecord(explore.iterate) ? tableRowShowing(explore, states, answer) : undefined) ??
      roleShowing(explore, env, answer)
    );
  });
}

/** One printed panel: its number from 1, the values it sets, and the explore's environment there. */
export interface PrintPanel {
  readonly index: number;
  readonly settings: readonly { readonly name: string; readonly text: string; readonly value: Value }[];
  readonly states: readonly Env[];
}

/** Why the print panels cannot be built, with the fix. */
export class ExploreError extends Error {
  constructor(
    message: string,
    readonly fix: string,
  ) {
    super(message);
  }
}

/** The explore's print panels: one per :print: state, or the defaults alone. Throws an ExploreError. */
export function printPanels(explore: ContentNode, logBase: 'e' | 10 = 'e'): PrintPanel[] {
  const print = isRecord(explore.print) ? (explore.print as Record<string, unknown>) : {};
  const lists = Object.entries(print).map(([name, values]) => ({
    name,
    values: Array.isArray(values) ? values.map(String) : [],
  }));
  const model = modelOf(explore);
  const states = (overrides?: Record<string, Value>) => exploreStates(model, logBase, overrides);
  if (lists.length === 0) return [{ index: 1, settings: [], states: states() }];
  const params = new Set(paramsOf(explore).map((p) => p.name));
  for (const list of lists) {
    if (list.values.length !== lists[0].values.length)
      throw new ExploreError(
        `print: "${lists[0].name}" has ${lists[0].values.length} values but "${list.name}" has ${list.values.length}; panel i uses the i-th value of every list`,
        'give every parameter in :print: the same number of values',
      );
    if (!params.has(list.name))
      throw new ExploreError(
        `print: "${list.name}" is not a parameter of this explore`,
        'list only names from :params: in :print:',
      );
  }
  const constants = makeEnv({ logBase });
  return lists[0].values.map((_, i) => {
    const settings = lists.map(({ name, values }) => {
      try {
        return { name, text: values[i].trim(), value: evaluateText(constants, values[i]) };
      } catch (e) {
        throw new ExploreError(
          `print: panel ${i + 1}, ${name} = ${values[i].trim()}: ${e instanceof Error ? e.message : String(e)}`,
          'write each print value as a value of the parameter, e.g. (1, -2) or 300 K',
        );
      }
    });
    return {
      index: i + 1,
      settings,
      states: states(Object.fromEntries(settings.map((s) => [s.name, s.value]))),
    };
  });
}

/** The printed panels that show the prediction's answer, each with how it shows it. */
export function revealedInPrint(
  explore: ContentNode,
  panels: readonly PrintPanel[],
  logBase: 'e' | 10 = 'e',
): { panel: PrintPanel; how: string }[] {
  if (!testable(explore)) return [];
  const answer = attempt(() => answerOf(explore, explore.predict, exploreEnvironment(modelOf(explore), logBase)));
  if (!answer) return [];
  const sequence = isRecord(explore.view) && explore.view.kind === 'sequence';
  const found: { panel: PrintPanel; how: string }[] = [];
  panels.forEach((panel, i) => {
    const how = attempt(() => {
      const env = panel.states[panel.states.length - 1];
      const table = sequence || i === panels.length - 1 ? tableRowShowing(explore, panel.states, answer) : undefined;
      return readoutShowing(explore, env, answer) ?? figureShowing(explore, env, revealTest(answer)) ?? table;
    });
    if (how) found.push({ panel, how });
  });
  return found;
}

/** Why a print value cannot stand for its parameter, or nothing when it can. */
function printValueProblem(param: ExploreParam, value: Value): string | undefined {
  const start = param.value;
  const fallback = attempt(() => parameterDefault(start));
  if (!fallback) return undefined;
  if (fallback.kind === 'vector') {
    if (value.kind !== 'vector') return `the parameter is a vector and this is ${kindWord(value)}`;
    if (value.items.length !== fallback.items.length)
      return `the parameter has ${fallback.items.length} components and this has ${value.items.length}`;
  } else if (fallback.kind === 'number' || fallback.kind === 'quantity') {
    if (value.kind !== 'number' && value.kind !== 'quantity')
      return `the parameter is a number and this is ${kindWord(value)}`;
    const want = fallback.kind === 'quantity' ? fallback.unit.dimension : undefined;
    const got = value.kind === 'quantity' ? value.unit.dimension : undefined;
    const same = want === undefined || got === undefined ? want === got : dimensionsEqual(want, got);
    if (!same)
      return `its unit does not match the parameter's (${fallback.kind === 'quantity' ? unitText(fallback.unit) : 'no unit'})`;
    const unit = start.kind === 'number' ? start.unit : undefined;
    const si = (end: { value: number; unit?: string }) => {
      const written = end.unit ?? unit;
      return written ? toSIValue(quantityOf(end.value, written)) : end.value;
    };
    if (param.range) {
      const x = toSIValue(value);
      const [lo, hi] = [si(param.range.lo), si(param.range.hi)].sort((a, b) => a - b);
      const slack = 1e-9 * Math.max(1, Math.abs(lo), Math.abs(hi));
      if (x < lo - slack || x > hi + slack)
        return "that is outside the parameter's range, so the learner could never see this panel on screen";
    }
  }
  if (start.kind === 'choose') {
    const options = start.options.map((o) => attempt(() => parameterDefault(o))).filter((o) => o !== undefined);
    const same = (a: Value) =>
      a.kind === 'vector' && value.kind === 'vector'
        ? a.items.length === value.items.length && a.items.every((x, i) => Math.abs(x - value.items[i]) <= 1e-9)
        : attempt(() => Math.abs(toSIValue(a) - toSIValue(value)) <= 1e-9 * Math.max(1, Math.abs(toSIValue(a))));
    if (!options.some(same)) return "that is not one of the parameter's choose(...) options";
  }
  return undefined;
}

/** Every print value of every explore against its parameter's default, range and options. */
export function printValueRules(context: CheckContext): void {
  for (const { node, file } of context.explores) {
    const print = isRecord(node.print) ? (node.print as Record<string, unknown>) : {};
    const params = new Map(paramsOf(node).map((p) => [p.name, p]));
    const line = context.optionLine(file, lineOf(node) ?? 1, 'print');
    const constants = makeEnv({ logBase: context.logBase });
    for (const [name, values] of Object.entries(print)) {
      const param = params.get(name);
      if (!param || !Array.isArray(values)) continue;
      values.forEach((written, i) => {
        const value = attempt(() => evaluateText(constants, String(written)));
        const problem = value && printValueProblem(param, value);
        if (!problem) return;
        context.error(
          'print-value',
          file,
          line,
          `print panel ${i + 1} sets "${name}" to ${String(written).trim()}, but ${problem}`,
          `give "${name}" values like its default in :params:`,
          `explore ${String(node.id ?? '')}`,
        );
      });
    }
  }
}

const revealTested = (context: CheckContext) =>
  context.explores.filter(
    ({ node, file }) =>
      context.measures(file) && !context.brokenBlocks.has(`explore:${String(node.id ?? '')}`) && testable(node),
  );

/** The on-screen prediction rule: an explore's start must not show its prediction's answer. */
export function predictionRules(context: CheckContext): void {
  for (const { node, file } of revealTested(context)) {
    const how = revealedOnScreen(node, context.logBase);
    if (!how) continue;
    const predict = node.predict as ContentNode;
    const expected = attempt(() =>
      evaluateText(exploreEnvironment(modelOf(node), context.logBase), String(predict.expect)),
    );
    context.warn(
      'predict-answer-shown',
      file,
      context.optionLine(file, lineOf(predict) ?? lineOf(node) ?? 1, 'expect'),
      `before the learner commits a prediction, the explore shows its starting state, and it ${how}: the answer to the prediction (${expected ? messageValue(expected) : String(predict.expect)}), so it is given away before the learner predicts`,
      'change the defaults, the show items or the readouts so the start does not show the answer, or ask about another state',
      `explore ${String(node.id ?? '')}`,
    );
  }
}

/** The printed prediction rule: no print panel may show the answer to the question printed above it. */
export function printedPredictionRules(context: CheckContext): void {
  for (const { node, file } of revealTested(context)) {
    const panels = attempt(() => printPanels(node, context.logBase));
    if (!panels) continue;
    for (const { panel, how } of revealedInPrint(node, panels, context.logBase)) {
      const settings = panel.settings.map((s) => `${s.name} = ${s.text}`).join(', ');
      context.error(
        'print-reveals-prediction',
        file,
        lineOf(node),
        `print panel ${panel.index}${settings ? ` (${settings})` : ''} ${how}, the answer to the prediction printed just above it; on paper the reader sees both at once, so the panel gives the answer away before the reader predicts`,
        'choose :print: states whose panels do not show the predicted answer (the solutions show it, after the chapter)',
        `explore ${String(node.id ?? '')}`,
      );
    }
  }
}
