// Table answers: the grid read from the table's source lines, given and asked cells, the
// expected values of asked cells, their types, and mistakes about cells.
import { type ContentNode, ID_RULE, childNodes } from '../reader/package/content';
import { startsQuoted } from '../reader/package/model';
import { textOf } from './choices';
import type { DirectiveContext } from './directive-context';
import type { Mistake } from './grammars';
import { mergeValueTuples } from './inline';
import { OptionError, kebabOf, nearestName, splitQuoted, splitTopLevel } from './split';

/** A cell of a table answer: given content or a cell to fill in. */
export type TableCell =
  | { readonly kind: 'given'; readonly children: ContentNode[] }
  | { kind: 'asked'; readonly id: string; answerType: 'number' | 'expression' | 'text'; expect: string };

/** The grid of a table answer. */
export interface Grid {
  readonly rows: TableCell[][];
  readonly align?: ('left' | 'center' | 'right' | null)[];
}

/** The cells of one table source line: outer pipes dropped, cut at pipes outside code spans, "\|" kept as "|". */
export function tableRowCells(line: string): string[] {
  let text = line.trim();
  if (text.startsWith('|')) text = text.slice(1);
  if (text.endsWith('|') && !text.endsWith('\\|')) text = text.slice(0, -1);
  const cells: string[] = [];
  let current = '';
  for (let i = 0; i < text.length; i++) {
    const ch = text[i];
    if (ch === '`') {
      let run = 1;
      while (text[i + run] === '`') run++;
      const fence = '`'.repeat(run);
      const close = text.indexOf(fence, i + run);
      if (close !== -1) {
        current += text.slice(i, close + run);
        i = close + run - 1;
        continue;
      }
      current += fence;
      i += run - 1;
      continue;
    }
    if (ch === '\\' && text[i + 1] === '|') {
      current += '|';
      i++;
      continue;
    }
    if (ch === '|') {
      cells.push(current.trim());
      current = '';
      continue;
    }
    current += ch;
  }
  cells.push(current.trim());
  return cells;
}

const ASKED = /^(?:\[([^\s=\]]+)\s*(?:=\s*(.*))?\]|\?\s*(?:=\s*(.*))?)$/s;
const CELL_TYPES = ['number', 'expression', 'text'] as const;

/** The parts of a table answer's fields that its body and checks read and write. */
export interface TableFields {
  readonly expect: string;
  readonly mistakes: readonly Mistake[];
  readonly options: Record<string, string>;
  grid?: Grid;
}

/** Reads a table answer's grid from its body and checks its expect, types and mistakes. */
export function readTable(ctx: DirectiveContext, fields: TableFields): void {
  const { node: table, count } = ctx.takeOnly('table');
  if (!table) {
    ctx.error(
      'table-grid',
      `a table answer needs one Markdown table in its body, found ${count}`,
      'write the grid as a table; mark each cell to fill in as [id] or ?',
    );
    return;
  }
  const lines = ctx.lowering.lines;
  const start = table.position?.start?.line;
  const sourceRows =
    start === undefined ? [] : [lines[start - 1], ...lines.slice(start + 1, table.position?.end?.line ?? start)];
  const asked = new Map<string, Extract<TableCell, { kind: 'asked' }>>();
  const valued = new Set<string>();
  const rows: TableCell[][] = childNodes(table).map((row, r) => {
    const source = sourceRows[r] !== undefined ? tableRowCells(sourceRows[r]) : undefined;
    return childNodes(row).map((cell, c): TableCell => {
      const text = source?.[c] ?? textOf(cell).trim();
      const shape = ASKED.exec(text);
      const given = (): TableCell => ({
        kind: 'given',
        children: mergeValueTuples(ctx.lowering.lowerAll(childNodes(cell), ctx.name)),
      });
      if (!shape) return given();
      if (r === 0) {
        ctx.error(
          'table-grid',
          `the header cell "${text}" is marked to fill in, but the header row names the columns`,
          'ask for cells in the rows below the header',
          table,
        );
        return given();
      }
      const id = shape[1] ?? `r${r}c${c + 1}`;
      const expect = (shape[2] ?? shape[3] ?? '').trim();
      if (shape[1] !== undefined && !ID_RULE.test(id)) {
        ctx.error(
          'id-format',
          `cell id "${id}" is not kebab-case`,
          `use lowercase letters, digits and single hyphens, e.g. [${kebabOf(id) || 'cell'}]`,
          table,
        );
      }
      if (asked.has(id))
        ctx.error('id-duplicate', `two cells have the id "${id}"`, 'give each asked cell its own id', table);
      const cellNode = { kind: 'asked' as const, id, answerType: 'number' as const, expect };
      asked.set(id, cellNode);
      if (expect !== '') valued.add(id);
      return cellNode;
    });
  });
  const headerCells = childNodes(childNodes(table)[0] ?? { type: 'tableRow' });
  const align = headerCells.map((cell) =>
    cell.align === 'left' || cell.align === 'center' || cell.align === 'right' ? cell.align : null,
  );
  fields.grid = align.some((a) => a !== null) ? { rows, align } : { rows };
  if (asked.size === 0) {
    ctx.error(
      'table-grid',
      'the table asks for no cell',
      'mark each cell to fill in as [id], [id = expression] or ?',
      table,
    );
    return;
  }
  const ids = [...asked.keys()].join(', ');
  if (fields.expect !== '') {
    let items: string[] = [];
    try {
      items = splitQuoted(fields.expect, ';');
    } catch (error) {
      if (!(error instanceof OptionError)) throw error;
      ctx.error('option-invalid', `:expect: ${error.message}`, error.fix, undefined, 'expect');
    }
    for (const item of items) {
      const shape = /^([^=]+?)\s*=\s*(.+)$/s.exec(item);
      if (!shape) {
        ctx.error(
          'option-invalid',
          `:expect: cannot read "${item}"`,
          `write one "cell-id = expression" item per asked cell (${ids})`,
          undefined,
          'expect',
        );
        continue;
      }
      const cell = asked.get(shape[1].trim());
      if (!cell) {
        ctx.error(
          'table-cell',
          `:expect: names "${shape[1].trim()}", which is not an asked cell`,
          `use one of: ${ids}`,
          undefined,
          'expect',
        );
      } else if (valued.has(cell.id)) {
        ctx.error(
          'table-cell',
          `cell "${cell.id}" has its expected value twice`,
          'give it either in the cell ([id = expression]) or in :expect:, not both',
          undefined,
          'expect',
        );
      } else {
        cell.expect = shape[2].trim();
        valued.add(cell.id);
      }
    }
  }
  for (const cell of asked.values()) {
    if (!valued.has(cell.id)) {
      ctx.error(
        'table-cell',
        `cell "${cell.id}" has no expected value`,
        `write it in the cell as [${cell.id} = expression], or add "${cell.id} = expression" to :expect:`,
        table,
      );
    }
  }
  readCellTypes(ctx, fields.options.types, asked, ids);
  for (const cell of asked.values()) {
    if (cell.answerType !== 'text' && startsQuoted(cell.expect)) {
      ctx.error(
        'table-cell',
        `cell "${cell.id}" expects the text ${cell.expect}, but it is a ${cell.answerType} cell`,
        `add "${cell.id} = text" to :types:`,
        table,
      );
    }
  }
  const declared = new Set<string>();
  for (const mistake of fields.mistakes) {
    if (mistake.cell !== undefined && !asked.has(mistake.cell)) {
      ctx.error(
        'table-cell',
        `mistake "${mistake.code}" is about "${mistake.cell}", which is not an asked cell`,
        `use one of: ${ids}`,
        undefined,
        'mistakes',
      );
    }
    const key = `${mistake.code}\u0000${mistake.cell}`;
    if (declared.has(key))
      ctx.error(
        'mistake-duplicate',
        `mistake "${mistake.code}" is declared twice for cell "${mistake.cell}"`,
        'remove one',
        undefined,
        'mistakes',
      );
    declared.add(key);
  }
}

function readCellTypes(
  ctx: DirectiveContext,
  text: string | undefined,
  asked: Map<string, { id: string; answerType: string }>,
  ids: string,
): void {
  if (text === undefined || text === '') return;
  let items: string[];
  try {
    items = splitTopLevel(text, ';');
  } catch (error) {
    if (!(error instanceof OptionError)) throw error;
    ctx.error('option-invalid', `:types: ${error.message}`, error.fix, undefined, 'types');
    return;
  }
  let fallback: string | undefined;
  const own = new Map<string, string>();
  for (const item of items) {
    const shape = /^(?:([^=\s]+)\s*=\s*)?([^=\s]+)$/.exec(item);
    if (!shape) {
      ctx.error(
        'option-invalid',
        `:types: cannot read "${item}"`,
        'write a cell type (number, expression, text) for every cell, then "cell-id = type" for the others',
        undefined,
        'types',
      );
      continue;
    }
    const [, id, type] = shape;
    if (!(CELL_TYPES as readonly string[]).includes(type)) {
      const near = nearestName(type, CELL_TYPES);
      ctx.error(
        'option-invalid',
        `:types: "${type}" is not a cell type`,
        `${near !== undefined ? `did you mean ${near}? ` : ''}write number, expression or text${id !== undefined ? `, as "${id} = ${near ?? 'number'}"` : ''}`,
        undefined,
        'types',
      );
      continue;
    }
    if (id === undefined) fallback = type;
    else if (!asked.has(id))
      ctx.error(
        'table-cell',
        `:types: names "${id}", which is not an asked cell`,
        `use one of: ${ids}`,
        undefined,
        'types',
      );
    else own.set(id, type);
  }
  for (const cell of asked.values()) cell.answerType = own.get(cell.id) ?? fallback ?? 'number';
}
