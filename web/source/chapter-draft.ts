// A compiled chapter as the book-wide steps change it, without changing the chapter given: the
// first write to a node copies that node and every node above it, so a chapter the compiler
// remembers stays as it was, and the new chapter shares every node nothing wrote to.
import type { ContentNode } from '../reader/package/content';

/** A chapter as the reference and default steps see it: its file and top-level nodes. */
export interface ChapterNodes {
  readonly file: string;
  readonly children: ContentNode[];
}

/** Where a node hangs below its parent: among its children, as its prediction, or among its bound predictions. */
const HOLDERS = ['children', 'predicts'] as const;

/** The writable copy of a chapter, made node by node as it is written to. */
export class ChapterDraft {
  /** The chapter's top level as it stands: the given list until something is written. */
  private top: ContentNode[];
  private ownTop = false;
  /** Each node written to (and each copy) to its copy. */
  private readonly copies = new Map<ContentNode, ContentNode>();

  constructor(private readonly chapter: ChapterNodes) {
    this.top = chapter.children;
  }

  /** The top-level nodes as they stand now, copies included; walk these to see earlier writes. */
  get children(): readonly ContentNode[] {
    return this.top;
  }

  /**
   * The last node of `path` ready to be written: the path runs from a top-level node down, each
   * node a child, the prediction or a bound prediction of the one before it. Nodes of the path
   * may be originals or copies already made.
   */
  write(path: readonly ContentNode[]): ContentNode {
    let parent: ContentNode | undefined;
    for (const node of path) {
      let copy = this.copies.get(node);
      if (!copy) {
        copy = { ...node };
        if (Array.isArray(node.children)) copy.children = [...node.children];
        if (Array.isArray(node.predicts)) copy.predicts = [...(node.predicts as unknown[])];
        this.copies.set(node, copy);
        this.copies.set(copy, copy);
        this.replace(parent, node, copy);
      }
      parent = copy;
    }
    if (!parent) throw new Error('a draft write needs a path of at least one node');
    return parent;
  }

  /** The chapter with what was written: the one given when nothing was. */
  result(): ChapterNodes {
    return this.ownTop ? { ...this.chapter, children: this.top } : this.chapter;
  }

  private replace(parent: ContentNode | undefined, node: ContentNode, copy: ContentNode): void {
    if (!parent) {
      if (!this.ownTop) {
        this.top = [...this.top];
        this.ownTop = true;
      }
      this.top[this.top.indexOf(node)] = copy;
      return;
    }
    if (parent.predict === node) {
      parent.predict = copy;
      return;
    }
    for (const key of HOLDERS) {
      const list = parent[key];
      const at = Array.isArray(list) ? list.indexOf(node) : -1;
      if (at >= 0) {
        (list as unknown[])[at] = copy;
        return;
      }
    }
    throw new Error('a draft path must run from parent to child');
  }
}
