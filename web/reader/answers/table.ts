// The table answer: a grid of given cells and asked cells, each asked cell an
// answer part of its own; a mistake declared for several cells counts only
// when the learner made it in all of them.
import type { Words } from '../../i18n';
import { evaluateText, makeEnv } from '../expr';
import { valueTex, valueText } from '../math/display';
import { childNodes, isNode, type ContentNode } from '../package/content';
import { answerText } from './answer-words';
import { answerError, answerMessage } from './author-error';
import type { AnswerPart } from './answer-part';
import type { Checker, CheckerContext, Collision, Preview, ProbeProblem, Probes } from './checker';
import type { NodeChecker } from './make-checker';
import { isInputProblem } from './codes';
import { isBlank, type AnswerInput } from './input';
import type { PartVerdict } from './verdict';

/** The value of an inline expression in a given cell, or "?" when it cannot be evaluated. */
export interface CellValue {
  readonly text: string;
  readonly tex: string;
  readonly ok: boolean;
}

/** One cell as the exercise interface draws it. */
export type TableLayoutCell =
  | { readonly kind: 'given'; readonly children: readonly ContentNode[]; readonly header: boolean }
  | {
      readonly kind: 'asked';
      readonly id: string;
      readonly answerType: string;
      readonly label: string;
      readonly units?: string;
    };

/** What the exercise interface needs to draw a table answer. */
export interface TableLayout {
  readonly kind: 'table';
  readonly rows: readonly (readonly TableLayoutCell[])[];
  readonly align?: readonly unknown[];
  readonly values: Readonly<Record<string, CellValue>>;
}

/** The mark of one asked cell after a check. */
export interface CellMark {
  readonly status: 'pass' | 'fail';
  readonly code?: string;
  readonly message?: string;
}

/** An asked cell with its checker and its place in the grid. */
interface AskedCell {
  readonly id: string;
  readonly row: number;
  readonly col: number;
  readonly label: string;
  readonly checker: Checker;
}

/** The separator between a cell id and its text in a preview request. */
export const CELL_PREVIEW_SEPARATOR = '\u001f';

const isRecord = (x: unknown): x is Record<string, unknown> => typeof x === 'object' && x !== null && !Array.isArray(x);
type Mutable<T> = { -readonly [K in keyof T]: T[K] };

/** A grid cell as the book holds it, or undefined when it is neither given nor asked. */
type GridCell =
  { kind: 'given'; children: ContentNode[] } | { kind: 'asked'; id: string; answerType: string; expect: string };

function gridCell(x: unknown): GridCell | undefined {
  if (!isRecord(x)) return undefined;
  if (x.kind === 'asked' && typeof x.id === 'string' && typeof x.answerType === 'string') {
    return { kind: 'asked', id: x.id, answerType: x.answerType, expect: typeof x.expect === 'string' ? x.expect : '' };
  }
  if (x.kind === 'given')
    return { kind: 'given', children: Array.isArray(x.children) ? x.children.filter(isNode) : [] };
  return undefined;
}

/** The `fenn:x` expressions of some nodes, in document order. */
function inlineExprs(nodes: readonly ContentNode[], out: string[] = []): string[] {
  for (const n of nodes) {
    if (n.type === 'fenn:x' && typeof n.expr === 'string') out.push(n.expr);
    inlineExprs(childNodes(n), out);
  }
  return out;
}

/** The plain text of a given cell, inline expressions shown by their values, blanks made one. */
function plainText(nodes: readonly ContentNode[], values: Readonly<Record<string, CellValue>>): string {
  const text = (n: ContentNode): string => {
    if (n.type === 'fenn:x' && typeof n.expr === 'string') return values[n.expr]?.text ?? '?';
    if (typeof n.value === 'string') return n.value;
    return childNodes(n).map(text).join('');
  };
  return nodes.map(text).join('').replace(/\s+/g, ' ').trim();
}

/** The learner's name of a cell: its row and column headers, or its place. */
function cellLabel(
  rows: readonly (readonly (GridCell | undefined)[])[],
  r: number,
  c: number,
  values: Readonly<Record<string, CellValue>>,
  words: Words,
): string {
  const header = (cell: GridCell | undefined): string | undefined =>
    cell?.kind === 'given' ? plainText(cell.children, values) : undefined;
  const column = header(rows[0][c]);
  const row = c > 0 ? header(rows[r][0]) : undefined;
  if (row !== undefined && column !== undefined) return `${row}, ${column}`;
  if (column !== undefined) return answerText(words, { key: 'answer.cellInRow', params: { row: r, column } });
  if (row !== undefined) return answerText(words, { key: 'answer.cellInColumn', params: { row, col: c + 1 } });
  return answerText(words, { key: 'answer.entryName', params: { row: r, col: c + 1 } });
}

/** The options a cell of each type takes over from its table. */
const CELL_OPTIONS: Readonly<Record<string, readonly string[]>> = { expression: ['free', 'domain'], number: ['input'] };

/** The table checker of one part; throws an author error for a mistake in the part or in one of its cells. */
export function tableChecker(part: AnswerPart, context: CheckerContext, make: NodeChecker): Checker {
  const { words } = context;
  const grid = isRecord(part.grid) ? part.grid : {};
  const rawRows = Array.isArray(grid.rows) ? grid.rows.filter(Array.isArray) : [];
  if (rawRows.length < 2) {
    throw answerError(
      part,
      'grid',
      'a table answer needs a Markdown table with a header row and at least one row below it',
      "write the grid as a table in the answer's body",
    );
  }
  const rows = rawRows.map((row) => (row as unknown[]).map(gridCell));

  const env = makeEnv({ vars: context.scope ?? new Map(), logBase: context.logBase });
  const values: Record<string, CellValue> = {};
  for (const row of rows) {
    for (const cell of row) {
      if (cell?.kind !== 'given') continue;
      for (const expr of inlineExprs(cell.children)) {
        if (Object.hasOwn(values, expr)) continue;
        try {
          const value = evaluateText(env, expr);
          values[expr] = { text: valueText(value), tex: valueTex(value), ok: true };
        } catch {
          values[expr] = { text: '?', tex: '?', ok: false };
        }
      }
    }
  }

  const asked: AskedCell[] = [];
  rows.forEach((row, r) =>
    row.forEach((cell, c) => {
      if (cell?.kind !== 'asked') return;
      const options: Record<string, string> = {};
      for (const name of CELL_OPTIONS[cell.answerType] ?? []) {
        if (part.options[name] !== undefined) options[name] = part.options[name];
      }
      const node: ContentNode = {
        type: 'fenn:answer',
        id: `${part.id}/${cell.id}`,
        answerType: cell.answerType,
        expect: cell.expect,
        mistakes: part.mistakes.filter((m) => m.cell === cell.id).map((m) => ({ code: m.code, value: m.value })),
        allow: [...part.allow],
        options,
        ...(cell.answerType === 'number' && part.tolerance !== undefined ? { tolerance: part.tolerance } : {}),
        ...(cell.answerType === 'number' && part.units !== undefined ? { units: part.units } : {}),
        ...(part.position ? { position: part.position } : {}),
      };
      const checker = make(node, context);
      if (checker.authorError) throw checker.authorError;
      asked.push({ id: cell.id, row: r, col: c, label: cellLabel(rows, r, c, values, words), checker });
    }),
  );
  if (asked.length === 0) {
    throw answerError(
      part,
      'grid',
      'the table asks for no cell',
      'mark each cell to fill in as [id], [id = expression] or ?',
    );
  }
  const askedIds = new Set(asked.map((a) => a.id));
  for (const m of part.mistakes) {
    if (m.cell === undefined || !askedIds.has(m.cell)) {
      throw answerError(
        part,
        `mistakes: ${m.code}`,
        `names no asked cell${m.cell !== undefined ? ` ("${m.cell}")` : ''}`,
        `write it as "${m.code} = cell-id: expression"`,
      );
    }
  }
  // A code declared for two or more cells counts only when every one of them gives it.
  const sharedCodes = new Map<string, string[]>();
  for (const m of part.mistakes) {
    const cells = sharedCodes.get(m.code) ?? [];
    if (!cells.includes(m.cell!)) cells.push(m.cell!);
    sharedCodes.set(m.code, cells);
  }

  const expected: Record<string, unknown> = {};
  for (const a of asked) expected[a.id] = a.checker.probes?.expected().expected;

  const crashed = (e: unknown): PartVerdict => ({
    part: part.id,
    status: 'grader-error',
    code: 'grader-crashed',
    message: answerMessage(
      part,
      'check',
      `internal error while checking: ${e instanceof Error ? e.message : String(e)}`,
    ),
  });

  /** The table's verdict from one verdict per asked cell. */
  const combine = (verdicts: readonly PartVerdict[]): PartVerdict => {
    const broken = verdicts.find((v) => v.status === 'grader-error');
    if (broken) {
      const out: Mutable<PartVerdict> = { part: part.id, status: 'grader-error' };
      if (broken.code !== undefined) out.code = broken.code;
      if (broken.message !== undefined) out.message = broken.message;
      return out;
    }
    const counts = (code: string | undefined): boolean => {
      const cells = code === undefined ? undefined : sharedCodes.get(code);
      if (!cells || cells.length < 2) return true;
      return cells.every((id) => verdicts[asked.findIndex((a) => a.id === id)]?.code === code);
    };
    const cells: Record<string, unknown> = {};
    const marks: Record<string, CellMark> = {};
    let failing = 0;
    let firstCode: string | undefined;
    verdicts.forEach((v, i) => {
      const id = asked[i].id;
      cells[id] = v.observed;
      if (v.status === 'pass') {
        marks[id] = { status: 'pass' };
        return;
      }
      failing++;
      const kept = v.code !== undefined && counts(v.code);
      const code = kept ? v.code! : 'wrong-value';
      firstCode ??= code;
      marks[id] =
        kept && v.message !== undefined ? { status: 'fail', code, message: v.message } : { status: 'fail', code };
    });
    const observed = { cells, marks };
    if (failing === 0) return { part: part.id, status: 'pass', observed, expected };
    return {
      part: part.id,
      status: 'fail',
      code: firstCode ?? 'wrong-value',
      observed,
      expected,
      message: answerText(words, { key: 'answer.table.wrong', params: { n: failing, of: asked.length } }),
    };
  };

  const check = (input: AnswerInput | undefined): PartVerdict => {
    try {
      if (
        isBlank(input) ||
        typeof input === 'string' ||
        !isRecord(input) ||
        !('cells' in input) ||
        !isRecord(input.cells)
      ) {
        return {
          part: part.id,
          status: 'fail',
          code: 'syntax',
          message: answerText(words, { key: 'answer.blankTable' }),
          expected,
        };
      }
      const given = input.cells as Record<string, unknown>;
      const texts: Record<string, string> = {};
      for (const a of asked) {
        const t = Object.hasOwn(given, a.id) ? given[a.id] : '';
        texts[a.id] = typeof t === 'string' ? t.trim() : '';
      }
      if (Object.values(texts).some((t) => t === '')) {
        return {
          part: part.id,
          status: 'fail',
          code: 'syntax',
          observed: { cells: texts },
          expected,
          message: answerText(words, { key: 'answer.someCellsBlank' }),
        };
      }
      const verdicts = asked.map((a) => a.checker.check(texts[a.id]));
      const unread = verdicts.findIndex((v) => v.status === 'fail' && isInputProblem(v.code));
      if (unread !== -1) {
        return {
          part: part.id,
          status: 'fail',
          code: verdicts[unread].code!,
          observed: { cells: texts },
          expected,
          message: answerText(words, {
            key: 'answer.at',
            params: { where: asked[unread].label, message: verdicts[unread].message ?? '' },
          }),
        };
      }
      return combine(verdicts);
    } catch (e) {
      return crashed(e);
    }
  };

  const preview = (request: string): Preview | undefined => {
    const at = request.indexOf(CELL_PREVIEW_SEPARATOR);
    if (at === -1) return undefined;
    const cell = asked.find((a) => a.id === request.slice(0, at));
    return cell?.checker.preview(request.slice(at + 1));
  };

  const expectedVerdicts = (): PartVerdict[] => asked.map((a) => a.checker.probes!.expected());
  const codes = [...new Set(asked.flatMap((a) => a.checker.probes?.mistakes.map((m) => m.code) ?? []))];
  const mistakeCells = (code: string) =>
    asked.flatMap((a, i) => {
      const m = a.checker.probes?.mistakes.find((x) => x.code === code);
      return m ? [{ i, id: a.id, mistake: m }] : [];
    });
  const expectedTexts = asked.map((a) => a.checker.probes?.expectedText);
  const probes: Probes = {
    expected: () => combine(expectedVerdicts()),
    expectedText: undefined,
    expectedInput: expectedTexts.every((t) => t !== undefined)
      ? { cells: Object.fromEntries(asked.map((a, i) => [a.id, expectedTexts[i]!])) }
      : undefined,
    mistakes: codes.map((code) => ({
      code,
      verdict: () => {
        const verdicts = expectedVerdicts();
        let passes = false;
        for (const { i, mistake } of mistakeCells(code)) {
          verdicts[i] = mistake.verdict();
          if (verdicts[i].status === 'pass') passes = true;
        }
        const combined = combine(verdicts);
        return passes && combined.status !== 'grader-error'
          ? { part: part.id, status: 'pass', observed: combined.observed, expected }
          : combined;
      },
      collision: (): Collision | undefined => {
        const ids = mistakeCells(code)
          .filter(({ mistake }) => mistake.verdict().status === 'pass')
          .map(({ id }) => `"${id}"`);
        if (ids.length === 0) return undefined;
        return {
          why:
            ids.length === 1
              ? `gives cell ${ids[0]} its own expected value`
              : `gives cells ${ids.join(', ')} their own expected value`,
          fix: "correct the mistake's value for that cell, or remove it from the mistake",
        };
      },
    })),
    defaults: [
      { label: 'a blank submission', input: undefined },
      { label: 'an empty table', input: { cells: {} } },
      { label: 'blank cells', input: { cells: Object.fromEntries(asked.map((a) => [a.id, ''])) } },
    ],
    problems: (): ProbeProblem[] => asked.flatMap((a) => a.checker.probes?.problems() ?? []),
    numeral: asked.some((a) => a.checker.probes?.numeral === true),
  };

  const layoutRows: TableLayoutCell[][] = rows.map((row, r) =>
    row.map((cell, c): TableLayoutCell => {
      if (cell?.kind === 'asked') {
        const a = asked.find((x) => x.row === r && x.col === c)!;
        const out: Mutable<TableLayoutCell & { kind: 'asked' }> = {
          kind: 'asked',
          id: a.id,
          answerType: cell.answerType,
          label: a.label,
        };
        if (cell.answerType === 'number' && part.units !== undefined) out.units = part.units;
        return out;
      }
      return { kind: 'given', children: cell?.kind === 'given' ? cell.children : [], header: r === 0 };
    }),
  );
  const layout: TableLayout = {
    kind: 'table',
    rows: layoutRows,
    ...(Array.isArray(grid.align) ? { align: grid.align as unknown[] } : {}),
    values,
  };

  return Object.freeze({
    spec: part,
    id: part.id,
    answerType: part.answerType,
    layout,
    probes,
    check,
    preview: (request: string) => {
      try {
        return preview(request);
      } catch {
        return undefined;
      }
    },
  });
}
