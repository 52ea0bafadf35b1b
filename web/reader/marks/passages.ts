// The readable blocks of a chapter ("passages") and the anchors marks hold on to: a stable
// block id where the content has one, else the section, the place in it and the start of the text.
import type { MarkAnchor } from '../../records/types';
import { childNodes, isNode, type ContentNode } from '../package/content';
import { anchorId, texToText } from '../package/model';
import type { ChapterOutline } from '../pages/outlines';
import { joinFormula } from '../render/resolvers';

/** The kinds of passage. */
export type PassageKind =
  | 'exercise'
  | 'explore'
  | 'check'
  | 'gate'
  | 'cell'
  | 'paragraph'
  | 'heading'
  | 'list'
  | 'formula'
  | 'code'
  | 'table'
  | 'note'
  | 'key-idea'
  | 'quote'
  | 'rule'
  | 'figure';

/** One readable block of a chapter. */
export interface Passage {
  readonly index: number;
  readonly kind: PassageKind;
  readonly section: string;
  readonly paragraph: number;
  readonly quote: string;
  readonly longer: boolean;
  readonly shown?: string;
  readonly block?: string;
  readonly domId?: string;
  readonly number?: string;
  readonly node: ContentNode;
}

/** The longest quote a passage keeps, in code points. */
export const QUOTE_LENGTH = 80;

const KIND: Readonly<Record<string, PassageKind>> = {
  'fenn:exercise': 'exercise',
  'fenn:explore': 'explore',
  'fenn:check': 'check',
  'fenn:gate': 'gate',
  'fenn:cell': 'cell',
  paragraph: 'paragraph',
  heading: 'heading',
  list: 'list',
  definitionList: 'list',
  math: 'formula',
  code: 'code',
  table: 'table',
  blockquote: 'quote',
  thematicBreak: 'rule',
  container: 'figure',
  image: 'figure',
};
const FORMAT_BLOCKS = new Set(['exercise', 'explore', 'check', 'gate']);
const NO_PASSAGE = new Set([
  'html',
  'comment',
  'mystComment',
  'definition',
  'footnoteDefinition',
  'mystTarget',
  'text',
  'fenn:answer',
  'fenn:hint',
  'fenn:solution',
  'fenn:starter',
  'fenn:wrong',
  'fenn:predict',
]);
const SILENT = new Set([
  'footnoteReference',
  'footnoteDefinition',
  'fenn:answer',
  'fenn:hint',
  'fenn:solution',
  'fenn:starter',
  'fenn:wrong',
  'fenn:predict',
]);
const INLINE = new Set([
  'text',
  'emphasis',
  'strong',
  'delete',
  'underline',
  'subscript',
  'superscript',
  'smallcaps',
  'abbreviation',
  'inlineCode',
  'inlineMath',
  'break',
  'link',
  'image',
  'footnoteReference',
  'crossReference',
  'fenn:x',
  'fenn:xmath',
]);

function kindOf(node: ContentNode): PassageKind | undefined {
  if (node.type === 'admonition') return node.kind === 'important' ? 'key-idea' : 'note';
  return Object.hasOwn(KIND, node.type) ? KIND[node.type] : undefined;
}

/** The text a passage is quoted by; `shown` turns formulas into readable text. */
export function passageText(node: ContentNode, shown = false): string {
  if (SILENT.has(node.type)) return '';
  if (node.type === 'fenn:x') return typeof node.expr === 'string' ? node.expr : '';
  if (node.type === 'fenn:xmath') {
    const tex = joinFormula(node, (value) => passageText(value));
    return shown ? texToText(tex) : tex;
  }
  if (node.type === 'fenn:cell') return typeof node.code === 'string' ? node.code : '';
  if (node.type === 'image') return typeof node.alt === 'string' ? node.alt : '';
  if (typeof node.value === 'string')
    return shown && (node.type === 'inlineMath' || node.type === 'math') ? texToText(node.value) : node.value;
  const kids = childNodes(node).filter((c) => !SILENT.has(c.type));
  const joiner = kids.every((c) => INLINE.has(c.type)) ? '' : ' ';
  return kids.map((c) => passageText(c, shown)).join(joiner);
}

function normalise(text: string): { quote: string; longer: boolean } {
  const flat = text.normalize('NFC').replace(/\s+/g, ' ').trim();
  const points = [...flat];
  return { quote: points.slice(0, QUOTE_LENGTH).join(''), longer: points.length > QUOTE_LENGTH };
}

const cache = new WeakMap<ChapterOutline, readonly Passage[]>();

/** The passages of a chapter in document order (computed once per outline). */
export function passages(outline: ChapterOutline): readonly Passage[] {
  const hit = cache.get(outline);
  if (hit) return hit;
  const ids = outline.headingIds;
  const takenLabels = new Set([...ids.targetsTaken].map((t) => t.label));
  const out: Passage[] = [];
  let section = outline.titleId ?? '#start';
  let paragraph = 0;
  const visit = (nodes: readonly unknown[]) => {
    for (const node of nodes) {
      if (!isNode(node) || NO_PASSAGE.has(node.type)) continue;
      const kind = kindOf(node);
      if (!kind) {
        visit(childNodes(node));
        continue;
      }
      const domId = anchorId(node, ids);
      if (kind === 'heading' && (node.depth === 2 || node.depth === 3) && domId) {
        section = domId;
        paragraph = 0;
      }
      const plain = normalise(passageText(node));
      const shownText = normalise(passageText(node, true)).quote;
      const quote = plain.quote === '' ? `[${kind}]` : plain.quote;
      const block = FORMAT_BLOCKS.has(kind)
        ? typeof node.id === 'string' && node.id !== ''
          ? node.id
          : undefined
        : kind === 'heading' && domId && takenLabels.has(domId)
          ? domId
          : undefined;
      out.push({
        index: out.length,
        kind,
        section,
        paragraph: paragraph++,
        quote,
        longer: plain.longer,
        shown: shownText !== plain.quote && shownText !== '' ? shownText : undefined,
        block,
        domId,
        number: node.enumerator === undefined || node.enumerator === null ? undefined : String(node.enumerator),
        node,
      });
    }
  };
  visit(outline.chapter.children);
  cache.set(outline, out);
  return out;
}

/** The anchor a mark on this passage stores. */
export function anchorOf(passage: Passage): MarkAnchor {
  return passage.block !== undefined
    ? { block: passage.block, section: passage.section, quote: passage.quote }
    : { section: passage.section, paragraph: passage.paragraph, quote: passage.quote };
}

/** Whether two anchors name the same place. */
export function sameAnchor(a: MarkAnchor, b: MarkAnchor): boolean {
  if (a.block !== undefined || b.block !== undefined) return a.block === b.block;
  return a.section === b.section && a.paragraph === b.paragraph && a.quote === b.quote;
}
