import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../../i18n/catalogues';
import type { ContentNode } from '../package/content';
import { figureCaption } from './figure-caption';

const explore = (children: ContentNode[], enumerator?: string): ContentNode => ({
  type: 'fenn:explore',
  id: 'e',
  enumerator,
  children,
});
const para = (...children: ContentNode[]): ContentNode => ({ type: 'paragraph', children });
const t = (value: string): ContentNode => ({ type: 'text', value });

describe('explore captions', () => {
  it.each([
    ['numbered', explore([para(t('Anything.'))], '4'), 'Figure 4'],
    ['first sentence', explore([para(t('Drag the ball. Then watch it fall.'))]), 'Drag the ball.'],
    ['a colon ends it too', explore([para(t('Try this: move the slider.'))]), 'Try this:'],
    [
      'formulas as text',
      explore([para(t('The area '), { type: 'inlineMath', value: '\\pi r^2' }, t(' grows fast. More.'))]),
      'The area π r² grows fast.',
    ],
    [
      'values through the resolver',
      explore([para(t('Start at '), { type: 'fenn:x', expr: 'h' }, t(' metres.'))]),
      'Start at 12 metres.',
    ],
    [
      'long sentence cut at a space',
      explore([para(t('A ball thrown upwards slows down, stops for a moment at the top, and falls back again'))]),
      'A ball thrown upwards slows down, stops for a moment at the…',
    ],
    ['no paragraph', explore([]), 'Explore'],
  ])('%s', (_name, node, caption) => {
    expect(
      figureCaption(node, DEFAULT_WORDS, (e) => (e === 'h' ? { tex: '12', ok: true } : { tex: '', ok: false })),
    ).toBe(caption);
  });
});
