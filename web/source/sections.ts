// The labelled and unlabelled sections of a compiled chapter, its blocks with ids, and the
// source text of a labelled section: what the editorial files and checks point at.
import type { ContentNode } from '../reader/package/content';
import { childNodes, isNode } from '../reader/package/content';
import type { CompiledChapter } from './chapter';

/** A heading that a target labels, with the lines it spans. */
export interface LabelledSection {
  readonly label: string;
  readonly title: string;
  readonly depth: number;
  readonly line: number;
  readonly endLine: number;
}

const startLine = (node: ContentNode): number | undefined => node.position?.start?.line;
const isComment = (node: ContentNode) => node.type === 'comment' || node.type === 'mystComment';

/** The plain text of a heading, blank runs collapsed. */
function headingText(node: ContentNode): string {
  const parts: string[] = [];
  const visit = (n: ContentNode) => {
    if ((n.type === 'text' || n.type === 'inlineCode') && typeof n.value === 'string') parts.push(n.value);
    else if (n.type !== 'math' && n.type !== 'code') for (const c of childNodes(n)) visit(c);
  };
  for (const c of childNodes(node)) visit(c);
  return parts.join('').replace(/\s+/g, ' ').trim();
}
export { headingText };

/** Sections introduced by a "(label)=" target right before their heading (comments between allowed). */
export function labelledSections(chapter: CompiledChapter, lastLine: number): LabelledSection[] {
  const found: { section: Omit<LabelledSection, 'endLine'>; heading: number }[] = [];
  const headings: { depth: number; line: number }[] = [];
  let target: { label: string; line?: number } | undefined;
  for (const node of chapter.children) {
    if (node.type === 'mystTarget' && typeof node.label === 'string') {
      target = { label: node.label, line: startLine(node) };
    } else if (node.type === 'heading') {
      const depth = Number(node.depth);
      const line = startLine(node) ?? 0;
      if (target) {
        found.push({
          section: { label: target.label, title: headingText(node), depth, line: target.line ?? line },
          heading: headings.length,
        });
        target = undefined;
      }
      headings.push({ depth, line });
    } else if (!isComment(node)) {
      target = undefined;
    }
  }
  return found.map(({ section, heading }) => {
    const next = headings.slice(heading + 1).find((h) => h.depth <= section.depth);
    return { ...section, endLine: next ? next.line - 1 : lastLine };
  });
}

/** Level-2 headings not introduced by a target, with their place among all level-2 headings. */
export function unlabelledSections(chapter: CompiledChapter): { title: string; line: number; ordinal: number }[] {
  const out: { title: string; line: number; ordinal: number }[] = [];
  let ordinal = 0;
  let targeted = false;
  for (const node of chapter.children) {
    if (node.type === 'mystTarget') targeted = true;
    else if (node.type === 'heading') {
      if (Number(node.depth) === 2) {
        if (!targeted) out.push({ title: headingText(node), line: startLine(node) ?? 0, ordinal });
        ordinal += 1;
      }
      targeted = false;
    } else if (!isComment(node)) targeted = false;
  }
  return out;
}

const BLOCK_KINDS: Record<string, string> = {
  'fenn:exercise': 'exercise',
  'fenn:check': 'check',
  'fenn:explore': 'explore',
  'fenn:gate': 'gate',
  'fenn:predict': 'prediction',
};

/** Every exercise, check, explore, gate and prediction with an id and a place, in document order. */
export function blockIds(chapter: CompiledChapter): { id: string; kind: string; line: number; endLine: number }[] {
  const out: { id: string; kind: string; line: number; endLine: number }[] = [];
  const visit = (node: ContentNode) => {
    const kind = BLOCK_KINDS[node.type];
    const line = startLine(node);
    if (kind !== undefined && typeof node.id === 'string' && line !== undefined) {
      out.push({ id: node.id, kind, line, endLine: node.position?.end?.line ?? line });
    }
    for (const child of childNodes(node)) visit(child);
    if (node.type === 'fenn:explore' && isNode(node.predict)) visit(node.predict);
  };
  for (const node of chapter.children) visit(node);
  return out;
}

const TARGET_LINE = /^\((.*)\)=$/;
const HEADING = /^(#{1,6})[ \t]/;
const FENCE = /^(```|~~~)/;

/** The source text of the section a label introduces, or undefined when no line carries the label. */
export function sectionSource(text: string, label: string): string | undefined {
  const lines = text.split(/\r?\n/);
  const wanted = label.trim().toLowerCase();
  const at = lines.findIndex((line) => {
    const m = TARGET_LINE.exec(line.trim());
    return m !== null && m[1].trim().toLowerCase() === wanted;
  });
  if (at < 0) return undefined;
  const kept: string[] = [];
  let level: number | undefined;
  let fenced = false;
  for (const line of lines.slice(at + 1)) {
    if (FENCE.test(line)) fenced = !fenced;
    else if (!fenced) {
      const heading = HEADING.exec(line);
      if (heading) {
        if (level === undefined) level = heading[1].length;
        else if (heading[1].length <= level) break;
      }
    }
    kept.push(line.trimEnd());
  }
  while (kept.length > 0 && (kept[kept.length - 1].trim() === '' || TARGET_LINE.test(kept[kept.length - 1].trim())))
    kept.pop();
  return kept.join('\n').trim();
}
