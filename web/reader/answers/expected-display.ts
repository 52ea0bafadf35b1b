// The expected answer written for the learner, as text and TeX, once a
// self-check is passed or revealed or a prediction committed.
import { DEFAULT_WORDS, type Words } from '../../i18n';
import {
  convert,
  evaluateText,
  expressionText,
  makeEnv,
  parseExpression,
  quantity,
  walk,
  type Env,
  type Node,
  type Value,
} from '../expr';
import { displayNumber, numberTex, texText, valueTex, valueText } from '../math/display';
import { fractionTex, fractionText, smallFraction } from '../math/fractions';
import { expressionTex } from '../math/tex';
import { readUnitOption } from '../math/unit-option';
import { childNodes, type ContentNode } from '../package/content';
import { answerText } from './answer-words';
import { answerPartOf, type AnswerChoice, type AnswerPart } from './answer-part';
import type { MakeChecker } from './exercise';

/** The expected answer as a learner sees it. */
export interface ExpectedDisplay {
  readonly text: string;
  readonly tex: string;
  /** The option or item ids, in order, for a choice or an order. */
  readonly choices?: readonly string[];
  /** The point of an expected two-component vector. */
  readonly point?: { readonly x: number; readonly y: number };
  /** The number, when a fraction or an exact form is shown beside the decimal. */
  readonly value?: number;
}

type Scope = ReadonlyMap<string, Value>;

const isRecord = (x: unknown): x is Record<string, unknown> => typeof x === 'object' && x !== null && !Array.isArray(x);

/** The expected JSON of the part's checker built for variant 0 of its own id, or nothing when it is broken. */
function expectedJson(make: MakeChecker, node: ContentNode, part: AnswerPart, scope: Scope, words: Words): unknown {
  const checker = make(node, { bookId: '', exerciseId: part.id, variant: 0, scope, words });
  if (checker.authorError) return undefined;
  return checker.check(undefined).expected;
}

/** A label's rich content as TeX: text in text boxes, maths kept, code in typewriter, values shown. */
function richTex(nodes: readonly ContentNode[], env: Env): string {
  const escaped = (text: string): string => texText(text).slice('\\text{'.length, -1);
  const inText = (list: readonly ContentNode[]): string =>
    list
      .map((n) => {
        if (typeof n.value === 'string' && (n.type === 'text' || n.type === 'inlineCode')) return escaped(n.value);
        return inText(childNodes(n));
      })
      .join('');
  return nodes
    .map((n) => {
      switch (n.type) {
        case 'text':
          return typeof n.value === 'string' ? texText(n.value) : '';
        case 'inlineMath':
          return typeof n.value === 'string' ? n.value : '';
        case 'inlineCode':
          return typeof n.value === 'string' ? `\\texttt{${escaped(n.value)}}` : '';
        case 'fenn:x': {
          try {
            return typeof n.expr === 'string' ? valueTex(evaluateText(env, n.expr)) : '';
          } catch {
            return texText('?');
          }
        }
        case 'emphasis':
          return `\\textit{${inText(childNodes(n))}}`;
        case 'strong':
          return `\\textbf{${inText(childNodes(n))}}`;
        case 'break':
          return '\\ ';
        default:
          return richTex(childNodes(n), env);
      }
    })
    .join('');
}

/** A choice's expected options by their labels. */
function choiceDisplay(part: AnswerPart, env: Env): ExpectedDisplay | undefined {
  const ids = part.expect
    .split(',')
    .map((s) => s.trim())
    .filter((s) => s !== '');
  if (ids.length === 0) return undefined;
  const options = ids.map((id) => part.choices.find((c) => c.id === id));
  const label = (c: AnswerChoice | undefined, id: string) => (c?.label ? c.label : id);
  return {
    text: options.map((c, i) => label(c, ids[i])).join('; '),
    tex: options
      .map((c, i) => (c?.children && c.children.length > 0 ? richTex(c.children, env) : texText(label(c, ids[i]))))
      .join(';\\ '),
    choices: ids,
  };
}

/** An order's expected items by their labels, joined by arrows. */
function orderDisplay(part: AnswerPart, json: unknown): ExpectedDisplay | undefined {
  if (!isRecord(json) || !Array.isArray(json.order)) return undefined;
  const ids = json.order as string[];
  const labels = ids.map((id) => part.choices.find((c) => c.id === id)?.label || id);
  return { text: labels.join(' → '), tex: labels.map(texText).join('\\ \\to\\ '), choices: ids };
}

/** A value's text, or the text as written when it cannot be evaluated. */
function shownOrWritten(env: Env, text: string): { text: string; tex: string } {
  try {
    const value = evaluateText(env, text);
    return { text: valueText(value), tex: valueTex(value) };
  } catch {
    return { text, tex: texText(text) };
  }
}

/** A table's asked cells as "id = value". */
function tableDisplay(part: AnswerPart, env: Env, json: unknown): ExpectedDisplay | undefined {
  const rows = isRecord(part.grid) && Array.isArray(part.grid.rows) ? part.grid.rows : [];
  const cells: { text: string; tex: string }[] = [];
  for (const row of rows) {
    if (!Array.isArray(row)) continue;
    for (const cell of row) {
      if (!isRecord(cell) || cell.kind !== 'asked' || typeof cell.id !== 'string') continue;
      const expect = typeof cell.expect === 'string' ? cell.expect : '';
      let shown: { text: string; tex: string };
      if (cell.answerType === 'text') {
        const t = isRecord(json) && typeof json[cell.id] === 'string' ? (json[cell.id] as string) : expect;
        shown = { text: t, tex: texText(t) };
      } else if (cell.answerType === 'expression') shown = { text: expect, tex: texText(expect) };
      else shown = shownOrWritten(env, expect);
      cells.push({ text: `${cell.id} = ${shown.text}`, tex: `${texText(cell.id)} = ${shown.tex}` });
    }
  }
  if (cells.length === 0) return undefined;
  return { text: cells.map((c) => c.text).join('; '), tex: cells.map((c) => c.tex).join(';\\ ') };
}

const EXACT_NODES = new Set(['number', 'unary', 'binary', 'name', 'call']);

/** Whether expect as written is an exact form: numbers, pi, e, sqrt, signs and operators, with pi, e, sqrt or ^. */
function isExactForm(node: Node): boolean {
  let plain = true;
  let exact = false;
  walk(node, (n) => {
    if (!EXACT_NODES.has(n.type)) plain = false;
    else if (n.type === 'name') {
      if (n.name !== 'pi' && n.name !== 'e') plain = false;
      else exact = true;
    } else if (n.type === 'call') {
      if (n.name !== 'sqrt') plain = false;
      else exact = true;
    } else if (n.type === 'binary' && n.op === '^') exact = true;
    else if (n.type === 'unary' && n.op !== '-' && n.op !== '+') plain = false;
  });
  return plain && exact;
}

/** An exact form as a learner reads it: π, √n, no " * " before π, e, √ or "(", "/" without blanks. */
function exactText(node: Node): string {
  return expressionText(node)
    .replace(/\bpi\b/g, 'π')
    .replace(/sqrt\(([^()]*)\)/g, (_, inner: string) => (/^[\w.π]+$/.test(inner) ? `√${inner}` : `√(${inner})`))
    .replace(/ \* (?=[πe√(])/g, '')
    .replace(/ \/ /g, '/');
}

/** The textbook TeX of a formula, a leading minus of a numerator written in front of the fraction. */
function textbookTex(tree: Node): string {
  if (tree.type === 'binary' && tree.op === '/' && tree.left.type === 'unary' && tree.left.op === '-') {
    return `-${expressionTex({ ...tree, left: tree.left.arg }, { textbook: true })}`;
  }
  return expressionTex(tree, { textbook: true });
}

const RATIO = /^\s*\d+\s*\/\s*\d+\s*$/;

/** The display of an evaluated expect: units, points, exact forms and simple fractions. */
function valueDisplay(part: AnswerPart, env: Env, words: Words): ExpectedDisplay | undefined {
  let value: Value;
  try {
    value = evaluateText(env, part.expect);
  } catch {
    return undefined;
  }
  const unitOption = part.answerType === 'number' ? (part.options.in ?? part.units) : undefined;
  if (unitOption) {
    try {
      const unit = readUnitOption(unitOption).unit;
      if (unit && value.kind === 'number') value = quantity(value.value, unit);
      else if (unit && value.kind === 'quantity' && value.unit.sameDimension(unit)) value = convert(value, unit);
    } catch {
      // An option the checker refuses shows the value as it is.
    }
  }
  const shown = { text: valueText(value), tex: valueTex(value) };
  const point =
    value.kind === 'vector' && value.items.length === 2 ? { point: { x: value.items[0], y: value.items[1] } } : {};
  let node: Node | undefined;
  try {
    node = parseExpression(part.expect, { mode: 'author', names: new Set(env.vars.keys()) });
  } catch {
    node = undefined;
  }
  if (node && isExactForm(node) && (value.kind === 'number' || value.kind === 'quantity')) {
    const exact = exactText(node);
    return {
      text: `${exact} ≈ ${shown.text}`,
      tex: `${textbookTex(node)} \\approx ${shown.tex}`,
      ...(value.kind === 'number' ? { value: value.value } : {}),
    };
  }
  if (value.kind === 'number') {
    const x = value.value;
    const fraction = smallFraction(x);
    if (fraction) {
      const shownNumber = displayNumber(x);
      const decimalExact =
        Math.abs(Number(`${shownNumber.mantissa}e${shownNumber.exponent}`) - x) <= 1e-9 * Math.abs(x);
      const mixed = words.presentation.fractionForm === 'mixed';
      if (!(decimalExact && !mixed && !RATIO.test(part.expect))) {
        return {
          text: `${fractionText(fraction, mixed)} (${shown.text})`,
          tex: `${fractionTex(fraction, mixed)} \\ (${numberTex(x)})`,
          value: x,
        };
      }
    }
  }
  return { ...shown, ...point };
}

/** What a display by answer type is given: the part, its node and scope, and the checker maker. */
interface DisplayArgs {
  readonly make: MakeChecker;
  readonly node: ContentNode;
  readonly part: AnswerPart;
  readonly scope: Scope;
  readonly env: Env;
  readonly words: Words;
}

/** A display of what the part's checker expects, or nothing when the checker is broken. */
const checked =
  (show: (args: DisplayArgs, json: unknown) => ExpectedDisplay | undefined) =>
  (args: DisplayArgs): ExpectedDisplay | undefined => {
    const json = expectedJson(args.make, args.node, args.part, args.scope, args.words);
    return json === undefined ? undefined : show(args, json);
  };

/** A text as the checker reads it back: the expected JSON's text, or the JSON itself. */
function textDisplay(json: unknown): ExpectedDisplay | undefined {
  const t = typeof json === 'string' ? json : isRecord(json) && typeof json.text === 'string' ? json.text : undefined;
  return t === undefined ? undefined : { text: t, tex: texText(t) };
}

/** A direction: the expected vector as written, and which of its multiples pass. */
function directionDisplay({ part, env, words }: DisplayArgs): ExpectedDisplay {
  const shown = shownOrWritten(env, part.expect);
  const key =
    part.options.sign?.trim() === 'positive' ? 'answer.expected.positiveMultiple' : 'answer.expected.nonzeroMultiple';
  const multiple = answerText(words, { key });
  return { text: `${shown.text}, ${multiple}`, tex: `${shown.tex},\\ ${texText(multiple)}` };
}

/** A fraction: the checker reads expect back exactly, and its expected value is that fraction. */
function fractionDisplay(part: AnswerPart, json: unknown): ExpectedDisplay | undefined {
  if (!isRecord(json) || typeof json.num !== 'number' || typeof json.den !== 'number') return undefined;
  const f = { num: json.num, den: json.den };
  const mixed = part.options.form?.trim() === 'mixed';
  return { text: fractionText(f, mixed), tex: fractionTex(f, mixed) };
}

/** An expression: the formula as written when it uses a free letter, else its value. */
function expressionDisplay({ part, scope, env, words }: DisplayArgs): ExpectedDisplay | undefined {
  const free = (part.options.free ?? '')
    .split(',')
    .map((s) => s.trim())
    .filter((s) => s !== '');
  let tree: Node | undefined;
  try {
    tree = parseExpression(part.expect, { mode: 'author', names: new Set([...scope.keys(), ...free]) });
  } catch {
    tree = undefined;
  }
  if (tree && free.length > 0) {
    const used = new Set<string>();
    walk(tree, (n) => {
      if (n.type === 'name') used.add(n.name);
    });
    if (free.some((f) => used.has(f))) return { text: expressionText(tree), tex: textbookTex(tree) };
  }
  return valueDisplay(part, env, words);
}

/** The displays of the answer types not shown by their value; the others show it. */
const DISPLAYS: Readonly<Record<string, (args: DisplayArgs) => ExpectedDisplay | undefined>> = {
  matrix: checked(({ env, part }) => shownOrWritten(env, part.expect)),
  direction: checked(directionDisplay),
  text: checked((_, json) => textDisplay(json)),
  order: checked(({ part }, json) => orderDisplay(part, json)),
  table: checked(({ part, env }, json) => tableDisplay(part, env, json)),
  fraction: checked(({ part }, json) => fractionDisplay(part, json)),
  choice: ({ part, env }) => choiceDisplay(part, env),
  expression: expressionDisplay,
};

/**
 * The expected answer of an answer node for the learner, or nothing when it
 * cannot be made. The scope defaults to an empty one (self-checks have no
 * variant values).
 */
export function expectedDisplayWith(
  make: MakeChecker,
  node: ContentNode,
  scope: Scope = new Map(),
  words: Words = DEFAULT_WORDS,
): ExpectedDisplay | undefined {
  const part = answerPartOf(node);
  const env = makeEnv({ vars: scope });
  const display = Object.hasOwn(DISPLAYS, part.answerType) ? DISPLAYS[part.answerType] : undefined;
  return display ? display({ make, node, part, scope, env, words }) : valueDisplay(part, env, words);
}
