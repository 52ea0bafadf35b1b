// @vitest-environment happy-dom
// The charts under a run's output: each readable one drawn as a named picture, unreadable ones left out.
import { cleanup, render } from '@testing-library/preact';
import { afterEach, expect, it } from 'vitest';
import { OutputView } from '../code/output-view';

afterEach(cleanup);

it('draws each chart of a run under its output, named by its description', () => {
  const view = render(
    <OutputView
      title="Output"
      id="out"
      run={{
        status: 'ok',
        stdout: 'done\n',
        stderr: '',
        charts: [
          { title: 'Speeds', series: [{ kind: 'bars', labels: ['Ada', 'Ben'], values: [5, 4] }] },
          { series: 'not a list' },
          { series: [{ kind: 'line', x: [0, 1], y: [0, 2] }] },
        ],
      }}
    />,
  );
  const figures = [...view.container.querySelectorAll('.fenn-cell-chart')];
  expect(figures.map((f) => f.getAttribute('aria-label'))).toEqual([
    'Chart: Speeds. bars Ada 5, Ben 4.',
    'Chart. The line: y rises from 0 at x 0 to 2 at x 1.',
  ]);
  expect(figures.every((f) => f.querySelector('svg'))).toBe(true);
  expect(view.container.querySelector('[data-stream="stdout"]')!.textContent).toBe('done\n');
});
