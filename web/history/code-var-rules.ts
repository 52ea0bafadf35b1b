// The code-variable rule of a check run: a text var goes into code already quoted, as a Python
// literal, so a {{name}} placeholder written inside quotes doubles them and the learner's code
// no longer reads the text.
import type { ContentNode } from '../reader/package/content';
import { childNodes } from '../reader/package/content';
import type { CheckContext } from './context';
import { drawExerciseVariant } from './exercise-draws';

const lineOf = (node: ContentNode): number | undefined => node.position?.start?.line;
const PLACEHOLDER = /(?<!\\)\{\{\s*([A-Za-z_][A-Za-z0-9_]*)\s*\}\}/g;

/** The code blocks whose placeholders are filled, with the words the message names them by. */
const CODE_BLOCKS: Readonly<Record<string, string>> = {
  'fenn:starter': 'starter',
  'fenn:solution': 'solution',
  'fenn:wrong': 'wrong block',
};

/** A span of Python source [start, end) that a string literal covers, quotes included. */
interface Span {
  readonly start: number;
  readonly end: number;
}

/**
 * The string literals of Python source (single, double and triple quotes, with any prefix),
 * comments skipped. A literal left open ends at its line's end, or for triple quotes at the
 * source's end, as far as a reader of the code would take it.
 */
export function stringSpans(source: string): Span[] {
  const spans: Span[] = [];
  let i = 0;
  while (i < source.length) {
    const c = source[i];
    if (c === '#') {
      const end = source.indexOf('\n', i);
      i = end < 0 ? source.length : end;
      continue;
    }
    if (c !== '"' && c !== "'") {
      i++;
      continue;
    }
    const quote = source.startsWith(c.repeat(3), i) ? c.repeat(3) : c;
    const start = i;
    i += quote.length;
    while (i < source.length) {
      if (source[i] === '\\') i += 2;
      else if (source.startsWith(quote, i)) {
        i += quote.length;
        break;
      } else if (quote.length === 1 && source[i] === '\n') break;
      else i++;
    }
    spans.push({ start, end: Math.min(i, source.length) });
  }
  return spans;
}

/** The placeholders of code that stand inside a string literal: their names and offsets. */
export function quotedPlaceholders(source: string): { name: string; offset: number }[] {
  if (!source.includes('{{')) return [];
  const spans = stringSpans(source);
  const inside = (offset: number) => spans.some((s) => s.start < offset && offset < s.end);
  return [...source.matchAll(PLACEHOLDER)].filter((m) => inside(m.index)).map((m) => ({ name: m[1], offset: m.index }));
}

// The file line of the code's first line: the first line after the block's opening that reads it.
function firstCodeLine(context: CheckContext, file: string, block: ContentNode, code: string): number | undefined {
  const opening = lineOf(block);
  if (opening === undefined) return undefined;
  const first = code.split('\n')[0].trimEnd();
  for (let line = opening + 1; line <= opening + 40; line++)
    if (context.lineText(file, line).trimEnd() === first) return line;
  return opening + 1;
}

/** Warns at each placeholder of a text var that the starter, solution or a wrong block writes inside quotes. */
export function codeVarRules(context: CheckContext): void {
  for (const { node, file } of context.exercises) {
    const id = String(node.id ?? '');
    if (context.brokenBlocks.has(`exercise:${id}`)) continue;
    if (typeof node.vars !== 'string' || node.vars.trim() === '') continue;
    const blocks = childNodes(node).filter(
      (c) => Object.hasOwn(CODE_BLOCKS, c.type) && typeof c.code === 'string' && c.code.includes('{{'),
    );
    if (blocks.length === 0) continue;
    const drawn = drawExerciseVariant(context, node, 0)?.vars;
    if (!drawn) continue;
    for (const block of blocks) {
      const code = String(block.code);
      const base = firstCodeLine(context, file, block, code);
      for (const { name, offset } of quotedPlaceholders(code)) {
        const value = drawn.get(name);
        if (value?.kind !== 'string') continue;
        const line = base === undefined ? undefined : base + (code.slice(0, offset).match(/\n/g)?.length ?? 0);
        context.warn(
          'code-var-quoted',
          file,
          line,
          `{{${name}}} is inside quotes in the ${CODE_BLOCKS[block.type]}, but ${name} is a text var, which goes into the code already quoted, as Python source (${JSON.stringify(value.value)} in variant 0), so the quotes around it are doubled and Python does not read the text`,
          `write {{${name}}} without quotes, as in t.pencolor({{${name}}}); for a longer text, set a variable first (${name} = {{${name}}}) and join it: "pen " + ${name}`,
          `exercise ${id}`,
        );
      }
    }
  }
}
