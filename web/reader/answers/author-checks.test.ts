import { describe, expect, it } from 'vitest';
import type { ContentNode } from '../package/content';
import {
  authorChecksOfCheck,
  authorChecksOfExercise,
  prepareVariant,
  probeChecker,
  type Checker,
  type PartVerdict,
} from '.';

const answer = (fields: Partial<ContentNode> = {}): ContentNode => ({
  type: 'fenn:answer',
  id: 'a',
  answerType: 'number',
  expect: '5',
  mistakes: [],
  options: {},
  ...fields,
});

const exercise = (children: ContentNode[], fields: Partial<ContentNode> = {}): ContentNode => ({
  type: 'fenn:exercise',
  id: 'ex',
  variants: 1,
  children,
  ...fields,
});

const findings = (ex: ContentNode) => authorChecksOfExercise(ex, { bookId: 'book' });
const kinds = (ex: ContentNode) => findings(ex).map((f) => f.kind);

describe('author checks of an exercise', () => {
  it('finds nothing wrong with a sound exercise, and nothing in a code exercise', () => {
    expect(findings(exercise([answer({ mistakes: [{ code: 'half', value: '2.5' }] })]))).toEqual([]);
    expect(findings(exercise([answer({ expect: '1 +' })], { grader: 'graders/g.py:grade' }))).toEqual([]);
  });

  it('reports a mistake that equals expect only in the variants that draw 0, with a where fix', () => {
    const ex = exercise([answer({ expect: 'a', mistakes: [{ code: 'negated', value: '-a' }] })], {
      variants: 12,
      vars: 'a = randint(0, 2)',
    });
    const drawnA = (variant: number) => prepareVariant(ex, { bookId: 'book', variant }).drawn?.get('a');
    const zeros = Array.from({ length: 12 }, (_, v) => v).filter((v) => {
      const a = drawnA(v);
      return a?.kind === 'number' && a.value === 0;
    });
    expect(zeros.length).toBeGreaterThan(0);
    const found = findings(ex);
    expect(found.map((f) => [f.kind, f.variant])).toEqual(zeros.map((v) => ['mistake-collides', v]));
    expect(found[0]).toMatchObject({ exercise: 'ex', part: 'a', severity: 'error' });
    expect(found[0].message).toBe(
      `answer "a" in exercise "ex", variant ${zeros[0]} (a = 0): mistake "negated" equals expect within tolerance, so the two cannot be told apart. Fix: add a where condition that excludes such variants`,
    );
  });

  it('warns when the value a learner copies from the page is outside a tight tolerance', () => {
    const found = findings(exercise([answer({ expect: 'pi', tolerance: '0.00001%' })]));
    expect(found).toEqual([
      {
        exercise: 'ex',
        variant: 0,
        part: 'a',
        kind: 'display-rounding',
        severity: 'warning',
        message:
          'answer "a" in exercise "ex", variant 0: the expected value as {x} displays it, "3.142", is outside the tolerance (fail (wrong-value)), so a learner who copies a displayed value fails. Fix: widen the tolerance, or do not display the rounded value',
      },
    ]);
  });

  it('says when a numeral-only answer shows its value in a form that cannot be typed', () => {
    const [found] = findings(exercise([answer({ expect: '1.5e-7', options: { input: 'numeral' } })]));
    expect(found.kind).toBe('expect-text-fails');
    expect(found.message).toMatch(
      /^answer "a" in exercise "ex", variant 0: the expected value as displayed, "1\.5 × 10\^-7", cannot be read as an answer \(syntax: .*\)\. Fix: this answer takes only a plain numeral/,
    );
  });

  it.each([
    [
      'a mistake equal to an earlier one',
      answer({
        mistakes: [
          { code: 'first', value: '3' },
          { code: 'second', value: '1 + 2' },
        ],
      }),
      'mistake-shadowed',
      'answer "a" in exercise "ex", variant 0: mistake "second" is caught as "first", which is declared earlier and has the same value here. Fix: add a where condition that excludes such variants',
    ],
    [
      'an order mistake that is the right order',
      answer({
        answerType: 'order',
        expect: '',
        choices: [
          { id: 'x', label: 'X' },
          { id: 'y', label: 'Y' },
          { id: 'z', label: 'Z' },
        ],
        mistakes: [{ code: 'same', value: 'x, y, z' }],
      }),
      'mistake-collides',
      'answer "a" in exercise "ex", variant 0: mistake "same" is the right order, so the two cannot be told apart. Fix: remove the mistake, or correct it or :expect:',
    ],
    [
      'a marker left at the origin',
      answer({
        answerType: 'position',
        expect: '0',
        view: { kind: 'line', axes: [{ lo: '-5', hi: '5' }] },
      }),
      'blank-passes',
      'answer "a" in exercise "ex", variant 0: the marker left at the origin passes. Fix: change expect, or the view\'s default, so that no answer is given for free',
    ],
    [
      'a tiny expect',
      answer({ expect: '1e-12' }),
      'tiny-expect',
      'exercise "ex", variant 0: expect: is 1 × 10^-12, which is below the tolerance floor 1e-9 but not 0, so the relative tolerance cannot tell it from 0. Fix: if it should be 0, round it (e.g. round(..., 9)) or exclude the variant with where; if it is a small quantity, set an absolute tolerance',
    ],
    [
      'a direction mistake along expect',
      answer({ answerType: 'direction', expect: '(1, 2)', mistakes: [{ code: 'double', value: '(2, 4)' }] }),
      'mistake-collides',
      'answer "a" in exercise "ex", variant 0: mistake "double" lies along expect (it is a nonzero multiple of it, within the allowed angle), and a direction answer accepts every multiple, so the two cannot be told apart. Fix: remove the mistake: a direction answer cannot tell multiples of expect apart',
    ],
    [
      'a text mistake that differs only in case',
      answer({ answerType: 'text', expect: '"Paris"', mistakes: [{ code: 'lower', value: '"paris"' }] }),
      'mistake-collides',
      'answer "a" in exercise "ex", variant 0: mistake "lower" is the same text once case is ignored (:case: insensitive is the default), so the two cannot be told apart. Fix: set ":case: sensitive" if case matters here, or remove the mistake',
    ],
  ])('finds %s', (_, part, kind, message) => {
    const found = findings(exercise([part])).filter((f) => f.kind === kind);
    expect(found.map((f) => f.message)).toEqual([message]);
  });

  it('reports an answer broken for every variant once, without a variant', () => {
    const found = findings(exercise([answer({ expect: '(1, 2)' })], { variants: 3, vars: 'b = randint(1, 3)' }));
    expect(found).toHaveLength(1);
    expect(found[0]).toMatchObject({ kind: 'author-error', part: 'a' });
    expect(found[0]).not.toHaveProperty('variant');
    expect(found[0].message.startsWith('answer "a", expect: is a vector, but this is a number answer')).toBe(true);
  });

  it('reports an expression whose expect is undefined at the sample points as sampling-failed, for the variant', () => {
    const ex = exercise([answer({ answerType: 'expression', expect: 'sqrt(-1 - x^2)', options: { free: 'x' } })]);
    const [found] = findings(ex);
    expect(found).toMatchObject({ kind: 'sampling-failed', variant: 0, part: 'a' });
    expect(
      found.message.startsWith('exercise "ex", variant 0: answer "a", expect: expect has a real value at only 0'),
    ).toBe(true);
  });

  it('reports values that cannot be drawn: a where per variant, unreadable vars once', () => {
    const where = findings(exercise([answer()], { variants: 2, vars: 'b = randint(1, 3)', where: 'b > 5' }));
    expect(where.map((f) => [f.kind, f.variant, f.part])).toEqual([
      ['where', 0, undefined],
      ['where', 1, undefined],
    ]);
    expect(kinds(exercise([answer()], { variants: 3, vars: 'b = 1 +' }))).toEqual(['vars']);
  });

  it('finds a choice answer with only the right option sound', () => {
    const choices = [
      { id: 'p', label: 'P' },
      { id: 'q', label: 'Q' },
    ];
    expect(findings(exercise([answer({ answerType: 'choice', expect: 'q', choices })]))).toEqual([]);
  });
});

describe('probing one checker', () => {
  const place = { label: 'check "c"', exercise: 'c', variant: 0, drawsValues: false };
  const verdict = (status: PartVerdict['status'], code?: string, message?: string): PartVerdict => ({
    part: 'p',
    status,
    ...(code ? { code } : {}),
    ...(message ? { message } : {}),
  });
  /** A checker whose probes give the verdicts a test needs. */
  const fake = (probe: { expected: PartVerdict; mistake: PartVerdict; text?: PartVerdict }): Checker => ({
    spec: {} as Checker['spec'],
    id: 'p',
    answerType: 'expression',
    check: () => probe.text ?? verdict('pass'),
    preview: () => undefined,
    probes: {
      expected: () => probe.expected,
      expectedText: 'x + 1',
      mistakes: [{ code: 'dropped', verdict: () => probe.mistake, collision: () => undefined }],
      defaults: [],
      problems: () => [],
      expectedInput: 'x + 1',
      numeral: false,
    },
  });

  it.each([
    [
      { expected: verdict('fail', 'wrong-value', 'Not right.'), mistake: verdict('fail', 'dropped') },
      'expect-fails',
      'answer "p" in check "c": expect does not pass its own check: fail (wrong-value): Not right.',
    ],
    [
      { expected: verdict('pass'), mistake: verdict('fail', 'sign', 'Check the sign.') },
      'mistake-not-caught',
      'answer "p" in check "c": mistake "dropped" is not caught with its own code: fail (sign): Check the sign.',
    ],
    [
      { expected: verdict('pass'), mistake: verdict('grader-error', 'grader-crashed') },
      'author-error',
      'answer "p": mistake "dropped": grader-error',
    ],
    [
      {
        expected: verdict('pass'),
        mistake: verdict('fail', 'dropped'),
        text: verdict('grader-error', undefined, 'boom'),
      },
      'author-error',
      'boom',
    ],
  ])('finds %j', (probe, kind, message) => {
    expect(probeChecker(fake(probe), place).map((f) => [f.kind, f.message])).toEqual([[kind, message]]);
  });
});

describe('author checks of a self-check', () => {
  it('probes its own answer as variant 0 of its id', () => {
    const check: ContentNode = {
      type: 'fenn:check',
      id: 'c1',
      answerType: 'number',
      expect: '2',
      mistakes: [{ code: 'same', value: '4/2' }],
      options: {},
    };
    expect(authorChecksOfCheck(check, { bookId: 'book' })).toEqual([
      {
        exercise: 'c1',
        variant: 0,
        part: 'c1',
        kind: 'mistake-collides',
        severity: 'error',
        message:
          'answer "c1" in check "c1": mistake "same" equals expect within tolerance, so the two cannot be told apart. Fix: remove the mistake, or correct it or :expect:',
      },
    ]);
  });
});
