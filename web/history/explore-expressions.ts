// The expressions of an explore checked with the names in scope where each stands: its
// parameters, Python values and model items declared, each model item with the names before it,
// then the view's expressions, the steps, the show items, the readouts, a plot's curve and
// series, the print values, the prediction and the {x} roles, so a misspelt name is found before
// the learner sees an empty figure.
import type { Node } from '../reader/expr/parser';
import { itemExpressions } from '../reader/figures/show-parse';
import type { ContentNode } from '../reader/package/content';
import { childNodes, isNode } from '../reader/package/content';
import type { CheckContext } from './context';
import type { ExpressionItem } from './expression-item';

/** What the explore rules need of the expression rules: the check of one expression and the shadowing rule. */
export interface ExpressionChecker {
  check(item: ExpressionItem): Node | undefined;
  declared(
    item: { file: string; line?: number; directive?: string },
    what: string,
    name: string,
    parameter?: boolean,
  ): void;
}

/** A {x} role of an explore that passed its check, parsed, with its place. */
export interface ExploreRole {
  readonly file: string;
  readonly line?: number;
  readonly text: string;
  readonly node: Node;
}

const isRecord = (x: unknown): x is Record<string, unknown> => typeof x === 'object' && x !== null && !Array.isArray(x);
const listOf = (x: unknown): Record<string, unknown>[] => (Array.isArray(x) ? x.filter(isRecord) : []);
const textOf = (x: unknown): string | undefined => (typeof x === 'string' && x.trim() !== '' ? x : undefined);
const lineOf = (node: ContentNode): number | undefined => node.position?.start?.line;

/** The {x} roles anywhere inside nodes, the prediction's text among them. */
function rolesInside(nodes: readonly ContentNode[]): ContentNode[] {
  const out: ContentNode[] = [];
  const visit = (list: readonly ContentNode[]) => {
    for (const node of list) {
      if (!isNode(node)) continue;
      if (node.type === 'fenn:x') out.push(node);
      visit(childNodes(node));
    }
  };
  visit(nodes);
  return out;
}

/** The names an explore binds before its view: parameters, the Python model's values and the model items. */
export function exploreNames(node: ContentNode): string[] {
  const python = isRecord(node.python) && Array.isArray(node.python.names) ? node.python.names.map(String) : [];
  return [
    ...listOf(node.params).map((p) => String(p.name)),
    ...python,
    ...listOf(node.model).map((m) => String(m.name)),
  ];
}

/** Checks every expression of one explore; gives its roles that passed, to evaluate later. */
export function exploreExpressions(
  rules: ExpressionChecker,
  context: CheckContext,
  file: string,
  node: ContentNode,
): ExploreRole[] {
  const id = String(node.id ?? '');
  const directive = `explore ${id}`;
  const owner = `explore:${id}`;
  const start = lineOf(node) ?? 1;
  const at = (option: string) => context.optionLine(file, start, option);
  const check = (option: string, what: string, text: string, names: readonly string[], seeded = false) =>
    rules.check({ file, line: at(option), directive, what, text, names, owner, ...(seeded ? { seeded } : {}) });

  // Parameters and the Python model's values are declared; model items see the names before them
  // (every item when the model steps, since a step reads the items of the step before).
  const params = listOf(node.params).map((p) => String(p.name));
  for (const name of params) rules.declared({ file, line: at('params'), directive }, 'the parameter', name, true);
  const python = isRecord(node.python) && Array.isArray(node.python.names) ? node.python.names.map(String) : [];
  for (const name of python) rules.declared({ file, line: at('model'), directive }, 'the Python model value', name);
  const model = listOf(node.model);
  const iterate = isRecord(node.iterate) ? node.iterate : undefined;
  const known = [...params, ...python];
  const allItems = model.map((m) => String(m.name));
  for (const item of model) {
    const name = String(item.name);
    if (known.includes(name)) {
      context.error(
        'expr-syntax',
        file,
        at('model'),
        `:model: "${name}" is already a parameter or model item`,
        'give each model item its own name',
        directive,
      );
      context.brokenBlocks.add(owner);
      continue;
    }
    rules.declared({ file, line: at('model'), directive }, 'the model item', name);
    const names = iterate ? [...known, ...allItems.filter((n) => !known.includes(n))] : known;
    check('model', `:model: ${name}`, String(item.expr ?? ''), names, true);
    known.push(name);
  }
  const names = [...new Set([...params, ...python, ...allItems])];

  // The view's own expressions.
  const view = isRecord(node.view) ? node.view : {};
  const field = isRecord(view.field) ? view.field : undefined;
  if (field) {
    const axes = [String(field.x ?? 'x'), String(field.y ?? 'y')];
    const expr = textOf(field.expr);
    if (expr !== undefined) check('view', `:view: ${String(field.style ?? 'field')} f`, expr, [...names, ...axes]);
    const levels = textOf(field.levels);
    if (levels !== undefined) check('view', `:view: ${String(field.style ?? 'field')} levels`, levels, names);
  }
  if (view.kind === 'barchart') {
    for (const key of ['values', 'labels']) {
      const text = textOf(view[key]);
      if (text !== undefined) check('view', `:view: barchart ${key}`, text, names);
    }
  }
  if (view.kind === 'histogram') {
    for (const key of ['data', 'bins']) {
      const text = textOf(view[key]);
      if (text !== undefined) check('view', `:view: histogram ${key}`, text, names);
    }
  }

  // The steps: each update may draw; the count and the table's columns read the items.
  if (iterate) {
    for (const step of listOf(iterate.step)) {
      if (!allItems.includes(String(step.name))) continue; // the iteration rules report it
      check('step', `:step: ${String(step.name)}`, String(step.expr ?? ''), names, true);
    }
    const repeat = textOf(iterate.repeat);
    if (repeat !== undefined) check('repeat', ':repeat:', repeat, names);
    for (const column of listOf(iterate.sequence)) {
      const expr = textOf(column.expr);
      if (expr !== undefined) check('sequence', `:sequence: ${expr}`, expr, names);
    }
  }

  // A plot's curve: x and a series variable that are no parameters are the curve's own names.
  const plotNames = [...names];
  if (view.kind === 'plot') {
    const x = isRecord(view.x) ? String(view.x.name ?? '') : '';
    const series = isRecord(view.series) ? view.series : undefined;
    const seriesName = series ? String(series.name ?? '') : '';
    for (const [name, what] of [
      [x, 'the plot variable'],
      [seriesName, 'the series variable'],
    ] as const) {
      if (name === '' || names.includes(name)) continue;
      rules.declared({ file, line: at('view'), directive }, what, name);
      plotNames.push(name);
    }
    for (const value of series && Array.isArray(series.values) ? series.values.map(String) : [])
      check('series', `:series: ${seriesName} = ${value}`, value, names);
    const y = isRecord(view.y) ? textOf(view.y.expr) : undefined;
    if (y !== undefined) check('view', `:view: y = ${y}`, y, plotNames);
  }

  // Show items of planes and plots: an item that does not read is its own finding; each of its
  // expressions is checked with the names bound inside it.
  const showView =
    view.kind === 'plot' ? 'plot' : view.kind === 'plane' || view.kind === undefined ? 'plane' : undefined;
  if (showView) {
    const xName = view.kind === 'plot' && isRecord(view.x) ? String(view.x.name ?? '') : undefined;
    for (const text of Array.isArray(node.show) ? node.show.map(String) : []) {
      const read = itemExpressions(text, showView, xName);
      if (!read.ok) {
        context.error(
          'show-item',
          file,
          at('show'),
          `:show: "${text.trim()}": ${read.problem.message}`,
          read.problem.fix,
          directive,
        );
        context.brokenBlocks.add(owner);
        continue;
      }
      for (const part of read.list)
        check('show', `:show: "${text.trim()}"`, part.text, [...new Set([...names, ...part.bound])]);
    }
  }

  for (const readout of listOf(node.readout)) {
    const expr = textOf(readout.expr);
    if (expr !== undefined) check('readout', `:readout: ${expr}`, expr, names);
  }

  // Print values set a parameter for a printed panel: values, not expressions of the explore.
  const print = isRecord(node.print) ? node.print : {};
  for (const [name, values] of Object.entries(print))
    for (const value of Array.isArray(values) ? values.map(String) : [])
      check('print', `:print: ${name} = ${value.trim()}`, value.trim(), []);

  const predict = isRecord(node.predict) ? (node.predict as ContentNode) : undefined;
  if (predict) {
    const predictLine = lineOf(predict) ?? start;
    const type = String(predict.answerType ?? '');
    for (const key of ['expect', 'start']) {
      const text = textOf(predict[key]);
      if (text === undefined || type === 'choice' || type === 'text') continue;
      rules.check({
        file,
        line: context.optionLine(file, predictLine, key),
        directive: `predict ${type}`,
        what: `:${key}: of the prediction`,
        text,
        names,
        owner,
      });
    }
  }

  const roles: ExploreRole[] = [];
  const nodes = [...childNodes(node), ...(predict ? [predict] : [])];
  for (const role of rolesInside(nodes)) {
    const text = String(role.expr ?? '');
    const parsed = rules.check({ file, line: lineOf(role), directive, what: `{x}\`${text}\``, text, names, owner });
    if (parsed) roles.push({ file, line: lineOf(role), text, node: parsed });
  }
  return roles;
}
