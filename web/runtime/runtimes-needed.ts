// Which runtimes a chapter's content uses, so the page can start them before it shows it.

/** A content node as far as this walk reads it. */
export interface ContentNode {
  readonly type?: string;
  readonly runtime?: string;
  readonly grader?: unknown;
  readonly children?: readonly ContentNode[];
}

/** The runtime names of a chapter's cells and graded exercises ("python" when an exercise names none). */
export function runtimesNeeded(chapter: { readonly children?: readonly ContentNode[] }): Set<string> {
  const names = new Set<string>();
  const walk = (nodes: readonly ContentNode[] | undefined) => {
    for (const node of nodes ?? []) {
      if (node.type === 'fenn:cell' && node.runtime) names.add(node.runtime);
      if (node.type === 'fenn:exercise' && node.grader) names.add(node.runtime ?? 'python');
      walk(node.children);
    }
  };
  walk(chapter.children);
  return names;
}
