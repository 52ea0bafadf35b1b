// The author checks of an explore's show list, run by the source checks at the explore's
// defaults: items that do not read, counts tied to sliders that can stop between whole numbers,
// items whose values at the defaults are of the wrong kind, and markers on parameters that have
// no place on the plot's x axis.
import type { Words } from '../../i18n/words';
import { convert, parseUnitText, quantityOf, type Env } from '../expr';
import { exploreEnvironment, type ExploreModel } from './explore-env';
import { boundsOf } from './geometry';
import { niceStep, signedText } from './numbers';
import { buildPlotModel, type PlotParam, type PlotView } from './plot-model';
import { plotShowHook } from './plot-show';
import { parseShowItem, type ShowItem } from './show-parse';
import { evaluatePlaneItem } from './show-plane';

/** One finding of the show-item checks. */
export interface ShowFinding {
  readonly rule: 'show-item';
  readonly severity: 'error';
  readonly message: string;
  readonly fix: string;
}

/** What the checks read of an explore. */
export interface ShowCheckInput {
  readonly explore: ExploreModel & { readonly params?: readonly PlotParam[] };
  readonly view: unknown;
  readonly show: readonly string[];
  readonly logBase?: 'e' | 10;
  readonly words: Words;
}

/** The count arguments of items (from 0) and what each counts. */
const COUNTS: Readonly<Record<string, readonly (readonly [number, string])[]>> = {
  riemann: [[2, 'the number of rectangles']],
  neighbours: [[2, 'k']],
  cells: [
    [2, 'the number of columns'],
    [3, 'the number of rows'],
    [4, 'the number of shaded cells'],
  ],
};

const finding = (message: string, fix: string): ShowFinding => ({ rule: 'show-item', severity: 'error', message, fix });

/** A slider that can stop between whole numbers, worded; nothing for one that only stops on them. */
function notWhole(p: PlotParam): string | undefined {
  if (p.control !== 'slider' || !p.range) return undefined;
  const lo = p.range.lo.value;
  if (p.step === undefined || !(p.step > 0)) return 'it has no step';
  if (!Number.isInteger(p.step)) return `step ${signedText(p.step)}`;
  if (!Number.isInteger(lo)) return `step ${signedText(p.step)}, from ${signedText(lo)}`;
  return undefined;
}

/** The checks of the count arguments of one item. */
function countFindings(item: ShowItem, params: readonly PlotParam[]): ShowFinding[] {
  const out: ShowFinding[] = [];
  for (const [i, what] of COUNTS[item.kind] ?? []) {
    const name = item.args[i]?.text.trim();
    const p = params.find((q) => q.name === name);
    if (!p || !p.range || p.value.kind !== 'number') continue;
    const why = notWhole(p);
    if (!why) continue;
    const v = Math.max(1, Math.round(p.value.value));
    const lo = Math.ceil(p.range.lo.value);
    const hi = Math.floor(p.range.hi.value);
    out.push(
      finding(
        `"${item.text}": ${what} is the slider ${name}, which can take values that are not whole numbers (${why})`,
        `give ${name} whole-number steps from a whole number in :params:, e.g. "${name} = ${v} in ${lo}..${hi} step 1"`,
      ),
    );
  }
  return out;
}

/** A parameter's unit text, when it has one. */
const unitOf = (p: PlotParam): string | undefined =>
  p.value.kind === 'number' ? (p.value.unit ?? p.range?.lo.unit ?? p.range?.hi.unit) : undefined;

/** Whether a parameter's numbers can be read on an axis in `xUnit`. */
function fitsAxis(p: PlotParam, xUnit: string | undefined): boolean {
  const u = unitOf(p);
  if (!u || !xUnit) return !u && !xUnit;
  try {
    convert(quantityOf(1, u), parseUnitText(xUnit));
    return true;
  } catch {
    return false;
  }
}

/** Every show-item finding of one explore, at its defaults. */
export function showItemChecks(input: ShowCheckInput): ShowFinding[] {
  const { explore, words } = input;
  const params = explore.params ?? [];
  const view = input.view as { kind?: string } | undefined;
  const kind = view?.kind === 'plot' ? 'plot' : 'plane';
  const out: ShowFinding[] = [];
  let env: Env;
  try {
    env = exploreEnvironment(explore, input.logBase ?? 'e');
  } catch {
    // An explore whose model fails at its defaults is reported by the model's own checks.
    return out;
  }

  if (kind === 'plane') {
    const bounds = boundsOf(input.view) ?? { xmin: -10, xmax: 10, ymin: -10, ymax: 10 };
    const gridStep = niceStep(Math.max(bounds.xmax - bounds.xmin, bounds.ymax - bounds.ymin), 10);
    input.show.forEach((text, index) => {
      const got = parseShowItem(text, index, { view: 'plane', env, params });
      if (!got.ok) {
        out.push(finding(`"${text.trim()}": ${got.problem.message}`, got.problem.fix));
        return;
      }
      out.push(...countFindings(got.item, params));
      const result = evaluatePlaneItem(got.item, env, { bounds, gridStep, words, at: ' at the parameter defaults' });
      if (result.kind === 'problem') {
        const m = result.problem.message;
        out.push(finding(m.startsWith(`"${got.item.text}"`) ? m : `"${got.item.text}": ${m}`, result.problem.fix));
      }
    });
    return out;
  }

  const plot = input.view as PlotView;
  const hook = plotShowHook(input.show, params);
  const model = buildPlotModel(plot, { explore, logBase: input.logBase ?? 'e', words, show: hook });
  // A plot that cannot be built is the plot view's own finding.
  if (!model.ok) return out;
  const start = model.model.curveFunctionAt(new Map());
  if (!start) return out;
  const x = { name: model.model.xAxis.name, value: model.model.xValue(model.model.xAxis.lo) };
  const problems = new Map(hook(model.model).problems.map((p) => [p.index, p]));
  input.show.forEach((text, index) => {
    const got = parseShowItem(text, index, { view: 'plot', env: start.env, params, x });
    if (!got.ok) {
      out.push(finding(`"${text.trim()}": ${got.problem.message}`, got.problem.fix));
      return;
    }
    out.push(...countFindings(got.item, params));
    const built = problems.get(index);
    if (built) {
      const m = built.problem.message;
      out.push(finding(m.startsWith(`"${got.item.text}"`) ? m : `"${got.item.text}": ${m}`, built.problem.fix));
    }
    if (got.item.kind === 'marker' && got.item.param) {
      const p = params.find((q) => q.name === got.item.param);
      const xUnit = model.model.xAxis.unit;
      if (p && !fitsAxis(p, xUnit)) {
        out.push(
          finding(
            `"${got.item.text}": ${p.name} (in ${unitOf(p) ?? 'no unit'}) is not a number on ${x.name}'s axis (in ${xUnit ?? 'no unit'}), so the marker has no place on it`,
            `give ${p.name} the unit of the x range, or mark a parameter that is one`,
          ),
        );
      }
    }
  });
  return out;
}
