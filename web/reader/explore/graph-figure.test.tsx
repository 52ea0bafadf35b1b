// @vitest-environment happy-dom
// A graph view in the real explore block: a switch of a circuit toggled by a click and by the
// keyboard cycles its segmented parameter, the drawing and readout follow, and the focus stays on
// the switch as the figure is drawn again; a view that cannot be read breaks the explore.
import { act, cleanup, configure, fireEvent, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { ContentNode } from '../package/content';
import { drawExplore as draw } from './testing/draw-explore';

configure({ asyncUtilTimeout: 5000 });
beforeEach(() => localStorage.clear());
afterEach(cleanup);

const choice = (name: string, options: number[], label?: string) => ({
  name,
  value: { kind: 'choose', options: options.map((value) => ({ kind: 'number', value })) },
  control: 'segmented',
  ...(label ? { label } : {}),
});

const LAMP: ContentNode = {
  type: 'fenn:explore',
  id: 'lamp',
  params: [choice('s', [0, 1], 'switch')],
  model: [{ name: 'lit', expr: 's' }],
  view: { kind: 'graph', circuit: true },
  show: ['nodes([[0, 0], [3, 0], [6, 0]], (1, s, lit)) as [Battery, Switch, Lamp]', 'edges([[1, 2], [2, 3]], (1, s))'],
  readout: [{ expr: 'lit', label: 'lamp' }],
  children: [],
};

describe('a graph view in an explore', () => {
  it('switches a part by click and by key, follows the values, and keeps the focus on the part', async () => {
    const view = await draw(LAMP);
    const part = () => view.container.querySelector<SVGElement>('[data-key="n2"]')!;
    const graph = () => view.container.querySelector('.fenn-graph')!;
    await waitFor(() => expect(part()).not.toBeNull());
    expect(graph().getAttribute('aria-label')).toBe(
      'A circuit with 3 parts (Battery = 1, Switch = 0, Lamp = 0) and 2 wires: ' +
        'wire from Battery to Switch carries 1; wire from Switch to Lamp carries 0.',
    );
    expect(part().getAttribute('aria-pressed')).toBe('false');
    await act(async () => void fireEvent.click(part().querySelector('rect')!));
    await waitFor(() => expect(part().getAttribute('aria-pressed')).toBe('true'));
    expect(graph().getAttribute('aria-label')).toContain('Lamp = 1');
    expect(view.container.querySelector('.fenn-readout dd')?.textContent?.trim()).toBe('1');
    expect(view.container.querySelector('[data-key="e2"]')?.getAttribute('class')).toContain('fenn-graph-edge-on');
    part().focus();
    await act(async () => void fireEvent.keyDown(part(), { key: ' ' }));
    await waitFor(() => expect(part().getAttribute('aria-pressed')).toBe('false'));
    expect(document.activeElement).toBe(part());
    const spoken = () => [...view.container.querySelectorAll('[aria-live]')].at(-1)?.textContent;
    await waitFor(() => expect(spoken()).toContain('Switch: switch = 0'));
  });

  it('breaks the explore with the item that cannot be read', async () => {
    const view = await draw({ ...LAMP, show: ['edges([[1, 2]])'] });
    const problem = () => view.container.querySelector('.fenn-explore-problem')?.getAttribute('data-book-error');
    await waitFor(() => expect(problem()).toBe('explore "lamp", show: a circuit view needs nodes(P) in :show:'));
    expect(view.container.querySelector('.fenn-graph')).toBeNull();
  });
});
