// Lowering a parsed chapter to the content tree the reader renders: own directives to
// `fenn:` nodes, the value role to computed values, formulas holding values to
// `fenn:xmath`, and standard nodes tidied. Every fault becomes a diagnostic and lowering
// goes on with a default.
import type { ContentNode } from '../reader/package/content';
import { childNodes } from '../reader/package/content';
import { type Diagnostic, type Severity, diagnostic } from '../history/diagnostic';
import { splitLines } from '../history/context';
import type { Lowerer } from './directive-context';
import { lowerDirective } from './directives';
import { figureParts, hasMathRoles, hasUnclosedRole, listSpread, mergeValueTuples, splitMathRoles } from './inline';
import type { RawDirective } from './parse';

const WRAPPERS = new Set(['mystDirective', 'mystRole']);
const FAULTY = new Set(['mystDirectiveError', 'mystRoleError']);
const lineOf = (node: ContentNode | undefined) => node?.position?.start?.line;
/** MyST comments, and HTML comments standing alone as a block. */
const isComment = (node: ContentNode) =>
  node.type === 'comment' ||
  node.type === 'mystComment' ||
  (node.type === 'html' && /^<!--[\s\S]*-->\s*$/.test(String(node.value ?? '')));

/** The lowering of one chapter: its path, source lines, the diagnostics so far and the important boxes met. */
export class ChapterLowering implements Lowerer {
  readonly lines: readonly string[];
  readonly diagnostics: Diagnostic[] = [];
  private readonly importantBoxes: ContentNode[] = [];

  constructor(
    readonly file: string,
    text: string,
  ) {
    this.lines = splitLines(text);
  }

  /** Appends a diagnostic at `line`, or else at the node's start line. */
  report(
    severity: Severity,
    rule: string,
    node: ContentNode | undefined,
    message: string,
    fix?: string,
    directive?: string,
    line?: number,
  ): void {
    this.diagnostics.push(
      diagnostic({ severity, rule, file: this.file, message, line: line ?? lineOf(node), directive, fix }),
    );
  }

  /** Lowers a list of parsed nodes under the enclosing own directive, "important", or nothing at the top level. */
  lowerAll(nodes: readonly ContentNode[], context: string | undefined): ContentNode[] {
    return nodes.flatMap((node) => this.lowerNode(node, context));
  }

  private lowerNode(node: ContentNode, context: string | undefined): ContentNode[] {
    if (WRAPPERS.has(node.type)) {
      const lowered = this.lowerAll(childNodes(node), context);
      if (node.type === 'mystDirective' && node.position) {
        for (const child of lowered) if (!child.position) child.position = node.position;
      }
      return lowered;
    }
    if (FAULTY.has(node.type)) {
      // The parser turns a value role with a blank body into an error node without saying so;
      // treat it as the empty value it is, so the author hears about it.
      if (node.type === 'mystRoleError' && this.blankValueRole(node)) return [this.lowerRole({ ...node, value: '' })];
      return [];
    }
    if (node.type === 'fennRaw') return [lowerDirective(this, node as RawDirective, context)];
    if (node.type === 'fennRawRole') return [this.lowerRole(node)];
    if ((node.type === 'math' || node.type === 'inlineMath') && typeof node.value === 'string') {
      if (hasUnclosedRole(node.value)) {
        this.report(
          'error',
          'role-unclosed',
          node,
          '{x} in this formula has a backtick before its expression and none after it, so it is set as the letter x and not as a value',
          'close the role with a backtick, as in $t = {x}`a`$',
        );
      } else if (hasMathRoles(node.value)) return [this.lowerMathRoles(node)];
    }
    if (!Array.isArray(node.children)) return [node];
    const important = node.type === 'admonition' && node.kind === 'important';
    let children = mergeValueTuples(this.lowerAll(childNodes(node), important ? 'important' : context));
    const out: ContentNode = { ...node };
    if (node.type === 'container' && node.kind === 'figure') children = figureParts(children);
    if (node.type === 'list') out.spread = listSpread(node, this.lines);
    out.children = children;
    if (important) this.importantBoxes.push(out);
    return [out];
  }

  private blankValueRole(node: ContentNode): boolean {
    const line = lineOf(node);
    return (
      String(node.value ?? '').trim() === '' &&
      line !== undefined &&
      /\{x\}(`+)[ \t]*\1(?!`)/.test(this.lines[line - 1] ?? '')
    );
  }

  private lowerRole(node: ContentNode): ContentNode {
    const expr = String(node.value ?? '').trim();
    if (expr === '') this.report('error', 'role-empty', node, '{x} has no expression', 'write e.g. {x}`a + b`');
    return { type: 'fenn:x', expr, ...(node.position ? { position: node.position } : {}) };
  }

  private lowerMathRoles(node: ContentNode): ContentNode {
    const { tex, exprs } = splitMathRoles(node.value as string);
    const position = node.position ? { position: node.position } : {};
    if (exprs.some((e) => e === '')) {
      this.report('error', 'role-empty', node, '{x} in this formula has no expression', 'write e.g. $P = {x}`p`$');
    }
    const out: ContentNode = {
      type: 'fenn:xmath',
      display: node.type === 'math',
      tex,
      children: exprs.map((expr) => ({ type: 'fenn:x', expr, ...position })),
      ...position,
    };
    for (const field of ['enumerator', 'label', 'identifier']) {
      if (typeof node[field] === 'string') out[field] = node[field];
    }
    return out;
  }

  /** Moves each top-level prediction into the cell right before it; one with no such cell is reported and dropped. */
  bindCellPredicts(children: readonly ContentNode[]): ContentNode[] {
    const out: ContentNode[] = [];
    let cell: ContentNode | undefined;
    for (const node of children) {
      if (node.type === 'fenn:predict') {
        const label = `predict ${String(node.answerType)}`;
        if (cell) {
          if (node.id === undefined) {
            this.report(
              'error',
              'option-missing',
              node,
              "a prediction about a {cell} needs an id: the learner's prediction is stored under it",
              'add an ":id:" line under the directive header, e.g. ":id: how-many-lines"',
              label,
            );
          }
          (cell.predicts as ContentNode[]).push(node);
        } else {
          this.report(
            'error',
            'predict-cell',
            node,
            'a {predict} outside an {explore} asks about the {cell} written right before it, and there is none here',
            'put the {predict} directly after the {cell} it asks about (only other {predict} blocks between), or inside an {explore}',
            label,
          );
        }
        continue;
      }
      if (node.type === 'fenn:cell') {
        if (!Array.isArray(node.predicts)) node.predicts = [];
        cell = node;
      } else if (!isComment(node)) cell = undefined;
      out.push(node);
    }
    return out;
  }

  /** Warns about sections (or the opening) holding two or more important boxes, at the second box. */
  importantMany(children: readonly ContentNode[]): void {
    const headings = children.filter((n) => n.type === 'heading' && n.depth === 2 && lineOf(n) !== undefined);
    const places = new Map<number, ContentNode[]>();
    for (const box of this.importantBoxes) {
      const line = lineOf(box) ?? 0;
      let place = -1;
      headings.forEach((heading, index) => {
        if (lineOf(heading)! <= line) place = index;
      });
      places.set(place, [...(places.get(place) ?? []), box]);
    }
    for (const [place, boxes] of places) {
      if (boxes.length < 2) continue;
      let name: string;
      if (place === -1) name = 'the opening of this chapter, before its first section,';
      else {
        const source = (this.lines[lineOf(headings[place])! - 1] ?? '').trim();
        const text = source.replace(/^#+/, '').replace(/#+$/, '').trim();
        name = text === '' ? 'this section' : `the section "${text}"`;
      }
      this.report(
        'warning',
        'important-many',
        boxes[1],
        `${name} has ${boxes.length} {important} boxes, and a box marks the one sentence a section turns on`,
        'keep the sentence that matters most in the box and let the others stand as prose, or give the second idea a section of its own (STYLE 15)',
        'important',
      );
    }
  }
}

/** Lowers a parsed chapter's top level, binds predictions to cells and checks the important boxes. */
export function lowerChapter(
  tree: ContentNode,
  file: string,
  text: string,
): { children: ContentNode[]; diagnostics: Diagnostic[] } {
  const lowering = new ChapterLowering(file, text);
  const children = lowering.bindCellPredicts(lowering.lowerAll(childNodes(tree), undefined));
  lowering.importantMany(children);
  return { children, diagnostics: lowering.diagnostics };
}
