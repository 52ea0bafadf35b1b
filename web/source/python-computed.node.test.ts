// The build works out every Python model at its explore's starting values in the real Python
// runtime (Pyodide in Node threads) and keeps them in the book; the page's start, the prediction
// and the compile then read them back for the same parameters.
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { wordsFor } from '../i18n';
import { compileExplore } from '../reader/explore/compile';
import type { ContentNode } from '../reader/package/content';
import { exploreScope } from '../reader/predict/explore-scope';
import { preparePrediction } from '../reader/predict/prediction';
import { createPythonRuntime, type PythonRuntime } from '../runtime/python-runtime';
import { nodeWorkerHost, REAL_PYTHON_TEST_MS } from '../runtime/testing/node-workers';
import { nodeSnapshotPreload } from '../runtime/testing/node-snapshot';
import { runChecks } from '../history/check-runner';
import { nodeGradingRuntime } from '../history/node-python';
import { buildBook } from './build-book';
import { nodeBookFs } from './node-book-fs';
import { computeModels } from './python-computed';

const sample = resolve(__dirname, '..', '..', 'samples', 'first-steps');
const temps: string[] = [];
const runtimes: PythonRuntime[] = [];
afterAll(() => {
  for (const t of temps.splice(0)) rmSync(t, { recursive: true, force: true });
  for (const r of runtimes.splice(0)) r.dispose();
});

/** Every explore of a content tree, wherever it sits. */
function explores(nodes: readonly unknown[]): ContentNode[] {
  return nodes.flatMap((n) => {
    const node = n as ContentNode;
    const inner = Array.isArray(node.children) ? explores(node.children) : [];
    return node.type === 'fenn:explore' ? [node, ...inner] : inner;
  });
}

describe('the sample book built with Python', () => {
  it(
    "keeps the race model's values at the start, and the page reads them for the same parameters",
    async () => {
      const out = join(mkdtempSync(join(tmpdir(), 'fenn-computed-')), 'book');
      temps.push(out);
      const result = await buildBook(sample, out);
      expect(result.diagnostics.filter((d) => d.severity === 'error')).toEqual([]);
      expect(result.ok).toBe(true);
      const chapter = JSON.parse(readFileSync(join(out, 'content', '03-speeds-in-python.json'), 'utf8'));
      const race = explores(chapter.children).find((e) => e.id === 'race-model');
      expect(race?.python).toMatchObject({
        computed: {
          '[["d",400],["v",5]]': { t: { kind: 'number', value: 80 }, pace: { kind: 'number', value: 3.33 } },
        },
      });
      // The explores without a Python model are written as the compiler made them.
      const others = explores(chapter.children).filter((e) => e.id !== 'race-model');
      for (const e of others) expect(e.python).toBeUndefined();

      // The page's starting values, from the same table.
      const node = race as ContentNode;
      expect(exploreScope(node).get('t')).toEqual({ kind: 'number', value: 80 });
      const compiled = compileExplore(node, wordsFor('en'));
      expect(compiled.defaults().get('pace')).toEqual({ kind: 'number', value: 3.33 });
      if (node.predict) {
        const prepared = preparePrediction(node, { bookId: 'first-steps' });
        expect(prepared.authorError).toBeUndefined();
        expect(prepared.expected).toBeDefined();
      }
    },
    REAL_PYTHON_TEST_MS,
  );
});

describe('models that cannot be worked out', () => {
  const SOURCE = [
    'def race(d, v):',
    '    if v == 0:',
    '        raise ZeroDivisionError("a runner who never moves never finishes")',
    '    return {"t": d / v}',
    'def short(d, v):',
    '    return {"x": 1}',
  ].join('\n');
  const graders = new Map([['graders/models.py', SOURCE]]);
  const explore = (id: string, v: number, python: Record<string, unknown>) => ({
    type: 'fenn:explore',
    id,
    position: { start: { line: 7, column: 1 } },
    params: [
      { name: 'd', value: { kind: 'number', value: 100, unit: 'm' } },
      { name: 'v', value: { kind: 'number', value: v } },
    ],
    model: [],
    python: { file: 'graders/models.py', function: 'race', names: ['t'], ...python },
    children: [],
  });

  it(
    'reports each at its explore and keeps only what worked',
    async () => {
      const python = createPythonRuntime(await nodeWorkerHost({ preload: nodeSnapshotPreload() }), {
        prewarm: false,
        limits: { bootTimeoutMs: REAL_PYTHON_TEST_MS },
      });
      runtimes.push(python);
      const chapters = [
        {
          file: 'chapters/01-a.md',
          children: [
            explore('fine', 5, {}),
            explore('stops', 0, {}),
            explore('missing-file', 5, { file: 'graders/gone.py' }),
            explore('short', 5, { function: 'short', names: ['t', 'x'] }),
            // An explore inside another block is found too.
            { type: 'admonition', children: [explore('inside', 4, {})] },
          ],
        },
      ];
      const { chapters: built, diagnostics } = await computeModels(chapters, graders, python);
      const byId = new Map(explores(built[0].children).map((e) => [e.id, e.python as Record<string, unknown>]));
      // The quantity 100 m goes to Python as its number.
      expect(byId.get('fine')?.computed).toEqual({ '[["d",100],["v",5]]': { t: { kind: 'number', value: 20 } } });
      expect(byId.get('inside')?.computed).toEqual({ '[["d",100],["v",4]]': { t: { kind: 'number', value: 25 } } });
      for (const id of ['stops', 'missing-file', 'short']) expect(byId.get(id)?.computed).toBeUndefined();
      expect(diagnostics.map((d) => [d.directive, d.line, d.severity, d.rule, d.message])).toEqual([
        [
          'explore stops',
          7,
          'error',
          'python-model',
          expect.stringMatching(
            /^the Python model fails at the parameter defaults \{"d":100,"v":0\}: .*a runner who never moves never finishes/su,
          ),
        ],
        ['explore missing-file', 7, 'error', 'python-model', "the Python model's file graders/gone.py does not exist"],
        [
          'explore short',
          7,
          'error',
          'python-model',
          'at the parameter defaults the Python model returns no "t" (it returns x)',
        ],
      ]);
      // The tree handed in is left as it was.
      expect((chapters[0].children[0] as { python: object }).python).not.toHaveProperty('computed');
    },
    REAL_PYTHON_TEST_MS,
  );
});

describe('the check of a prediction whose answer a Python model gives', () => {
  const MODELS = 'graders/models.py';
  const CHAPTER = 'chapters/03-speeds-in-python.md';
  it.each([
    ['the sample as it is: the prediction passes its own check', MODELS, '', '', []],
    [
      'a model that gives the wrong name: the explore is reported, the prediction left',
      MODELS,
      '{"t":',
      '{"time":',
      [[61, 'python-model', 'at the parameter defaults the Python model returns no "t" (it returns time, pace)']],
    ],
    [
      'a model that stops at the start: the explore is reported with the values and why',
      MODELS,
      'round(d / v, 1)',
      'd / (v - 5)',
      [
        [
          61,
          'python-model',
          expect.stringMatching(
            /^the Python model fails at the parameter defaults \{"d":400,"v":5\}: .*ZeroDivisionError/su,
          ),
        ],
      ],
    ],
    [
      "a prediction with no value at the model's start: the prediction is tested and fails",
      CHAPTER,
      ':expect: t * 1500 / d',
      ':expect: sqrt(-t)',
      [[71, 'selftest-author-error', expect.stringContaining('no real value')]],
    ],
  ] as const)(
    '%s',
    async (_name, path, from, to, expected) => {
      const copy = join(mkdtempSync(join(tmpdir(), 'fenn-computed-check-')), 'book');
      temps.push(copy);
      cpSync(sample, copy, { recursive: true });
      const text = readFileSync(join(copy, path), 'utf8');
      expect(text.includes(from)).toBe(true);
      writeFileSync(join(copy, path), text.replace(from, to));
      const result = await runChecks(copy, { fs: nodeBookFs(copy), git: false, pythonRuntime: nodeGradingRuntime });
      const found = result.diagnostics
        .filter((d) => d.file === CHAPTER && d.severity === 'error')
        .map((d) => [d.line, d.rule, d.message]);
      expect(found).toEqual(expected);
    },
    REAL_PYTHON_TEST_MS,
  );
});
