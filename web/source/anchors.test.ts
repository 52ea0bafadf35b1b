import { describe, expect, it } from 'vitest';
import type { ContentNode } from '../reader/package/content';
import { anchorState, quoteFound, quoteText } from './anchors';
import { compileChapter } from './chapter';

const chapter = compileChapter(
  [
    '(speed)=',
    '# Speed',
    '',
    'The  speed is $v = d / t$, shown    here.',
    '',
    '::::{exercise} e-1',
    ':concepts: speed',
    '',
    'A runner covers 100 m.',
    '',
    ':::{answer} number',
    ':id: a',
    ':expect: 5',
    ':::',
    ':::{solution}',
    'Divide.',
    ':::',
    '::::',
    '',
    '(other)=',
    '## Other',
    '',
    'Elsewhere.',
  ].join('\n'),
  'chapters/01-speed.md',
).chapter;

describe('quoteText', () => {
  it('keeps inline formulas between dollars, drops display maths and comments, and normalises blanks', () => {
    const nodes: ContentNode[] = [
      {
        type: 'paragraph',
        children: [
          { type: 'text', value: 'A\u0065\u0301  b ' },
          { type: 'inlineMath', value: ' x +  1 ' },
          { type: 'comment', value: 'no' },
        ],
      },
      { type: 'math', value: 'y = 2' },
      { type: 'fenn:exercise', children: [], caption: [{ type: 'text', value: 'cap' }] },
    ];
    expect(quoteText(nodes)).toBe('A\u00e9 b $x + 1$ cap');
    expect(quoteText(nodes, { formulas: false })).toBe('A\u00e9 b cap');
  });
});

describe('anchorState', () => {
  it.each([
    ['no anchor', undefined, { state: 'chapter' }],
    ['a quote in a chapter that no longer exists', { quote: 'x' }, { state: 'chapter' }, 'gone'],
    ['a block in a chapter that no longer exists', { block: 'e-1' }, { state: 'orphaned' }, 'gone'],
    ['a block id that no longer exists', { block: 'e-9' }, { state: 'orphaned' }],
    ['a block with its quote', { block: 'e-1', quote: 'covers  100 m' }, { state: 'found', line: 6, endLine: 18 }],
    [
      'a section, label case aside, whose words changed',
      { section: 'SPEED', quote: 'The velocity' },
      { state: 'text-changed', line: 1, endLine: 23 },
    ],
    [
      'a quote found through its words when the formula changed',
      { quote: 'speed is $v = s/t$, shown here' },
      { state: 'found' },
    ],
  ] as const)('%s', (_name, anchor, expected, gone?: string) => {
    expect(anchorState(gone ? undefined : chapter, 23, anchor)).toEqual(expected);
  });

  it('does not find an empty quote', () => {
    expect(quoteFound(chapter.children, '  $x$ ')).toBe(false);
  });
});
