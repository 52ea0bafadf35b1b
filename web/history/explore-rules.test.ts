import { describe, expect, it } from 'vitest';
import { checkFolder, SOUND_BOOK } from './check-fixtures';

const CHAPTER = SOUND_BOOK['chapters/01-speed.md'];
const BOOK = SOUND_BOOK['book.yml'].replace('required: [math@1]', 'required: [math@1, views@1]');

/** An explore after the sound chapter (its :::: on line 60), with the given option lines. */
const explore = (options: string) =>
  `${CHAPTER}\n::::{explore} walk\n${options}\n:view: plane(0..10, 0..10)\n\nMove the slider.\n::::\n`;

/** The findings of the rules under test, as rule, line, message and fix. */
async function findings(options: string) {
  const result = await checkFolder({ 'book.yml': BOOK, 'chapters/01-speed.md': explore(options) });
  return result.diagnostics
    .filter((d) => d.rule === 'explore-label' || d.rule.startsWith('iterate-'))
    .map((d) => [d.rule, d.severity, d.line, d.directive, d.message, d.fix]);
}

const LONG = 'the distance the walker has covered so far';

describe('explore labels', () => {
  it.each([
    [
      'a label over 40 characters',
      `:params: v = 4 in 1..8 as ${LONG}`,
      [
        'explore-label',
        'error',
        61,
        'explore walk',
        `:params: v has the label "${LONG}", 42 characters long; a label must fit beside a slider on a phone`,
        'shorten it to 40 characters or fewer, such as one or two words',
      ],
    ],
    [
      'math in a readout label',
      ':params: v = 4 in 1..8\n:readout: 2 * v as $d$',
      [
        'explore-label',
        'error',
        62,
        'explore walk',
        ':readout: 2 * v has the label "$d$", with math or braces in it; an as label is plain text',
        'write the label in words, such as as jump; without as the name is set as math',
      ],
    ],
    [
      'a readout labelled as a slider, in other letter case',
      ':params: v = 4 in 1..8 as Speed\n:readout: 2 * v as speed ',
      [
        'explore-label',
        'error',
        62,
        'explore walk',
        ':readout: 2 * v has the label "speed", which :params: v already has; two controls or readouts with one name cannot be told apart',
        'give each its own label',
      ],
    ],
  ])('%s', async (_, options, finding) => {
    expect(await findings(options)).toEqual([finding]);
  });

  it('counts code points, not UTF-16 units, and passes plain distinct labels', async () => {
    const forty = '🚶'.repeat(40);
    expect(await findings(`:params: v = 4 in 1..8 as ${forty}\n:readout: 2 * v as distance`)).toEqual([]);
  });
});

describe('iteration rules', () => {
  const stepped = (params: string, step: string) =>
    `:params: ${params}\n:model: x = 1; y = 0\n:step: ${step}\n:repeat: k\n:readout: x`;

  it.each([
    [
      'a step of a name that is no model item',
      stepped('k = 3 in 0..20 step 1', 'x = x * 2; z = x + 1'),
      [
        [
          'iterate-step',
          63,
          ':step: z has no starting value: "z" is not a model item',
          'give z its value at step 0 in :model: (z = ...); a step changes model items',
        ],
      ],
    ],
    [
      'an item assigned twice',
      stepped('k = 3 in 0..20 step 1', 'x = x * 2; x = x + 1'),
      [
        [
          'iterate-step',
          63,
          ':step: assigns x twice',
          'assign each item once per step; write the update in one expression',
        ],
      ],
    ],
    [
      'a repeat slider past a thousand steps',
      stepped('k = 3 in 0..5000 step 1', 'x = x * 2'),
      [
        [
          'iterate-repeat',
          64,
          ':repeat: k ranges over 0..5000, but an explore takes 0 to 1000 steps',
          'give k a range inside 0..1000',
        ],
      ],
    ],
    [
      'a repeat slider that stops between whole numbers',
      stepped('k = 3 in 0..20 step 0.5', 'x = x * 2'),
      [
        [
          'iterate-repeat',
          64,
          ':repeat: k is a slider that stops between whole numbers, but steps are counted whole',
          'write k = ... in 0..20 step 1',
        ],
      ],
    ],
  ])('%s', async (_, options, expected) => {
    const found = (await findings(options)).map(([rule, , line, , message, fix]) => [rule, line, message, fix]);
    expect(found).toEqual(expected);
  });

  it('passes a sound stepped explore', async () => {
    expect(await findings(stepped('k = 3 in 0..20 step 1', 'x = x * 2; y = y + x'))).toEqual([]);
  });
});
