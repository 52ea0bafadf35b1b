import { describe, expect, it } from 'vitest';
import { wordsFor } from '../../i18n';
import type { ContentNode } from '../package/content';
import { bookBlocks } from '../session/blocks';
import { cellPredictionExplore, isCellPrediction } from './cell-prediction';
import { exploreScope, predictionLabel } from './explore-scope';
import { preparePrediction } from './prediction';

const explore = (fields: Record<string, unknown>, predict: Record<string, unknown>): ContentNode => ({
  type: 'fenn:explore',
  id: 'fig',
  params: [],
  model: [],
  view: { kind: 'plane', x: { lo: { value: -5 }, hi: { value: 5 } }, y: { lo: { value: -5 }, hi: { value: 5 } } },
  ...fields,
  predict: { type: 'fenn:predict', ...predict },
  children: [],
});

const number = (value: number, unit?: string) => ({ kind: 'number', value, ...(unit ? { unit } : {}) });
const line = (fractions: string) => ({ kind: 'line', axes: [{ lo: '0', hi: '2' }], fractions });

describe('the scope at the starting values', () => {
  it('binds parameters at their start, then the model and the steps', () => {
    const scope = exploreScope(
      explore(
        {
          params: [
            { name: 'k', value: number(2) },
            { name: 'v', value: { kind: 'vector', components: [1, 2] } },
            { name: 'm', value: { kind: 'choose', options: [number(3), number(4)] } },
          ],
          model: [
            { name: 'y', expr: 'k * m' },
            { name: 'total', expr: '0' },
          ],
          iterate: { step: [{ name: 'total', expr: 'total + y' }], repeat: '3' },
        },
        { answerType: 'number', expect: 'y' },
      ),
    );
    expect(scope.get('y')).toEqual({ kind: 'number', value: 6 });
    expect(scope.get('v')).toEqual({ kind: 'vector', items: [1, 2] });
    expect(scope.get('total')).toEqual({ kind: 'number', value: 18 });
  });

  it.each([
    [
      { params: [{ name: 'm', value: { kind: 'choose', options: [] } }] },
      'explore "fig" (line 4), params: m: choose() has no options',
    ],
    [{ model: [{ name: 'y', expr: '1 / 0' }] }, 'explore "fig" (line 4), model: y: has no real value'],
  ])('names the item that fails: %j', (fields, message) => {
    const node = explore({ ...fields, position: { start: { line: 4 } } }, { answerType: 'number', expect: '1' });
    expect(() => exploreScope(node)).toThrow(message);
  });
});

describe('preparing a prediction', () => {
  it('builds the part "predict" checked for variant 0 in the starting scope', () => {
    const prepared = preparePrediction(
      explore(
        { params: [{ name: 'k', value: number(2) }], model: [{ name: 'y', expr: '3 * k' }] },
        {
          answerType: 'number',
          expect: 'y',
          tolerance: '0.5',
        },
      ),
      { bookId: 'b' },
    );
    expect(prepared).toMatchObject({ exploreId: 'fig', answerType: 'number', choices: [] });
    expect(prepared.part.id).toBe('predict');
    expect(prepared.check('6.4').status).toBe('pass');
    expect(prepared.check('7').status).toBe('fail');
    expect(prepared.check('6 m').code).toBe('wrong-units');
    expect(prepared.preview('2 * 3')?.value).toBe('6');
  });

  it('places the marker of a position prediction, at the origin unless told', () => {
    const onPlane = (start?: string) =>
      preparePrediction(explore({}, { answerType: 'position', expect: '(1, 2)', ...(start ? { start } : {}) }), {
        bookId: 'b',
      });
    expect(onPlane().start).toEqual({ x: 0, y: 0 });
    expect(onPlane('(1, -1)').start).toEqual({ x: 1, y: -1 });
    const bad = onPlane('3');
    expect(bad.authorError?.message).toBe(
      'explore "fig", predict start: must be a point with two coordinates. Fix: write e.g. ":start: (1, 1)"',
    );
    expect(bad.check({ x: 1, y: 2 }).status).toBe('grader-error');
  });

  it.each([
    ['3/4 on a line in quarters', line('4'), '3/4', 'adult', '3/4', '\\frac{3}{4}'],
    ['5/4, mixed for young readers', line('4'), '5/4', 'child', '1 1/4', '1\\tfrac{1}{4}'],
    ['a whole tick stays a number', line('4'), '1', 'adult', '1', '1'],
  ])('shows %s', (_name, view, expect_, level, text, tex) => {
    const prepared = preparePrediction(explore({ view }, { answerType: 'position', expect: expect_ }), {
      bookId: 'b',
      words: wordsFor('en', level as 'adult'),
    });
    expect(prepared.expected).toMatchObject({ text, tex });
  });

  it('puts a simple fraction in front of a number that is not an exact decimal', () => {
    const third = preparePrediction(explore({}, { answerType: 'number', expect: '1/3' }), { bookId: 'b' });
    expect(third.expected?.text).toMatch(/^1\/3 \(0\.333/u);
    expect(third.expected?.value).toBeCloseTo(1 / 3, 12);
    const half = preparePrediction(explore({}, { answerType: 'number', expect: '0.5' }), { bookId: 'b' });
    expect(half.expected).toEqual({ text: '0.5', tex: '0.5' });
  });

  it('a model that fails at the start breaks the prediction instead of throwing', () => {
    const prepared = preparePrediction(
      explore({ model: [{ name: 'y', expr: '1 / 0' }] }, { answerType: 'number', expect: 'y' }),
      { bookId: 'b' },
    );
    expect(prepared.scope).toBeUndefined();
    expect(prepared.expected).toBeUndefined();
    expect(prepared.check('1')).toMatchObject({ status: 'grader-error' });
  });

  describe('on an explore whose model is Python', () => {
    // The race: time t from Python, and an item that needs it; the learner predicts 1500 m.
    const race = (computed?: Record<string, unknown>) =>
      explore(
        {
          params: [
            { name: 'd', value: number(400) },
            { name: 'v', value: number(5) },
          ],
          model: [{ name: 'per100', expr: 't / d * 100' }],
          python: { file: 'graders/models.py', function: 'race', names: ['t'], ...(computed ? { computed } : {}) },
        },
        { answerType: 'number', expect: 't * 1500 / d' },
      );
    const key = '[["d",400],["v",5]]';

    it.each<[string, Record<string, unknown> | undefined, string | undefined, number | undefined]>([
      [
        'the build worked t out: the prediction is checked',
        { [key]: { t: { kind: 'number', value: 80 } } },
        'pass',
        20,
      ],
      ['no table (a book built without Python): no expected value', undefined, 'grader-error', undefined],
      [
        'a table for other values is not the start',
        { '[["d",100],["v",5]]': { t: { kind: 'number', value: 20 } } },
        'grader-error',
        undefined,
      ],
      [
        'an entry with a value of the wrong kind counts as none',
        { [key]: { t: { kind: 'number', value: 'eighty' } } },
        'grader-error',
        undefined,
      ],
    ])('%s', (_name, computed, status, per100) => {
      const node = race(computed);
      const prepared = preparePrediction(node, { bookId: 'b' });
      expect(prepared.check('300').status).toBe(status);
      if (status === 'pass') expect(prepared.expected?.text).toBe('300');
      // Without the start's values the items that need them are left out, not an error.
      expect(exploreScope(node).get('per100')).toEqual(per100 === undefined ? undefined : number(per100));
    });

    it('an item that fails with the values there names itself', () => {
      const node = race({ [key]: { t: { kind: 'number', value: 80 } } });
      (node.model as unknown[]).push({ name: 'bad', expr: 't / 0' });
      expect(() => exploreScope(node)).toThrow('explore "fig", model: bad: has no real value');
    });
  });

  it('refuses an explore without a prediction', () => {
    const node = explore({}, {});
    delete node.predict;
    expect(() => preparePrediction(node, { bookId: 'b' })).toThrow('explore "fig" has no predict');
  });
});

describe('code cell predictions', () => {
  it('become explores of their own in the block index; one without an id is left out', () => {
    const cell: ContentNode = {
      type: 'fenn:cell',
      code: 'print(2 + 2)',
      predicts: [
        { type: 'fenn:predict', id: 'sum', answerType: 'number', expect: '4' },
        {
          type: 'fenn:predict',
          id: 'kind',
          answerType: 'choice',
          expect: 'int',
          choices: [{ id: 'int', label: 'int' }],
        },
        { type: 'fenn:predict', answerType: 'number', expect: '4' },
      ],
    };
    const blocks = bookBlocks([{ file: 'c', children: [cell] }]);
    expect([...blocks.explores.keys()]).toEqual(['sum', 'kind']);
    const sum = blocks.explores.get('sum') as ContentNode;
    expect(isCellPrediction(sum)).toBe(true);
    expect(predictionLabel(sum)).toBe('prediction "sum"');
    expect(preparePrediction(sum, { bookId: 'b' }).check('4').status).toBe('pass');
    expect(cellPredictionExplore({ type: 'fenn:predict' }).id).toBe('');
  });
});
