import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../../i18n';
import { ExprUndefined, evaluateText, makeEnv, parseExpression, type Value } from '../expr';
import type { ContentNode } from '../package/content';
import { answerPartOf, type AnswerPart } from './answer-part';
import { workingChecker, type CheckerContext, type CheckerRules } from './checker';
import { checkSubmission, prepareVariantWith, type MakeChecker } from './exercise';
import { isBlank } from './input';
import { learnerScope, readLearner, type ReadExpression } from './learner-read';
import { makeCheckerWith, type CheckerTable } from './make-checker';

const context: CheckerContext = { bookId: 'book', exerciseId: 'ex', variant: 0, words: DEFAULT_WORDS };

const answer = (fields: Partial<ContentNode> = {}): ContentNode => ({
  type: 'fenn:answer',
  id: 'a',
  answerType: 'number',
  expect: '2',
  mistakes: [],
  position: { start: { line: 3 } },
  ...fields,
});

const numberOf = (v: Value): number => (v.kind === 'number' ? v.value : NaN);

/** A plain number answer over the common flow: enough to exercise the flow itself. */
function plainRules(part: AnswerPart, ctx: CheckerContext, judge?: (x: number) => never): CheckerRules<ReadExpression> {
  const scope = learnerScope({ words: ctx.words });
  const env = makeEnv({ vars: ctx.scope ?? {} });
  const read = (text: string): ReadExpression => {
    const node = parseExpression(text, { mode: 'author', names: env.names });
    return { node, value: evaluateText(env, text) };
  };
  const expectedValue = read(part.expect);
  const mistakeValues = part.mistakes.map((m) => ({ code: m.code, value: read(m.value) }));
  let checker: ReturnType<typeof workingChecker<ReadExpression>> | undefined;
  const rules: CheckerRules<ReadExpression> = {
    expectedValue,
    mistakeValues,
    read: (input) =>
      typeof input === 'string' ? readLearner(input, scope) : { problem: { code: 'syntax', message: 'text only' } },
    judge: (v) => {
      const x = numberOf(v.value);
      judge?.(x);
      if (x === numberOf(expectedValue.value)) return { status: 'pass' };
      const code = checker?.firstMistake((m) => numberOf(m.value) === x);
      return { status: 'fail', code: code ?? 'wrong-value' };
    },
    observe: (v) => numberOf(v.value),
    expectedJson: () => numberOf(expectedValue.value),
  };
  checker = workingChecker(part, ctx, rules);
  return rules;
}

const plainTable: CheckerTable = { number: (part, ctx) => workingChecker(part, ctx, plainRules(part, ctx)) };
const make: MakeChecker = (node, ctx) => makeCheckerWith(plainTable, node, ctx);

describe('the common flow', () => {
  const checker = make(
    answer({
      mistakes: [
        { code: 'halved', value: '1' },
        { code: 'also-one', value: '2/2' },
      ],
    }),
    context,
  );

  it.each([
    [
      'no input',
      undefined,
      { part: 'a', status: 'fail', code: 'syntax', message: 'Enter an answer before checking.', expected: 2 },
    ],
    [
      'blanks',
      '  ',
      {
        part: 'a',
        status: 'fail',
        code: 'syntax',
        message: 'Enter an answer before checking.',
        observed: '',
        expected: 2,
      },
    ],
    ['right', ' 4/2 ', { part: 'a', status: 'pass', observed: 2, expected: 2 }],
    ['first declared mistake wins', '1', { part: 'a', status: 'fail', code: 'halved', observed: 1, expected: 2 }],
    ['wrong', '5', { part: 'a', status: 'fail', code: 'wrong-value', observed: 5, expected: 2 }],
    ['unreadable', '2 +', { part: 'a', status: 'fail', code: 'syntax', observed: '2 +', expected: 2 }],
  ])('%s', (_, input, verdict) => {
    const got = checker.check(input);
    expect(got).toMatchObject(verdict);
    if (!('message' in verdict) && got.status !== 'fail') expect(got.message).toBeUndefined();
    if (!('observed' in verdict)) expect('observed' in got).toBe(false);
  });

  it('turns a failure while checking into grader-error, never an exception', () => {
    const part = answerPartOf(answer());
    const boom = workingChecker(
      part,
      context,
      plainRules(part, context, () => {
        throw new Error('boom');
      }),
    );
    expect(boom.check('3')).toEqual({
      part: 'a',
      status: 'grader-error',
      code: 'grader-crashed',
      message: 'answer "a" (line 3), check: internal error while checking: boom',
    });
  });

  it.each([
    [undefined, true],
    ['', true],
    [' \t', true],
    [{ components: [' ', ''] }, true],
    [{ components: ['1', ''] }, false],
    [{ choices: [] }, true],
    [{ rows: [[' '], ['']] }, true],
    [{ order: [] }, true],
    [{ cells: { a: ' ', b: '' } }, true],
    [{ cells: { a: ' ', b: '1' } }, false],
    [{ x: 0, y: 0 }, false],
  ])('blank %j: %s', (input, blank) => {
    expect(isBlank(input)).toBe(blank);
  });
});

describe('building a checker', () => {
  it.each([
    [
      'an unknown answer type',
      answer({ answerType: 'colour' }),
      'answer "a" (line 3), type: answer type "colour" is not known to this engine. Fix: use number, expression, vector, point, choice, position, matrix, direction, text, order, table or fraction',
      undefined,
    ],
    [
      'colouring off a map',
      answer({ answerType: 'point', options: { colouring: 'proper' } }),
      'answer "a" (line 3), colouring: applies only to a vector answer on a map view. Fix: give the answer :view: map(...), or remove ":colouring:"',
      undefined,
    ],
    ['an expect that cannot be read', answer({ expect: '2 +' }), 'answer "a" (line 3), expect: ', undefined],
  ])('gives %s a broken checker', (_, node, message, code) => {
    const checker = make(node, context);
    expect(checker.authorError?.name).toBe('AuthorError');
    const verdict = checker.check('2');
    expect(verdict.status).toBe('grader-error');
    expect(verdict.message?.startsWith(message)).toBe(true);
    expect(verdict.code).toBe(code);
    expect(checker.preview('2')).toBeUndefined();
  });

  it('words other build failures by their kind', () => {
    const throwing = (error: unknown): CheckerTable => ({
      number: () => {
        throw error;
      },
    });
    const undefinedHere = makeCheckerWith(throwing(new ExprUndefined('division by zero')), answer(), context);
    expect(undefinedHere.authorError).toMatchObject({
      message:
        'answer "a" (line 3), expect: has no real value in this variant (division by zero). Fix: add a where condition that excludes such variants',
      variantDependent: true,
    });
    const internal = makeCheckerWith(
      throwing(new TypeError('x is undefined')),
      answer({ position: undefined }),
      context,
    );
    expect(internal.authorError).toMatchObject({
      message: 'answer "a", answer: internal error while preparing: x is undefined',
      code: 'grader-crashed',
    });
    expect(internal.check('1')).toMatchObject({ status: 'grader-error', code: 'grader-crashed' });
  });
});

describe('exercise variants', () => {
  const exercise = (fields: Partial<ContentNode> = {}): ContentNode => ({
    type: 'fenn:exercise',
    id: 'ex',
    concepts: ['halving'],
    variants: 4,
    position: { start: { line: 10 } },
    children: [
      { type: 'paragraph', children: [] },
      answer({ id: 'p', expect: 'a' }),
      answer({ id: 'q', expect: '2*a' }),
      { type: 'fenn:hint', mistake: 'halved', children: [] },
    ],
    vars: 'a = randint(1, 9)',
    ...fields,
  });

  it('refuses a variant the exercise does not have', () => {
    expect(() => prepareVariantWith(make, exercise(), { bookId: 'b', variant: 4 })).toThrow(
      new RangeError('exercise "ex" has variants 0..3, not 4'),
    );
    expect(() => prepareVariantWith(make, exercise(), { bookId: 'b', variant: 1.5 })).toThrow(RangeError);
  });

  it('checks every part, a missing one as blank, and times the check with the injected clock', () => {
    let clock = 100;
    const prepared = prepareVariantWith(make, exercise(), { bookId: 'b', variant: 2, now: () => (clock += 7) });
    const a = prepared.drawn?.get('a');
    expect(a?.kind).toBe('number');
    const verdict = checkSubmission(prepared, { p: String(numberOf(a!)), extra: '1' });
    expect(verdict).toMatchObject({
      book: 'b',
      exercise: 'ex',
      variant: 2,
      status: 'fail',
      concepts: ['halving'],
      durationMs: 7,
    });
    expect(verdict.parts.map((p) => [p.part, p.status, p.code])).toEqual([
      ['p', 'pass', undefined],
      ['q', 'fail', 'syntax'],
    ]);
    // The same variant always draws the same values and gives the same verdict.
    const again = prepareVariantWith(make, exercise(), { bookId: 'b', variant: 2 });
    expect(JSON.stringify(checkSubmission(again, { p: String(numberOf(a!)) }).parts)).toBe(
      JSON.stringify(verdict.parts),
    );
  });

  it.each([
    ['a where that never holds', { where: 'a > 100' }, 'where', 'exercise "ex" (line 10): '],
    ['vars that cannot be read', { vars: 'a = 2 +' }, 'vars', 'exercise "ex" (line 10): '],
  ])('breaks every part for %s', (_, fields, code, start) => {
    const prepared = prepareVariantWith(make, exercise(fields), { bookId: 'b', variant: 0 });
    expect(prepared.drawError?.code).toBe(code);
    expect(prepared.drawError?.message.startsWith(start)).toBe(true);
    const verdict = checkSubmission(prepared, { p: '1', q: '2' });
    expect(verdict.status).toBe('grader-error');
    expect(verdict.parts.map((p) => [p.status, p.code, p.message])).toEqual([
      ['grader-error', undefined, prepared.drawError?.message],
      ['grader-error', undefined, prepared.drawError?.message],
    ]);
  });

  it('says why an exercise without answer parts cannot be checked here', () => {
    const none = (fields: Partial<ContentNode>) =>
      checkSubmission(prepareVariantWith(make, exercise({ children: [], ...fields }), { bookId: 'b', variant: 0 }), {})
        .parts;
    expect(none({})).toEqual([
      { part: 'code', status: 'grader-error', message: 'exercise "ex" (line 10) has no answer parts' },
    ]);
    expect(none({ grader: 'graders/g.py:grade' })[0].message).toBe(
      'exercise "ex" (line 10) is a code exercise: it is graded by its grader (SPEC 7.5), not by the answer checker',
    );
  });
});
