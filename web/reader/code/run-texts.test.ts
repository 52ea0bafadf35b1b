// The sentences after a run and after a stop, and the pure parts of the editor and its colours.
import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS as w } from '../../i18n/catalogues';
import { checkSeconds } from './code-exercise';
import { codeRetries, CODE_RETRIES_KEY, readRetries } from './code-retries';
import { dedentWidth, newLineIndent, selectedLines, tabSpaces } from './indent';
import { runSummary, stopNote, type ShownRun } from './run-texts';
import { colourRules, contrast, darkColour, lightColour, parseHex } from './syntax-colours';

const run = (over: Partial<ShownRun>): ShownRun => ({ status: 'ok', stdout: '', stderr: '', ...over });

describe('run summary', () => {
  it.each<[string, ShownRun, string]>([
    ['one printed line', run({ stdout: 'hello\n' }), 'Ran without errors. It printed: hello'],
    ['nothing printed', run({}), 'Ran without errors.'],
    [
      'several lines, the first with runs of blanks',
      run({ stdout: '  a   b \nc\nd' }),
      'Ran without errors. It printed 3 lines, starting: a b',
    ],
    ['a line cut at 160', run({ stdout: 'x'.repeat(200) }), `Ran without errors. It printed: ${'x'.repeat(159)}…`],
    ['only a chart', run({ charts: [{}] }), 'Ran without errors. It drew a chart.'],
    [
      'named charts',
      run({ charts: [{ title: 'Speeds' }, { title: ' ' }, { title: 'Times' }] }),
      'Ran without errors. It drew 3 charts: Speeds; Times.',
    ],
    ['a turtle', run({ trace: { events: [] } }), 'Ran without errors. The turtle is drawing.'],
    [
      'an error on a line',
      run({ status: 'error', error: { type: 'NameError', message: "name 'x' is not defined", line: 3 } }),
      "Your code stopped with an error. NameError on line 3: name 'x' is not defined",
    ],
    [
      'an error without a line',
      run({ status: 'error', error: { type: 'ValueError', message: 'bad' } }),
      'Your code stopped with an error. ValueError: bad',
    ],
    [
      'a timeout with its message',
      run({ status: 'timeout', error: { type: 'Timeout', message: 'Too long.' } }),
      'Too long.',
    ],
    [
      'a timeout without',
      run({ status: 'timeout' }),
      'Your code ran too long and was stopped. Look for a loop that never ends.',
    ],
    ['a stop without a note', run({ status: 'stopped' }), 'Stopped.'],
  ])('%s', (_name, given, said) => {
    expect(runSummary(given, w)).toBe(said);
  });

  it('a stopped run says its stop note', () => {
    expect(runSummary(run({ status: 'stopped' }), w, { stopNote: 'Stopped. Here.' })).toBe('Stopped. Here.');
  });
});

it('the long-check sentence counts the exercise timeout in whole seconds, ten without one', () => {
  expect([checkSeconds(3000), checkSeconds(undefined), checkSeconds(1400)]).toEqual([3, 10, 1]);
  expect(w.t('code.stillChecking', { n: 1 })).toBe(
    'Still checking. Code that never stops is stopped after about 1 second.',
  );
});

describe('stop notes', () => {
  it.each([
    [{ path: 'interrupt' as const }, 'Stopped. Variables from earlier runs are still there.'],
    [{ path: 'idle' as const }, 'Stopped.'],
    [
      { path: 'terminate' as const, restoredCells: 0 },
      'Stopped. Python was restarted; nothing had run before, so nothing was lost.',
    ],
    [
      { path: 'terminate' as const, restoredCells: 1 },
      'Stopped — earlier cells were re-run (1 run), so their variables are back.',
    ],
    [
      { path: 'terminate' as const, restoredCells: 3 },
      'Stopped — earlier cells were re-run (3 runs), so their variables are back.',
    ],
    [
      { path: 'terminate' as const, restoredCells: 2, restoreFailed: { index: 1, status: 'timeout' as const } },
      'Stopped — earlier cells were re-run, but run 2 of them ended with a timeout this time, so it and the runs after it are gone. Run those cells again.',
    ],
  ])('%j', (outcome, said) => {
    expect(stopNote(outcome, w)).toBe(said);
  });
});

describe('indentation', () => {
  it.each([
    ['    if x:', '        '],
    ['for i in range(3):  # loop', '    '],
    ['    # a comment:', '    '],
    ['        return x', '    '],
    ['  pass', ''],
    ['x = "a # b:"', ''],
    ['\tx = 1', '\t'],
  ])('after %j a new line takes %j', (before, indent) => {
    expect(newLineIndent(before)).toBe(indent);
  });

  it('tab stops, dedent widths and the lines a selection covers', () => {
    expect([0, 1, 3, 4, 6].map(tabSpaces).map((s) => s.length)).toEqual([4, 3, 1, 4, 2]);
    expect(['\tx', '      x', '  x', 'x'].map(dedentWidth)).toEqual([1, 4, 2, 0]);
    const text = 'a\nbb\nccc\n';
    // A range ending at the start of line 2 leaves it out; a cursor on it counts once.
    expect(selectedLines(text, [{ from: 0, to: 2 }])).toEqual([0]);
    expect(
      selectedLines(text, [
        { from: 3, to: 3 },
        { from: 1, to: 6 },
      ]),
    ).toEqual([0, 1, 2]);
  });
});

describe('syntax colours', () => {
  const paper = [242, 237, 227] as const;
  const dark = [44, 42, 38] as const;
  it('darkens only what lacks contrast on the paper and lightens every colour for the dark surface', () => {
    expect(lightColour('#219')).toBe('#219');
    const faint = lightColour('#e40');
    expect(faint).not.toBe('#e40');
    expect(contrast(parseHex(faint)!, paper)).toBeGreaterThanOrEqual(4.6);
    for (const c of ['#708', '#219', '#164', '#a11', '#00f'])
      expect(contrast(parseHex(darkColour(c))!, dark)).toBeGreaterThanOrEqual(4.6);
  });
  it('reads only class rules with a hexadecimal colour', () => {
    expect(colourRules('.a {color: #708;}\n.b {font-weight: bold;}\n.c .d {color: #111;}\n.e {color: red;}')).toEqual([
      { selector: '.a', colour: '#708' },
    ]);
  });
});

describe('code retries', () => {
  const memory = (): Storage => {
    const m = new Map<string, string>();
    return {
      getItem: (k) => m.get(k) ?? null,
      setItem: (k, v) => void m.set(k, v),
      removeItem: (k) => void m.delete(k),
      clear: () => m.clear(),
      key: () => null,
      get length() {
        return m.size;
      },
    };
  };
  it('marks, reads and clears, dropping what is malformed and removing the key when empty', () => {
    const s = memory();
    s.setItem(CODE_RETRIES_KEY, JSON.stringify({ b: { e: 2, f: -1, g: 'x' }, c: [], d: {} }));
    expect(readRetries(s)).toEqual({ b: { e: 2 } });
    const r = codeRetries(s);
    expect(r.marked('b', 'e', 2)).toBe(true);
    expect(r.marked('b', 'e', 1)).toBe(false);
    r.mark('', 'e', 1);
    r.mark('b', 'h', 0);
    expect(r.marked('b', 'h', 0)).toBe(true);
    r.clear('b', 'e');
    r.clear('b', 'h');
    expect(s.getItem(CODE_RETRIES_KEY)).toBeNull();
    s.setItem(CODE_RETRIES_KEY, '{not json');
    expect(readRetries(s)).toEqual({});
  });
});
