// The order answer: items put in order, perhaps the lines of a code block
// with their indentation, perhaps with items that do not belong; the common
// slips (reversed, two neighbours swapped, wrong indentation) told apart.
import { forSeed } from '../expr';
import type { ContentNode } from '../package/content';
import { commaList, flagOption, refuseOptions } from './answer-options';
import { answerText } from './answer-words';
import { answerError } from './author-error';
import type { AnswerPart } from './answer-part';
import { workingChecker, type CheckerContext, type Judgement, type ReadResult, type WorkingChecker } from './checker';
import type { AnswerInput } from './input';

/** The deepest indentation a line may have. */
const MAX_INDENT = 8;
/** How many shuffles are tried for a shown order that is not already right. */
const SHUFFLES = 100;

/** An arrangement of items: ids in order and, when indentation counts or was given, one level per item. */
export interface OrderValue {
  readonly order: readonly string[];
  readonly indents?: readonly number[];
}

/** One item as the exercise interface draws it. */
export interface OrderLayoutItem {
  readonly id: string;
  readonly label: string;
  readonly children?: readonly ContentNode[];
  readonly code: boolean;
  readonly indent: number;
}

/** What the exercise interface needs to draw an order answer. */
export interface OrderLayout {
  readonly kind: 'order';
  readonly items: readonly OrderLayoutItem[];
  readonly indent: boolean;
  readonly distractors: boolean;
  readonly language?: string;
}

const sameList = <T>(a: readonly T[], b: readonly T[]): boolean =>
  a.length === b.length && a.every((x, i) => x === b[i]);

/** An entry of a mistake: its id after the ">" marks of its level. */
function marked(entry: string): { id: string; level: number } {
  const m = /^((?:>\s*)*)(.*)$/s.exec(entry)!;
  return { id: m[2].trim(), level: (m[1].match(/>/g) ?? []).length };
}

/** The order checker of one part; throws an author error for a mistake in the part. */
export function orderChecker(part: AnswerPart, context: CheckerContext): WorkingChecker<OrderValue> {
  const { words } = context;
  const say = (key: string, params?: Record<string, number>) => answerText(words, { key, params });
  refuseOptions(part, 'order', ['tolerance', 'units']);
  const items = part.choices;
  if (items.length < 2) {
    throw answerError(
      part,
      'items',
      `an order answer needs at least two items, found ${items.length}`,
      'list the items as a Markdown list, or as the lines of one code block',
    );
  }
  const code = part.language !== undefined;
  const partial = flagOption(part, 'partial', part.options.partial, 'write ":partial: true" or remove the line');
  const indent = flagOption(part, 'indent', part.options.indent, 'write ":indent: true" or remove the line');
  if (indent && !code) {
    throw answerError(
      part,
      'indent',
      'needs the items as lines of one code block',
      'write the items as a fenced code block, or remove :indent:',
    );
  }
  const ids = items.map((i) => i.id);
  const byId = new Map(items.map((i) => [i.id, i]));
  const knownId = (id: string, option: string): void => {
    if (!byId.has(id)) {
      throw answerError(
        part,
        option,
        `names "${id}", which is not one of the items`,
        `use ids of the items: ${ids.join(', ')}`,
      );
    }
  };
  const distractors = new Set(commaList(part.options.distractors ?? ''));
  for (const id of distractors) knownId(id, 'distractors');
  const belongs = ids.filter((id) => !distractors.has(id));
  if (belongs.length < 2) {
    throw answerError(
      part,
      'distractors',
      'leaves fewer than two items to put in order',
      'name fewer items in :distractors:',
    );
  }
  // Identical lines of code are interchangeable, so code items compare by their line.
  const key = (id: string): string => (code ? byId.get(id)!.label : id);
  const keys = (order: readonly string[]): string[] => order.map(key);
  const ownIndents = (order: readonly string[]): number[] => order.map((id) => byId.get(id)!.indent ?? 0);

  const alternatives: OrderValue[] = (part.expect.trim() === '' ? [belongs.join(',')] : part.expect.split('|')).map(
    (text) => {
      const order = commaList(text);
      for (const id of order) knownId(id, 'expect');
      const missing = belongs.filter((id) => !order.includes(id));
      if (order.length !== belongs.length || missing.length > 0 || new Set(order).size !== order.length) {
        throw answerError(
          part,
          'expect',
          `"${text.trim()}" does not list every item that belongs exactly once${missing.length > 0 ? ` (it leaves out ${missing.join(', ')})` : ''}`,
          'list every item that is not a distractor exactly once, in order',
        );
      }
      return indent ? { order, indents: ownIndents(order) } : { order };
    },
  );
  const alternativeKeys = alternatives.map((a) => keys(a.order));

  const mistakeValues = part.mistakes.map((m) => {
    const option = `mistakes: ${m.code}`;
    const entries = commaList(m.value).map(marked);
    for (const e of entries) knownId(e.id, option);
    const levels = entries.some((e) => e.level > 0);
    if (levels && !indent) {
      throw answerError(
        part,
        option,
        'gives indentation with ">", but the answer does not ask for it',
        'add ":indent: true" (the items must be lines of one code block), or remove the >',
      );
    }
    if (entries.some((e) => e.level > MAX_INDENT))
      throw answerError(part, option, `indents a line deeper than ${MAX_INDENT} levels`, 'use fewer > marks');
    const order = entries.map((e) => e.id);
    return { code: m.code, value: levels ? { order, indents: entries.map((e) => e.level) } : { order } };
  });

  const isAccepted = (order: readonly string[]): boolean => {
    const k = keys(order.filter((id) => !distractors.has(id)));
    return alternativeKeys.some((a) => sameList(a, k));
  };
  const rng = forSeed(context.bookId, context.exerciseId, context.variant, `order:${part.id}`);
  let display: string[] | undefined;
  for (let i = 0; i < SHUFFLES && display === undefined; i++) {
    const shuffled = rng.shuffle(ids);
    if (!isAccepted(shuffled)) display = shuffled;
  }
  if (display === undefined) {
    throw answerError(
      part,
      'expect',
      'every arrangement of the items is a right order, so there is nothing to put in order',
      'add items, or accept fewer orders in :expect:',
    );
  }
  const shown = display;

  const levelsOf = (value: OrderValue): readonly number[] => value.indents ?? value.order.map(() => 0);
  const matches = (value: OrderValue, alt: OrderValue, altKeys: readonly string[]): boolean =>
    sameList(keys(value.order), altKeys) && (!indent || sameList(levelsOf(value), alt.indents ?? []));

  const inPlace = (value: OrderValue): number => {
    const k = keys(value.order);
    const levels = levelsOf(value);
    return Math.max(
      ...alternatives.map((alt, a) => {
        let count = 0;
        alternativeKeys[a].forEach((want, i) => {
          if (k[i] === want && (!indent || levels[i] === alt.indents?.[i])) count++;
        });
        return count;
      }),
    );
  };
  const withPlace = (message: string | undefined, value: OrderValue): string | undefined =>
    partial
      ? `${message ?? say('answer.order.wrongValue')} ${say('answer.order.inPlace', { count: inPlace(value), n: belongs.length })}`
      : message;

  const fail = (code: string, key: string, value: OrderValue): Judgement => ({
    status: 'fail',
    code,
    message: withPlace(say(key), value)!,
  });

  const isReversed = (k: readonly string[]): boolean =>
    k.length >= 3 && alternativeKeys.some((a) => sameList([...a].reverse(), k));
  const isAdjacentSwap = (k: readonly string[]): boolean =>
    alternativeKeys.some((a) => {
      if (a.length !== k.length) return false;
      const differ = a.flatMap((x, i) => (x === k[i] ? [] : [i]));
      return (
        differ.length === 2 &&
        differ[1] === differ[0] + 1 &&
        a[differ[0]] === k[differ[1]] &&
        a[differ[1]] === k[differ[0]]
      );
    });

  const judge = (value: OrderValue): Judgement => {
    if (alternatives.some((alt, a) => matches(value, alt, alternativeKeys[a]))) return { status: 'pass' };
    const k = keys(value.order);
    const levels = levelsOf(value);
    const declared = mistakeValues.find(
      (m) => sameList(keys(m.value.order), k) && (m.value.indents === undefined || sameList(m.value.indents, levels)),
    )?.code;
    if (declared !== undefined) {
      const message = withPlace(undefined, value);
      return message === undefined ? { status: 'fail', code: declared } : { status: 'fail', code: declared, message };
    }
    if (value.order.some((id) => distractors.has(id)))
      return fail('distractor-used', 'answer.order.distractorUsed', value);
    if (value.order.length < belongs.length) return fail('missing-item', 'answer.order.missingItem', value);
    if (indent && alternativeKeys.some((a) => sameList(a, k)))
      return fail('wrong-indent', 'answer.order.wrongIndent', value);
    if (isReversed(k)) return fail('reversed-order', 'answer.order.reversed', value);
    if (isAdjacentSwap(k)) return fail('adjacent-swap', 'answer.order.adjacentSwap', value);
    return fail('wrong-value', 'answer.order.wrongValue', value);
  };

  const read = (input: AnswerInput): ReadResult<OrderValue> => {
    const problem = (key: string) => ({ problem: { code: 'syntax', message: say(key) } });
    let order: unknown[];
    let given: unknown;
    if (typeof input === 'string') order = commaList(input);
    else if (typeof input === 'object' && input !== null && 'order' in input && Array.isArray(input.order)) {
      order = input.order.map((id) => (typeof id === 'string' ? id.trim() : id));
      given = (input as { indents?: unknown }).indents;
    } else return problem('answer.order.unknownItem');
    if (!order.every((id): id is string => typeof id === 'string' && byId.has(id)))
      return problem('answer.order.unknownItem');
    if (new Set(order).size !== order.length) return problem('answer.order.repeated');
    if (given !== undefined || indent) {
      const levels = given === undefined ? order.map(() => 0) : given;
      const fits =
        Array.isArray(levels) &&
        levels.length === order.length &&
        levels.every((n) => Number.isInteger(n) && n >= 0 && n <= MAX_INDENT);
      if (indent && !fits) return problem('answer.order.indents');
      if (fits) return { value: { order, indents: levels as number[] } };
    }
    return { value: { order } };
  };

  const observe = (value: OrderValue): unknown => {
    const out: Record<string, unknown> = { order: [...value.order] };
    if (value.indents !== undefined) out.indents = [...value.indents];
    if (partial) {
      out.inPlace = inPlace(value);
      out.of = belongs.length;
    }
    return out;
  };
  const expectedInput = (): AnswerInput => {
    const first = alternatives[0];
    return first.indents ? { order: [...first.order], indents: [...first.indents] } : { order: [...first.order] };
  };

  const layout: OrderLayout = {
    kind: 'order',
    items: shown.map((id) => {
      const item = byId.get(id)!;
      return {
        id,
        label: item.label,
        ...(item.children ? { children: item.children } : {}),
        code,
        indent: indent ? 0 : (item.indent ?? 0),
      };
    }),
    indent,
    distractors: distractors.size > 0,
    ...(part.language !== undefined ? { language: part.language } : {}),
  };

  return workingChecker<OrderValue>(part, context, {
    expectedValue: alternatives[0],
    mistakeValues,
    layout,
    read,
    judge,
    observe,
    expectedJson: expectedInput,
    expectedInput,
    blankMessage: () => say('answer.blankOrder'),
    collisionReason: () => ({
      why: alternatives.length > 1 ? 'is one of the orders :expect: accepts' : 'is the right order',
      fix: 'remove the mistake, or correct it or :expect:',
    }),
    defaults: () => [
      { label: 'a blank submission', input: undefined },
      { label: 'no items in order', input: { order: [] } },
      {
        label: 'the items as first shown',
        input: indent ? { order: [...shown], indents: shown.map(() => 0) } : { order: [...shown] },
      },
    ],
  });
}
