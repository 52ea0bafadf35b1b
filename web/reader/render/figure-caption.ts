// The short name of an explore, for lists and labels: its figure number, else the first
// sentence of its first paragraph, kept short.
import type { Words } from '../../i18n/words';
import { childNodes, type ContentNode } from '../package/content';
import { texToText } from '../package/model';
import { joinFormula, type ValueResolver } from './resolvers';

/** The longest caption taken from the text. */
const CAPTION_MAX = 60;

function readable(node: ContentNode, resolver: ValueResolver | undefined): string {
  if (node.type === 'inlineMath' || node.type === 'math')
    return texToText(typeof node.value === 'string' ? node.value : '');
  if (node.type === 'fenn:x') {
    const expr = typeof node.expr === 'string' ? node.expr : '';
    const got = resolver?.(expr);
    return got?.ok ? texToText(got.tex) : expr;
  }
  if (node.type === 'fenn:xmath') {
    return texToText(
      joinFormula(node, (value) => {
        const expr = typeof value.expr === 'string' ? value.expr : '';
        const got = resolver?.(expr);
        return got?.ok ? got.tex : expr;
      }),
    );
  }
  if (typeof node.value === 'string') return node.value;
  return childNodes(node)
    .map((c) => readable(c, resolver))
    .join('');
}

/** The first sentence of a block's first paragraph, cut to 60 characters at a word, or "" when it has none. */
export function blockName(node: ContentNode, resolver?: ValueResolver): string {
  const paragraph = childNodes(node).find((c) => c.type === 'paragraph');
  const text = paragraph ? readable(paragraph, resolver).replace(/\s+/g, ' ').trim() : '';
  if (!text) return '';
  const end = /[.?!:](?= )/.exec(text);
  const sentence = end ? text.slice(0, end.index + 1) : text;
  const points = [...sentence];
  if (points.length <= CAPTION_MAX) return sentence;
  const head = points.slice(0, CAPTION_MAX).join('');
  const space = head.lastIndexOf(' ');
  const cut = space > 30 ? head.slice(0, space) : head;
  return `${cut.replace(/[\s,;:.]+$/u, '')}…`;
}

/** "Figure {number}", the explore's first sentence cut short, or "Explore". */
export function figureCaption(node: ContentNode, words: Words, resolver?: ValueResolver): string {
  if (node.enumerator !== undefined && node.enumerator !== null && node.enumerator !== '') {
    return words.t('figure.label', { number: String(node.enumerator) });
  }
  return blockName(node, resolver) || words.t('explore.tag');
}
