import { describe, expect, it } from 'vitest';
import { checkFolder, SOUND_BOOK } from './check-fixtures';
import { messageNumber } from './prediction-rules';

/** The sound book with one explore appended to its chapter; the explore starts on the chapter's line 60. */
const withExplore = (lines: readonly string[]) => ({
  'book.yml': SOUND_BOOK['book.yml'].replace('required: [math@1]', 'required: [math@1, views@1]'),
  'chapters/01-speed.md': `${SOUND_BOOK['chapters/01-speed.md']}\n${lines.join('\n')}\n`,
});

/** An explore of a walker at speed v for t seconds, with the options given, and a number prediction. */
const walk = (options: readonly string[], text = 'A walker keeps her pace.', predict = [':expect: v * 5']) => [
  '::::{explore} walk',
  ':params: v = 4 in 1..8 step 0.5; t = 2 in 1..10 step 1',
  ':model: d = v * t',
  ':view: plane(0..40, 0..40)',
  ...options,
  '',
  text,
  '',
  ':::{predict} number',
  ...predict,
  'How far has she walked after 5 seconds?',
  ':::',
  '::::',
];

const rulesOf = async (lines: readonly string[]) =>
  (await checkFolder(withExplore(lines))).diagnostics
    .filter((d) => ['predict-answer-shown', 'print-reveals-prediction', 'print-value'].includes(d.rule))
    .map((d) => ({ rule: d.rule, severity: d.severity, line: d.line, message: d.message, fix: d.fix }));

const SHOWN_FIX =
  'change the defaults, the show items or the readouts so the start does not show the answer, or ask about another state';
const PRINT_FIX =
  'choose :print: states whose panels do not show the predicted answer (the solutions show it, after the chapter)';
const shown = (line: number, how: string, answer: string) => ({
  rule: 'predict-answer-shown',
  severity: 'warning',
  line,
  message: `before the learner commits a prediction, the explore shows its starting state, and it ${how}: the answer to the prediction (${answer}), so it is given away before the learner predicts`,
  fix: SHOWN_FIX,
});
const printed = (line: number, panel: string, how: string) => ({
  rule: 'print-reveals-prediction',
  severity: 'error',
  line,
  message: `print panel ${panel} ${how}, the answer to the prediction printed just above it; on paper the reader sees both at once, so the panel gives the answer away before the reader predicts`,
  fix: PRINT_FIX,
});

describe('prediction rules', () => {
  it.each([
    [
      'a start that shows nothing, and print panels that show other states',
      walk([':readout: d', ':print: t = [1, 3]']),
      [],
    ],
    [
      'a readout of the answer at the start, on screen and on the one printed panel',
      walk([':readout: d'], 'A walker keeps her pace.', [':expect: v * 2']),
      [printed(60, '1', 'reads d = 8'), shown(69, 'reads d = 8', '8')],
    ],
    [
      'a print panel set to the state asked about',
      walk([':readout: d', ':print: t = [1, 5]']),
      [printed(60, '2 (t = 5)', 'reads d = 20')],
    ],
    [
      "a value in the explore's own text",
      walk([], 'She has walked {x}`d` m so far.', [':expect: v * 2']),
      [shown(68, 'shows {x}`d` = 8 in its text', '8')],
    ],
    [
      'a readout within the tolerance',
      walk([':readout: d + 1.9'], '', [':expect: 9.81', ':tolerance: 1%']),
      [printed(60, '1', 'reads d + 1.9 = 9.9'), shown(69, 'reads d + 1.9 = 9.9', '9.81')],
    ],
    ['a readout outside the tolerance', walk([':readout: d + 2'], '', [':expect: 9.81', ':tolerance: 1%']), []],
    ['a number readout against an answer with a unit', walk([':readout: d'], '', [':expect: 8 m']), []],
    [
      'a handle that starts on the predicted point',
      [
        '::::{explore} arrow',
        ':params: a = vector(2, 3) drag',
        ':view: plane(-10..10, -10..10)',
        '',
        ':::{predict} position',
        ':expect: (2.1, 3)',
        'Where does the arrow end?',
        ':::',
        '::::',
      ],
      [shown(65, 'starts the handle of a at (2, 3)', '(2.1, 3)')],
    ],
    [
      'the last row of the table of steps',
      [
        '::::{explore} steps',
        ':params: v = 4 in 1..8 step 0.5; n = 10 in 1..30 step 1',
        ':model: d = 0',
        ':step: d = d + v',
        ':repeat: n',
        ':sequence: d',
        ':view: sequence',
        '',
        ':::{predict} number',
        ':expect: 40',
        'How far after 10 seconds?',
        ':::',
        '::::',
      ],
      [
        printed(60, '1', 'lists d = 40 at step 10 in its table'),
        shown(69, 'lists d = 40 at step 10 in its table', '40'),
      ],
    ],
  ])('%s', async (_, lines, expected) => {
    expect(await rulesOf(lines)).toEqual(expected);
  });

  /** An explore of a tortoise a quarter metre a second, drawn with the view and show items given. */
  const tortoise = (view: string, show: string, type = 'position', expect = '7/4') => [
    '::::{explore} tortoise',
    ':params: t = 2 in 0..12 step 1',
    ':model: d = t / 4',
    `:view: ${view}`,
    `:show: ${show}`,
    '',
    `:::{predict} ${type}`,
    `:expect: ${expect}`,
    'Where is the tortoise after 7 seconds?',
    ':::',
    '::::',
  ];

  it.each([
    ['a point at the start elsewhere on the line', tortoise('line(0..3)', 'point(d) as "tortoise"'), []],
    [
      'a point drawn at the predicted place',
      tortoise('line(0..3)', 'point(d); point(1.76) as "goal"'),
      [printed(60, '1', 'draws a point at 1.76'), shown(67, 'draws a point at 1.76', '1.75')],
    ],
    [
      "an interval's end within 1 % of the line",
      tortoise('line(0..3)', 'interval(0, 1.77)'),
      [printed(60, '1', "draws an interval's end at 1.77"), shown(67, "draws an interval's end at 1.77", '1.75')],
    ],
    ['an end 2 % of the line away', tortoise('line(0..3)', 'interval(0, 1.81)'), []],
    [
      "a number on a double line's lower line",
      tortoise('line(0..3, 0..12)', 'point(d); jump(0, 7, bottom) as "seven seconds"', 'number', '7'),
      [
        printed(60, '1', "draws a jump's end at 7 on its lower line"),
        shown(67, "draws a jump's end at 7 on its lower line", '7'),
      ],
    ],
    [
      'a tape part labelled with the number',
      tortoise('tape(0..3)', 'bar(d, 1.75)', 'number'),
      [printed(60, '1', 'labels a part 1.75'), shown(67, 'labels a part 1.75', '1.75')],
    ],
    ['a tape part labelled in words', tortoise('tape(0..3)', 'bar(d, 1.75 as "rest")', 'number'), []],
    [
      'a labelled point on the plane',
      tortoise('plane(0..10, 0..10)', 'point((d, 1)); point((1.75, 2)) as "P"', 'position', '(1.75, 2)'),
      [printed(60, '1', 'draws "P" at (1.75, 2)'), shown(67, 'draws "P" at (1.75, 2)', '(1.75, 2)')],
    ],
    [
      "a polygon's corner on the plane",
      tortoise('plane(0..10, 0..10)', 'polygon((0, 0), (4, 0), (4, 3))', 'position', '(4, 3.05)'),
      [
        printed(60, '1', 'draws a polygon corner at (4, 3)'),
        shown(67, 'draws a polygon corner at (4, 3)', '(4, 3.05)'),
      ],
    ],
  ])('a figure: %s', async (_, lines, expected) => {
    expect(await rulesOf(lines)).toEqual(expected);
  });

  it.each([
    [
      't = [1, 2, 30]',
      'print panel 3 sets "t" to 30, but that is outside the parameter\'s range, so the learner could never see this panel on screen',
    ],
    ['t = [1, (1, 2)]', 'print panel 2 sets "t" to (1, 2), but the parameter is a number and this is a vector'],
    ['t = [3 m]', 'print panel 1 sets "t" to 3 m, but its unit does not match the parameter\'s (no unit)'],
  ])('print value %s', async (print, message) => {
    expect(await rulesOf(walk([`:print: ${print}`]))).toEqual([
      {
        rule: 'print-value',
        severity: 'error',
        line: 64,
        message,
        fix: 'give "t" values like its default in :params:',
      },
    ]);
  });

  it.each([
    [40, '40'],
    [9.8123, '9.812'],
    [-0.5, '−0.5'],
    [1234567, '1235000'],
    [1.5e-7, '1.5 × 10^−7'],
    [6.02214e23, '6.022 × 10^23'],
  ])('messageNumber(%s)', (x, text) => {
    expect(messageNumber(x)).toBe(text);
  });
});
