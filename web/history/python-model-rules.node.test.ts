// The Python models of explores run once at their defaults in the real Python runtime (Node
// workers with Pyodide), as the check tool runs them.
import { describe, expect, it } from 'vitest';
import { REAL_PYTHON_TEST_MS } from '../runtime/testing/node-workers';
import { memoryBookFs } from '../source/testing';
import { runChecks } from './check-runner';
import { SOUND_BOOK } from './check-fixtures';
import { nodeGradingRuntime } from './node-python';

const BOOK = SOUND_BOOK['book.yml']
  .replace('optional: []', 'optional: [python@2026.1]')
  .replace('[math@1]', '[math@1, views@1]');

/** An explore whose :model: line is `line` lines into the chapter, calling `fn` of graders/models.py. */
const explore = (id: string, fn: string, names: string) =>
  `::::{explore} ${id}\n:params: d = 400 in 100..1500 step 100; v = 5 in 2..8\n:model: ${names} = python:graders/models.py::${fn}\n:view: line(0..750)\n:readout: t\n\nWatch the line.\n::::\n`;

const MODELS = [
  'import csv',
  '',
  'def sound(d, v):',
  '    return {"t": d / v, "pace": 1000 / v / 60}',
  '',
  'def broken(d, v):',
  '    raise ValueError("no race today")',
  '',
  'def partial(d, v):',
  '    with open("/book/data/laps.csv") as f:',
  '        laps = len(list(csv.reader(f))) - 1',
  '    return {"t": d / v, "laps": laps}',
].join('\n');

describe('Python models at their defaults', () => {
  it(
    'runs each model once with its data, and names a model that fails and the values one leaves out',
    async () => {
      const chapter = `${SOUND_BOOK['chapters/01-speed.md']}\n${explore('good', 'sound', 't, pace')}\n${explore('bad', 'broken', 't')}\n${explore('short', 'partial', 't, pace')}`;
      const lines = chapter.split('\n');
      const modelLine = (id: string) => lines.findIndex((l) => l === `::::{explore} ${id}`) + 3;
      const result = await runChecks('/book', {
        fs: memoryBookFs({
          ...SOUND_BOOK,
          'book.yml': BOOK,
          'chapters/01-speed.md': chapter,
          'graders/models.py': MODELS,
          'data/laps.csv': 'lap\n1\n2\n',
        }),
        git: false,
        pythonRuntime: nodeGradingRuntime,
      });
      const found = result.diagnostics.filter((d) => d.rule === 'python-model');
      expect(found.map((d) => [d.line, d.directive, d.fix])).toEqual([
        [
          modelLine('bad'),
          'explore bad',
          'fix graders/models.py so broken works for every value the controls can reach',
        ],
        [
          modelLine('short'),
          'explore short',
          'return a dict with every name on the left of the python: item (t, pace), each a number, text, a tuple, a list or a list of rows',
        ],
      ]);
      expect(found[0].message).toMatch(
        /^the Python model fails at the parameter defaults \{"d":400,"v":5\}: .*ValueError: no race today/s,
      );
      expect(found[1].message).toBe(
        'at the parameter defaults the Python model returns no "pace" (it returns t, laps)',
      );
    },
    REAL_PYTHON_TEST_MS,
  );
});
