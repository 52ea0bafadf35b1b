// The reader's own checks of the line views (number line, tape, grid, map) and the graph and
// circuit views, run on an explore at its starting values. Each problem comes back with the rule
// and the option line it belongs to, so the check run reports it where the author wrote it.
import { DEFAULT_WORDS } from '../i18n/catalogues';
import { ExprUndefined } from '../reader/expr/errors';
import { evaluate, type Env } from '../reader/expr/evaluate';
import { paramControl, type ParamControl } from '../reader/explore/compile';
import type { ModelItemText } from '../reader/math/stepped';
import { parseGraphView, type GraphArg } from '../reader/figures/graph-parse';
import { checkGraph } from '../reader/figures/graph-scene';
import type { ContentNode } from '../reader/package/content';
import { buildLinesFigure, type AnswerView } from '../reader/views';

/** A problem of a figure at the start, before it is placed: its rule, severity, option line, message and fix. */
export interface ViewFinding {
  readonly rule: 'lines-view' | 'show-item' | 'graph-view' | 'expr-undefined';
  readonly severity: 'error' | 'warning';
  readonly option: 'view' | 'show';
  readonly message: string;
  readonly fix: string;
}

/** The view kinds drawn as a line, tape, grid or map. */
export const LINES_VIEW_KINDS: ReadonlySet<string> = new Set(['line', 'tape', 'grid', 'map']);

const UNDEFINED_FIX = 'change the defaults so the first thing the learner sees has a value';

/** The explore's parameters as its controls read them; one that cannot be read is left to the expression rules. */
export function controlsOf(node: ContentNode, viewKind: string): ParamControl[] {
  const controls: ParamControl[] = [];
  for (const p of Array.isArray(node.params) ? node.params : []) {
    try {
      controls.push(paramControl(p as ContentNode, viewKind));
    } catch {
      // Reported by the expression rules at the :params: line.
    }
  }
  return controls;
}

/** The first problem of a line view built at the start, as the figure itself finds it. */
export function linesViewFindings(
  node: ContentNode,
  view: Record<string, unknown>,
  show: readonly string[],
  scope: Env,
): ViewFinding[] {
  const params = controlsOf(node, String(view.kind));
  const built = buildLinesFigure(view as unknown as AnswerView, scope.vars, { show, params, logBase: scope.logBase });
  return built.problems.map((p): ViewFinding => {
    const message = `:${p.option}: ${p.message}`;
    if (p.undefinedValue)
      return { rule: 'expr-undefined', severity: 'warning', option: p.option, message, fix: UNDEFINED_FIX };
    return {
      rule: p.option === 'show' ? 'show-item' : 'lines-view',
      severity: 'error',
      option: p.option,
      message,
      fix: p.fix,
    };
  });
}

const NO_VALUE: ViewFinding = {
  rule: 'graph-view',
  severity: 'error',
  option: 'show',
  message: ':show: the graph has no value at the parameter defaults',
  fix: 'change the defaults so every node position and edge has a value',
};

/** Whether some argument of the graph's items has no real value in the scope. */
function lacksValue(args: readonly (GraphArg | undefined)[], scope: Env): boolean {
  return args.some((arg) => {
    if (!arg) return false;
    try {
      evaluate(arg.node, scope);
      return false;
    } catch (e) {
      return e instanceof ExprUndefined;
    }
  });
}

/** The problems of a graph or circuit view read and evaluated at the start. */
export function graphViewFindings(
  node: ContentNode,
  view: Record<string, unknown>,
  show: readonly string[],
  scope: Env,
  model: readonly ModelItemText[],
): ViewFinding[] {
  const circuit = view.circuit === true;
  const ctx = { env: scope, params: controlsOf(node, 'graph'), model };
  let problems;
  try {
    problems = checkGraph(show, circuit, { ...ctx, words: DEFAULT_WORDS });
  } catch {
    return [NO_VALUE];
  }
  if (problems.length === 0) return [];
  // A value missing at the start is the defaults' fault, not the items': say so rather than
  // quote the missing value's reason against one item.
  const read = parseGraphView(show, circuit, ctx);
  if (read.ok) {
    const { nodes, edges } = read.graph;
    const args = [nodes.positions, nodes.values, ...edges.flatMap((e) => [e.edges, e.on, e.labels])];
    if (lacksValue(args, scope)) return [NO_VALUE];
  }
  return problems.map((p) => ({
    rule: 'graph-view',
    severity: 'error',
    option: 'show',
    message: `:show: ${p.message}`,
    fix: p.fix,
  }));
}
