// Lowering of each own directive to its content node: where it may stand, which options
// it takes and how each is read, and the checks that span a directive's parts (code versus
// declarative exercises, solutions, predictions of explores, hint codes).
import {
  type ContentNode,
  RESERVED_CODES,
  WORKING_LEVELS,
  isAnswerView,
  viewDimension,
} from '../reader/package/content';
import { answerFields, checkInput } from './answers';
import { takeChoices } from './choices';
import { reportHintCodes } from './codes';
import { DirectiveContext, type Lowerer, oneOfWords } from './directive-context';
import {
  duration,
  idList,
  kebabId,
  modelItems,
  parameters,
  positiveWhole,
  predictionOutput,
  requires,
} from './grammars';
import type { RawDirective } from './parse';
import { IDENTIFIER, joinAnd, nearestName, splitTopLevel } from './split';
import { readIteration, readModel, readPrint, readReadout, readSeed } from './explore-options';
import { type View, readSeries, readView } from './views';

/** Where each own directive may stand: undefined for the top level, else the names of its parents. */
const PLACES: Record<string, readonly (string | undefined)[]> = {
  exercise: [undefined],
  check: [undefined],
  explore: [undefined],
  cell: [undefined],
  gate: [undefined],
  predict: [undefined, 'explore'],
  answer: ['exercise'],
  starter: ['exercise'],
  wrong: ['exercise'],
  solution: ['exercise', 'check'],
  hint: ['exercise', 'check'],
};

const KEPT_OUT_OF_IMPORTANT = new Set(['exercise', 'explore', 'check', 'predict', 'cell', 'gate']);
const TRUE_FALSE = ['true', 'false'];
const trimmed = (text: string) => text.trim();
const ofType = (nodes: readonly ContentNode[], type: string) => nodes.filter((n) => n.type === type);

function checkPlacement(ctx: DirectiveContext, context: string | undefined): void {
  const places = PLACES[ctx.name] ?? [undefined];
  if (places.includes(context)) return;
  const name = ctx.name;
  if (context === 'important' && KEPT_OUT_OF_IMPORTANT.has(name)) {
    ctx.error(
      'directive-placement',
      `an {important} box holds the key idea in words, so it cannot hold {${name}}`,
      `move the {${name}} out of the box, to stand before or after it`,
    );
  } else if (name === 'cell' && context === 'hint') {
    ctx.error(
      'directive-placement',
      'a {hint} is short text shown beside the question, so it cannot hold a {cell}: nothing in a hint runs',
      'show the code as a fenced code block (```python) inside the hint, or put the {cell} at the top level, before or after the exercise',
    );
  } else {
    const where = context === undefined ? 'at the top level' : `inside {${context}}`;
    const parents = places.filter((p): p is string => p !== undefined);
    const place = places.includes(undefined) ? 'at the top level of a chapter' : `inside {${parents.join('} or {')}}`;
    ctx.error('directive-placement', `{${name}} cannot appear ${where}`, `move it ${place}`);
  }
}

/** Lowers one own directive in the given context to its content node. */
export function lowerDirective(lowering: Lowerer, raw: RawDirective, context: string | undefined): ContentNode {
  const ctx = new DirectiveContext(lowering, raw);
  checkPlacement(ctx, context);
  const node = LOWER[ctx.name](ctx, context);
  return ctx.position(node);
}

const WORKING_FIX =
  'use one of: plain (lines and a pen, nothing checked; the default), arithmetic (lines checked: numbers and + - × ÷), algebra (lines checked as identities, with letters and functions such as sqrt), calculator (each row shows its value as it is typed, a name on the left keeps it for the rows below, and a row with letters can be plotted, a function or an equation in x and y), calculator-functions (the same, with Plot for functions and not equations), calculator-only (the same with no Plot), off (no working panel)';

/** The working level option, reported and left out when it is not one of the levels. */
function readWorking(ctx: DirectiveContext): string | undefined {
  const text = ctx.text('working');
  if (text === undefined) return undefined;
  const value = text.trim();
  if ((WORKING_LEVELS as readonly string[]).includes(value)) return value;
  const near = value === '' ? undefined : nearestName(value, WORKING_LEVELS);
  ctx.error(
    'working-invalid',
    value === '' ? ':working: is empty' : `:working: "${value}" is not a working level`,
    `${near !== undefined ? `did you mean "${near}"? ` : ''}${WORKING_FIX}`,
    undefined,
    'working',
  );
  return undefined;
}

const GRADER_SHAPE =
  /^graders\/(?:[A-Za-z0-9_-][A-Za-z0-9._-]*\/)*[A-Za-z0-9_-][A-Za-z0-9._-]*\.py::[A-Za-z_][A-Za-z0-9_]*$/;

/** The grader reference "graders/PATH.py::FUNCTION", reported and left out when the package could not hold it. */
function readGrader(ctx: DirectiveContext): string | undefined {
  const given = ctx.text('grader');
  if (given === undefined) return undefined;
  const text = given.trim();
  if (text === '') {
    ctx.error('option-empty', 'option ":grader:" is empty', 'give it a value or remove the line', undefined, 'grader');
    return undefined;
  }
  const unreadable = (fix: string) =>
    ctx.error('option-invalid', `:grader: cannot read grader "${text}"`, fix, undefined, 'grader');
  const cut = text.lastIndexOf('::');
  const path = cut === -1 ? '' : text.slice(0, cut);
  const fn = cut === -1 ? '' : text.slice(cut + 2);
  if (!path.startsWith('graders/') || !IDENTIFIER.test(fn)) {
    unreadable('write "graders/<file>.py::<function>"');
    return undefined;
  }
  const segments = path.slice('graders/'.length).split('/');
  const last = segments[segments.length - 1];
  const leaving = segments.find((s) => s === '.' || s === '..');
  const hidden = segments.find((s) => s.startsWith('.'));
  const reason =
    leaving !== undefined
      ? `"${leaving}" leaves graders/`
      : hidden !== undefined
        ? `"${hidden}" is hidden, and the package leaves hidden files out`
        : segments.includes('')
          ? 'the path has an empty segment'
          : undefined;
  if (reason !== undefined) {
    ctx.error(
      'grader-invalid',
      `the package would not contain the grader ${path}: ${reason}`,
      `put the grader in graders/ as a file whose name does not start with "." (for example graders/${last.replace(/^\.+/, '') || 'grader.py'}), and name that in :grader:`,
      undefined,
      'grader',
    );
    return undefined;
  }
  const extension = /\.[^.]*$/.exec(last)?.[0];
  if (extension !== undefined && extension !== '.py') {
    ctx.error(
      'grader-invalid',
      `the grader ${path} is not a Python file: a grader is a .py file, run by fenn.grade (SPEC 7.5)`,
      `write ":grader: ${path.slice(0, -extension.length)}.py::${fn}" with a .py file`,
      undefined,
      'grader',
    );
    return undefined;
  }
  if (!GRADER_SHAPE.test(text)) {
    unreadable('write "graders/<file>.py::<function>"; file and folder names use letters, digits, ".", "_" and "-"');
    return undefined;
  }
  return text;
}

function trueFalse(ctx: DirectiveContext, name: string, what: string): boolean {
  return ctx.optional(name, oneOfWords(TRUE_FALSE, what)) === 'true';
}

function lowerExercise(ctx: DirectiveContext): ContentNode {
  ctx.allowOptions([
    'concepts',
    'variants',
    'vars',
    'where',
    'runtime',
    'grader',
    'timeout',
    'show-time',
    'working',
    'reprint',
  ]);
  const node: ContentNode = {
    type: 'fenn:exercise',
    id: ctx.id('exercise id'),
    concepts: ctx.required('concepts', (t) => idList(t, 'concept id')) ?? [],
    variants: ctx.optional('variants', (t) => positiveWhole(t, 'variants')) ?? 1,
  };
  const children = ctx.lowering.lowerAll(ctx.body, 'exercise');
  node.children = children;
  const vars = ctx.optional('vars', (t) => (splitTopLevel(t, ';'), t.trim()));
  if (vars !== undefined) node.vars = vars;
  const where = ctx.optional('where', trimmed);
  if (where !== undefined) {
    node.where = where;
    if (!ctx.has('vars')) {
      ctx.error(
        'where-without-vars',
        '"where" constrains vars, but this exercise has no "vars"',
        'add ":vars:" or remove ":where:"',
        undefined,
        'where',
      );
    }
  }
  const runtime = ctx.optional('runtime', oneOfWords(['python'], 'runtime'));
  if (runtime !== undefined) node.runtime = runtime;
  const grader = readGrader(ctx);
  if (grader !== undefined) node.grader = grader;
  const timeout = ctx.optional('timeout', duration);
  if (timeout !== undefined) node.timeoutMs = timeout;
  if (trueFalse(ctx, 'show-time', 'show-time value')) node.showTime = true;
  if (trueFalse(ctx, 'reprint', 'reprint value')) node.reprint = true;
  if ((node.variants as number) > 1 && !ctx.has('vars')) {
    ctx.warn(
      'variants-without-vars',
      `${node.variants} variants are declared, but with no "vars" they are all the same`,
      'add ":vars:" or remove ":variants:"',
    );
  }
  const answers = ofType(children, 'fenn:answer');
  const solutions = ofType(children, 'fenn:solution');
  const starters = ofType(children, 'fenn:starter');
  const isCode = ctx.has('grader') || starters.length > 0 || ofType(children, 'fenn:wrong').length > 0;
  if (isCode) {
    if (ctx.has('working')) {
      ctx.error(
        'working-invalid',
        ':working: applies only to exercises answered in {answer} parts: a code exercise has no working panel, because its code editor is where the learner works',
        'remove ":working:" from this exercise',
        undefined,
        'working',
      );
    }
    if (answers.length > 0) {
      ctx.error(
        'exercise-kind',
        'an exercise is either declarative ({answer} parts) or code (a grader), not both',
        'move the answers to a separate exercise, or remove the grader and starter',
      );
    }
    if (!ctx.has('grader'))
      ctx.error('option-missing', 'a code exercise needs ":grader:"', 'add ":grader: graders/<file>.py::<function>"');
    if (!ctx.has('runtime')) ctx.error('option-missing', 'a code exercise needs ":runtime:"', 'add ":runtime: python"');
    if (starters.length !== 1) {
      ctx.error(
        'starter-count',
        `a code exercise needs exactly one {starter}, found ${starters.length}`,
        'add one {starter} block with the initial code',
      );
    }
    for (const solution of solutions) {
      if (solution.code === undefined)
        ctx.error(
          'solution-kind',
          'a code exercise needs a code solution',
          'give the solution a language: {solution} python',
          solution,
        );
    }
  } else {
    const working = readWorking(ctx);
    if (working !== undefined) node.working = working;
    if (answers.length === 0)
      ctx.error(
        'exercise-empty',
        'this exercise has no {answer} parts and no grader',
        'add at least one {answer}, or a :grader: and a {starter}',
      );
    if (ctx.has('runtime'))
      ctx.error(
        'exercise-kind',
        '":runtime:" applies only to code exercises',
        'remove ":runtime:" or add a grader',
        undefined,
        'runtime',
      );
    for (const solution of solutions) {
      if (solution.code !== undefined)
        ctx.error(
          'solution-kind',
          'a declarative exercise needs a text solution',
          'remove the language from {solution}',
          solution,
        );
    }
  }
  if (solutions.length !== 1) {
    ctx.error(
      'solution-count',
      `every exercise needs exactly one {solution}, found ${solutions.length}`,
      solutions.length === 0
        ? 'add a worked {solution}; it is printed and used in self-tests'
        : 'keep one {solution}; a fence may be closed with too few colons',
    );
  }
  const ids = new Set<string>();
  for (const answer of answers) {
    const id = answer.id as string;
    if (id !== '' && ids.has(id))
      ctx.error(
        'id-duplicate',
        `answer id "${id}" is used twice in this exercise`,
        'give each answer its own id',
        answer,
      );
    ids.add(id);
  }
  if (!isCode) reportHintCodes(ctx, answers, ofType(children, 'fenn:hint'));
  return node;
}

function lowerCheck(ctx: DirectiveContext): ContentNode {
  const fields = answerFields(ctx, 'check');
  const children = ctx.lowering.lowerAll(ctx.body, 'check');
  const node: ContentNode = { type: 'fenn:check', ...fields, children };
  if (trueFalse(ctx, 'reprint', 'reprint value')) node.reprint = true;
  const working = readWorking(ctx);
  if (working !== undefined) node.working = working;
  reportHintCodes(ctx, [node], ofType(children, 'fenn:hint'));
  const solutions = ofType(children, 'fenn:solution');
  if (solutions.length > 1) {
    ctx.error(
      'solution-count',
      `a check takes at most one {solution}, found ${solutions.length}`,
      'keep one {solution}: the reason the answer is right, shown with the answer after a pass',
    );
  }
  for (const solution of solutions) {
    if (solution.code !== undefined)
      ctx.error(
        'solution-kind',
        "a check's solution is text: it says why the answer is right",
        'remove the language from {solution}',
        solution,
      );
  }
  return node;
}

function lowerAnswer(ctx: DirectiveContext): ContentNode {
  return { type: 'fenn:answer', ...answerFields(ctx, 'answer') };
}

const DEFAULT_VIEW: View = {
  kind: 'plane',
  x: { lo: { value: 0 }, hi: { value: 1 } },
  y: { lo: { value: 0 }, hi: { value: 1 } },
};

function lowerExplore(ctx: DirectiveContext): ContentNode {
  ctx.allowOptions([
    'params',
    'view',
    'model',
    'show',
    'readout',
    'print',
    'series',
    'step',
    'repeat',
    'sequence',
    'seed',
  ]);
  const series = ctx.optional('series', (t) => (readSeries(t), t.trim()));
  const params = ctx.required('params', parameters) ?? [];
  const view = ctx.required('view', (t) => readView(t, series)) ?? DEFAULT_VIEW;
  const id = ctx.id('explore id');
  const lowered = ctx.lowering.lowerAll(ctx.body, 'explore');
  const model = ctx.optional('model', readModel);
  const print = ctx.optional('print', readPrint) ?? {};
  const predictions = ofType(lowered, 'fenn:predict');
  const node: ContentNode = {
    type: 'fenn:explore',
    id,
    params,
    model: model?.model ?? [],
    view,
    show: ctx.optional('show', (t) => splitTopLevel(t, ';')) ?? [],
    readout: ctx.optional('readout', readReadout) ?? [],
    print,
    children: lowered.filter((n) => n.type !== 'fenn:predict'),
  };
  if (model?.python) {
    node.python = model.python;
    const clash = model.python.names.find((name) => params.some((p) => p.name === name));
    if (clash !== undefined) {
      ctx.error(
        'option-invalid',
        `:model: "${clash}" is both a parameter and a value of the Python model`,
        'give each its own name',
        undefined,
        'model',
      );
    }
  }
  const { iterate, problems } = readIteration({
    step: ctx.optional('step', modelItems),
    repeat: ctx.optional('repeat', trimmed),
    sequence: ctx.optional('sequence', readReadout),
    viewKind: view.kind,
  });
  for (const problem of problems) ctx.error(problem.rule, problem.message, problem.fix, undefined, problem.option);
  if (iterate) node.iterate = iterate;
  const seed = ctx.optional('seed', readSeed);
  if (seed !== undefined) node.seed = seed;
  if (predictions.length > 1)
    ctx.error(
      'predict-count',
      'an explore can have only one {predict}',
      'remove the extra predictions',
      predictions[1],
    );
  const predict = predictions[0];
  if (predict) {
    node.predict = predict;
    const dimension = viewDimension(view);
    if (
      predict.answerType === 'position' &&
      view.kind !== 'plane' &&
      !(isAnswerView(view) && (dimension === 1 || dimension === 2))
    ) {
      ctx.error(
        'predict-view',
        'a position prediction needs a plane view',
        'use ":view: plane(...)" or a choice or number prediction',
        predict,
      );
    }
  }
  const names = params.map((p) => p.name);
  for (const key of Object.keys(print)) {
    if (!names.includes(key))
      ctx.error(
        'print-unknown',
        `print sets "${key}", which is not a parameter`,
        `use one of: ${names.join(', ')}`,
        undefined,
        'print',
      );
  }
  return node;
}

const PREDICT_TOP = ['choice', 'number', 'text', 'position'] as const;
const PREDICT_EXPLORE = ['position', 'choice', 'number'] as const;

function lowerPredict(ctx: DirectiveContext, context: string | undefined): ContentNode {
  const top = context !== 'explore';
  const type: string = ctx.argOneOf(top ? PREDICT_TOP : PREDICT_EXPLORE, 'prediction type') ?? 'number';
  ctx.allowOptions(
    top
      ? ['id', 'expect', 'tolerance', 'input', 'output', 'case', 'normalize', 'working']
      : ['expect', 'tolerance', 'start', 'input', 'working'],
  );
  const node: ContentNode = { type: 'fenn:predict', answerType: type, expect: ctx.required('expect', trimmed) ?? '' };
  const unknown = (name: string, message: string, fix: string) =>
    ctx.error('option-unknown', message, fix, undefined, name);
  if (top) {
    const id = ctx.optional('id', (t) => kebabId(t, 'prediction id'));
    if (id !== undefined) node.id = id;
    if (type === 'position') {
      ctx.error(
        'predict-cell-type',
        "a prediction about a {cell} is a choice, a number or a text: the cell's output has no plane to place a marker on",
        'write {predict} choice, {predict} number or {predict} text, or put a position prediction inside an {explore}',
      );
    }
    const output = ctx.optional('output', predictionOutput);
    if (output !== undefined) node.output = output;
    for (const name of ['case', 'normalize']) {
      if (!ctx.has(name)) continue;
      if (type === 'text') {
        const value = ctx.optional(name, trimmed);
        if (value !== undefined) node[name] = value;
      } else unknown(name, `":${name}:" applies only to text predictions`, `remove ":${name}:"`);
    }
  }
  if (ctx.has('tolerance')) {
    if (type === 'choice' || type === 'text') {
      const reason = type === 'choice' ? 'an option is right or not' : 'a text matches exactly, after normalizing';
      const options = top
        ? [':id:', ':expect:', ':output:', ...(type === 'text' ? [':case:', ':normalize:'] : [])]
        : [':expect:'];
      unknown(
        'tolerance',
        `":tolerance:" does not apply to ${type} predictions: ${reason}`,
        `remove ":tolerance:"; a ${type} prediction ${top ? 'about a cell ' : ''}takes ${joinAnd(options)}`,
      );
    } else {
      const value = ctx.optional('tolerance', trimmed);
      if (value !== undefined) node.tolerance = value;
    }
  }
  if (ctx.has('start')) {
    if (type === 'position') {
      const value = ctx.optional('start', trimmed);
      if (value !== undefined) node.start = value;
    } else if (!top) unknown('start', '":start:" applies only to position predictions', 'remove ":start:"');
  }
  if (ctx.has('input')) {
    if (type === 'number') {
      const value = ctx.optional('input', trimmed);
      if (value !== undefined) {
        checkInput(ctx, 'number', value);
        node.input = value;
      }
    } else unknown('input', '":input:" applies only to number predictions', 'remove ":input:"');
  }
  if (ctx.has('working')) {
    if (type === 'number') {
      const working = readWorking(ctx);
      if (working !== undefined) node.working = working;
    } else {
      ctx.error(
        'working-invalid',
        `":working:" applies only to number predictions: a ${type} prediction has nothing to work out in rows`,
        'remove ":working:"',
        undefined,
        'working',
      );
    }
  }
  if (type === 'choice') {
    const choices = takeChoices(ctx, false);
    node.choices = choices;
    const ids = choices.map((c) => c.id);
    const expect = node.expect as string;
    if (expect !== '' && choices.length > 0 && !ids.includes(expect)) {
      ctx.error(
        'choice-unknown',
        `expect names "${expect}", which is not one of the options`,
        `use one of: ${ids.join(', ')}`,
        undefined,
        'expect',
      );
    }
  }
  node.children = ctx.lowering.lowerAll(ctx.body, 'predict');
  return node;
}

function lowerCell(ctx: DirectiveContext): ContentNode {
  const runtime = ctx.argOneOf(['python'], 'runtime') ?? 'python';
  ctx.allowOptions(['run', 'timeout']);
  const node: ContentNode = {
    type: 'fenn:cell',
    runtime,
    run: ctx.optional('run', oneOfWords(['auto', 'manual'], 'run')) ?? 'manual',
    code: ctx.code(),
    predicts: [],
  };
  const timeout = ctx.optional('timeout', duration);
  if (timeout !== undefined) node.timeoutMs = timeout;
  return node;
}

function lowerStarter(ctx: DirectiveContext): ContentNode {
  ctx.allowOptions([]);
  if (ctx.raw.arg === undefined) ctx.error('arg-missing', '{starter} needs a language', 'write {starter} python');
  return { type: 'fenn:starter', language: ctx.raw.arg ?? '', code: ctx.code() };
}

function lowerSolution(ctx: DirectiveContext): ContentNode {
  ctx.allowOptions([]);
  if (ctx.raw.arg !== undefined)
    return { type: 'fenn:solution', children: [], language: ctx.raw.arg, code: ctx.code() };
  const children = ctx.lowering.lowerAll(ctx.body, 'solution');
  if (children.length === 0)
    ctx.error('solution-empty', 'the solution is empty', 'write the worked solution in the body');
  return { type: 'fenn:solution', children };
}

function lowerWrong(ctx: DirectiveContext): ContentNode {
  ctx.allowOptions([]);
  const mistake = ctx.argId('mistake code') ?? '';
  if (RESERVED_CODES.has(mistake))
    ctx.error('mistake-reserved', `"${mistake}" is a reserved code`, 'name the mistake your grader reports instead');
  return { type: 'fenn:wrong', mistake, code: ctx.code() };
}

function lowerHint(ctx: DirectiveContext): ContentNode {
  ctx.allowOptions([]);
  const node: ContentNode = { type: 'fenn:hint' };
  if (ctx.raw.arg !== undefined) node.mistake = ctx.argId('mistake code');
  node.children = ctx.lowering.lowerAll(ctx.body, 'hint');
  if ((node.children as ContentNode[]).length === 0)
    ctx.error('hint-empty', 'the hint is empty', 'write the hint in the body');
  return node;
}

function lowerGate(ctx: DirectiveContext): ContentNode {
  ctx.allowOptions(['certifies', 'requires']);
  return {
    type: 'fenn:gate',
    id: ctx.id('gate id'),
    certifies: ctx.required('certifies', (t) => idList(t, 'concept id')) ?? [],
    requires: ctx.required('requires', requires) ?? { kind: 'all', exercises: [] },
    children: ctx.lowering.lowerAll(ctx.body, 'gate'),
  };
}

const LOWER: Record<string, (ctx: DirectiveContext, context: string | undefined) => ContentNode> = {
  exercise: lowerExercise,
  check: lowerCheck,
  answer: lowerAnswer,
  explore: lowerExplore,
  predict: lowerPredict,
  cell: lowerCell,
  starter: lowerStarter,
  solution: lowerSolution,
  wrong: lowerWrong,
  hint: lowerHint,
  gate: lowerGate,
};
