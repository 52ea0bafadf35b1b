import { describe, expect, it } from 'vitest';
import { mat, num, str, vec, bool, type Value } from '../expr';
import { quantityOf } from '../expr';
import { fillPlaceholders, readPythonError, runLearnerCode, varsToJson, type GradeAnswer, type GradingClient } from '.';

/** A runtime that answers every grade with `answer` (or fails), keeping the requests. */
function fakeRuntime(answer: GradeAnswer | Error) {
  const requests: Parameters<GradingClient['grade']>[0][] = [];
  const runtime: GradingClient = {
    grade: async (request) => {
      requests.push(request);
      if (answer instanceof Error) throw answer;
      return answer;
    },
  };
  return { runtime, requests };
}

const output = { stdout: 'hi\n', stderr: '', durationMs: 12 };

describe('running learner code', () => {
  it('does not run a blank source, or without a runtime', async () => {
    const { runtime, requests } = fakeRuntime({ verdict: { status: 'pass' }, ...output });
    expect(await runLearnerCode(runtime, '  \n\t\n', 1)).toEqual({
      ran: false,
      notRun: 'blank',
      message: 'Write some code first, then run it.',
    });
    expect(await runLearnerCode(undefined, 'print(1)', 1)).toEqual({
      ran: false,
      notRun: 'runtime',
      message: 'This reader cannot run code in this language yet.',
    });
    expect(requests).toEqual([]);
  });

  it('grades with the run-only grader, the seed and the time limit, and passes the output on', async () => {
    const { runtime, requests } = fakeRuntime({
      verdict: { status: 'pass' },
      ...output,
      trace: { events: [], truncated: false },
    });
    expect(await runLearnerCode(runtime, 'print("hi")', 42, 3000)).toEqual({
      ran: true,
      run: { status: 'ok', ...output, trace: { events: [], truncated: false } },
    });
    expect(requests).toEqual([
      {
        source: 'print("hi")',
        grader: { file: 'fenn/run-only.py', function: 'run', source: expect.stringContaining('def run(sub, seed):') },
        seed: 42,
        timeoutMs: 3000,
      },
    ]);
  });

  it.each([
    [
      'a timeout with its message',
      { status: 'timeout', message: 'ran for more than 2 s' },
      {
        status: 'timeout',
        error: { type: 'TimeoutError', message: 'ran for more than 2 s', traceback: 'ran for more than 2 s' },
      },
    ],
    [
      'a timeout without one',
      { status: 'timeout' },
      {
        status: 'timeout',
        error: {
          type: 'TimeoutError',
          message: 'Your code ran too long and was stopped. Look for a loop that never ends.',
          traceback: 'Your code ran too long and was stopped. Look for a loop that never ends.',
        },
      },
    ],
    [
      'a thrown call',
      {
        status: 'error',
        message: 'Traceback (most recent call last):\n  File "main.py", line 2, in <module>\nValueError: bad',
      },
      { status: 'error', error: { type: 'ValueError', message: 'bad', line: 2 } },
    ],
    [
      'an error without a message',
      { status: 'grader-error' },
      { status: 'error', error: { type: 'Error', message: 'The code stopped with an error.' } },
    ],
  ])('reports %s', async (_, verdict, run) => {
    const { runtime } = fakeRuntime({ verdict, ...output });
    expect(await runLearnerCode(runtime, 'x', 1)).toMatchObject({ ran: true, run });
  });

  it('reports a runtime that fails as not run, with its error for the author', async () => {
    const { runtime } = fakeRuntime(new TypeError('the worker could not start'));
    expect(await runLearnerCode(runtime, 'print(1)', 1)).toEqual({
      ran: false,
      notRun: 'runtime',
      message: 'Python could not run here, so your code did not run. Try again.',
      engineError: 'TypeError: the worker could not start',
    });
  });
});

describe('reading a Python error', () => {
  const traceback = [
    'Traceback (most recent call last):',
    '  File "main.py", line 3, in <module>',
    '    f()',
    '  File "main.py", line 7, in f',
    '    1 / 0',
    'ZeroDivisionError: division by zero',
    '',
  ].join('\n');

  it.each([
    [traceback, { type: 'ZeroDivisionError', message: 'division by zero', line: 7 }],
    ['Killed', { type: 'Killed', message: '' }],
    [
      'json.decoder.JSONDecodeError: Expecting value  \n',
      { type: 'json.decoder.JSONDecodeError', message: 'Expecting value' },
    ],
    ["KeyError:'a'", { type: 'KeyError', message: "'a'" }],
    ['something went wrong here', { type: 'Error', message: 'something went wrong here' }],
    ['', { type: 'Error', message: '' }],
  ])('reads %j', (text, error) => {
    const read = readPythonError(text);
    expect(read).toEqual({ ...error, traceback: text });
  });
});

describe('drawn values in code', () => {
  const vars = new Map<string, Value>([
    ['n', num(5)],
    ['v', vec([1, -2.5])],
    [
      'A',
      mat([
        [1, 0],
        [0, 1],
      ]),
    ],
    ['name', str('Ada "the first"')],
    ['ok', bool(false)],
    ['big', num(Infinity)],
    ['low', num(-Infinity)],
    ['odd', num(NaN)],
    ['d', quantityOf(3, 'm')],
    ['xs', { kind: 'list', items: [num(1), str('a')] }],
  ]);

  it.each([
    ['n = {{n}}', 'n = 5'],
    ['v = {{ v }}; A = {{A}}', 'v = [1, -2.5]; A = [[1, 0], [0, 1]]'],
    ['s = {{name}}', 's = "Ada \\"the first\\""'],
    ['{{ok}}, {{big}}, {{low}}, {{odd}}', 'False, float("inf"), float("-inf"), float("nan")'],
    ['{{d}} {{xs}}', '3 [1, "a"]'],
    ['\\{{n}} stays', '{{n}} stays'],
    ['"\\{{" is braces', '"{{" is braces'],
    ['{{missing}} and {{ 1bad }}', '{{missing}} and {{ 1bad }}'],
    ['d = {"a": {"b": 1}}', 'd = {"a": {"b": 1}}'],
  ])('writes %j as %j', (code, filled) => {
    expect(fillPlaceholders(code, vars)).toBe(filled);
  });

  it('leaves code unchanged without drawn values', () => {
    expect(fillPlaceholders('n = {{n}}')).toBe('n = {{n}}');
  });

  it('gives the JSON value of every drawn value', () => {
    expect(varsToJson(vars)).toEqual({
      n: 5,
      v: [1, -2.5],
      A: [
        [1, 0],
        [0, 1],
      ],
      name: 'Ada "the first"',
      ok: false,
      big: Infinity,
      low: -Infinity,
      odd: NaN,
      d: 3,
      xs: [1, 'a'],
    });
  });
});
