// A working line split into sides at its = and ≈ relations, the label before
// a first =, and the continuation of the line above.

/** A relation between two sides. */
export type Relation = '=' | '≈';

/** The sides of a line and the relations between them. */
export interface SplitLine {
  readonly sides: readonly string[];
  readonly relations: readonly Relation[];
}

/** Splits a line at ≈, ~ (and ~=) and at = not directly after <, > or !. */
export function splitSides(line: string): SplitLine {
  const sides: string[] = [];
  const relations: Relation[] = [];
  let side = '';
  for (let i = 0; i < line.length; i++) {
    const c = line[i];
    if (c === '≈' || c === '~') {
      relations.push('≈');
      sides.push(side);
      side = '';
      if (c === '~' && line[i + 1] === '=') i++;
    } else if (c === '=' && !(i > 0 && '<>!'.includes(line[i - 1]))) {
      relations.push('=');
      sides.push(side);
      side = '';
    } else side += c;
  }
  sides.push(side);
  return { sides, relations };
}

const NAME = String.raw`[\p{L}_][\p{L}\p{N}_'′’ʹ″]*`;
const PLAIN_LABEL = new RegExp(`^${NAME}$`, 'u');
const PARAM_LABEL = new RegExp(String.raw`^(${NAME})\s*\(\s*(${NAME}(?:\s*,\s*${NAME})*)\s*\)$`, 'u');

/** A label before the first =: a name, or a name with parameter names such as f(x). */
export interface Label {
  readonly name: string;
  readonly params?: readonly string[];
}

/** The label a first side makes, if it is one; `isFunction` excludes calls of the language's own functions. */
export function readLabel(side: string, isFunction: (name: string) => boolean): Label | undefined {
  const t = side.trim();
  if (PLAIN_LABEL.test(t)) return { name: t };
  const m = PARAM_LABEL.exec(t);
  if (!m || isFunction(m[1])) return undefined;
  return { name: m[1], params: m[2].split(',').map((p) => p.trim()) };
}
