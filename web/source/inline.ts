// Tidying of standard nodes during lowering: values inside formulas, bracketed value
// tuples in running text, figure captions and legends, and list looseness read from the
// source lines rather than the parser's guess.
import type { ContentNode } from '../reader/package/content';
import { childNodes } from '../reader/package/content';

/** One "{x}`...`" role in a formula's TeX. */
const MATH_ROLE = /\{x\}`([^`]*)`/g;

/** Whether a formula still holds an opened role after the complete ones are taken out. */
export function hasUnclosedRole(tex: string): boolean {
  return tex.replace(MATH_ROLE, '').includes('{x}`');
}

/** Whether a formula holds any complete role. */
export function hasMathRoles(tex: string): boolean {
  return new RegExp(MATH_ROLE.source).test(tex);
}

/** Cuts a formula at its roles: the TeX pieces around them and each role's trimmed expression. */
export function splitMathRoles(tex: string): { tex: string[]; exprs: string[] } {
  const pieces: string[] = [];
  const exprs: string[] = [];
  let from = 0;
  for (const match of tex.matchAll(MATH_ROLE)) {
    pieces.push(tex.slice(from, match.index));
    exprs.push(match[1].trim());
    from = match.index! + match[0].length;
  }
  pieces.push(tex.slice(from));
  return { tex: pieces, exprs };
}

const CLOSERS: Record<string, string> = { '(': ')', '[': ']' };
const isValue = (node: ContentNode | undefined) => node?.type === 'fenn:x';
const isText = (node: ContentNode | undefined): node is ContentNode & { value: string } =>
  node?.type === 'text' && typeof node.value === 'string';

/**
 * Turns "( value, value, ... )" in running text into one inline formula holding the values,
 * so that a point or a vector of computed values reads as one bracketed whole.
 */
export function mergeValueTuples(children: readonly ContentNode[]): ContentNode[] {
  const out: ContentNode[] = [];
  let i = 0;
  while (i < children.length) {
    const node = children[i];
    const run = isText(node) ? tupleRun(children, i) : undefined;
    if (!run) {
      out.push(node);
      i++;
      continue;
    }
    const value = String(node.value);
    const opener = value.slice(-1);
    const before = value.slice(0, -1);
    if (before !== '') out.push({ ...node, value: before });
    const values = run.values;
    out.push({
      type: 'fenn:xmath',
      display: false,
      tex: [
        opener === '(' ? '\\left(' : '\\left[',
        ...values.slice(1).map(() => ', '),
        opener === '(' ? '\\right)' : '\\right]',
      ],
      children: values,
      ...(values[0].position ? { position: values[0].position } : {}),
    });
    const after = children[run.end] as ContentNode & { value: string };
    const rest = after.value.slice(1);
    if (rest !== '') out.push({ ...after, value: rest });
    i = run.end + 1;
  }
  return out;
}

function tupleRun(children: readonly ContentNode[], at: number): { values: ContentNode[]; end: number } | undefined {
  const text = String(children[at].value);
  const opener = text.slice(-1);
  if (opener !== '(' && opener !== '[') return undefined;
  const previous = text.slice(-2, -1);
  if (previous !== '' && /[\p{L}\p{N}]/u.test(previous)) return undefined;
  const values: ContentNode[] = [];
  let j = at + 1;
  while (isValue(children[j])) {
    values.push(children[j]);
    const next = children[j + 1];
    if (isText(next) && /^,\s*$/.test(next.value) && isValue(children[j + 2])) {
      j += 2;
      continue;
    }
    if (values.length >= 2 && isText(next) && next.value.startsWith(CLOSERS[opener])) return { values, end: j + 1 };
    return undefined;
  }
  return undefined;
}

const onlyImages = (node: ContentNode) =>
  childNodes(node).every(
    (child) => child.type === 'image' || (child.type === 'text' && String(child.value ?? '').trim() === ''),
  );

/** A figure's children with its first real paragraph as the caption and what follows as its legend. */
export function figureParts(children: readonly ContentNode[]): ContentNode[] {
  if (children.some((c) => c.type === 'caption' || c.type === 'legend')) return [...children];
  const at = children.findIndex((c) => c.type === 'paragraph' && !onlyImages(c));
  if (at === -1) return [...children];
  const paragraph = children[at];
  const caption: ContentNode = {
    type: 'caption',
    children: [paragraph],
    ...(paragraph.position ? { position: paragraph.position } : {}),
  };
  const after = children.slice(at + 1);
  return [...children.slice(0, at), caption, ...(after.length > 0 ? [{ type: 'legend', children: after }] : [])];
}

const startOf = (node: ContentNode) => node.position?.start?.line;
const blankBefore = (lines: readonly string[], line: number | undefined) =>
  line !== undefined && line >= 2 && (lines[line - 2] ?? '').trim() === '';

/** Whether a list is loose: an item, or a later block of an item, follows a blank source line. */
export function listSpread(list: ContentNode, lines: readonly string[]): boolean {
  const items = childNodes(list);
  return items.some(
    (item, index) =>
      (index > 0 && blankBefore(lines, startOf(item))) ||
      childNodes(item).some((child, k) => k > 0 && child.type !== 'list' && blankBefore(lines, startOf(child))),
  );
}
