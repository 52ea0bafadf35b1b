// Order answers: items from one list or the lines of one code block (with indentation for
// Parsons problems), distractors, and the expect alternatives and mistakes that name them.
import type { ContentNode } from '../reader/package/content';
import { type ChoiceOption, takeChoices } from './choices';
import type { DirectiveContext } from './directive-context';
import type { Mistake } from './grammars';
import { plural, splitTopLevelLenient } from './split';

const TRUE_FALSE = ['true', 'false'];

/** The parts of an order answer's fields that its body and checks read and write. */
export interface OrderFields {
  readonly expect: string;
  readonly mistakes: readonly Mistake[];
  readonly options: Record<string, string>;
  choices?: ChoiceOption[];
  language?: string;
}

/** Reads an order answer's items from its body and checks its expect, distractors and mistakes. */
export function readOrder(ctx: DirectiveContext, fields: OrderFields): void {
  for (const name of ['partial', 'indent']) {
    const value = fields.options[name];
    if (value !== undefined && !TRUE_FALSE.includes(value)) {
      ctx.error(
        'option-invalid',
        `:${name}: "${value}" is not true or false`,
        `write ":${name}: true" or remove the line`,
        undefined,
        name,
      );
    }
  }
  const lists = ctx.body.filter((n) => n.type === 'list').length;
  const blocks = ctx.body.filter((n) => n.type === 'code').length;
  let items: ChoiceOption[];
  if (blocks === 1 && lists === 0) {
    const block = ctx.takeOnly('code').node!;
    fields.language = typeof block.lang === 'string' && block.lang !== '' ? block.lang : 'text';
    items = orderCodeLines(ctx, block);
  } else if (lists === 1 && blocks === 0) {
    items = takeChoices(ctx, true);
    if (fields.options.indent === 'true') {
      ctx.error(
        'option-invalid',
        ':indent: true needs the items as lines of one code block',
        'write the items as a fenced code block, or remove :indent:',
        undefined,
        'indent',
      );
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
    for (const id of splitTopLevelLenient(distractorText, ',')) {
      if (!ids.includes(id)) {
        ctx.error(
          'choice-unknown',
          `:distractors: names "${id}", which is not one of the items`,
          `use ids of the items: ${ids.join(', ')}`,
          undefined,
          'distractors',
        );
      } else if (distractors.includes(id)) {
        ctx.error('option-invalid', `:distractors: lists "${id}" twice`, 'list it once', undefined, 'distractors');
      } else distractors.push(id);
    }
  }
  const inUse = items.filter((i) => !distractors.includes(i.id));
  if (inUse.length < 2) {
    ctx.error(
      'choices-missing',
      `an order answer needs at least two items to put in order, found ${inUse.length}`,
      'add items, or name fewer of them in :distractors:',
    );
    return;
  }
  if (inUse.length === 2 && distractors.length === 0 && !fields.expect.includes('|')) {
    ctx.warn(
      'order-too-short',
      'an order answer with two items always shows them the wrong way round, so the learner only has to swap them',
      'add a third item or a distractor, or ask it as a choice',
    );
  }
  for (const id of distractors) {
    const label = items.find((i) => i.id === id)!.label;
    if (inUse.some((i) => i.label === label)) {
      ctx.error(
        'choice-duplicate',
        `distractor "${id}" reads the same as an item in use ("${label}")`,
        'make the distractor differ from every line of the answer',
      );
    }
  }
  const unknown = (where: string, id: string, option: string) =>
    ctx.error(
      'choice-unknown',
      `${where} names "${id}", which is not one of the items`,
      `use ids of the items: ${ids.join(', ')}`,
      undefined,
      option,
    );
  if (fields.expect !== '') {
    for (const alternative of fields.expect.split('|').map((a) => a.trim())) {
      const listed = splitTopLevelLenient(alternative, ',');
      let known = true;
      for (const entry of listed) {
        if (entry.startsWith('>')) {
          ctx.error(
            'option-invalid',
            `:expect: marks "${entry}" with ">", but only a mistake of a Parsons problem may give indentation`,
            'remove the >',
            undefined,
            'expect',
          );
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
        ctx.error(
          'option-invalid',
          `:expect: "${alternative}" ${faults.join(' and ')}`,
          'list every item that is not a distractor exactly once, in order',
          undefined,
          'expect',
        );
      }
    }
  }
  for (const mistake of fields.mistakes) {
    const listed = splitTopLevelLenient(mistake.value, ',');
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
    if (new Set(bare).size !== bare.length)
      ctx.error(
        'option-invalid',
        `mistake "${mistake.code}" lists an item twice`,
        'list each item once',
        undefined,
        'mistakes',
      );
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
