// The number line (or double number line) of a view, with its markers,
// points, jumps and intervals.
import type { Env } from '../expr';
import { numberText } from '../math/display';
import { ViewProblem, type LineAxisModel, type LineFigure, type LineItem, type ViewParam } from './figure-model';
import { argumentCount, callOf, numberIn, sliderParam, splitLabel } from './view-values';

/** A number line as the content tree describes it. */
export interface LineView {
  readonly kind: 'line';
  readonly axes: readonly { readonly lo: string; readonly hi: string; readonly label?: string }[];
  readonly ticks?: string;
  readonly fractions?: string;
}

const ENDS = [
  ['the line', 'the second line'],
  ["the line's", "the second line's"],
] as const;
const ITEM_FIX = 'show marker(a), point(x), jump(a, b) or interval(a, b)';
const IDENTIFIER = /^[A-Za-z_][A-Za-z0-9_]*$/;

/** The figure of a number line; throws a view problem. */
export function lineFigure(
  view: LineView,
  env: Env,
  show: readonly string[],
  params: readonly ViewParam[] | undefined,
): LineFigure {
  const axes: LineAxisModel[] = view.axes.slice(0, 2).map((axis, i) => {
    const lo = numberIn(env, 'view', `${ENDS[1][i]} lower end`, axis.lo);
    const hi = numberIn(env, 'view', `${ENDS[1][i]} upper end`, axis.hi);
    if (!(hi > lo)) {
      throw new ViewProblem(
        'view',
        `${ENDS[0][i]} runs from ${numberText(lo)} to ${numberText(hi)}`,
        'write the smaller end first',
      );
    }
    return axis.label !== undefined ? { lo, hi, label: axis.label } : { lo, hi };
  });
  const figure: { -readonly [K in keyof LineFigure]: LineFigure[K] } = { kind: 'line', axes, items: [] };
  if (view.ticks !== undefined) {
    const step = numberIn(env, 'view', 'ticks', view.ticks);
    if (!(step > 0))
      throw new ViewProblem('view', `ticks ${numberText(step)} must be positive`, 'write e.g. ticks 0.1');
    figure.tickStep = step;
  }
  if (view.fractions !== undefined) {
    const n = numberIn(env, 'view', 'fractions', view.fractions);
    if (!Number.isInteger(n) || n < 1 || n > 100) {
      throw new ViewProblem(
        'view',
        `fractions ${numberText(n)} must be a whole number from 1 to 100`,
        'write e.g. fractions 4 for quarters',
      );
    }
    figure.fractions = n;
  }
  figure.items = show.map((text) => lineItem(text, env, axes.length, params));
  return figure;
}

/** One show item of a number line. */
function lineItem(text: string, env: Env, axisCount: number, params: readonly ViewParam[] | undefined): LineItem {
  const item = splitLabel(text);
  const call = callOf(item.body);
  if (!call) throw new ViewProblem('show', `cannot draw "${item.text}" on a number line`, ITEM_FIX);
  const args = [...call.args];
  let axis: 0 | 1 = 0;
  const last = args[args.length - 1];
  if (last === 'top' || last === 'bottom') {
    args.pop();
    if (last === 'bottom') {
      if (axisCount < 2) {
        throw new ViewProblem(
          'show',
          `${item.text}: "bottom" needs a double number line`,
          'give the view a second range, line(0..100, 0..240), or remove bottom',
        );
      }
      axis = 1;
    }
  }
  const labelled = <T extends object>(x: T): T => (item.label !== undefined ? { ...x, label: item.label } : x);
  switch (call.name) {
    case 'marker': {
      argumentCount('marker', args, 1, 'marker(a)');
      if (!IDENTIFIER.test(args[0])) {
        throw new ViewProblem(
          'show',
          `marker takes the name of a slider parameter, not "${args[0]}"`,
          'write marker(a)',
        );
      }
      const param = sliderParam(params, args[0], item.text);
      const at = env.vars.has(args[0]) ? numberIn(env, 'show', 'the marker', args[0]) : param.defaultValue;
      return { kind: 'marker', at, axis, param, label: item.label ?? param.label ?? param.name };
    }
    case 'point':
      argumentCount('point', args, 1, 'point(x)');
      return labelled({ kind: 'point', at: numberIn(env, 'show', 'the point', args[0]), axis });
    case 'jump':
    case 'interval':
      argumentCount(call.name, args, 2, `${call.name}(a, b)`);
      return labelled({
        kind: call.name,
        from: numberIn(env, 'show', `the ${call.name}'s start`, args[0]),
        to: numberIn(env, 'show', `the ${call.name}'s end`, args[1]),
        axis,
      });
    default:
      throw new ViewProblem('show', `"${call.name}" is not an item of a number line`, ITEM_FIX);
  }
}
