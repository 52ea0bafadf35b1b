// The fields an answer part or a self-check shares: its type, id, expected value, known
// mistakes, view and the options of its type, the list, table or code block some types
// take from the body, the mistake codes each answer can report, and the check that every
// hint is keyed to a code some answer reports.
import {
  ANSWER_TYPES,
  type AnswerType,
  type ContentNode,
  INPUT_CODES,
  ID_RULE,
  INPUT_MODES,
  STANDARD_CODES,
  TYPE_CODES,
  VALUE_CODES,
  childNodes,
  isAnswerView,
} from '../reader/package/content';
import { quotedText, quotedWithRest, readAlphabet, startsQuoted } from '../reader/package/model';
import { texToText } from '../reader/package/tex';
import type { DirectiveContext } from './directive-context';
import { type Mistake, kebabId, mistakes as readMistakes, tableMistakes, textMistakes } from './grammars';
import { mergeValueTuples } from './inline';
import { OptionError, article, joinAnd, kebabOf, nearestName, plural, splitQuoted, splitTopLevel } from './split';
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
  choice: { tolerance: false, units: false, mistakes: false, allow: false, view: false, options: ['multiple'], reason: 'an option is right or not' },
  order: { tolerance: false, units: false, mistakes: true, allow: false, view: false, options: ['partial', 'indent', 'distractors'], reason: 'an order is right or not' },
  position: { tolerance: true, units: false, mistakes: true, allow: true, view: true, options: [] },
  table: { tolerance: true, units: true, mistakes: true, allow: true, view: false, options: ['types', 'free', 'domain', 'input'] },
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
  fraction: { tolerance: false, units: false, mistakes: true, allow: true, view: false, options: ['form', 'input'], reason: 'fractions are compared exactly' },
};

const COMMON_OPTIONS = ['id', 'expect', 'tolerance', 'units', 'mistakes', 'allow', 'view'];

/** Whether the answer is a part of an exercise or a self-check standing alone. */
export type AnswerKind = 'answer' | 'check';

/** One option of a choice, or one item of an order. */
export interface ChoiceOption {
  readonly id: string;
  readonly label: string;
  readonly children?: ContentNode[];
  readonly indent?: number;
}

/** A cell of a table answer: given content or a cell to fill in. */
export type TableCell =
  | { readonly kind: 'given'; readonly children: ContentNode[] }
  | { kind: 'asked'; readonly id: string; answerType: 'number' | 'expression' | 'text'; expect: string };

/** The grid of a table answer. */
export interface Grid {
  readonly rows: TableCell[][];
  readonly align?: ('left' | 'center' | 'right' | null)[];
}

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
    expect: (type === 'order' || type === 'table' ? ctx.optional('expect', trimmed) : ctx.required('expect', trimmed)) ?? '',
    mistakes: [],
    allow: ctx.optional('allow', (t) => splitTopLevel(t, ',')) ?? [],
    options: {},
  };
  if (type === 'choice') {
    if (ctx.has('mistakes')) {
      ctx.error('option-unknown', `":mistakes:" does not apply to choice ${kind}s`, `remove ":mistakes:"; a choice ${kind} takes ${optionList(type, kind)}`, undefined, 'mistakes');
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
      for (const id of splitTopLevelSafe(fields.expect, ',')) {
        if (!ids.includes(id)) ctx.error('choice-unknown', `expect names "${id}", which is not one of the options`, `use one of: ${ids.join(', ')}`, undefined, 'expect');
      }
    }
  } else if (type === 'matrix') checkMatrix(ctx, fields.options);
  else if (type === 'direction') checkWords(ctx, fields.options, 'sign', ['any', 'positive']);
  else if (type === 'text') checkText(ctx, fields);
  else if (type === 'order') readOrder(ctx, fields);
  else if (type === 'table') readTable(ctx, fields);
  return fields;
}

function splitTopLevelSafe(text: string, separator: string): string[] {
  try {
    return splitTopLevel(text, separator);
  } catch (error) {
    if (error instanceof OptionError) return [text.trim()];
    throw error;
  }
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
      if (view.kind === 'map') refuse('a position answer cannot be placed on a map', 'colour the regions with a vector answer on the map, or use a grid for a position');
    } else if (type === 'vector') {
      if (view.kind !== 'grid' && view.kind !== 'map') {
        refuse(`a vector answer cannot use ${view.kind}(...)`, 'use :view: grid(...) (shade cells) or map(...) (colour regions), or a position answer on a line');
      }
    } else refuse('":view:" applies only to position answers, and to vector answers on a grid or map', 'remove ":view:"');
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
    const items = splitTopLevelSafe(form, ',');
    for (const item of items) {
      if (FRACTION_FORMS.includes(item)) continue;
      const near = nearestName(item, FRACTION_FORMS);
      invalid(`:form: "${item}" is not lowest, mixed, improper or any`, near !== undefined ? `did you mean "${near}"?` : 'write e.g. ":form: lowest" or ":form: mixed, lowest"');
    }
    if (items.includes('mixed') && items.includes('improper')) invalid(':form: asks for both mixed and improper, which exclude each other', 'keep one of them');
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
    ctx.error('option-unknown', '":colouring:" applies only to a vector answer on a map view', 'give the answer ":view: map(...)", or remove ":colouring:"', undefined, 'colouring');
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
      ctx.error('mistake-reserved', `"${code}" is a reserved code and is detected automatically`, 'remove it, or give your mistake a different name', undefined, 'mistakes');
    } else if (type !== 'table' && seen.has(code)) {
      ctx.error('mistake-duplicate', `mistake "${code}" is declared twice`, 'remove one', undefined, 'mistakes');
    }
    seen.add(code);
  }
}

/** Reports a fixed-word option whose value is none of the words; a blank value is left alone. */
function checkWords(ctx: DirectiveContext, options: Record<string, string>, name: string, words: readonly string[]): void {
  const value = options[name];
  if (value === undefined || value === '' || words.includes(value)) return;
  const near = nearestName(value, words);
  ctx.error(
    'option-invalid',
    `:${name}: "${value}" is not one of ${words.join(', ')}`,
    near !== undefined ? `did you mean ":${name}: ${near}"?` : `write one of ${words.map((w) => `":${name}: ${w}"`).join(', ')}`,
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
      if (!isClosedQuoted(alternative)) ctx.error('option-invalid', `:expect: ${alternative} is not a closed quoted text`, QUOTED_FIX, undefined, 'expect');
    }
  }
  for (const mistake of fields.mistakes) {
    if (startsQuoted(mistake.value) && !isClosedQuoted(mistake.value)) {
      ctx.error('option-invalid', `:mistakes: ${mistake.code}: ${mistake.value} is not a closed quoted text`, QUOTED_FIX, undefined, 'mistakes');
    }
  }
}

/** The text values of a node and its descendants, joined. */
function textOf(node: ContentNode): string {
  if (typeof node.value === 'string' && (node.type === 'text' || node.type === 'inlineCode' || node.type === 'inlineMath')) return node.value;
  return childNodes(node).map(textOf).join('');
}

const hasValue = (nodes: readonly ContentNode[]): boolean => nodes.some((n) => n.type === 'fenn:x' || n.type === 'fenn:xmath' || hasValue(childNodes(n)));

/** The plain-text label of an option's content. */
export function optionLabel(content: readonly ContentNode[]): string {
  const text = (node: ContentNode): string => {
    if (node.type === 'math' || node.type === 'inlineMath') return texToText(String(node.value ?? ''));
    if (node.type === 'fenn:x') return String(node.expr ?? '');
    if (node.type === 'fenn:xmath') {
      const tex = Array.isArray(node.tex) ? (node.tex as string[]) : [];
      const values = childNodes(node);
      return texToText(tex.map((piece, i) => piece + (i < values.length ? `{${String(values[i].expr ?? '')}}` : '')).join(''));
    }
    if (node.type === 'break') return ' ';
    if (typeof node.value === 'string') return node.value;
    return childNodes(node).map(text).join('');
  };
  return content.map(text).join('').replace(/\s+/g, ' ').trim();
}

/** Removes and returns the body's only node of `type`, reporting through `problem` when there is not exactly one. */
function takeOne(ctx: DirectiveContext, type: string): { node?: ContentNode; count: number } {
  const found = ctx.body.filter((n) => n.type === type);
  if (found.length !== 1) return { count: found.length };
  ctx.body = ctx.body.filter((n) => n !== found[0]);
  return { node: found[0], count: 1 };
}

/** The options of a choice, an order (items from a list) or a choice prediction, taken from the body's list. */
export function takeChoices(ctx: DirectiveContext, forOrder: boolean): ChoiceOption[] {
  const { node: list, count } = takeOne(ctx, 'list');
  if (!list) {
    ctx.error('choices-missing', `expected one list of options in the body, found ${count}`, 'write the options as a Markdown list: - first option');
    return [];
  }
  const options: ChoiceOption[] = [];
  const seen = new Set<string>();
  for (const item of childNodes(list)) {
    const option = readChoice(ctx, item);
    if (!option) continue;
    if (seen.has(option.id)) {
      ctx.error('choice-duplicate', `two options have the id "${option.id}"`, 'give one of them an explicit id, e.g. [other-id] label', item);
    }
    seen.add(option.id);
    options.push(option);
  }
  if (!forOrder && options.length < 2) ctx.error('choices-missing', 'a choice needs at least two options', 'add more list items');
  return options;
}

const EXPLICIT_ID = /^\s*\[([^\]]*)\]\s*(.*)$/s;

function readChoice(ctx: DirectiveContext, item: ContentNode): ChoiceOption | undefined {
  const text = textOf(item).trim();
  const explicit = EXPLICIT_ID.exec(text);
  let id: string;
  let rest = text;
  if (explicit) {
    const written = explicit[1].trim();
    rest = explicit[2].trim();
    if (written === '') {
      ctx.error('choice-id', `option "${text}" has an empty id "[]"`, `write the id in the brackets, e.g. [${kebabOf(rest) || 'yes'}] ${rest || 'Yes'}`, item);
      return undefined;
    }
    if (!ID_RULE.test(written)) {
      ctx.error(
        'choice-id',
        `option id "${written}" is not kebab-case`,
        `ids are lowercase letters, digits and single hyphens, and never change once learners have answered: write [${kebabOf(written) || kebabOf(rest) || 'option'}]`,
        item,
      );
      return undefined;
    }
    if (rest === '') {
      ctx.error('choice-option', `option "[${written}]" has no text, so the learner would see an empty choice`, `write what the option says after its id, e.g. [${written}] It stays the same`, item);
      return undefined;
    }
    id = written;
  } else {
    id = kebabOf(text);
    if (id === '') {
      ctx.error('choice-id', `option "${text}" has no usable id`, 'start it with an explicit id, e.g. [yes] Yes', item);
      return undefined;
    }
  }
  const blocks = childNodes(item);
  if (blocks.length !== 1 || blocks[0].type !== 'paragraph') {
    ctx.error('choice-option', `option "${text}" is not one paragraph`, 'write each option on one line; math, emphasis and code are fine inside it', item);
    return { id, label: rest };
  }
  let content = mergeValueTuples(ctx.lowering.lowerAll(childNodes(blocks[0]), ctx.name));
  if (explicit) {
    const first = content[0];
    const cut = first?.type === 'text' && typeof first.value === 'string' ? EXPLICIT_ID.exec(first.value) : null;
    if (cut) {
      const remaining = cut[2];
      content = remaining === '' ? content.slice(1) : [{ ...first, value: remaining }, ...content.slice(1)];
    } else {
      ctx.error('choice-id', `the explicit id of option "${text}" is not plain text`, 'write it as letters, digits and hyphens in brackets, e.g. [same] Yes, always', item);
    }
  }
  if (hasValue(content)) {
    ctx.error('choice-interpolation', `option "${text}" holds an {x} value, but options are the same in every variant`, 'put the value in the question, or ask for it as a number or vector answer', item);
  }
  return { id, label: optionLabel(content), children: content };
}

const TRUE_FALSE = ['true', 'false'];

function readOrder(ctx: DirectiveContext, fields: AnswerFields): void {
  for (const name of ['partial', 'indent']) {
    const value = fields.options[name];
    if (value !== undefined && !TRUE_FALSE.includes(value)) {
      ctx.error('option-invalid', `:${name}: "${value}" is not true or false`, `write ":${name}: true" or remove the line`, undefined, name);
    }
  }
  const lists = ctx.body.filter((n) => n.type === 'list').length;
  const blocks = ctx.body.filter((n) => n.type === 'code').length;
  let items: ChoiceOption[];
  if (blocks === 1 && lists === 0) {
    const block = takeOne(ctx, 'code').node!;
    fields.language = typeof block.lang === 'string' && block.lang !== '' ? block.lang : 'text';
    items = orderCodeLines(ctx, block);
  } else if (lists === 1 && blocks === 0) {
    items = takeChoices(ctx, true);
    if (fields.options.indent === 'true') {
      ctx.error('option-invalid', ':indent: true needs the items as lines of one code block', 'write the items as a fenced code block, or remove :indent:', undefined, 'indent');
    }
  } else {
    ctx.error(
      'choices-missing',
      `an order answer needs its items as one Markdown list or one code block, found ${lists} ${plural(lists, 'list')} and ${blocks} code ${plural(blocks, 'block')}`,
      'write the items as a list (- first item) or, for lines of code, as one fenced code block in the order they belong',
    );
    return;
  }
  fields.choices = items;
  const ids = items.map((i) => i.id);
  const distractors: string[] = [];
  const distractorText = fields.options.distractors;
  if (distractorText !== undefined && distractorText !== '') {
    for (const id of splitTopLevelSafe(distractorText, ',')) {
      if (!ids.includes(id)) {
        ctx.error('choice-unknown', `:distractors: names "${id}", which is not one of the items`, `use ids of the items: ${ids.join(', ')}`, undefined, 'distractors');
      } else if (distractors.includes(id)) {
        ctx.error('option-invalid', `:distractors: lists "${id}" twice`, 'list it once', undefined, 'distractors');
      } else distractors.push(id);
    }
  }
  const inUse = items.filter((i) => !distractors.includes(i.id));
  if (inUse.length < 2) {
    ctx.error('choices-missing', `an order answer needs at least two items to put in order, found ${inUse.length}`, 'add items, or name fewer of them in :distractors:');
    return;
  }
  if (inUse.length === 2 && distractors.length === 0 && !fields.expect.includes('|')) {
    ctx.warn('order-too-short', 'an order answer with two items always shows them the wrong way round, so the learner only has to swap them', 'add a third item or a distractor, or ask it as a choice');
  }
  for (const id of distractors) {
    const label = items.find((i) => i.id === id)!.label;
    if (inUse.some((i) => i.label === label)) {
      ctx.error('choice-duplicate', `distractor "${id}" reads the same as an item in use ("${label}")`, 'make the distractor differ from every line of the answer');
    }
  }
  const unknown = (where: string, id: string, option: string) =>
    ctx.error('choice-unknown', `${where} names "${id}", which is not one of the items`, `use ids of the items: ${ids.join(', ')}`, undefined, option);
  if (fields.expect !== '') {
    for (const alternative of fields.expect.split('|').map((a) => a.trim())) {
      const listed = splitTopLevelSafe(alternative, ',');
      let known = true;
      for (const entry of listed) {
        if (entry.startsWith('>')) {
          ctx.error('option-invalid', `:expect: marks "${entry}" with ">", but only a mistake of a Parsons problem may give indentation`, 'remove the >', undefined, 'expect');
          known = false;
        } else if (!ids.includes(entry)) {
          unknown(':expect:', entry, 'expect');
          known = false;
        }
      }
      if (!known) continue;
      const faults: string[] = [];
      const missing = inUse.map((i) => i.id).filter((id) => !listed.includes(id));
      const used = listed.filter((id) => distractors.includes(id));
      const twice = [...new Set(listed.filter((id, index) => listed.indexOf(id) !== index))];
      if (missing.length > 0) faults.push(`leaves out ${missing.join(', ')}`);
      if (used.length > 0) faults.push(`uses the ${plural(used.length, 'distractor')} ${used.join(', ')}`);
      if (twice.length > 0) faults.push(`lists ${twice.join(', ')} twice`);
      if (faults.length > 0) {
        ctx.error('option-invalid', `:expect: "${alternative}" ${faults.join(' and ')}`, 'list every item that is not a distractor exactly once, in order', undefined, 'expect');
      }
    }
  }
  for (const mistake of fields.mistakes) {
    const listed = splitTopLevelSafe(mistake.value, ',');
    const bare: string[] = [];
    for (const entry of listed) {
      const id = entry.replace(/^>+\s*/, '');
      if (id !== entry && fields.options.indent !== 'true') {
        ctx.error(
          'option-invalid',
          `mistake "${mistake.code}" gives "${id}" an indentation with ">", but the answer does not ask for indentation`,
          'add ":indent: true" (the items must be lines of one code block), or remove the >',
          undefined,
          'mistakes',
        );
      }
      if (!ids.includes(id)) unknown(`mistake "${mistake.code}"`, id, 'mistakes');
      bare.push(id);
    }
    if (new Set(bare).size !== bare.length) ctx.error('option-invalid', `mistake "${mistake.code}" lists an item twice`, 'list each item once', undefined, 'mistakes');
  }
}

/** The items of an order answer written as the lines of one code block. */
function orderCodeLines(ctx: DirectiveContext, block: ContentNode): ChoiceOption[] {
  const lines = String(block.value ?? '')
    .split(/\r?\n/)
    .filter((line) => line.trim() !== '');
  const indentOf = (line: string) => {
    let width = 0;
    for (const ch of line) {
      if (ch === ' ') width += 1;
      else if (ch === '\t') width += 4;
      else break;
    }
    return width;
  };
  const indents = lines.map(indentOf);
  const positive = indents.filter((n) => n > 0);
  const step = positive.length > 0 ? Math.min(...positive) : 4;
  lines.forEach((line, index) => {
    if (indents[index] % step !== 0) {
      ctx.error(
        'option-invalid',
        `line ${index + 1} of the code block ("${line.trim()}") is indented by ${indents[index]} spaces, which is not a whole number of ${step}-space steps`,
        `indent every line by a multiple of ${step} spaces`,
        block,
      );
    }
  });
  return lines.map((line, index) => ({
    id: `line-${index + 1}`,
    label: line.trim(),
    children: [{ type: 'inlineCode', value: line.trim() }],
    indent: Math.round(indents[index] / step),
  }));
}

/** The cells of one table source line: outer pipes dropped, cut at pipes outside code spans, "\|" kept as "|". */
export function tableRowCells(line: string): string[] {
  let text = line.trim();
  if (text.startsWith('|')) text = text.slice(1);
  if (text.endsWith('|') && !text.endsWith('\\|')) text = text.slice(0, -1);
  const cells: string[] = [];
  let current = '';
  for (let i = 0; i < text.length; i++) {
    const ch = text[i];
    if (ch === '`') {
      let run = 1;
      while (text[i + run] === '`') run++;
      const fence = '`'.repeat(run);
      const close = text.indexOf(fence, i + run);
      if (close !== -1) {
        current += text.slice(i, close + run);
        i = close + run - 1;
        continue;
      }
      current += fence;
      i += run - 1;
      continue;
    }
    if (ch === '\\' && text[i + 1] === '|') {
      current += '|';
      i++;
      continue;
    }
    if (ch === '|') {
      cells.push(current.trim());
      current = '';
      continue;
    }
    current += ch;
  }
  cells.push(current.trim());
  return cells;
}

const ASKED = /^(?:\[([^\s=\]]+)\s*(?:=\s*(.*))?\]|\?\s*(?:=\s*(.*))?)$/s;
const CELL_TYPES = ['number', 'expression', 'text'] as const;

function readTable(ctx: DirectiveContext, fields: AnswerFields): void {
  const { node: table, count } = takeOne(ctx, 'table');
  if (!table) {
    ctx.error('table-grid', `a table answer needs one Markdown table in its body, found ${count}`, 'write the grid as a table; mark each cell to fill in as [id] or ?');
    return;
  }
  const lines = ctx.lowering.lines;
  const start = table.position?.start?.line;
  const sourceRows = start === undefined ? [] : [lines[start - 1], ...lines.slice(start + 1, table.position?.end?.line ?? start)];
  const asked = new Map<string, Extract<TableCell, { kind: 'asked' }>>();
  const valued = new Set<string>();
  const rows: TableCell[][] = childNodes(table).map((row, r) => {
    const source = sourceRows[r] !== undefined ? tableRowCells(sourceRows[r]) : undefined;
    return childNodes(row).map((cell, c): TableCell => {
      const text = source?.[c] ?? textOf(cell).trim();
      const shape = ASKED.exec(text);
      const given = (): TableCell => ({ kind: 'given', children: mergeValueTuples(ctx.lowering.lowerAll(childNodes(cell), ctx.name)) });
      if (!shape) return given();
      if (r === 0) {
        ctx.error('table-grid', `the header cell "${text}" is marked to fill in, but the header row names the columns`, 'ask for cells in the rows below the header', table);
        return given();
      }
      const id = shape[1] ?? `r${r}c${c + 1}`;
      const expect = (shape[2] ?? shape[3] ?? '').trim();
      if (shape[1] !== undefined && !ID_RULE.test(id)) {
        ctx.error('id-format', `cell id "${id}" is not kebab-case`, `use lowercase letters, digits and single hyphens, e.g. [${kebabOf(id) || 'cell'}]`, table);
      }
      if (asked.has(id)) ctx.error('id-duplicate', `two cells have the id "${id}"`, 'give each asked cell its own id', table);
      const cellNode = { kind: 'asked' as const, id, answerType: 'number' as const, expect };
      asked.set(id, cellNode);
      if (expect !== '') valued.add(id);
      return cellNode;
    });
  });
  const headerCells = childNodes(childNodes(table)[0] ?? { type: 'tableRow' });
  const align = headerCells.map((cell) => (cell.align === 'left' || cell.align === 'center' || cell.align === 'right' ? cell.align : null));
  fields.grid = align.some((a) => a !== null) ? { rows, align } : { rows };
  if (asked.size === 0) {
    ctx.error('table-grid', 'the table asks for no cell', 'mark each cell to fill in as [id], [id = expression] or ?', table);
    return;
  }
  const ids = [...asked.keys()].join(', ');
  if (fields.expect !== '') {
    let items: string[] = [];
    try {
      items = splitQuoted(fields.expect, ';');
    } catch (error) {
      if (!(error instanceof OptionError)) throw error;
      ctx.error('option-invalid', `:expect: ${error.message}`, error.fix, undefined, 'expect');
    }
    for (const item of items) {
      const shape = /^([^=]+?)\s*=\s*(.+)$/s.exec(item);
      if (!shape) {
        ctx.error('option-invalid', `:expect: cannot read "${item}"`, `write one "cell-id = expression" item per asked cell (${ids})`, undefined, 'expect');
        continue;
      }
      const cell = asked.get(shape[1].trim());
      if (!cell) {
        ctx.error('table-cell', `:expect: names "${shape[1].trim()}", which is not an asked cell`, `use one of: ${ids}`, undefined, 'expect');
      } else if (valued.has(cell.id)) {
        ctx.error('table-cell', `cell "${cell.id}" has its expected value twice`, 'give it either in the cell ([id = expression]) or in :expect:, not both', undefined, 'expect');
      } else {
        cell.expect = shape[2].trim();
        valued.add(cell.id);
      }
    }
  }
  for (const cell of asked.values()) {
    if (!valued.has(cell.id)) {
      ctx.error('table-cell', `cell "${cell.id}" has no expected value`, `write it in the cell as [${cell.id} = expression], or add "${cell.id} = expression" to :expect:`, table);
    }
  }
  readCellTypes(ctx, fields.options.types, asked, ids);
  for (const cell of asked.values()) {
    if (cell.answerType !== 'text' && startsQuoted(cell.expect)) {
      ctx.error('table-cell', `cell "${cell.id}" expects the text ${cell.expect}, but it is a ${cell.answerType} cell`, `add "${cell.id} = text" to :types:`, table);
    }
  }
  const declared = new Set<string>();
  for (const mistake of fields.mistakes) {
    if (mistake.cell !== undefined && !asked.has(mistake.cell)) {
      ctx.error('table-cell', `mistake "${mistake.code}" is about "${mistake.cell}", which is not an asked cell`, `use one of: ${ids}`, undefined, 'mistakes');
    }
    const key = `${mistake.code}\u0000${mistake.cell}`;
    if (declared.has(key)) ctx.error('mistake-duplicate', `mistake "${mistake.code}" is declared twice for cell "${mistake.cell}"`, 'remove one', undefined, 'mistakes');
    declared.add(key);
  }
}

function readCellTypes(ctx: DirectiveContext, text: string | undefined, asked: Map<string, { id: string; answerType: string }>, ids: string): void {
  if (text === undefined || text === '') return;
  let items: string[];
  try {
    items = splitTopLevel(text, ';');
  } catch (error) {
    if (!(error instanceof OptionError)) throw error;
    ctx.error('option-invalid', `:types: ${error.message}`, error.fix, undefined, 'types');
    return;
  }
  let fallback: string | undefined;
  const own = new Map<string, string>();
  for (const item of items) {
    const shape = /^(?:([^=\s]+)\s*=\s*)?([^=\s]+)$/.exec(item);
    if (!shape) {
      ctx.error('option-invalid', `:types: cannot read "${item}"`, 'write a cell type (number, expression, text) for every cell, then "cell-id = type" for the others', undefined, 'types');
      continue;
    }
    const [, id, type] = shape;
    if (!(CELL_TYPES as readonly string[]).includes(type)) {
      const near = nearestName(type, CELL_TYPES);
      ctx.error(
        'option-invalid',
        `:types: "${type}" is not a cell type`,
        `${near !== undefined ? `did you mean ${near}? ` : ''}write number, expression or text${id !== undefined ? `, as "${id} = ${near ?? 'number'}"` : ''}`,
        undefined,
        'types',
      );
      continue;
    }
    if (id === undefined) fallback = type;
    else if (!asked.has(id)) ctx.error('table-cell', `:types: names "${id}", which is not an asked cell`, `use one of: ${ids}`, undefined, 'types');
    else own.set(id, type);
  }
  for (const cell of asked.values()) cell.answerType = own.get(cell.id) ?? fallback ?? 'number';
}

const FOUR_INPUT = ['syntax', 'unknown-variable', 'missing-units', 'wrong-units'];

/** The shape of a matrix expect "[[...], [...]]": rows, columns and symmetry; undefined when unreadable. */
export function expectShape(expect: string): { rows: number; cols: number; symmetric: boolean } | undefined {
  const outer = /^\[(.*)\]$/s.exec(expect.trim());
  if (!outer) return undefined;
  let rowTexts: string[];
  try {
    rowTexts = splitTopLevel(outer[1], ',');
  } catch (error) {
    if (error instanceof OptionError) return undefined;
    throw error;
  }
  const rows: string[][] = [];
  for (const rowText of rowTexts) {
    const inner = /^\[(.*)\]$/s.exec(rowText);
    if (!inner) return undefined;
    rows.push(splitTopLevelSafe(inner[1], ','));
  }
  if (rows.length === 0 || rows.some((row) => row.length !== rows[0].length)) return undefined;
  const cols = rows[0].length;
  const symmetric = rows.length === cols && rows.every((row, r) => row.every((entry, c) => entry === rows[c][r]));
  return { rows: rows.length, cols, symmetric };
}

/** The mistake codes an answer (or a check) can report: its declared ones and those its type detects. */
export function reportableCodes(answer: ContentNode): Set<string> {
  const options = (answer.options ?? {}) as Record<string, string>;
  const set = (name: string) => (options[name] ?? '').trim() !== '';
  const codes = new Set<string>(((answer.mistakes ?? []) as Mistake[]).map((m) => m.code));
  const add = (...list: string[]) => list.forEach((c) => codes.add(c));
  const type = answer.answerType as AnswerType;
  switch (type) {
    case 'number':
      add('syntax', 'unknown-variable', ...(options.in !== undefined ? [] : ['missing-units']), 'wrong-units', 'sign', 'magnitude', 'precision', 'wrong-value');
      break;
    case 'expression':
      add(...FOUR_INPUT, 'sign', 'wrong-value', ...(set('require') || set('form') ? ['wrong-form'] : []));
      break;
    case 'vector':
      if (set('colouring')) add(...FOUR_INPUT, 'uncoloured', 'neighbours-share', ...(options.colouring.trim() === 'fewest' ? ['too-many-colours'] : []), 'wrong-value');
      else add(...FOUR_INPUT, 'sign', 'swapped-components', 'wrong-value');
      break;
    case 'point':
      add(...FOUR_INPUT, 'swapped-components', 'wrong-value');
      break;
    case 'choice':
    case 'position':
      add('syntax', 'wrong-value');
      break;
    case 'matrix': {
      add(...FOUR_INPUT, 'sign', 'swapped-rows', 'swapped-columns', 'wrong-value');
      const shape = expectShape(String(answer.expect ?? ''));
      const rows = options.rows?.trim();
      const cols = options.cols?.trim();
      const square = rows && cols ? rows === cols : shape === undefined || shape.rows === shape.cols;
      if (square && !shape?.symmetric && (shape === undefined || shape.rows > 1)) add('transposed');
      break;
    }
    case 'direction':
      add(...FOUR_INPUT, 'precision', 'swapped-components', 'wrong-value', ...(options.sign?.trim() === 'positive' ? ['sign'] : []));
      break;
    case 'text':
      add(
        'syntax',
        'wrong-value',
        ...(options.case?.trim() === 'sensitive' ? ['wrong-case'] : []),
        ...(options.normalize?.trim() === 'all' ? [] : ['spacing']),
        ...(options['leading-zeros']?.trim() === 'keep' ? ['leading-zeros'] : []),
      );
      break;
    case 'order': {
      const distractors = set('distractors') ? splitTopLevelSafe(options.distractors, ',') : [];
      const items = ((answer.choices ?? []) as ChoiceOption[]).filter((c) => !distractors.includes(c.id));
      add(
        'syntax',
        'missing-item',
        'adjacent-swap',
        'wrong-value',
        ...(set('distractors') ? ['distractor-used'] : []),
        ...(options.indent?.trim() === 'true' ? ['wrong-indent'] : []),
        ...(items.length >= 3 ? ['reversed-order'] : []),
      );
      break;
    }
    case 'table': {
      add('syntax');
      const grid = answer.grid as Grid | undefined;
      for (const row of grid?.rows ?? []) {
        for (const cell of row) {
          if (cell.kind !== 'asked') continue;
          if (cell.answerType === 'text') add('syntax', 'wrong-value', 'spacing');
          else reportableCodes({ type: 'fenn:answer', answerType: cell.answerType, options: {} }).forEach((c) => codes.add(c));
        }
      }
      break;
    }
    case 'fraction': {
      add('syntax', 'wrong-form', 'sign', 'reciprocal', 'added-across', 'subtracted-across', 'wrong-value');
      const forms = set('form') ? splitTopLevelSafe(options.form, ',') : [];
      for (const form of ['lowest', 'mixed', 'improper']) {
        if (forms.includes(form)) codes.add(form === 'lowest' ? 'not-lowest-terms' : `not-${form}`);
      }
      break;
    }
  }
  return codes;
}

/** A hint keyed to a code no answer of its block reports. */
export interface HintCodeProblem {
  readonly rule: 'hint-unreachable-code' | 'hint-unknown-code';
  readonly severity: 'warning' | 'error';
  readonly hint: ContentNode;
  readonly message: string;
  readonly fix: string;
}

const STANDARD_LISTED = new Set<string>([...INPUT_CODES, ...VALUE_CODES, ...TYPE_CODES]);

/** The hints of a block whose mistake code none of its answers can report. */
export function hintCodeProblems(answers: readonly ContentNode[], hints: readonly ContentNode[]): HintCodeProblem[] {
  const reportable = new Set<string>();
  const declared = new Set<string>();
  for (const answer of answers) {
    reportableCodes(answer).forEach((c) => reportable.add(c));
    ((answer.mistakes ?? []) as Mistake[]).forEach((m) => declared.add(m.code));
  }
  const suggestions = [...reportable].filter((c) => !declared.has(c) && !(INPUT_CODES as readonly string[]).includes(c));
  const types = [...new Set(answers.map((a) => String(a.answerType)))];
  const typeText = types.join(' and ');
  const one = answers.length === 1;
  const problems: HintCodeProblem[] = [];
  for (const hint of hints) {
    const code = hint.mistake;
    if (typeof code !== 'string' || code === '' || reportable.has(code)) continue;
    if (STANDARD_LISTED.has(code)) {
      problems.push({
        rule: 'hint-unreachable-code',
        severity: 'warning',
        hint,
        message: `hint is for "${code}", which ${one ? `this ${typeText} answer cannot` : 'no answer here can'} report with its options, so the hint never shows`,
        fix: `key the hint to a code the answer reports${suggestions.length > 0 ? ` (${suggestions.join(', ')})` : ''}, change the answer's options, or remove the hint`,
      });
    } else {
      const near = nearestName(code, reportable);
      problems.push({
        rule: 'hint-unknown-code',
        severity: 'error',
        hint,
        message: `hint is for mistake "${code}", which no answer declares`,
        fix: `${near !== undefined ? `did you mean "${near}"? ` : ''}declare it in an answer's :mistakes:, or use a code ${one ? `${article(typeText)} ${typeText} answer reports` : 'these answers report'}${suggestions.length > 0 ? ` (${suggestions.join(', ')})` : ''}`,
      });
    }
  }
  return problems;
}

/** Reports the hint code problems of a block at each hint, with the block's label. */
export function reportHintCodes(ctx: DirectiveContext, answers: readonly ContentNode[], hints: readonly ContentNode[]): void {
  for (const problem of hintCodeProblems(answers, hints)) {
    ctx.lowering.report(problem.severity, problem.rule, problem.hint, problem.message, problem.fix, ctx.label);
  }
}
