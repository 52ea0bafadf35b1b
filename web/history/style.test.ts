import { describe, expect, it } from 'vitest';
import { isChildAudience, sentences, styleCheck, styleFix, wordCount } from './style';

const words = (n: number, word = 'word') => Array.from({ length: n }, () => word).join(' ');
/** Prose of n words in sentences of ten. */
const prose = (n: number) => Array.from({ length: n / 10 }, () => `Word ${words(9)}.`).join(' ');
/** The issues of a chapter that has a prediction up front, so only what the lines add shows. */
const issues = (lines: string[], options = {}) =>
  styleCheck([':::{predict} number', ':expect: 1', ':::', ...lines].join('\n'), options).issues.map((i) => [
    i.severity,
    i.kind,
    i.line,
    i.message,
  ]);

describe('style check', () => {
  it('counts formulas, roles and code as one word each, and splits sentences', () => {
    expect(wordCount('Take $a + b$ and {x}`c d` with `e f` then $$g h$$ now')).toBe(9);
    expect(sentences('One two. three four? Five! Six[^1]. $a. B$ end')).toEqual([
      'One two. three four?',
      'Five!',
      'Six.',
      'W end',
    ]);
  });

  it('caps sentences by audience and language', () => {
    expect(issues([`${words(31)}.`])).toEqual([
      ['error', 'style-sentence-length', 4, `sentence of 31 words (cap 30): ${`${words(31)}.`.slice(0, 70)}`],
    ]);
    expect(issues([`${words(30)}.`])).toEqual([]);
    expect(issues([`${words(25)}.`], { lang: 'uk' })[0]).toEqual([
      'error',
      'style-sentence-length',
      4,
      expect.stringContaining('sentence of 25 words (cap 24)'),
    ]);
    expect(issues([`${words(21)}.`], { child: true })[0][3]).toContain('(cap 20)');
    expect(issues([`${words(17)}.`], { child: true, lang: 'ru' })[0][3]).toContain('(cap 16)');
    expect([isChildAudience('teen'), isChildAudience('young'), isChildAudience('adult')]).toEqual([true, true, false]);
  });

  it('warns about long prose paragraphs only', () => {
    const long = Array.from({ length: 11 }, () => `Word ${words(9)}.`);
    expect(issues(long)).toEqual([['warning', 'style-paragraph-length', 4, 'paragraph of 110 words (cap 100)']]);
    expect(issues(['::::{exercise} e', ...long, '::::'])).toEqual([]);
  });

  const phrases: [string, string[], unknown[]][] = [
    ['capital at a sentence start', ['Clearly this holds.'], [['error', 'style-banned-phrase', 4, "banned 'clearly'"]]],
    ['inside a longer word', ['This is unclearly put.'], []],
    ['after an apostrophe', ["The word 'great' has a quote."], []],
    [
      'great with an exclamation',
      ['That is great!'],
      [
        ['error', 'style-banned-phrase', 4, "banned 'great'"],
        ['error', 'style-exclamation', 4, 'exclamation mark outside code and math'],
      ],
    ],
    ['no magic here', ['There is no magic here.'], []],
    [
      'typographic apostrophe',
      ['Don\u2019t worry about it.'],
      [['error', 'style-banned-phrase', 4, "banned 'don't worry'"]],
    ],
    ['rather than', ['Add rather than take away.'], []],
    ['rather alone', ['It is rather long.'], [['warning', 'style-warned-phrase', 4, "intensifier: 'rather'"]]],
    [
      'just before a word',
      ['Just add them.'],
      [['warning', 'style-warned-phrase', 4, "just/simply before a verb: 'just add'"]],
    ],
    [
      'first match of a group',
      ['It is simple and easy.'],
      [['warning', 'style-warned-phrase', 4, "easy/simple as a label: 'simple'"]],
    ],
    [
      'first person',
      ['I think my sum is right.'],
      [['error', 'style-first-person', 4, "first person or 'the authors'/'the machine' in prose"]],
    ],
    ['first person in a quotation', ['She said "I am here" and left.'], []],
    ['first person in a hint', [':::{hint}', 'Check my sum.', ':::'], []],
    ['exclamation in math and code', ['We have $n!$ and `a != b` and ![pic](p.png) here.'], []],
    [
      'screen word',
      ['Drag the point.'],
      [['warning', 'style-screen-word', 4, "screen word outside a prediction prompt: 'drag'"]],
    ],
    [
      'screen word by prefix',
      ['Натисніть кнопку.'],
      [['warning', 'style-screen-word', 4, "screen word outside a prediction prompt: 'натисніть'"]],
    ],
    ['screen word in a prediction', [':::{predict} number', 'Drag the slider.', ':::'], []],
    [
      'filler in a hint',
      [':::{hint}', 'Careful, you forgot the sign.', ':::'],
      [
        ['warning', 'style-warned-phrase', 5, "filler or scolding in a hint: 'careful'"],
        ['warning', 'style-warned-phrase', 5, "filler or scolding in a hint: 'you forgot'"],
      ],
    ],
    ['code fence', ['```python', 'print("hi!")!!', '# clearly', '```'], []],
    ['code directive', [':::{cell} python', 'print("wow!")', ':::'], []],
  ];
  it.each(phrases)('%s', (_name, lines, expected) => {
    expect(issues(lines)).toEqual(expected);
  });

  it('warns about a long run of prose and restarts it at each interactive block', () => {
    const para = (n: number) => [prose(n), ''];
    const lines = [
      ...para(90),
      ...para(90),
      ...para(90),
      ...para(90),
      ...para(90),
      ':::{check} number',
      ':id: c',
      ':expect: 1',
      ':::',
      ...para(90),
      ...para(90),
    ];
    expect(issues(lines)).toEqual([
      [
        'warning',
        'prose-run-length',
        1,
        'lines 1-12: 450 words of prose with no check, predict, exercise, cell or explore (aim for 400; warned past 440)',
      ],
    ]);
    expect(styleCheck(lines.join('\n'), { front: true }).issues.map((i) => i.kind)).toEqual([]);
  });

  it('asks for an early prediction, except in front matter', () => {
    const text = `${prose(250)}\n\n${prose(260)}\n\n:::{predict} number\n:::`;
    expect(styleCheck(text).issues.map((i) => [i.kind, i.message])).toEqual([
      [
        'prose-run-length',
        'lines 1-3: 510 words of prose with no check, predict, exercise, cell or explore (aim for 400; warned past 440)',
      ],
      ['style-paragraph-length', 'paragraph of 250 words (cap 100)'],
      ['style-paragraph-length', 'paragraph of 260 words (cap 100)'],
      ['predict-late', 'first predict after 510 words of prose (cap 500)'],
    ]);
    expect(styleCheck('Short.').issues.map((i) => [i.kind, i.line, i.message])).toEqual([
      ['chapter-without-predict', undefined, 'no predict in the chapter'],
    ]);
    expect(styleCheck('Short.', { front: true }).issues).toEqual([]);
  });

  it('checks mistake hints, declared mistakes and answer labels of exercises', () => {
    const lines = [
      '::::{exercise} e-1',
      ':concepts: c',
      ':::{answer} number',
      ':mistakes: halved = x / 2; doubled = 2 * x',
      ':::',
      ':::{answer} number',
      ':label: ',
      ':::',
      ':::{hint} halved',
      'One. Two. Three.',
      ':::',
      '::::',
    ];
    expect(issues(lines)).toEqual([
      ['error', 'hint-sentences', 12, "mistake hint 'halved' has 3 sentences (two allowed)"],
      ['warning', 'mistake-without-hint', 4, "exercise e-1: declared mistake 'doubled' has no hint"],
      [
        'warning',
        'answer-without-label',
        4,
        'exercise e-1: 2 of its 2 answer parts have no :label:, so their fields read "Answer 1", "Answer 2"',
      ],
    ]);
  });

  it('leaves reprinted text alone but not its important boxes', () => {
    const text = [
      'Clearly reprinted.',
      '',
      ':::{important}',
      'Clearly ours.',
      ':::',
      '',
      '::::{exercise} e',
      ':reprint: true',
      'Obviously old.',
      '::::',
    ].join('\n');
    expect(styleCheck(text, { reprint: true }).issues.map((i) => [i.kind, i.line])).toEqual([
      ['style-banned-phrase', 4],
    ]);
  });

  it('gives fixes by kind', () => {
    expect(styleFix('hint-sentences')).toBe(
      'keep a mistake hint to two sentences: what the move computed, then the next action (STYLE 4)',
    );
    expect(styleFix('predict-late')).toBe('see docs/STYLE.md');
  });
});
