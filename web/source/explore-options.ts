// The option grammars of explores besides the view: readouts, print states, models (with
// an optional Python function), seeds and step-by-step iteration.
import { type ModelItem, assignment, modelItem } from './grammars';
import { IDENTIFIER, OptionError, splitAs, splitIn, splitTopLevel } from './split';

/** A value shown beside an explore. */
export interface ReadoutItem {
  readonly expr: string;
  readonly unit?: string;
  readonly label?: string;
}

/** A model computed by one Python function of the book's graders. */
export interface PythonModel {
  readonly ref: string;
  readonly file: string;
  readonly function: string;
  readonly names: readonly string[];
}

/** An explore's model: its computed items and an optional Python function. */
export interface Model {
  readonly model: readonly ModelItem[];
  readonly python?: PythonModel;
}

/** Step-by-step iteration of an explore. */
export interface Iteration {
  readonly step: readonly ModelItem[];
  readonly repeat: string;
  readonly sequence: readonly ReadoutItem[];
}

/** Readout items separated by ";": "expr [in unit] [as label]". */
export function readReadout(text: string): ReadoutItem[] {
  return splitTopLevel(text, ';').map((item) => {
    const { before, label } = splitAs(item, 'readout');
    const split = splitIn(before);
    const base = split ? { expr: split.before, unit: split.after } : { expr: before };
    return label !== undefined ? { ...base, label } : base;
  });
}

/** Print states: "name = [v1, v2]" items, every list the same length. */
export function readPrint(text: string): Record<string, string[]> {
  const states: Record<string, string[]> = {};
  let length: number | undefined;
  for (const item of splitTopLevel(text, ';')) {
    const { name, value } = assignment(item, 'print state', 'b = [(-1, 2), (1, -2)]');
    const list = /^\[(.*)\]$/s.exec(value);
    if (!list)
      throw new OptionError(`print values for "${name}" must be a list in [ ]`, `write "${name} = [value, value]"`);
    if (Object.prototype.hasOwnProperty.call(states, name))
      throw new OptionError(`print lists "${name}" twice`, 'merge the two lists');
    const values = splitTopLevel(list[1], ',');
    if (length !== undefined && values.length !== length) {
      throw new OptionError(
        'print lists have different lengths',
        'give every list the same number of values, one per panel',
      );
    }
    length = values.length;
    states[name] = values;
  }
  return states;
}

const PYTHON_FIX_EXAMPLE = 'a, b = python:graders/models.py::fit';

function readPythonItem(item: string): PythonModel {
  const at = item.indexOf('=');
  if (at === -1) {
    throw new OptionError(
      `"${item}" does not say which values the Python function gives`,
      `name them on the left, as the keys of the dict it returns: slope, intercept = ${item}`,
    );
  }
  const names = item
    .slice(0, at)
    .split(',')
    .map((name) => name.trim());
  const seen = new Set<string>();
  for (const name of names) {
    if (!IDENTIFIER.test(name)) {
      throw new OptionError(
        `"${name}" is not a valid name for a value of the Python model`,
        'use letters, digits and _, separated by commas: slope, intercept = python:...',
      );
    }
    if (seen.has(name)) throw new OptionError(`the Python model names "${name}" twice`, 'name each value once');
    seen.add(name);
  }
  const value = item.slice(at + 1).trim();
  const ref = value.slice('python:'.length).trim();
  const cut = ref.lastIndexOf('::');
  const file = cut === -1 ? '' : ref.slice(0, cut);
  const fn = cut === -1 ? '' : ref.slice(cut + 2);
  if (!/^graders\/.*\S.*\.py$/s.test(file) || !IDENTIFIER.test(fn)) {
    throw new OptionError(
      `"${value}" is not a Python model reference`,
      `write it as python:graders/<file>.py::<function>, e.g. ${PYTHON_FIX_EXAMPLE}`,
    );
  }
  return { ref, file, function: fn, names };
}

/** Model items separated by ";", one of which may name a Python function's values. */
export function readModel(text: string): Model {
  const model: ModelItem[] = [];
  let python: PythonModel | undefined;
  for (const item of splitTopLevel(text, ';')) {
    const at = item.indexOf('=');
    const isPython =
      item.startsWith('python:') ||
      (at !== -1 &&
        item
          .slice(at + 1)
          .trim()
          .startsWith('python:'));
    if (!isPython) {
      model.push(modelItem(item));
      continue;
    }
    if (python) {
      throw new OptionError(
        'has more than one Python item',
        `compute everything in one Python function and name all its results on the left: a, b, c = python:graders/models.py::fit`,
      );
    }
    python = readPythonItem(item);
  }
  if (python) {
    const clash = model.find((m) => python!.names.includes(m.name));
    if (clash)
      throw new OptionError(
        `"${clash.name}" is both a value of the Python model and a model item`,
        'give each its own name',
      );
  }
  return python ? { model, python } : { model };
}

/** A whole number from 0 to 2^53 - 1. */
export function readSeed(text: string): number {
  const trimmed = text.trim();
  if (!/^\d+$/.test(trimmed) || BigInt(trimmed) > BigInt(Number.MAX_SAFE_INTEGER)) {
    throw new OptionError(
      `must be a whole number from 0 to 9007199254740991, found "${trimmed}"`,
      'write e.g. :seed: 7; another seed gives the explore other draws',
    );
  }
  return Number(trimmed);
}

/** A problem with an explore's iteration options, at the named option's line. */
export interface IterationProblem {
  readonly rule: 'iterate-repeat' | 'iterate-step' | 'iterate-sequence';
  readonly option: 'step' | 'repeat' | 'sequence' | 'view';
  readonly message: string;
  readonly fix: string;
}

/** The iteration the step, repeat and sequence options give (each already read), and its problems. */
export function readIteration(input: {
  step?: readonly ModelItem[];
  repeat?: string;
  sequence?: readonly ReadoutItem[];
  viewKind?: string;
}): { iterate?: Iteration; problems: IterationProblem[] } {
  const problems: IterationProblem[] = [];
  const hasStep = (input.step?.length ?? 0) > 0;
  if (hasStep && input.repeat === undefined) {
    problems.push({
      rule: 'iterate-repeat',
      option: 'step',
      message: ':step: needs :repeat:, the number of steps to take',
      fix: 'add a step slider to :params: (k = 0 in 0..20 step 1) and write :repeat: k',
    });
  }
  if (!hasStep && input.repeat !== undefined) {
    problems.push({
      rule: 'iterate-step',
      option: 'repeat',
      message: ':repeat: needs :step:, the items that change in one step',
      fix: 'add :step: x = ..., or remove :repeat:',
    });
  }
  if (!hasStep && input.sequence !== undefined) {
    problems.push({
      rule: 'iterate-step',
      option: 'sequence',
      message: ':sequence: lists values step by step, so it needs :step: and :repeat:',
      fix: 'add :step: and :repeat:, or show the values as :readout:',
    });
  }
  if (input.viewKind === 'sequence' && (input.sequence?.length ?? 0) === 0) {
    problems.push({
      rule: 'iterate-sequence',
      option: 'view',
      message: 'a sequence view shows the :sequence: table, and there is none',
      fix: 'add :sequence: with the values to list at each step, e.g. :sequence: x; f',
    });
  }
  if (hasStep && input.repeat !== undefined) {
    return { iterate: { step: input.step!, repeat: input.repeat, sequence: input.sequence ?? [] }, problems };
  }
  return { problems };
}
