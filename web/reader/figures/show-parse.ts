// One text of an explore's show list read into an item: its kind (a call of the show list, an
// arrow on a plane, a curve of x on a plot), its arguments parsed as expressions of the explore's
// scope, and its label or class names. Every refusal says what is wrong and how to write it.
import { check, ExprError, isFunctionName, parseExpression, withVars, type Env, type Node, type Value } from '../expr';
import { expressionTex, nameTex } from '../math/tex';
import { editDistance } from '../../source/split';
import { bracketList, callOf, rangeOf, splitItem, unquote } from './item-text';
import { countText, showCall, type ShowView } from './show-catalogue';

/** What an author is told about an item: the problem and how to mend it. */
export interface ShowProblem {
  readonly message: string;
  readonly fix: string;
}

/** An expression of an item with the text it was written as. */
export interface ItemExpr {
  readonly node: Node;
  readonly text: string;
}

/** A label as a text and as TeX. */
export interface ItemLabel {
  readonly text: string;
  readonly tex: string;
}

/** Where a Riemann rectangle takes its height. */
export type RiemannSide = 'left' | 'right' | 'mid';

/** One show item, read. */
export interface ShowItem {
  readonly index: number;
  readonly text: string;
  /** A call of the show list, "arrow" (a plane's vector) or "line" (a plot's curve of x). */
  readonly kind: string;
  readonly args: readonly ItemExpr[];
  readonly nearest?: readonly ItemExpr[];
  readonly side?: RiemannSide;
  readonly range?: { readonly name: string; readonly lo: ItemExpr; readonly hi: ItemExpr };
  readonly label?: ItemLabel;
  readonly classNames?: readonly string[];
  readonly from?: ItemExpr;
  /** The parameter an arrow draws (a handle), or the slider a marker moves. */
  readonly param?: string;
  /** The arrow's or point's own name. */
  readonly name0?: ItemLabel;
}

/** A parameter as the reading of items needs it. */
export interface ShowParam {
  readonly name: string;
  readonly control?: string;
  readonly range?: unknown;
}

/** What items are read against. */
export interface ShowContext {
  readonly view: ShowView;
  /** The explore's scope at its defaults: the names items may use and their values. */
  readonly env: Env;
  /** On a plot: the x variable and a value of it to check curves with. */
  readonly x?: { readonly name: string; readonly value: Value };
  readonly params?: readonly ShowParam[];
}

/** An item, or why it cannot be drawn. */
export type ShowParse =
  { readonly ok: true; readonly item: ShowItem } | { readonly ok: false; readonly problem: ShowProblem };

class Refusal extends Error {
  constructor(readonly problem: ShowProblem) {
    super(problem.message);
  }
}

const refuse = (message: string, fix: string): never => {
  throw new Refusal({ message, fix });
};

const PLOT_DRAWS = 'curves of x, points, segments, area, bars, riemann, marker';
const NOT_FROM = new Set(['and', 'or', 'not', 'in', 'from']);
const RIEMANN_SIDES: Readonly<Record<string, RiemannSide>> = {
  left: 'left',
  right: 'right',
  mid: 'mid',
  midpoint: 'mid',
  middle: 'mid',
};
const isName = (t: string) => /^[\p{L}_][\p{L}\p{N}_]*$/u.test(t);

/** A name as TeX in a label: a vector's arrow over its letter, a subscript after one underscore. */
export function labelNameTex(name: string, value: Value | undefined): string {
  const arrow = value?.kind === 'vector';
  const parts = name.split('_');
  if ([...name].length === 1) return arrow ? `\\vec{${name}}` : name;
  if (parts.length === 2 && parts[0] && parts[1]) {
    const head = nameTex(parts[0]);
    return `${arrow ? `\\vec{${head}}` : head}_{${parts[1]}}`;
  }
  return `\\textit{${name.replace(/_/gu, '\\_')}}`;
}

/** An expression's TeX in textbook style, every vector-valued name with its arrow. */
export function itemTex(node: Node, env: Env): string {
  return expressionTex(node, {
    textbook: true,
    nameTex: (name) => (env.vars.get(name)?.kind === 'vector' ? labelNameTex(name, env.vars.get(name)) : undefined),
  });
}

const texText = (s: string) => `\\text{${s.replace(/[\\{}$&#^_%~]/gu, (c) => `\\${c}`)}}`;

/** Parses and checks one expression of an item, with extra names bound. */
function parseIn(role: string, text: string, env: Env, bound: Record<string, Value> = {}): ItemExpr {
  const scope = Object.keys(bound).length ? withVars(env, bound) : env;
  try {
    const node = parseExpression(text, { names: [...scope.names] });
    check(node, scope);
    return { node, text };
  } catch (e) {
    if (e instanceof ExprError) return refuse(`${role} "${text}": ${e.message}`, e.fix ?? 'correct the expression');
    throw e;
  }
}

/** The label after "as": a known name, a quoted text, words, or an expression set as TeX. */
function readLabel(text: string, env: Env, pointOnPlane: boolean): ItemLabel {
  const t = text.trim();
  if (pointOnPlane && env.vars.has(t)) return { text: t, tex: labelNameTex(t, env.vars.get(t)) };
  if (/^["'“‘]/u.test(t)) {
    const inner = unquote(t.replace(/^[“‘]|[”’]$/gu, '"'));
    return { text: inner, tex: texText(inner) };
  }
  const words = /^[\p{L}'’-]+(?:\s+[\p{L}'’-]+)*$/u.test(t);
  if (words && (/\s/u.test(t) || ([...t].length > 1 && !env.names.has(t)))) return { text: t, tex: texText(t) };
  const tex = labelTex(t, env);
  if (tex !== undefined) return { text: t, tex };
  // An equation such as "y = x^2" is set side by side.
  const sides = t.split(/(?<![=<>!])=(?!=)/u);
  if (sides.length === 2) {
    const [l, r] = sides.map((side) => labelTex(side.trim(), env));
    if (l !== undefined && r !== undefined) return { text: t, tex: `${l} = ${r}` };
  }
  return { text: t, tex: t.split(/\s+/u).map(texText).join('\\ ') };
}

/** A label's TeX read as an expression, then as a condition; nothing when it is neither. */
function labelTex(text: string, env: Env): string | undefined {
  for (const logic of [false, true]) {
    try {
      return itemTex(parseExpression(text, { logic }), env);
    } catch {
      // Not an expression (or not a condition): try the next reading.
    }
  }
  return undefined;
}

/** Refuses the slips around "from" in an arrow: a misspelt word, repeats, a missing side. */
function checkFrom(body: string, from: string | undefined, known: ReadonlySet<string>): void {
  const whole = from !== undefined ? `${body} from ${from}` : body;
  const pieces = whole.split(/\s+/u).filter(Boolean);
  if (from === undefined) {
    for (let i = 1; i < pieces.length - 1; i++) {
      const word = pieces[i];
      if (!/^\p{L}+$/u.test(word) || NOT_FROM.has(word) || known.has(word)) continue;
      if (!/[\p{L}\p{N}_)\]]$/u.test(pieces[i - 1]) || !/^[\p{L}\p{N}_([]/u.test(pieces[i + 1])) continue;
      if (editDistance(word.toLowerCase(), 'from', 2) > 2) continue;
      const a = pieces.slice(0, i).join(' ');
      const b = pieces.slice(i + 1).join(' ');
      refuse(
        `"${word}" between "${a}" and "${b}" reads as nothing; an arrow from a point is written "v from p"`,
        `write "${a} from ${b}"`,
      );
    }
  }
  const count = pieces.filter((p) => p === 'from').length;
  if (count > 1) refuse(`"from" appears ${count} times; an arrow starts at one point`, 'write one "v from p"');
  if (pieces[0] === 'from' || pieces[pieces.length - 1] === 'from' || from === '' || body === '') {
    refuse(
      '"from" needs an arrow before it and the point it starts at after it',
      'write "v from p": the arrow v, drawn starting at the point p',
    );
  }
}

/** Reads one show item; `index` is its place in the list. */
export function parseShowItem(text: string, index: number, ctx: ShowContext): ShowParse {
  try {
    return { ok: true, item: readItem(text, index, ctx) };
  } catch (e) {
    if (e instanceof Refusal) return { ok: false, problem: e.problem };
    throw e;
  }
}

function readItem(text: string, index: number, ctx: ShowContext): ShowItem {
  const split = splitItem(text);
  const { env, view } = ctx;
  const xBound: Record<string, Value> = ctx.x ? { [ctx.x.name]: ctx.x.value } : {};
  if (split.body === '' && split.from === undefined)
    refuse('the item is empty', 'write what to draw, or remove the extra ;');
  if (split.as !== undefined && split.as === '')
    refuse('"as" needs a label after it', 'write "... as fit", or leave "as" out');
  const classTexts = split.as !== undefined ? bracketList(split.as) : undefined;

  const call = callOf(split.body);
  const named = call && !isFunctionName(call.name) ? call : undefined;

  if (!named) {
    if (view === 'plane') {
      checkFrom(split.body, split.from, env.names);
      if (classTexts) refuse('an arrow has one name, not a list', `write "${split.body} as name"`);
      const arrow = parseIn('the arrow', split.body, env);
      const from = split.from !== undefined ? parseIn('the start', split.from, env) : undefined;
      const body = split.body.trim();
      const param = ctx.params?.some((p) => p.name === body) ? body : undefined;
      return {
        index,
        text: split.text,
        kind: 'arrow',
        args: [arrow],
        ...(from ? { from } : {}),
        ...(param ? { param } : {}),
        ...(isName(body) ? { name0: { text: body, tex: labelNameTex(body, env.vars.get(body)) } } : {}),
        ...(split.as !== undefined ? { label: readLabel(split.as, env, false) } : {}),
      };
    }
    if (split.from !== undefined)
      refuse('"from" draws an arrow from a point, which a plot has not', 'remove "from ..."; a plot draws curves of x');
    if (classTexts) refuse('a curve has one name, not a list', `write "${split.body} as name"`);
    const curve = parseIn('the curve', split.body, env, xBound);
    return {
      index,
      text: split.text,
      kind: 'line',
      args: [curve],
      ...(split.as !== undefined ? { label: readLabel(split.as, env, false) } : {}),
    };
  }

  const entry = showCall(named.name);
  if (!entry) refuse(`"${split.body}" is not a figure item`, 'see SPEC 8.3 for what a show item can draw');
  const c = entry!;
  const name = c.name;
  if (!c.views.includes(view)) {
    const other = c.views[0];
    refuse(
      `${name}(...) is drawn on a ${other}, not on a ${view}`,
      view === 'plot'
        ? `use a plane view for ${name}, or draw it with what a plot shows: ${PLOT_DRAWS}`
        : `use a plot view for ${name}(...)`,
    );
  }
  if (split.from !== undefined && !(name === 'parallelogram' && view === 'plane'))
    refuse(`"from" starts an arrow at a point; ${name}(...) is not an arrow`, `remove "from ${split.from}"`);
  const args = named.args;
  if (args.length < c.min || args.length > c.max)
    refuse(`${name} takes ${countText(c)} (${c.takes}), found ${args.length}`, `write ${c.example}`);
  if (args.some((a) => a === '')) refuse(`${name}(...) has an empty argument`, `write ${c.example}`);
  if (classTexts && name !== 'points' && name !== 'neighbours')
    refuse('only points(...) and neighbours(...) take a list of class names after "as"', `remove "as ${split.as}"`);

  const role = (i: number) => `argument ${i + 1} of ${name}`;
  const out: {
    -readonly [K in keyof ShowItem]: ShowItem[K];
  } = { index, text: split.text, kind: name, args: [] };
  let texts = args;

  if (name === 'marker') {
    const p = args[0];
    const slider = ctx.params?.find((q) => q.name === p);
    if (!slider || slider.control !== 'slider' || slider.range === undefined) {
      const shown = isName(p) ? p : 'a';
      refuse(
        `marker(${p}) needs a slider parameter, which the learner drags along x`,
        `give a parameter a range in :params: (${shown} = 1 in 0..5) and write marker(${shown})`,
      );
    }
    out.param = p;
  }
  if (name === 'curve' && args.length === 2) {
    const range = rangeOf(args[1]);
    if (!range)
      refuse(
        `the second argument of curve, "${args[1]}", is not a parameter range`,
        'write curve((cos(t), sin(t)), t in 0..2*pi)',
      );
    out.range = {
      name: range!.name,
      lo: parseIn('the start of the range', range!.lo, env),
      hi: parseIn('the end of the range', range!.hi, env),
    };
    texts = [args[0]];
  }
  if (name === 'riemann' && args.length >= 4) {
    const side = RIEMANN_SIDES[args[3].trim().toLowerCase()];
    if (!side)
      refuse(
        `riemann's fourth argument, "${args[3]}", says where each rectangle takes its height`,
        'write left, right or mid',
      );
    out.side = side;
  }
  if (name === 'points' && args.length > 1) {
    const last = callOf(args[args.length - 1]);
    if (last?.name === 'nearest') {
      if (last.args.length === 0) refuse('nearest(...) lists no centres', 'write nearest(c1, c2)');
      out.nearest = last.args.map((t, i) => parseIn(`centre ${i + 1} of nearest`, t, env));
      texts = args.slice(0, -1);
    }
  }
  const bound = (i: number): Record<string, Value> => {
    if (name === 'curve' && out.range) return { [out.range.name]: { kind: 'number', value: 0 } };
    return view === 'plot' && c.curveArgs?.includes(i) ? xBound : {};
  };
  out.args = texts.map((t, i) => {
    if (name === 'riemann' && i === 3) return { node: parseExpression('0'), text: t };
    return parseIn(role(i), t, env, bound(i));
  });
  if (name === 'point' && isName(args[0].trim()))
    out.name0 = { text: args[0].trim(), tex: labelNameTex(args[0].trim(), env.vars.get(args[0].trim())) };
  if (classTexts) out.classNames = classTexts.map((t) => readLabel(t, env, false).text);
  else if (split.as !== undefined) out.label = readLabel(split.as, env, view === 'plane' && name === 'point');
  return out;
}

/** An expression of an item and the names bound while it is read (x on a plot, a curve's parameter). */
export interface ItemExpression {
  readonly text: string;
  readonly bound: readonly string[];
}

/**
 * The expression texts an item evaluates, each with the extra names bound for it, so the source
 * checks can find what an item depends on; or the problem with its text.
 */
export function itemExpressions(
  text: string,
  view: ShowView,
  xName?: string,
): { readonly ok: true; readonly list: ItemExpression[] } | { readonly ok: false; readonly problem: ShowProblem } {
  const split = splitItem(text);
  if (split.body === '')
    return { ok: false, problem: { message: 'the item is empty', fix: 'write what to draw, or remove the extra ;' } };
  const x = view === 'plot' && xName ? [xName] : [];
  const call = callOf(split.body);
  const entry = call && !isFunctionName(call.name) ? showCall(call.name) : undefined;
  if (call && !isFunctionName(call.name) && !entry)
    return {
      ok: false,
      problem: { message: `"${split.body}" is not a figure item`, fix: 'see SPEC 8.3 for what a show item can draw' },
    };
  const list: ItemExpression[] = [];
  if (!entry || !call) {
    list.push({ text: split.body, bound: view === 'plot' ? x : [] });
    if (split.from) list.push({ text: split.from, bound: [] });
    return { ok: true, list };
  }
  call.args.forEach((arg, i) => {
    if (entry.name === 'riemann' && i === 3) return;
    if (entry.name === 'curve' && i === 1) {
      const range = rangeOf(arg);
      if (range) list.push({ text: range.lo, bound: [] }, { text: range.hi, bound: [] });
      return;
    }
    const inner = callOf(arg);
    if (entry.name === 'points' && i > 0 && inner?.name === 'nearest') {
      for (const c of inner.args) list.push({ text: c, bound: [] });
      return;
    }
    const curveParam = entry.name === 'curve' && call.args[1] ? rangeOf(call.args[1])?.name : undefined;
    const bound = curveParam ? [curveParam] : view === 'plot' && entry.curveArgs?.includes(i) ? x : [];
    list.push({ text: arg, bound });
  });
  if (split.from) list.push({ text: split.from, bound: [] });
  return { ok: true, list };
}
