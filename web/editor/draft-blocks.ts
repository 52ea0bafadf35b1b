// A draft's top-level blocks told apart from the draft before it: a block that reads the same as one
// before is handed back as that very object, so the live page redraws only the blocks an edit
// touched. Typing in a long chapter then costs the page one block, not the whole chapter.
import type { ContentNode } from '../reader/package/content';

/** A draft's blocks as a patch on the blocks before: an index of a block before, or a new block. */
export type BlockPatch = readonly (number | ContentNode)[];

/** A patch and the signatures of the blocks it gives, for the next diff. */
export interface BlockDiff {
  readonly patch: BlockPatch;
  readonly signatures: readonly string[];
  /** How many blocks were taken from the blocks before. */
  readonly reused: number;
}

interface Point {
  readonly line?: number;
  readonly column?: number;
}

const startLine = (node: ContentNode): number => {
  const line = (node.position as { start?: Point } | undefined)?.start?.line;
  return typeof line === 'number' ? line : 0;
};

/**
 * What a block draws as: its tree with source lines counted from its own first line, so a block
 * that only moved (lines added above it) still matches. The format's own nodes (exercises,
 * answers, figures) name their line in author messages, so for them the line itself counts.
 */
export function blockSignature(block: ContentNode): string {
  const base = startLine(block);
  const relative = (point: Point | undefined) =>
    point && typeof point.line === 'number' ? [point.line - base, point.column ?? 0] : null;
  const text = JSON.stringify(block, (key, value: unknown) => {
    if (key !== 'position' || !value || typeof value !== 'object') return value;
    const position = value as { start?: Point; end?: Point };
    return [relative(position.start), relative(position.end)];
  });
  return text.includes('"type":"fenn:') ? `${base}:${text}` : text;
}

/** The patch that turns blocks whose signatures are `before` into `next`. */
export function diffBlocks(before: readonly string[], next: readonly ContentNode[]): BlockDiff {
  const waiting = new Map<string, number[]>();
  before.forEach((signature, index) => {
    const list = waiting.get(signature);
    if (list) list.push(index);
    else waiting.set(signature, [index]);
  });
  let reused = 0;
  const signatures = next.map(blockSignature);
  const patch = next.map((block, i) => {
    const index = waiting.get(signatures[i])?.shift();
    if (index === undefined) return block;
    reused++;
    return index;
  });
  return { patch, signatures, reused };
}

/** The blocks a patch gives over the blocks before it; an index out of range is a fault in the patch. */
export function applyBlockPatch(before: readonly ContentNode[], patch: BlockPatch): ContentNode[] {
  return patch.map((entry) => {
    if (typeof entry !== 'number') return entry;
    const block = before[entry];
    if (!block) throw new Error(`the draft's patch names block ${entry} of ${before.length}`);
    return block;
  });
}
