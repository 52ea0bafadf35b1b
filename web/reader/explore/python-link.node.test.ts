// An explore's model link over the real runtime: Pyodide in Node threads calls the book's function
// with the explore's parameters and hands back its values as the explore's own.
import { afterEach, expect, test } from 'vitest';
import { createPythonRuntime, type PythonRuntime } from '../../runtime/python-runtime';
import { nodeWorkerHost, REAL_PYTHON_TEST_MS } from '../../runtime/testing/node-workers';
import { num, vec, type Value } from '../expr/values';
import { pythonModelLink } from './python-link';

const runtimes: PythonRuntime[] = [];
afterEach(() => {
  for (const r of runtimes.splice(0)) r.dispose();
});

const SOURCE = `
def race(d, v, p):
    if v == 0:
        raise ZeroDivisionError("a runner who never moves never finishes")
    return {"t": d / v, "split": (p[0] * 2, p[1] * 2), "secret": 1}
`;

test('a model computes the values it names from the parameters, and says why when it stops', async () => {
  const python = createPythonRuntime(await nodeWorkerHost(), { limits: { bootTimeoutMs: REAL_PYTHON_TEST_MS } });
  runtimes.push(python);
  const params = [
    { name: 'd', defaultValue: num(100) },
    { name: 'v', defaultValue: num(5) },
    { name: 'p', defaultValue: vec([1, 2]) },
  ];
  const link = pythonModelLink(
    python,
    params,
    { file: 'graders/models.py', function: 'race', names: ['t', 'split'] },
    SOURCE,
  );

  const start = await link.compute(new Map());
  expect(start).toEqual({
    ok: true,
    values: new Map<string, Value>([
      ['t', num(20)],
      ['split', vec([2, 4])],
    ]),
  });

  const stopped = await link.compute(new Map([['v', num(0)]]));
  expect(stopped.ok).toBe(false);
  if (!stopped.ok) {
    expect(stopped.message).toContain('The model graders/models.py::race stopped with an error');
    expect(stopped.message).toContain('a runner who never moves never finishes');
  }

  const missing = pythonModelLink(
    python,
    params,
    { file: 'graders/models.py', function: 'walk', names: ['t'] },
    SOURCE,
  );
  const none = await missing.compute(new Map());
  expect(none.ok).toBe(false);
  if (!none.ok) expect(none.message).toContain("has no function 'walk'");
}, 600_000);
