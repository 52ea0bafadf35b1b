// The fields an answer part or a self-check shares: its type, id, expected value, known
// mistakes, view and the options of its type, with the checks of each option and the body
// a choice, order or table answer takes.
import { ANSWER_TYPES, type AnswerType, INPUT_MODES, STANDARD_CODES, isAnswerView } from '../reader/package/content';
import { quotedText, quotedWithRest, readAlphabet, startsQuoted } from '../reader/package/model';
import { type ChoiceOption, takeChoices } from './choices';
import type { DirectiveContext } from './directive-context';
import { type Mistake, kebabId, mistakes as readMistakes, tableMistakes, textMistakes } from './grammars';
import { readOrder } from './order';
import { OptionError, article, joinAnd, nearestName, splitQuoted, splitTopLevel, splitTopLevelLenient } from './split';
import { type Grid, readTable } from './table';
import { type View, readView } from './views';

/** What an answer type takes besides `id` and `expect`. */
interface TypeRule {
  readonly tolerance: boolean;
  readonly units: boolean;
  readonly mistakes: boolean;
  readonly allow: boolean;
  readonly view: boolean;
  readonly options: readonly string[];
  readonly reason?: string;
}

const TYPE_RULES: Record<AnswerType, TypeRule> = {
  number: { tolerance: true, units: true, mistakes: true, allow: true, view: false, options: ['input', 'in'] },
  expression: {
    tolerance: false,
    units: false,
    mistakes: true,
    allow: true,
    view: false,
    options: ['free', 'domain', 'symbolic', 'require', 'form', 'up-to'],
    reason: 'equivalence is checked at sample points',
  },
  vector: { tolerance: true, units: false, mistakes: true, allow: true, view: true, options: ['colouring', 'input'] },
  point: { tolerance: true, units: false, mistakes: true, allow: true, view: false, options: ['input'] },
  choice: {
    tolerance: false,
    units: false,
    mistakes: false,
    allow: false,
    view: false,
    options: ['multiple'],
    reason: 'an option is right or not',
  },
  order: {
    tolerance: false,
    units: false,
    mistakes: true,
    allow: false,
    view: false,
    options: ['partial', 'indent', 'distractors'],
    reason: 'an order is right or not',
  },
  position: { tolerance: true, units: false, mistakes: true, allow: true, view: true, options: [] },
  table: {
    tolerance: true,
    units: true,
    mistakes: true,
    allow: true,
    view: false,
    options: ['types', 'free', 'domain', 'input'],
  },
  matrix: { tolerance: true, units: false, mistakes: true, allow: true, view: false, options: ['rows', 'cols'] },
  direction: { tolerance: true, units: false, mistakes: true, allow: true, view: false, options: ['sign'] },
  text: {
    tolerance: false,
    units: false,
    mistakes: true,
    allow: true,
    view: false,
    options: ['case', 'alphabet', 'normalize', 'leading-zeros'],
    reason: 'a text matches exactly, after normalizing',
  },
  fraction: {
    tolerance: false,
    units: false,
    mistakes: true,
    allow: true,
    view: false,
    options: ['form', 'input'],
    reason: 'fractions are compared exactly',
  },
};

const COMMON_OPTIONS = ['id', 'expect', 'tolerance', 'units', 'mistakes', 'allow', 'view'];

/** Whether the answer is a part of an exercise or a self-check standing alone. */
export type AnswerKind = 'answer' | 'check';

/** The fields written into an answer node and spread into a self-check node. */
export interface AnswerFields {
  id: string;
  answerType: AnswerType;
  expect: string;
  mistakes: Mistake[];
  allow: string[];
  options: Record<string, string>;
  label?: string;
  tolerance?: string;
  units?: string;
  view?: View;
  choices?: ChoiceOption[];
  language?: string;
  grid?: Grid;
}

const trimmed = (text: string) => text.trim();

/** The options a type takes, as the refusal sentences list them. */
function optionList(type: AnswerType, kind: AnswerKind): string {
  const rule = TYPE_RULES[type];
  const names = [
    'id',
    ...(kind === 'answer' ? ['label'] : []),
    'expect',
    ...(rule.tolerance ? ['tolerance'] : []),
    ...(rule.units ? ['units'] : []),
    ...(type !== 'choice' ? ['mistakes'] : []),
    ...(type !== 'choice' && type !== 'order' ? ['allow'] : []),
    ...(type === 'position' || type === 'vector' ? ['view'] : []),
    ...rule.options,
  ];
  return joinAnd(names.map((n) => `:${n}:`));
}

/** Reads the answer fields of an answer or a check, taking what its type needs from the body. */
export function answerFields(ctx: DirectiveContext, kind: AnswerKind): AnswerFields {
  const type: AnswerType = ctx.argOneOf(ANSWER_TYPES, 'answer type') ?? 'number';
  const rule = TYPE_RULES[type];
  ctx.allowOptions([...COMMON_OPTIONS, ...(kind === 'answer' ? ['label'] : ['reprint', 'working']), ...rule.options]);

  const fields: AnswerFields = {
    id: ctx.required('id', (t) => kebabId(t, `${kind} id`)) ?? '',
    answerType: type,
    expect:
      (type === 'order' || type === 'table' ? ctx.optional('expect', trimmed) : ctx.required('expect', trimmed)) ?? '',
    mistakes: [],
    allow: ctx.optional('allow', (t) => splitTopLevel(t, ',')) ?? [],
    options: {},
  };
  if (type === 'choice') {
    if (ctx.has('mistakes')) {
      ctx.error(
        'option-unknown',
        `":mistakes:" does not apply to choice ${kind}s`,
        `remove ":mistakes:"; a choice ${kind} takes ${optionList(type, kind)}`,
        undefined,
        'mistakes',
      );
    }
  } else {
    const grammar = type === 'text' ? textMistakes : type === 'table' ? tableMistakes : readMistakes;
    fields.mistakes = ctx.optional('mistakes', grammar) ?? [];
  }
  if (kind === 'answer') {
    const label = ctx.optional('label', trimmed);
    if (label !== undefined) fields.label = label;
  }

  for (const name of ['tolerance', 'units'] as const) {
    if (!ctx.has(name)) continue;
    if (rule[name]) {
      const value = ctx.optional(name, trimmed);
      if (value !== undefined) fields[name] = value;
      continue;
    }
    const reason = name === 'units' && rule.tolerance ? 'its values are plain numbers' : rule.reason;
    ctx.error(
      'option-unknown',
      `":${name}:" does not apply to ${type} ${kind}s${reason ? `: ${reason}` : ''}`,
      `remove ":${name}:"; ${article(type)} ${type} ${kind} takes ${optionList(type, kind)}`,
      undefined,
      name,
    );
  }

  readAnswerView(ctx, type, fields);
  for (const name of rule.options) {
    const text = ctx.text(name);
    if (text !== undefined) fields.options[name] = text.trim();
  }
  checkForm(ctx, type, fields.options.form);
  checkInput(ctx, type, fields.options.input);
  checkColouring(ctx, type, fields);
  checkDeclaredMistakes(ctx, type, fields.mistakes);

  if (type === 'choice') {
    fields.choices = takeChoices(ctx, false);
    const ids = fields.choices.map((c) => c.id);
    if (fields.expect !== '' && fields.choices.length > 0) {
      for (const id of splitTopLevelLenient(fields.expect, ',')) {
        if (!ids.includes(id))
          ctx.error(
            'choice-unknown',
            `expect names "${id}", which is not one of the options`,
            `use one of: ${ids.join(', ')}`,
            undefined,
            'expect',
          );
      }
    }
  } else if (type === 'matrix') checkMatrix(ctx, fields.options);
  else if (type === 'direction') checkWords(ctx, fields.options, 'sign', ['any', 'positive']);
  else if (type === 'text') checkText(ctx, fields);
  else if (type === 'order') readOrder(ctx, fields);
  else if (type === 'table') readTable(ctx, fields);
  return fields;
}

function readAnswerView(ctx: DirectiveContext, type: AnswerType, fields: AnswerFields): void {
  const view = ctx.optional('view', (t) => readView(t));
  if (view === undefined) {
    if (type === 'position' && !ctx.has('view')) {
      ctx.error('option-missing', 'a position answer needs ":view:"', 'add e.g. ":view: plane(-5..5, -5..5)"');
    }
    return;
  }
  fields.view = view;
  const refuse = (message: string, fix: string) => ctx.error('option-unknown', message, fix, undefined, 'view');
  if (isAnswerView(view)) {
    if (type === 'position') {
      if (view.kind === 'map')
        refuse(
          'a position answer cannot be placed on a map',
          'colour the regions with a vector answer on the map, or use a grid for a position',
        );
    } else if (type === 'vector') {
      if (view.kind !== 'grid' && view.kind !== 'map') {
        refuse(
          `a vector answer cannot use ${view.kind}(...)`,
          'use :view: grid(...) (shade cells) or map(...) (colour regions), or a position answer on a line',
        );
      }
    } else
      refuse('":view:" applies only to position answers, and to vector answers on a grid or map', 'remove ":view:"');
  } else if (type !== 'position') refuse('":view:" applies only to position answers', 'remove ":view:"');
}

const EXPRESSION_FORMS = ['same-structure', 'no-evaluation', 'split'];
const FRACTION_FORMS = ['lowest', 'mixed', 'improper', 'any'];

function checkForm(ctx: DirectiveContext, type: AnswerType, form: string | undefined): void {
  if (form === undefined || form === '') return;
  const invalid = (message: string, fix: string) => ctx.error('option-invalid', message, fix, undefined, 'form');
  if (type === 'expression' && !EXPRESSION_FORMS.includes(form)) {
    const near = nearestName(form, EXPRESSION_FORMS);
    invalid(
      `:form: "${form}" is not same-structure, no-evaluation or split`,
      near !== undefined
        ? `did you mean ":form: ${near}"?`
        : 'write ":form: same-structure" for the number sentence as written, or ":form: no-evaluation" to refuse only the bare value',
    );
  }
  if (type === 'fraction') {
    const items = splitTopLevelLenient(form, ',');
    for (const item of items) {
      if (FRACTION_FORMS.includes(item)) continue;
      const near = nearestName(item, FRACTION_FORMS);
      invalid(
        `:form: "${item}" is not lowest, mixed, improper or any`,
        near !== undefined ? `did you mean "${near}"?` : 'write e.g. ":form: lowest" or ":form: mixed, lowest"',
      );
    }
    if (items.includes('mixed') && items.includes('improper'))
      invalid(':form: asks for both mixed and improper, which exclude each other', 'keep one of them');
  }
}

/** Reports an input mode that is unknown or does not suit the answer type. */
export function checkInput(ctx: DirectiveContext, type: AnswerType, input: string | undefined): void {
  if (input === undefined || input === '') return;
  const invalid = (message: string, fix: string) => ctx.error('option-invalid', message, fix, undefined, 'input');
  if (!(INPUT_MODES as readonly string[]).includes(input)) {
    const near = nearestName(input, INPUT_MODES);
    invalid(
      `:input: "${input}" is not numeral, value or expression`,
      near !== undefined
        ? `did you mean ":input: ${near}"?`
        : 'write ":input: numeral" (the field takes only the number itself, never a calculation), ":input: value" (a number or an exact value, never a formula with a function in it) or ":input: expression" (it reads a calculation and checks its value)',
    );
    return;
  }
  if (type === 'fraction' && input !== 'numeral') {
    invalid(
      `:input: ${input} does not apply to a fraction answer, which never reads a calculation: the learner types the fraction itself`,
      'remove ":input:", or write ":input: numeral"',
    );
  } else if (input === 'numeral' && type !== 'number' && type !== 'fraction' && type !== 'table') {
    invalid(
      `:input: numeral does not apply to a ${type} answer, whose components are values or calculations`,
      'write ":input: value" (each component a number or an exact value, never a formula with a function in it), or remove ":input:"',
    );
  }
}

function checkColouring(ctx: DirectiveContext, type: AnswerType, fields: AnswerFields): void {
  const colouring = fields.options.colouring;
  if (type !== 'vector' || colouring === undefined) return;
  if (fields.view?.kind !== 'map') {
    ctx.error(
      'option-unknown',
      '":colouring:" applies only to a vector answer on a map view',
      'give the answer ":view: map(...)", or remove ":colouring:"',
      undefined,
      'colouring',
    );
  }
  if (colouring !== '' && colouring !== 'proper' && colouring !== 'fewest') {
    const near = nearestName(colouring, ['proper', 'fewest']);
    ctx.error(
      'option-invalid',
      `:colouring: "${colouring}" is not a colouring rule`,
      `${near !== undefined ? `did you mean "${near}"? ` : ''}use proper (every region coloured, no two neighbours alike) or fewest (proper, with no more colours than expect uses)`,
      undefined,
      'colouring',
    );
  }
}

function checkDeclaredMistakes(ctx: DirectiveContext, type: AnswerType, mistakes: readonly Mistake[]): void {
  const seen = new Set<string>();
  for (const { code } of mistakes) {
    if (STANDARD_CODES.has(code)) {
      ctx.error(
        'mistake-reserved',
        `"${code}" is a reserved code and is detected automatically`,
        'remove it, or give your mistake a different name',
        undefined,
        'mistakes',
      );
    } else if (type !== 'table' && seen.has(code)) {
      ctx.error('mistake-duplicate', `mistake "${code}" is declared twice`, 'remove one', undefined, 'mistakes');
    }
    seen.add(code);
  }
}

/** Reports a fixed-word option whose value is none of the words; a blank value is left alone. */
function checkWords(
  ctx: DirectiveContext,
  options: Record<string, string>,
  name: string,
  words: readonly string[],
): void {
  const value = options[name];
  if (value === undefined || value === '' || words.includes(value)) return;
  const near = nearestName(value, words);
  ctx.error(
    'option-invalid',
    `:${name}: "${value}" is not one of ${words.join(', ')}`,
    near !== undefined
      ? `did you mean ":${name}: ${near}"?`
      : `write one of ${words.map((w) => `":${name}: ${w}"`).join(', ')}`,
    undefined,
    name,
  );
}

function checkMatrix(ctx: DirectiveContext, options: Record<string, string>): void {
  for (const name of ['rows', 'cols']) {
    const value = options[name];
    if (value === undefined || value === '' || /^[1-9]\d*$/.test(value)) continue;
    ctx.error(
      'option-invalid',
      `:${name}: "${value}" is not a positive whole number`,
      `write e.g. ":${name}: 2", or leave it out to take the shape from expect`,
      undefined,
      name,
    );
  }
}

const isClosedQuoted = (text: string) => quotedText(text) !== undefined || quotedWithRest(text);
const QUOTED_FIX = 'write the text in double quotes, with \\" for a quote inside it, e.g. "HELLO"';

function checkText(ctx: DirectiveContext, fields: AnswerFields): void {
  checkWords(ctx, fields.options, 'case', ['insensitive', 'sensitive']);
  checkWords(ctx, fields.options, 'normalize', ['spaces', 'none', 'all']);
  checkWords(ctx, fields.options, 'leading-zeros', ['ignore', 'keep']);
  const alphabet = fields.options.alphabet;
  if (alphabet !== undefined) {
    const read = readAlphabet(alphabet);
    if (!read.ok) ctx.error('option-invalid', `:alphabet: ${read.message}`, read.fix, undefined, 'alphabet');
  }
  if (fields.expect !== '') {
    let alternatives: string[];
    try {
      alternatives = splitQuoted(fields.expect, '|');
    } catch (error) {
      if (!(error instanceof OptionError)) throw error;
      alternatives = [fields.expect];
    }
    for (const alternative of alternatives) {
      if (!isClosedQuoted(alternative))
        ctx.error(
          'option-invalid',
          `:expect: ${alternative} is not a closed quoted text`,
          QUOTED_FIX,
          undefined,
          'expect',
        );
    }
  }
  for (const mistake of fields.mistakes) {
    if (startsQuoted(mistake.value) && !isClosedQuoted(mistake.value)) {
      ctx.error(
        'option-invalid',
        `:mistakes: ${mistake.code}: ${mistake.value} is not a closed quoted text`,
        QUOTED_FIX,
        undefined,
        'mistakes',
      );
    }
  }
}
