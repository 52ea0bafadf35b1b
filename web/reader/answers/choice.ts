// The choice answer: one option, or several with `multiple`, picked by id;
// the order of the picks never matters.
import { answerText } from './answer-words';
import { answerError } from './author-error';
import { commaList, flagOption, refuseOptions } from './answer-options';
import type { AnswerPart } from './answer-part';
import { workingChecker, type CheckerContext, type ReadResult, type WorkingChecker } from './checker';
import type { AnswerInput } from './input';

/** Ids sorted by code point, each once. */
const sortedIds = (ids: readonly string[]): string[] => [...new Set(ids)].sort();

const sameIds = (a: readonly string[], b: readonly string[]): boolean =>
  a.length === b.length && a.every((x, i) => x === b[i]);

/** The choice checker of one part; throws an author error for a mistake in the part. */
export function choiceChecker(part: AnswerPart, context: CheckerContext): WorkingChecker<readonly string[]> {
  const { words } = context;
  const say = (key: string) => answerText(words, { key });
  const ids = part.choices.map((c) => c.id);
  if (ids.length < 2) {
    throw answerError(
      part,
      'choices',
      `a choice answer needs at least two options, found ${ids.length}`,
      'list the options as a Markdown list in the body',
    );
  }
  const multiple = flagOption(part, 'multiple', part.options.multiple, 'write ":multiple: true"');
  refuseOptions(part, 'choice', ['tolerance', 'units', 'mistakes']);
  const named = commaList(part.expect);
  for (const id of named) {
    if (!ids.includes(id)) {
      throw answerError(
        part,
        'expect',
        `names "${id}", which is not one of the options`,
        `use one of: ${ids.join(', ')}`,
      );
    }
  }
  if (named.length === 0) throw answerError(part, 'expect', 'names no option', 'list the id of the right option');
  const expected = sortedIds(named);
  if (expected.length > 1 && !multiple) {
    throw answerError(
      part,
      'expect',
      `names ${expected.length} options, but only one can be chosen`,
      'add ":multiple: true" or name one option',
    );
  }

  const read = (input: AnswerInput): ReadResult<readonly string[]> => {
    const unknown = { problem: { code: 'syntax', message: say('answer.unknownOption') } };
    let given: unknown[];
    if (typeof input === 'string') given = [input.trim()];
    else if (typeof input === 'object' && input !== null && 'choices' in input && Array.isArray(input.choices))
      given = input.choices;
    else return unknown;
    if (!given.every((id) => typeof id === 'string' && ids.includes(id))) return unknown;
    const chosen = sortedIds(given as string[]);
    if (chosen.length > 1 && !multiple) return { problem: { code: 'syntax', message: say('answer.chooseOne') } };
    return { value: chosen };
  };

  return workingChecker<readonly string[]>(part, context, {
    expectedValue: expected,
    mistakeValues: [],
    read,
    judge: (chosen) =>
      sameIds(chosen, expected)
        ? { status: 'pass' }
        : {
            status: 'fail',
            code: 'wrong-value',
            message: say(multiple ? 'answer.wrongValue.multiple' : 'answer.wrongValue.choice'),
          },
    observe: (chosen) => ({ choices: [...chosen] }),
    expectedJson: () => ({ choices: [...expected] }),
    blankMessage: () => say('answer.blankChoice'),
    expectedInput: () => ({ choices: [...expected] }),
    defaults: () => [
      { label: 'a blank submission', input: undefined },
      { label: 'no option chosen', input: { choices: [] } },
    ],
  });
}
