import { describe, expect, it } from 'vitest';
import type { ContentNode } from '../package/content';
import { authorChecksOfPrediction } from './prediction-checks';

const explore = (predict: Record<string, unknown>, fields: Record<string, unknown> = {}): ContentNode => ({
  type: 'fenn:explore',
  id: 'fig',
  params: [{ name: 'k', value: { kind: 'number', value: 2 } }],
  model: [],
  view: { kind: 'plane', x: { lo: { value: -5 }, hi: { value: 5 } }, y: { lo: { value: -5 }, hi: { value: 5 } } },
  predict: { type: 'fenn:predict', ...predict },
  children: [],
  ...fields,
});

const kinds = (node: ContentNode) => authorChecksOfPrediction(node, { bookId: 'b' }).map((f) => [f.kind, f.message]);

describe('author checks of predictions', () => {
  it('finds nothing wrong with a sound prediction', () => {
    expect(kinds(explore({ answerType: 'number', expect: 'k + 1' }))).toEqual([]);
    expect(kinds(explore({ answerType: 'position', expect: '(1, 2)', start: '(0, 1)' }))).toEqual([]);
  });

  it('reports a marker that starts on the answer as a prediction given for free', () => {
    expect(kinds(explore({ answerType: 'position', expect: '(1, k)', start: '(1, 2)' }))).toEqual([
      [
        'blank-passes',
        'predict in explore "fig": the marker left where it starts passes, so the prediction is given for free. Fix: change expect, the parameter defaults or :start:',
      ],
    ]);
  });

  it('reports a model that fails at the starting values once, as an author error', () => {
    const findings = authorChecksOfPrediction(
      explore({ answerType: 'number', expect: 'y' }, { model: [{ name: 'y', expr: '1 / 0' }] }),
      { bookId: 'b' },
    );
    expect(findings).toEqual([
      {
        exercise: 'fig',
        part: 'predict',
        kind: 'author-error',
        severity: 'error',
        message: 'explore "fig", model: y: has no real value (division by zero)',
      },
    ]);
  });

  it('warns when the expected value as shown does not pass its own tolerance', () => {
    const findings = kinds(explore({ answerType: 'number', expect: '1/3', tolerance: '0' }));
    expect(findings.map(([kind]) => kind)).toEqual(['display-rounding']);
    expect(findings[0][1]).toMatch(/^predict in explore "fig": the expected value as displayed, "/u);
  });
});
