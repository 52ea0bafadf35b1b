import { describe, expect, it } from 'vitest';
import { checkFolder, SOUND_BOOK } from './check-fixtures';

const CHAPTER = SOUND_BOOK['chapters/01-speed.md'];
const BOOK = SOUND_BOOK['book.yml']
  .replace('required: [math@1]', 'required: [math@1, views@1]\n  optional: [python@2026.1]')
  .replace('\n  optional: []', '');

/** An explore after the sound chapter (its :model: on line 62) whose model is Python. */
const explore = (model: string) =>
  `${CHAPTER}\n::::{explore} race\n:params: d = 400 in 100..1500 step 100; v = 5 in 2..8\n:model: ${model}\n:view: line(0..750)\n:readout: t\n\nWatch the line.\n::::\n`;

async function findings(model: string, files: Record<string, string>) {
  const result = await checkFolder({ 'book.yml': BOOK, 'chapters/01-speed.md': explore(model), ...files });
  return result.diagnostics.map((d) => [d.rule, d.severity, d.line, d.directive, d.message, d.fix]);
}

describe("the Python model's file", () => {
  it.each([
    [
      'a file the book does not have',
      't = python:graders/models.py::race',
      {},
      "the Python model's file graders/models.py does not exist",
      'add graders/models.py to the book folder, or fix the python: item in :model:',
    ],
    [
      'a file the package leaves out',
      't = python:graders/.models.py::race',
      { 'graders/.models.py': 'def race(d, v):\n    return {"t": d / v}\n' },
      'the package would not contain graders/.models.py: ".models.py" is hidden or a cache folder, and the package leaves those out',
      'add graders/.models.py to the book folder, or fix the python: item in :model:',
    ],
    [
      'a file without the function at its top level',
      't = python:graders/models.py::race',
      { 'graders/models.py': 'class Race:\n    def race(d, v):\n        return {"t": d / v}\n' },
      'graders/models.py defines no function "race" at its top level',
      'define def race(d, v): in graders/models.py, returning a dict with t',
    ],
  ])('%s', async (_, model, files, message, fix) => {
    expect(await findings(model, files)).toEqual([['python-model', 'error', 62, 'explore race', message, fix]]);
  });

  it('passes a model that defines its function', async () => {
    const source = 'import math\n\nasync def race(d, v):\n    return {"t": d / v}\n';
    expect(await findings('t = python:graders/models.py::race', { 'graders/models.py': source })).toEqual([]);
  });
});
