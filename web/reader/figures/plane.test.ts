// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createPlane, sceneSeries, type ChangeInfo, type Plane } from './plane';
import type { Point } from './numbers';

let made: Plane[] = [];
afterEach(() => {
  for (const p of made) p.destroy();
  made = [];
  document.body.replaceChildren();
});

function plane(options: Parameters<typeof createPlane>[1]): Plane {
  const host = document.createElement('div');
  document.body.appendChild(host);
  const p = createPlane(host, options);
  made.push(p);
  return p;
}

const texts = (p: Plane, sel: string) => [...p.svg.querySelectorAll(`${sel} text`)].map((t) => t.textContent);
const key = (target: Element, k: string, extra: KeyboardEventInit = {}) =>
  target.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true, ...extra }));

describe('coordinate plane', () => {
  it('sizes its view box by the view and names itself by its bounds', () => {
    const p = plane({ view: { xmin: 0, xmax: 10, ymin: 0, ymax: 5 } });
    expect(p.svg.getAttribute('viewBox')).toBe('0 0 520 280');
    expect(p.step).toBe(0.1);
    expect(p.svg.getAttribute('aria-label')).toBe('Plane, x from 0 to 10, y from 0 to 5');
    expect(document.getElementById('fenn-plane-styles')).not.toBeNull();
  });

  it('reads a parsed plane view and names its axes', () => {
    const view = {
      x: { lo: { value: -2 }, hi: { value: 2 } },
      y: { lo: { value: -1 }, hi: { value: 1 } },
      field: { x: 't', y: 's' },
    };
    const p = plane({ view });
    expect(p.svg.getAttribute('aria-label')).toBe('Plane, t from \u22122 to 2, s from \u22121 to 1');
  });

  it('crosses the axes at the origin, skipping both zero ticks for one "0" at its lower left', () => {
    const p = plane({ view: { xmin: -3, xmax: 3, ymin: -3, ymax: 3 } });
    const labels = texts(p, '.fenn-ticks');
    expect(labels.filter((t) => t === '0')).toHaveLength(1);
    expect(labels).toContain('\u22123');
    const zero = [...p.svg.querySelectorAll('.fenn-ticks text')].find((t) => t.textContent === '0')!;
    expect(zero.getAttribute('text-anchor')).toBe('end');
  });

  it('draws the vertical axis at the left edge with its labels to its right when 0 is outside', () => {
    const p = plane({ view: { xmin: 2, xmax: 5, ymin: 0, ymax: 3 } });
    const vertical = p.svg.querySelectorAll('.fenn-axes line')[1];
    expect(vertical.getAttribute('x1')).toBe('20');
    const yLabels = [...p.svg.querySelectorAll('.fenn-ticks text')].filter(
      (t) => t.getAttribute('text-anchor') === 'start',
    );
    expect(yLabels.length).toBeGreaterThan(0);
  });

  it('numbers series automatically, wraps them, and mutes shapes and notes', () => {
    expect(
      sceneSeries([
        { id: 'a', kind: 'vector', to: { x: 1, y: 1 } },
        { id: 'p', kind: 'polygon', points: [] },
        { id: 'b', kind: 'point', at: { x: 0, y: 0 } },
        { id: 'n', kind: 'label', at: { x: 0, y: 0 }, text: 'note' },
      ]),
    ).toEqual([0, 'muted', 1, 'muted']);
    const p = plane({
      view: { xmin: -5, xmax: 5, ymin: -5, ymax: 5 },
      scene: [
        { id: 'u', kind: 'vector', to: { x: 1, y: 2 }, series: 7 },
        { id: 'v', kind: 'vector', to: { x: 2, y: 1 }, series: -1 },
      ],
    });
    expect(p.svg.querySelector('[data-id="u"]')!.getAttribute('class')).toContain('fenn-s1');
    expect(p.svg.querySelector('[data-id="v"]')!.getAttribute('class')).toContain('fenn-s5');
  });

  it('draws a zero vector as a dot with a label, and gives a segment outside the view no label', () => {
    const p = plane({
      view: { xmin: -5, xmax: 5, ymin: -5, ymax: 5 },
      scene: [
        { id: 'z', kind: 'vector', to: { x: 0, y: 0 }, label: 'z' },
        { id: 's', kind: 'segment', from: { x: 8, y: 8 }, to: { x: 9, y: 9 }, label: 's' },
        { id: 'z', kind: 'point', at: { x: 1, y: 1 }, label: 'q' },
      ],
    });
    expect(p.svg.querySelector('[data-id="z"] .fenn-dot')).not.toBeNull();
    expect(p.svg.querySelector('[data-id="z"] text')!.textContent).toBe('z');
    expect(p.svg.querySelector('[data-id="s"] line')).not.toBeNull();
    expect(p.svg.querySelector('[data-id="s"] text')).toBeNull();
    expect(p.svg.querySelector('[data-id="z#1"] text')!.textContent).toBe('q');
  });

  it('moves a marker by the arrow keys with its step, announcing where it is, and Home brings it back', () => {
    const changes: [Point, ChangeInfo][] = [];
    const said: string[] = [];
    const p = plane({
      view: { xmin: -5, xmax: 5, ymin: -5, ymax: 5 },
      handles: [{ id: 'answer', kind: 'marker', value: { x: 0, y: 0 }, step: 0.5, label: 'P marker' }],
      announce: (t) => said.push(t),
      onChange: (_id, value, info) => changes.push([value, info]),
    });
    const h = p.svg.querySelector('[data-handle="answer"]')!;
    expect(h.getAttribute('role')).toBe('application');
    expect(h.getAttribute('aria-roledescription')).toBe('draggable point');
    key(h, 'ArrowRight');
    key(h, 'ArrowUp', { shiftKey: true });
    expect(p.getHandleValue('answer')).toEqual({ x: 0.5, y: 5 });
    expect(said.at(-1)).toBe('P marker, (0.5, 5)');
    expect(changes.at(-1)![1]).toEqual({ phase: 'end', source: 'keyboard' });
    key(h, 'ArrowUp');
    expect(p.getHandleValue('answer')).toEqual({ x: 0.5, y: 5 });
    key(h, 'Home');
    expect(p.getHandleValue('answer')).toEqual({ x: 0, y: 0 });
    p.setDisabled(true);
    key(h, 'ArrowRight');
    expect(p.getHandleValue('answer')).toEqual({ x: 0, y: 0 });
    expect(h.getAttribute('tabindex')).toBe('-1');
  });

  it('drags a handle with the pointer and restores it on Escape with one end change', () => {
    const changes: [Point, ChangeInfo][] = [];
    const p = plane({
      view: { xmin: 0, xmax: 10, ymin: 0, ymax: 10 },
      handles: [{ id: 'v', value: { x: 5, y: 5 }, step: 1 }],
      onChange: (_id, value, info) => changes.push([value, info]),
    });
    // The figure is drawn 520 pixels wide, one view unit per pixel.
    vi.spyOn(p.svg, 'getBoundingClientRect').mockReturnValue({
      left: 0,
      top: 0,
      width: 520,
      height: 520,
      right: 520,
      bottom: 520,
      x: 0,
      y: 0,
      toJSON: () => ({}),
    } as DOMRect);
    const h = p.svg.querySelector('[data-handle="v"]')!;
    const at = (x: number, y: number) => p.transform.toView({ x, y });
    const pointer = (type: string, q: Point) =>
      h.dispatchEvent(new PointerEvent(type, { pointerId: 1, button: 0, clientX: q.x, clientY: q.y, bubbles: true }));
    pointer('pointerdown', at(5, 5));
    pointer('pointermove', at(7.2, 3.9));
    expect(p.getHandleValue('v')).toEqual({ x: 7, y: 4 });
    expect(changes.at(-1)![1]).toEqual({ phase: 'move', source: 'pointer' });
    key(h, 'Escape');
    expect(p.getHandleValue('v')).toEqual({ x: 5, y: 5 });
    expect(changes.filter(([, i]) => i.phase === 'end')).toHaveLength(1);
    pointer('pointerdown', at(5, 5));
    pointer('pointermove', at(12, 5));
    pointer('pointerup', at(12, 5));
    expect(p.getHandleValue('v')).toEqual({ x: 10, y: 5 });
    expect(changes.at(-1)).toEqual([
      { x: 10, y: 5 },
      { phase: 'end', source: 'pointer' },
    ]);
  });

  it('hides a handle whose origin puts it outside the view and keeps its value', () => {
    const p = plane({ view: { xmin: 0, xmax: 4, ymin: 0, ymax: 4 }, handles: [{ id: 'a', value: { x: 1, y: 1 } }] });
    p.setHandles([{ id: 'a', value: { x: 1, y: 1 }, origin: { x: 5, y: 0 } }]);
    const h = p.svg.querySelector('[data-handle="a"]')!;
    expect(h.getAttribute('class')).toContain('is-outside');
    expect(p.getHandleValue('a')).toEqual({ x: 1, y: 1 });
    p.destroy();
    expect(document.querySelector('.fenn-plane')).toBeNull();
    p.update([]);
  });

  it('refuses bounds it cannot draw', () => {
    const host = document.createElement('div');
    expect(() => createPlane(host, { view: { xmin: 1, xmax: 1, ymin: 0, ymax: 1 } })).toThrow('is empty');
  });
});
