// Where a comment's anchor stands in a compiled chapter today: the plain text of content
// nodes that quotes are matched against, and the state of an anchor (its block, its section,
// its quoted words) after the chapter changed.
import type { ContentNode } from '../reader/package/content';
import { isNode } from '../reader/package/content';
import type { CompiledChapter } from './chapter';
import { labelledSections } from './sections';

const SILENT = new Set(['math', 'fenn:x', 'fenn:xmath', 'comment', 'mystComment', 'fenn:wrong']);
const NOT_CONTENT = new Set(['children', 'position', 'data']);

const normalise = (text: string) => text.normalize('NFC').replace(/\s+/g, ' ').trim();

function textOf(nodes: readonly unknown[], formulas: boolean, out: string[]): void {
  for (const node of nodes) {
    if (!isNode(node) || SILENT.has(node.type)) continue;
    if (node.type === 'inlineMath') {
      const tex = normalise(String(node.value ?? ''));
      if (formulas && tex !== '') out.push(`$${tex}$`);
      continue;
    }
    if ((node.type === 'text' || node.type === 'inlineCode') && typeof node.value === 'string') out.push(node.value);
    if (Array.isArray(node.children)) {
      textOf(node.children, formulas, out);
      out.push(' ');
    }
    for (const [key, value] of Object.entries(node)) {
      if (NOT_CONTENT.has(key)) continue;
      if (isNode(value) || (Array.isArray(value) && value.length > 0 && value.every(isNode))) {
        textOf(Array.isArray(value) ? value : [value], formulas, out);
        out.push(' ');
      }
    }
  }
}

/** The plain text of content nodes that quotes are matched against: NFC, blank runs as one space. */
export function quoteText(nodes: readonly ContentNode[], options: { formulas?: boolean } = {}): string {
  const out: string[] = [];
  textOf(nodes, options.formulas ?? true, out);
  return normalise(out.join(''));
}

/** Whether a quote is found in the nodes, with its formulas or, failing that, without them. */
export function quoteFound(nodes: readonly ContentNode[], quote: string): boolean {
  const wanted = normalise(quote);
  if (wanted !== '' && quoteText(nodes).includes(wanted)) return true;
  const bare = normalise(quote.replace(/\$[^$]*\$/g, ' '));
  return bare !== '' && quoteText(nodes, { formulas: false }).includes(bare);
}

/** Where an anchor points: a block id, a section label, quoted words. */
export interface Anchor {
  readonly block?: string;
  readonly section?: string;
  readonly quote?: string;
}

/** An anchor's state in the chapter as it is now, with the lines of its passage when known. */
export interface AnchorState {
  readonly state: 'chapter' | 'found' | 'text-changed' | 'orphaned';
  readonly line?: number;
  readonly endLine?: number;
}

function findBlock(nodes: readonly ContentNode[], id: string): ContentNode | undefined {
  for (const node of nodes) {
    if (node.id === id) return node;
    const inner =
      findBlock(Array.isArray(node.children) ? (node.children as ContentNode[]) : [], id) ??
      (isNode(node.predict) ? findBlock([node.predict], id) : undefined);
    if (inner) return inner;
  }
  return undefined;
}

/** The state of an anchor in a chapter (or in a chapter that no longer exists). */
export function anchorState(
  chapter: CompiledChapter | undefined,
  lastLine: number,
  anchor: Anchor | undefined,
): AnchorState {
  if (!anchor || (anchor.block === undefined && anchor.section === undefined && anchor.quote === undefined))
    return { state: 'chapter' };
  if (!chapter) return { state: anchor.block === undefined && anchor.section === undefined ? 'chapter' : 'orphaned' };
  let passage: readonly ContentNode[] = chapter.children;
  let line: number | undefined;
  let endLine: number | undefined;
  if (anchor.block !== undefined) {
    const node = findBlock(chapter.children, anchor.block);
    if (!node) return { state: 'orphaned' };
    passage = [node];
    line = node.position?.start?.line;
    endLine = node.position?.end?.line ?? line;
  } else if (anchor.section !== undefined) {
    const wanted = anchor.section.toLowerCase();
    const section = labelledSections(chapter, lastLine).find((s) => s.label.toLowerCase() === wanted);
    if (!section) return { state: 'orphaned' };
    passage = chapter.children.filter((n) => {
      const start = n.position?.start?.line;
      return start !== undefined && start >= section.line && start <= section.endLine;
    });
    line = section.line;
    endLine = section.endLine;
  }
  const state = anchor.quote === undefined || quoteFound(passage, anchor.quote) ? 'found' : 'text-changed';
  return { state, ...(line !== undefined ? { line } : {}), ...(endLine !== undefined ? { endLine } : {}) };
}
