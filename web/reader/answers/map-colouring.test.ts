import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../../i18n';
import type { ContentNode } from '../package/content';
import { authorChecksOfExercise, makeChecker, type AnswerInput, type CheckerContext, type FigureLayout } from '.';

const context: CheckerContext = { bookId: 'book', exerciseId: 'ex', variant: 0, words: DEFAULT_WORDS };

/** Three regions that all touch: A left, B top right, C bottom right. */
const triangle = { kind: 'map', rows: ['AB', 'AC'], colours: 3 };
/** Two regions side by side. */
const pair = { kind: 'map', rows: ['AB', 'AB'], colours: 3 };

const colouring = (fields: Partial<ContentNode> = {}): ContentNode => ({
  type: 'fenn:answer',
  id: 'm',
  answerType: 'vector',
  expect: '(1, 2, 3)',
  mistakes: [],
  options: { colouring: 'proper' },
  view: triangle,
  ...fields,
});

const verdictOf = (fields: Partial<ContentNode>, input: AnswerInput) => {
  const v = makeChecker(colouring(fields), context).check(input);
  return [v.status, v.code, v.message];
};

describe('map colouring answers', () => {
  it.each([
    ['expect itself', {}, '(1, 2, 3)', ['pass', undefined, undefined]],
    ['any proper colouring', {}, '3, 1, 2', ['pass', undefined, undefined]],
    [
      'the fewest colours, another way round',
      { options: { colouring: 'fewest' } },
      { components: ['3', '1', '2'] },
      ['pass', undefined, undefined],
    ],
    [
      'neighbours alike',
      {},
      '(1, 2, 2)',
      ['fail', 'neighbours-share', 'B and C touch, so they need different colours.'],
    ],
    [
      'regions left blank',
      {},
      '(1, 0, 0)',
      ['fail', 'uncoloured', 'Regions B and C have no colour yet. Give every region a colour.'],
    ],
    [
      'one region left blank',
      {},
      '(0, 1, 2)',
      ['fail', 'uncoloured', 'Region A has no colour yet. Give every region a colour.'],
    ],
    ['a colour past the palette', {}, '(1, 2, 4)', ['fail', 'wrong-value', 'Not right yet. Check each component.']],
    [
      'a declared mistake',
      { mistakes: [{ code: 'b-like-c', value: '(1, 2, 2)' }] },
      '(1, 2, 2)',
      ['fail', 'b-like-c', undefined],
    ],
    [
      'two other colours where two are the fewest',
      { view: pair, expect: '(1, 2)', options: { colouring: 'fewest' } },
      '(1, 3)',
      ['pass', undefined, undefined],
    ],
    [
      'too few components',
      {},
      '(1, 2)',
      ['fail', 'syntax', 'Enter a vector with 3 components, written like (x, y, z).'],
    ],
  ])('%s', (_, fields, input, verdict) => {
    const got = verdictOf(fields, input);
    if (verdict[1] === 'syntax') expect(got.slice(0, 2)).toEqual(verdict.slice(0, 2));
    else expect(got).toEqual(verdict);
  });

  it('refuses a third colour where two would do', () => {
    const triangleFree = { kind: 'map', rows: ['ABA'], colours: 3 };
    expect(verdictOf({ view: triangleFree, expect: '(1, 2)', options: { colouring: 'fewest' } }, '(1, 2)')[0]).toBe(
      'pass',
    );
    const threeRegions = { kind: 'map', rows: ['ABC'], colours: 3 };
    expect(
      verdictOf({ view: threeRegions, expect: '(1, 2, 1)', options: { colouring: 'fewest' } }, '(1, 2, 3)'),
    ).toEqual([
      'fail',
      'too-many-colours',
      'No neighbours share a colour, but this uses 3 colours. It can be done with fewer.',
    ]);
  });

  it('is no answer type of its own', () => {
    expect(makeChecker(colouring({ answerType: 'colouring' }), context).authorError?.message).toContain(
      'answer type "colouring" is not known to this engine',
    );
  });

  it('draws its map with the figure layout', () => {
    const layout = makeChecker(colouring(), context).layout as FigureLayout;
    expect(layout.figure).toMatchObject({ kind: 'map', regions: ['A', 'B', 'C'], colours: 3 });
  });

  it.each([
    [
      'an unknown rule',
      { options: { colouring: 'nice' } },
      'colouring: "nice" is not a colouring rule. Fix: use one of: proper, fewest',
    ],
    [
      'an expect the rule refuses',
      { expect: '(1, 2, 2)' },
      'expect: is not a colouring that ":colouring: proper" accepts: B and C touch and share colour 2. Fix: give expect one colouring the rule accepts: every region a colour from 1 to 3, no two neighbours alike',
    ],
    ['an expect with blank regions', { expect: '(0, 0, 1)' }, 'accepts: A and B have no colour (0)'],
    [
      'an expect past the palette',
      { expect: '(1, 2, 5)' },
      'accepts: it holds a value that is not a colour from 0 to 3',
    ],
    [
      'an expect of the wrong length',
      { expect: '(1, 2)' },
      'expect: has 2 entries, but the map has 3 regions (A, B, C)',
    ],
    [
      'colouring off a map',
      { view: { kind: 'grid', args: ['1', '3'] } },
      'colouring: applies only to a vector answer on a map view',
    ],
  ])('is broken by %s', (_, fields, message) => {
    expect(makeChecker(colouring(fields), context).authorError?.message).toContain(message);
  });

  it('tells the author when a declared mistake is a colouring the rule accepts', () => {
    const exercise: ContentNode = {
      type: 'fenn:exercise',
      id: 'ex',
      children: [colouring({ mistakes: [{ code: 'other', value: '(2, 1, 3)' }] })],
    };
    expect(authorChecksOfExercise(exercise, { bookId: 'book' }).map((f) => f.message)).toEqual([
      'answer "m" in exercise "ex", variant 0: mistake "other" is a colouring ":colouring: proper" accepts too, so the two cannot be told apart. Fix: declare only colourings the rule refuses (a region left blank, neighbours alike), or remove :colouring: so that only expect passes',
    ]);
  });
});
