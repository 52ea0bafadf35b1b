// The variant rule of a check run: the variants of an exercise draw different values, so a fresh
// version after a revealed solution is a new question and not one the learner has seen solved.
import type { Value } from '../reader/expr';
import { valueText } from '../reader/math/display';
import { drawVariant, parseVars } from '../reader/math/variants';
import type { ContentNode } from '../reader/package/content';
import { childNodes } from '../reader/package/content';
import type { BookFs } from '../source/book-fs';
import type { CheckContext } from './context';
import { graderReference } from './package-walk';

const lineOf = (node: ContentNode): number | undefined => node.position?.start?.line;
const PLACEHOLDER = /(?<!\\)\{\{\s*([A-Za-z_][A-Za-z0-9_]*)\s*\}\}/g;
const NAME = /[A-Za-z_][A-Za-z0-9_]*/g;

/** Variant numbers as a list: "0 and 2", "1, 3 and 4". */
const listText = (items: readonly number[]) =>
  items.length === 1 ? String(items[0]) : `${items.slice(0, -1).join(', ')} and ${items.at(-1)}`;

/** The vars a learner can tell apart: all of them, unless a grader that never reads them decides alone. */
function comparedNames(exercise: ContentNode, names: readonly string[], graderSource: string | undefined): string[] {
  if (exercise.grader === undefined || graderSource === undefined) return [...names];
  if (/\bvars\b/.test(graderSource) || graderSource.includes('.var(')) return [...names];
  // Only what the learner sees changes between variants: the roles in the text and the code's placeholders.
  const used = new Set<string>();
  const walk = (nodes: readonly ContentNode[]) => {
    for (const node of nodes) {
      if (node.type === 'fenn:x' && typeof node.expr === 'string')
        for (const m of node.expr.match(NAME) ?? []) used.add(m);
      if (typeof node.code === 'string') for (const m of node.code.matchAll(PLACEHOLDER)) used.add(m[1]);
      walk(childNodes(node));
    }
  };
  walk(childNodes(exercise));
  return names.filter((n) => used.has(n));
}

/** Exercises whose variants draw the same values, reported at their :vars: line. */
export async function variantRules(context: CheckContext, fs: BookFs): Promise<void> {
  for (const { node, file } of context.exercises) {
    const id = String(node.id ?? '');
    const variants = typeof node.variants === 'number' ? node.variants : 1;
    if (!context.measures(file) || context.brokenBlocks.has(`exercise:${id}`)) continue;
    if (typeof node.vars !== 'string' || node.vars.trim() === '' || variants < 2) continue;
    let drawn: ReadonlyMap<string, Value>[];
    let names: readonly string[];
    try {
      const where = typeof node.where === 'string' ? node.where : undefined;
      const parsed = parseVars(node.vars, { logBase: context.logBase, where });
      names = parsed.names;
      drawn = Array.from(
        { length: variants },
        (_, variant) => drawVariant(parsed, { bookId: context.bookId, exerciseId: id, variant }).vars,
      );
    } catch {
      continue; // the self-tests report vars that cannot be drawn
    }
    const reference = typeof node.grader === 'string' ? graderReference(node.grader) : undefined;
    const source = reference ? await fs.readText(reference.file) : undefined;
    const compared = comparedNames(node, names, source);
    if (compared.length === 0) continue;
    const groups = new Map<string, number[]>();
    drawn.forEach((vars, variant) => {
      const values = compared.map((n) => {
        const v = vars.get(n);
        return `${n} = ${v === undefined ? '' : valueText(v)}`;
      });
      const key = values.join(', ');
      groups.set(key, [...(groups.get(key) ?? []), variant]);
    });
    const repeated = [...groups].filter(([, members]) => members.length > 1);
    if (repeated.length === 0) continue;
    const differ = variants - repeated.reduce((n, [, members]) => n + members.length - 1, 0);
    const lowest = Math.min(...repeated.map(([, members]) => members[1]));
    context.warn(
      'variants-identical',
      file,
      context.optionLine(file, lineOf(node) ?? 1, 'vars'),
      `${repeated.map(([values, members]) => `variants ${listText(members)} (${values})`).join('; ')} draw the same values, so a fresh version can be a question the learner has already seen solved; only ${differ} of the ${variants} variants differ`,
      `widen the ranges or the choices in :vars: so every variant differs${lowest >= 2 ? `, or lower :variants: to ${lowest}, which keeps variants 0 to ${lowest - 1}, all different` : ''}`,
      `exercise ${id}`,
    );
  }
}
