import { describe, expect, it } from 'vitest';
import {
  addRow,
  cutRow,
  joinEmptyRow,
  MAX_ROWS,
  moveCaret,
  pastedLines,
  pasteRows,
  rowsOf,
  splitRow,
  type Row,
} from './rows';

const keys = () => {
  let k = 100;
  return () => ++k;
};
const texts = (rows: readonly Row[]) => rows.map((r) => r.text);
const make = (...t: string[]): Row[] => t.map((text, i) => ({ key: i + 1, text }));

describe('Enter splits a row', () => {
  it.each([
    ['caret in the middle', make('2 + 2 = 4'), 0, 5, 5, ['2 + 2', ' = 4'], 1],
    ['a selection is dropped', make('abcdef'), 0, 2, 4, ['ab', 'ef'], 1],
    ['caret at the end gives an empty row below', make('x', 'y'), 0, 1, 1, ['x', '', 'y'], 1],
  ] as const)('%s', (_name, rows, index, start, end, expected, caretRow) => {
    const edit = splitRow(rows, index, start, end, keys());
    if ('refused' in edit) throw new Error('refused');
    expect(texts(edit.rows)).toEqual(expected);
    expect(edit.caret).toEqual({ key: edit.rows[caretRow].key, offset: 0 });
    expect(edit.rows[0].key).toBe(1);
  });

  it('at the very start of a written row puts the empty row above and keeps the text its identity', () => {
    const edit = splitRow(make('2 + 2 = 4'), 0, 0, 0, keys());
    if ('refused' in edit) throw new Error('refused');
    expect(texts(edit.rows)).toEqual(['', '2 + 2 = 4']);
    expect(edit.rows[1].key).toBe(1);
    expect(edit.caret).toEqual({ key: 1, offset: 0 });
  });

  it('is refused at the row limit', () => {
    const full = rowsOf(
      Array.from({ length: MAX_ROWS }, () => 'a'),
      keys(),
    );
    expect(splitRow(full, 3, 1, 1, keys())).toEqual({ refused: 'max-rows' });
    expect(addRow(full, keys())).toEqual({ refused: 'max-rows' });
  });
});

describe('Backspace in an empty row', () => {
  it.each([
    ['joins to the end of the row above', make('abc', ''), 1, ['abc'], { key: 1, offset: 3 }],
    ['the first row hands the caret to the new first row', make('', 'abc'), 0, ['abc'], { key: 2, offset: 0 }],
  ] as const)('%s', (_name, rows, index, expected, caret) => {
    const edit = joinEmptyRow(rows, index);
    if (!edit || 'refused' in edit) throw new Error('nothing');
    expect(texts(edit.rows)).toEqual(expected);
    expect(edit.caret).toEqual(caret);
  });

  it('does nothing in the only row or a written one', () => {
    expect(joinEmptyRow(make(''), 0)).toBeUndefined();
    expect(joinEmptyRow(make('a', 'b'), 1)).toBeUndefined();
  });
});

describe('arrow keys', () => {
  const rows = make('short', 'a much longer row', '');
  it.each([
    [1, 10, false, { key: 1, offset: 5 }],
    [0, 3, true, { key: 2, offset: 3 }],
    [1, 4, true, { key: 3, offset: 0 }],
    [0, 2, false, undefined],
    [2, 0, true, undefined],
  ] as const)('from row %i column %i (down %s)', (index, column, down, caret) => {
    expect(moveCaret(rows, index, column, down)).toEqual(caret);
  });
});

describe('pasting several lines', () => {
  it('splits line breaks of every kind and drops trailing ones', () => {
    expect(pastedLines('a\r\nb\rc\n\n')).toEqual(['a', 'b', 'c']);
    expect(pastedLines('one line\n')).toBeUndefined();
  });

  it('replaces the selection, joining the first and last lines to the text around it', () => {
    const edit = pasteRows(make('AB|CD'), 0, 2, 3, ['1', '2', '3'], keys());
    if ('refused' in edit) throw new Error('refused');
    expect(texts(edit.rows)).toEqual(['AB1', '2', '3CD']);
    expect(edit.caret).toEqual({ key: edit.rows[2].key, offset: 1 });
    expect(edit.cut).toBe(false);
  });

  it('joins the lines beyond the 200th row into the last allowed row', () => {
    const rows = rowsOf(
      Array.from({ length: 199 }, (_, i) => `r${i + 1}`),
      keys(),
    );
    const edit = pasteRows(rows, 198, 4, 4, ['x', 'y', 'z'], keys());
    if ('refused' in edit) throw new Error('refused');
    expect(edit.rows).toHaveLength(MAX_ROWS);
    expect(texts(edit.rows).slice(-2)).toEqual(['r199x', 'y z']);
  });

  it('cuts a row at 1000 characters, never inside a surrogate pair, and says so', () => {
    const long = `${'a'.repeat(999)}😀tail`;
    expect(cutRow(long)).toEqual({ text: 'a'.repeat(999), cut: true });
    const edit = pasteRows(make(''), 0, 0, 0, ['short', 'b'.repeat(1500)], keys());
    if ('refused' in edit) throw new Error('refused');
    expect(edit.rows[1].text).toHaveLength(1000);
    expect(edit.cut).toBe(true);
    expect(edit.caret.offset).toBe(1000);
  });
});
