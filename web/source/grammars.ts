// The grammars that read directive option values: ids and id lists, requirements,
// durations, counts, prediction outputs, assignments and mistake lists, numbers with
// units, ranges and explore parameters. Each returns a whole value or throws OptionError.
import { ID_RULE } from '../reader/package/content';
import { IDENTIFIER, OptionError, kebabOf, niceStep, splitAs, splitIn, splitQuoted, splitTopLevel } from './split';

/** A number with an optional unit. */
export interface Quantity {
  readonly value: number;
  readonly unit?: string;
}

/** Two bounds; when either names a unit, both carry it. */
export interface Range {
  readonly lo: Quantity;
  readonly hi: Quantity;
}

/** Which exercises a gate needs passed. */
export type Requirement =
  | { readonly kind: 'all'; readonly exercises: readonly string[] }
  | { readonly kind: 'k-of'; readonly k: number; readonly exercises: readonly string[] };

/** What part of a cell's output a prediction is about. */
export type PredictionOutput =
  { readonly kind: 'all' | 'lines' | 'error' | 'last-line' } | { readonly kind: 'line'; readonly n: number };

/** A name and the text given to it. */
export interface Assignment {
  readonly name: string;
  readonly value: string;
}

/** A declared mistake: its code and the value that gives it away (and the cell, for tables). */
export interface Mistake {
  readonly code: string;
  readonly value: string;
  readonly cell?: string;
}

/** A computed item of an explore's model. */
export interface ModelItem {
  readonly name: string;
  readonly expr: string;
}

/** The value a parameter starts at. */
export type ParamValue =
  | { readonly kind: 'number'; readonly value: number; readonly unit?: string }
  | { readonly kind: 'vector'; readonly components: readonly number[] }
  | { readonly kind: 'choose'; readonly options: readonly ParamValue[] };

/** An explore parameter with the control that sets it. */
export interface Parameter {
  readonly name: string;
  readonly value: ParamValue;
  readonly drag: boolean;
  readonly control: 'handle' | 'constant' | 'segmented' | 'slider';
  readonly range?: Range;
  readonly step?: number;
  readonly label?: string;
}

/** A kebab-case id, trimmed; `what` names its kind in the message ("concept id"). */
export function kebabId(text: string, what: string): string {
  const id = text.trim();
  if (ID_RULE.test(id)) return id;
  throw new OptionError(
    `${what} "${id}" is not kebab-case`,
    `use lowercase letters, digits and single hyphens, e.g. "${kebabOf(id) || 'my-id'}"`,
  );
}

/** At least one kebab id, separated by top-level commas, none twice. */
export function idList(text: string, what: string): string[] {
  const ids = splitTopLevel(text, ',').map((piece) => kebabId(piece, what));
  if (ids.length === 0) throw new OptionError(`no ${what}s listed`, `list at least one ${what}, separated by commas`);
  const seen = new Set<string>();
  for (const id of ids) {
    if (seen.has(id)) throw new OptionError(`${what} "${id}" is listed twice`, 'remove the duplicate');
    seen.add(id);
  }
  return ids;
}

/** "all of [ids]" or "K of [ids]". */
export function requires(text: string): Requirement {
  const trimmed = text.trim();
  const shape = /^(all|\d+)\s+of\s*\[(.*)\]$/s.exec(trimmed);
  if (!shape) {
    throw new OptionError(
      `cannot read requires "${trimmed}"`,
      'write "all of [ex-1, ex-2]" or "2 of [ex-1, ex-2, ex-3]"',
    );
  }
  const exercises = idList(shape[2], 'exercise id');
  if (shape[1] === 'all') return { kind: 'all', exercises };
  const k = Number(shape[1]);
  if (k < 1 || k > exercises.length) {
    throw new OptionError(
      `requires ${k} of ${exercises.length} exercises`,
      `k must be between 1 and ${exercises.length}`,
    );
  }
  return { kind: 'k-of', k, exercises };
}

/** A duration in "ms" or "s", as milliseconds. */
export function duration(text: string): number {
  const trimmed = text.trim();
  const shape = /^(\d+(?:\.\d+)?)\s*(ms|s)$/.exec(trimmed);
  if (!shape)
    throw new OptionError(`cannot read duration "${trimmed}"`, 'give a number and a unit, e.g. "10 s" or "500 ms"');
  const amount = Number(shape[1]);
  return shape[2] === 's' ? Math.round(amount * 1000 * 1e6) / 1e6 : amount;
}

/** A whole number of at least 1; `what` names the option ("variants"). */
export function positiveWhole(text: string, what: string): number {
  const trimmed = text.trim();
  const value = /^\d+$/.test(trimmed) ? Number(trimmed) : 0;
  if (value < 1 || !Number.isSafeInteger(value)) {
    throw new OptionError(`${what} "${trimmed}" is not a positive whole number`, `write e.g. "${what}: 8"`);
  }
  return value;
}

/** What of a cell's output a prediction is about, in any letter case and spacing. */
export function predictionOutput(text: string): PredictionOutput {
  const words = text.trim().toLowerCase().split(/\s+/).join(' ');
  if (words === 'all' || words === 'lines' || words === 'error') return { kind: words };
  if (words === 'last line') return { kind: 'last-line' };
  const line = /^line (\d+)$/.exec(words);
  if (line && Number(line[1]) >= 1) return { kind: 'line', n: Number(line[1]) };
  throw new OptionError(
    `cannot read "${text.trim()}"`,
    'write what of the output the prediction is about: "all", "last line", "line 2", "lines" (how many) or "error" (its type)',
  );
}

const NOT_IN_NAME = /[=!<>]/;

/** The index of the "=" that assigns in `text` (not part of "==", "!=", "<=" or ">="), or -1. */
function assigningEquals(text: string): number {
  for (let i = 0; i < text.length; i++) {
    if (text[i] !== '=') continue;
    if (text[i + 1] === '=') {
      i++;
      continue;
    }
    if (i > 0 && '=!<>'.includes(text[i - 1])) continue;
    return i;
  }
  return -1;
}

/** The name and value around the assigning "=", trimmed; both empty when there is none. */
function cutAssignment(text: string): Assignment {
  const at = assigningEquals(text);
  return at === -1 ? { name: '', value: '' } : { name: text.slice(0, at).trim(), value: text.slice(at + 1).trim() };
}

/** "name = value": both trimmed and non-empty; `what` and `example` go into the message. */
export function assignment(text: string, what: string, example: string): Assignment {
  const trimmed = text.trim();
  const { name, value } = cutAssignment(trimmed);
  if (name === '' || value === '' || NOT_IN_NAME.test(name)) {
    throw new OptionError(`cannot read ${what} "${trimmed}"`, `write it as "${example}"`);
  }
  return { name, value };
}

/** "code = expression" items separated by ";". */
export function mistakes(text: string): Mistake[] {
  return splitTopLevel(text, ';').map((item) => {
    const { name, value } = assignment(item, 'mistake', 'code-name = expression');
    return { code: kebabId(name, 'mistake code'), value };
  });
}

/** "code = "TEXT"" items separated by ";" outside quoted texts; the value is the quoted text as written. */
export function textMistakes(text: string): Mistake[] {
  return splitQuoted(text, ';').map((item) => {
    const { name, value } = cutAssignment(item);
    if (name === '' || value === '' || /[=!<>"']/.test(name)) {
      throw new OptionError(`cannot read mistake "${item}"`, 'write it as "code-name = "WRONG TEXT""');
    }
    return { code: kebabId(name, 'mistake code'), value };
  });
}

/** "code = cell-id: expression" items separated by ";". */
export function tableMistakes(text: string): Mistake[] {
  return splitTopLevel(text, ';').map((item) => {
    const { name, value: rest } = cutAssignment(item);
    if (name === '' || rest === '' || NOT_IN_NAME.test(name)) {
      throw new OptionError(`cannot read mistake "${item}"`, 'write it as "code-name = cell-id: expression"');
    }
    const code = kebabId(name, 'mistake code');
    const colon = rest.indexOf(':');
    if (colon === -1) {
      throw new OptionError(
        `mistake "${code}" names no cell`,
        `write it as "${code} = cell-id: expression", naming the asked cell it is about`,
      );
    }
    const cell = kebabId(rest.slice(0, colon), 'cell id');
    const value = rest.slice(colon + 1).trim();
    if (value === '')
      throw new OptionError(`cannot read mistake "${item}"`, 'write it as "code-name = cell-id: expression"');
    return { code, value, cell };
  });
}

/** One "name = expression" model item with an identifier name. */
export function modelItem(text: string): ModelItem {
  const { name, value } = assignment(text, 'model item', 'p = n * R * T / V');
  if (!IDENTIFIER.test(name)) throw new OptionError(`"${name}" is not a valid name`, 'use letters, digits and _');
  return { name, expr: value };
}

/** Model items separated by ";". */
export function modelItems(text: string): ModelItem[] {
  return splitTopLevel(text, ';').map(modelItem);
}

const NUMBER = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?/;
const UNIT_WORD = '[A-Za-zµΩ°][A-Za-z0-9µΩ°_]*';
const UNIT = new RegExp(`^${UNIT_WORD}(?:\\s*[/*·^]\\s*${UNIT_WORD})*$`);

/** A decimal number and an optional unit. */
export function numberWithUnit(text: string): Quantity {
  const trimmed = text.trim();
  const number = NUMBER.exec(trimmed);
  if (!number)
    throw new OptionError(
      `expected a number, found "${trimmed}"`,
      'write a number with an optional unit, e.g. "300 K"',
    );
  const value = Number(number[0]);
  const unit = trimmed.slice(number[0].length).trim();
  if (unit === '') return { value };
  if (!UNIT.test(unit))
    throw new OptionError(`cannot read the unit in "${trimmed}"`, 'write a number then a unit, e.g. "20 L"');
  return { value, unit };
}

/** "lo..hi", cut at the first ".."; one unit on either bound applies to both. */
export function range(text: string): Range {
  const trimmed = text.trim();
  const at = trimmed.indexOf('..');
  if (at === -1)
    throw new OptionError(`expected a range, found "${trimmed}"`, 'write it as "lo..hi", e.g. "-5..5" or "200..600 K"');
  const lo = numberWithUnit(trimmed.slice(0, at));
  const hi = numberWithUnit(trimmed.slice(at + 2));
  if (lo.unit !== undefined && hi.unit !== undefined && lo.unit !== hi.unit) {
    throw new OptionError(`range "${trimmed}" uses two units`, 'write the unit once, after the upper bound');
  }
  if (!(lo.value < hi.value))
    throw new OptionError(`range "${trimmed}" is empty or reversed`, 'put the smaller bound first');
  const unit = lo.unit ?? hi.unit;
  return unit === undefined ? { lo, hi } : { lo: { value: lo.value, unit }, hi: { value: hi.value, unit } };
}

function call(text: string, name: string): string | undefined {
  const shape = new RegExp(`^${name}\\s*\\((.*)\\)$`, 's').exec(text.trim());
  return shape ? shape[1] : undefined;
}

/** A parameter's value: vector(...), choose(...) or a number with unit. */
export function paramValue(text: string): ParamValue {
  const trimmed = text.trim();
  const vector = call(trimmed, 'vector');
  if (vector !== undefined) {
    const parts = splitTopLevel(vector, ',');
    if (parts.length < 2)
      throw new OptionError(`vector "${trimmed}" needs at least two components`, 'write e.g. "vector(2, 1)"');
    const components = parts.map((part) => {
      const q = numberWithUnit(part);
      if (q.unit !== undefined) throw new OptionError(`vector component "${part}" has a unit`, 'write plain numbers');
      return q.value;
    });
    return { kind: 'vector', components };
  }
  const choose = call(trimmed, 'choose');
  if (choose !== undefined) {
    const parts = splitTopLevel(choose, ',');
    if (parts.length < 2)
      throw new OptionError(`choose "${trimmed}" needs at least two options`, 'write e.g. "choose(1, 2, 3)"');
    return { kind: 'choose', options: parts.map(paramValue) };
  }
  return { kind: 'number', ...numberWithUnit(trimmed) };
}

/** "name = value [in range] [drag] [step S] [as label]". */
export function parameter(text: string): Parameter {
  const declaration = text.trim();
  const { before, label } = splitAs(declaration, 'parameter');
  const { name, value: valueText } = assignment(before, 'parameter', 'T = 300 K in 200..600 K');
  if (!IDENTIFIER.test(name))
    throw new OptionError(`"${name}" is not a valid parameter name`, 'use letters, digits and _');
  let rest = valueText;
  let step: number | undefined;
  const stepShape = /\s+step\s+(\S+)$/.exec(rest);
  if (stepShape && NUMBER.exec(stepShape[1])?.[0] === stepShape[1]) {
    step = Number(stepShape[1]);
    if (!(step > 0)) throw new OptionError(`step must be positive in "${declaration}"`);
    rest = rest.slice(0, stepShape.index).trim();
  }
  let drag = false;
  const dragShape = /(^|\s+)drag$/.exec(rest);
  if (dragShape) {
    drag = true;
    rest = rest.slice(0, dragShape.index).trim();
  }
  const split = splitIn(rest);
  const valuePart = split ? split.before : rest;
  const value = paramValue(valuePart);
  const base = { name, value, drag, ...(label !== undefined ? { label } : {}) };
  if (value.kind === 'vector') {
    if (split) throw new OptionError(`vector parameter "${name}" cannot have a range`, 'drop "in ..." and add "drag"');
    return withStep({ ...base, control: drag ? 'handle' : 'constant' }, step);
  }
  if (drag) {
    const kind = value.kind === 'choose' ? 'choice' : 'number';
    throw new OptionError(
      `"drag" applies only to vectors, but "${name}" is a ${kind}`,
      kind === 'number' ? `give it a range instead, e.g. "${name} = ${valuePart} in 0..10"` : 'remove "drag"',
    );
  }
  if (value.kind === 'choose') {
    if (split) throw new OptionError(`choose parameter "${name}" cannot have a range`, 'remove "in ..."');
    return withStep({ ...base, control: 'segmented' }, step);
  }
  if (!split) return withStep({ ...base, control: 'constant' }, step);
  const bounds = range(split.after);
  if (value.unit !== undefined && value.unit !== bounds.lo.unit) {
    throw new OptionError(
      `"${name}" is in ${value.unit} but its range is in ${bounds.lo.unit ?? 'no unit'}`,
      'use the same unit for the value and the range',
    );
  }
  if (value.value < bounds.lo.value || value.value > bounds.hi.value) {
    throw new OptionError(`the default of "${name}" lies outside its range`, 'move the default inside the range');
  }
  return { ...base, control: 'slider', range: bounds, step: step ?? niceStep(bounds.hi.value - bounds.lo.value) };
}

function withStep(parameter: Parameter, step: number | undefined): Parameter {
  return step === undefined ? parameter : { ...parameter, step };
}

/** Parameters separated by ";", each name once. */
export function parameters(text: string): Parameter[] {
  const list = splitTopLevel(text, ';').map(parameter);
  const seen = new Set<string>();
  for (const p of list) {
    if (seen.has(p.name)) throw new OptionError(`parameter "${p.name}" is declared twice`, 'remove one of them');
    seen.add(p.name);
  }
  return list;
}
