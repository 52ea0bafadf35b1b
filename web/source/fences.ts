// Explains colon-fence mistakes that the parser silently turns into wrong nesting: a
// directive with too few colons around another, one never closed, a closing fence with
// too few colons, and a stray closer that the parser reads as a code block.
import type { ContentNode } from '../reader/package/content';
import { childNodes } from '../reader/package/content';
import { type Diagnostic, diagnostic } from '../history/diagnostic';

const OPENING = /^ {0,3}(:{3,})[ \t]*\{([^\s}]+)\}[ \t]*(.*)$/;
const CLOSING = /^ {0,3}(:{3,})[ \t]*$/;
const DIRECTIVE_TYPES = new Set(['mystDirective', 'mystDirectiveError']);

interface Enclosing {
  readonly line: number;
  readonly end: number;
  readonly colons: number;
  readonly label: string;
}

const startLine = (node: ContentNode) => node.position?.start?.line;
const endLine = (node: ContentNode) => node.position?.end?.line;

/** The fence diagnostics of one parsed chapter; `lines` are its source lines. */
export function scanFences(tree: ContentNode, lines: readonly string[], file: string): Diagnostic[] {
  const found: Diagnostic[] = [];
  const reported = new Set<string>();
  const once = (key: string, make: () => Diagnostic) => {
    if (reported.has(key)) return;
    reported.add(key);
    found.push(make());
  };
  const colonsOf = (n: number) => ':'.repeat(n);

  const scan = (node: ContentNode, enclosing: Enclosing | undefined): void => {
    const start = startLine(node);
    const opening = start !== undefined && DIRECTIVE_TYPES.has(node.type) ? OPENING.exec(lines[start - 1] ?? '') : null;
    if (opening && start !== undefined) {
      const colons = opening[1].length;
      const argument = opening[3].trim();
      const label = argument === '' ? opening[2] : `${opening[2]} ${argument}`;
      const end = endLine(node) ?? start;
      const closing = CLOSING.exec(lines[end - 1] ?? '');
      const unclosed = end === start || !closing || closing[1].length < colons;
      if (unclosed && enclosing && enclosing.colons <= colons) {
        const outer = enclosing;
        once(`nesting:${outer.line}`, () =>
          diagnostic({
            severity: 'error',
            rule: 'fence-nesting',
            file,
            line: outer.line,
            message: `{${outer.label}} is opened with ${outer.colons} colons, no more than the {${label}} inside it, so the fence at line ${outer.end} that should close {${label}} closes {${outer.label}}`,
            fix: `open it with "${colonsOf(colons + 1)}" and close it with "${colonsOf(colons + 1)}": a directive needs more colons than the directives inside it`,
            directive: outer.label,
          }),
        );
      } else if (unclosed) {
        const where = enclosing ? `{${enclosing.label}}` : 'the chapter';
        once(`unclosed:${start}`, () =>
          diagnostic({
            severity: 'error',
            rule: 'fence-unclosed',
            file,
            line: start,
            message: `{${label}} opened with ${colons} colons is never closed, so it runs on to the end of ${where}`,
            fix: `add a "${colonsOf(colons)}" line after its last block`,
            directive: label,
          }),
        );
      }
      const inner: Enclosing = { line: start, end, colons, label };
      for (const child of childNodes(node)) scan(child, inner);
      return;
    }
    if (node.type === 'code' && start !== undefined) {
      const closing = CLOSING.exec(lines[start - 1] ?? '');
      if (closing) {
        const count = closing[1].length;
        if (enclosing && enclosing.colons > count) {
          const outer = enclosing;
          once(`mismatch:${outer.line}`, () =>
            diagnostic({
              severity: 'error',
              rule: 'fence-mismatch',
              file,
              line: outer.line,
              message: `{${outer.label}} is opened with ${outer.colons} colons but closed with ${count} at line ${start}; a ${count}-colon fence cannot close it, so the blocks after line ${start} run into it`,
              fix: `close it with "${colonsOf(outer.colons)}": a closing fence needs at least as many colons as its opening fence`,
              directive: outer.label,
            }),
          );
        } else {
          found.push(
            diagnostic({
              severity: 'error',
              rule: 'fence-stray',
              file,
              line: start,
              message: `the "${closing[1]}" at line ${start} closes nothing, so it starts a code block that runs on to line ${endLine(node) ?? start}`,
              fix: 'remove it; a directive that holds other directives needs more colons than they have, e.g. ::::{exercise} around :::{answer}',
            }),
          );
        }
      }
    }
    for (const child of childNodes(node)) scan(child, enclosing);
  };

  scan(tree, undefined);
  return found;
}
