// The options of a choice answer, a choice prediction or an order answer written as a
// list: their ids (explicit or derived), their lowered content and their plain-text labels.
import { type ContentNode, ID_RULE, childNodes } from '../reader/package/content';
import { texToText } from '../reader/package/tex';
import type { DirectiveContext } from './directive-context';
import { mergeValueTuples } from './inline';
import { kebabOf } from './split';

/** One option of a choice, or one item of an order. */
export interface ChoiceOption {
  readonly id: string;
  readonly label: string;
  readonly children?: ContentNode[];
  readonly indent?: number;
}

/** The text values of a node and its descendants, joined. */
export function textOf(node: ContentNode): string {
  if (
    typeof node.value === 'string' &&
    (node.type === 'text' || node.type === 'inlineCode' || node.type === 'inlineMath')
  )
    return node.value;
  return childNodes(node).map(textOf).join('');
}

const hasValue = (nodes: readonly ContentNode[]): boolean =>
  nodes.some((n) => n.type === 'fenn:x' || n.type === 'fenn:xmath' || hasValue(childNodes(n)));

/** The plain-text label of an option's content. */
export function optionLabel(content: readonly ContentNode[]): string {
  const text = (node: ContentNode): string => {
    if (node.type === 'math' || node.type === 'inlineMath') return texToText(String(node.value ?? ''));
    if (node.type === 'fenn:x') return String(node.expr ?? '');
    if (node.type === 'fenn:xmath') {
      const tex = Array.isArray(node.tex) ? (node.tex as string[]) : [];
      const values = childNodes(node);
      return texToText(
        tex.map((piece, i) => piece + (i < values.length ? `{${String(values[i].expr ?? '')}}` : '')).join(''),
      );
    }
    if (node.type === 'break') return ' ';
    if (typeof node.value === 'string') return node.value;
    return childNodes(node).map(text).join('');
  };
  return content.map(text).join('').replace(/\s+/g, ' ').trim();
}

/** The options of a choice, an order (items from a list) or a choice prediction, taken from the body's list. */
export function takeChoices(ctx: DirectiveContext, forOrder: boolean): ChoiceOption[] {
  const { node: list, count } = ctx.takeOnly('list');
  if (!list) {
    ctx.error(
      'choices-missing',
      `expected one list of options in the body, found ${count}`,
      'write the options as a Markdown list: - first option',
    );
    return [];
  }
  const options: ChoiceOption[] = [];
  const seen = new Set<string>();
  for (const item of childNodes(list)) {
    const option = readChoice(ctx, item);
    if (!option) continue;
    if (seen.has(option.id)) {
      ctx.error(
        'choice-duplicate',
        `two options have the id "${option.id}"`,
        'give one of them an explicit id, e.g. [other-id] label',
        item,
      );
    }
    seen.add(option.id);
    options.push(option);
  }
  if (!forOrder && options.length < 2)
    ctx.error('choices-missing', 'a choice needs at least two options', 'add more list items');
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
      ctx.error(
        'choice-id',
        `option "${text}" has an empty id "[]"`,
        `write the id in the brackets, e.g. [${kebabOf(rest) || 'yes'}] ${rest || 'Yes'}`,
        item,
      );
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
      ctx.error(
        'choice-option',
        `option "[${written}]" has no text, so the learner would see an empty choice`,
        `write what the option says after its id, e.g. [${written}] It stays the same`,
        item,
      );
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
    ctx.error(
      'choice-option',
      `option "${text}" is not one paragraph`,
      'write each option on one line; math, emphasis and code are fine inside it',
      item,
    );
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
      ctx.error(
        'choice-id',
        `the explicit id of option "${text}" is not plain text`,
        'write it as letters, digits and hyphens in brackets, e.g. [same] Yes, always',
        item,
      );
    }
  }
  if (hasValue(content)) {
    ctx.error(
      'choice-interpolation',
      `option "${text}" holds an {x} value, but options are the same in every variant`,
      'put the value in the question, or ask for it as a number or vector answer',
      item,
    );
  }
  return { id, label: optionLabel(content), children: content };
}
