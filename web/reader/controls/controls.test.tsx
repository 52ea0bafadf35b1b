// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render, waitFor, configure } from '@testing-library/preact';
import { signal } from '@preact/signals';
import { NumberField } from './number-field';
import { SegmentedChoice, Slider } from './choices';
import { BlockFrame } from './block-frame';

afterEach(cleanup);
// A loaded machine answers slowly; waiting longer costs nothing when it answers at once.
configure({ asyncUtilTimeout: 5000 });

function field(options: Partial<Parameters<typeof NumberField>[0]> = {}) {
  const value = signal<number | undefined>(1.2);
  const got: number[] = [];
  const view = render(
    <NumberField
      id="v"
      label="Speed"
      value={value}
      step={0.1}
      onValue={(n) => {
        got.push(n);
        value.value = n;
      }}
      {...options}
    />,
  );
  const input = view.container.querySelector('input.fenn-field-input') as HTMLInputElement;
  return { value, got, input, view };
}

describe('number field', () => {
  it('steps with the arrow keys, ten steps with Shift', () => {
    const { input, got } = field();
    fireEvent.keyDown(input, { key: 'ArrowUp', shiftKey: true });
    expect(got).toEqual([2.2]);
    expect(input.value).toBe('2.2');
    fireEvent.keyDown(input, { key: 'ArrowDown' });
    expect(got.at(-1)).toBe(2.1);
  });

  it('clamps what is typed, and snaps it to the step when asked', () => {
    const { input, got } = field({ min: 0, max: 5, snapToStep: true, step: 0.5 });
    fireEvent.input(input, { target: { value: '2.3' } });
    fireEvent.input(input, { target: { value: '12' } });
    expect(got).toEqual([2.5, 5]);
  });

  it('holds an unreadable text and marks it invalid, then rewrites from the value when allowed', () => {
    const held = field({ holdUnreadable: true });
    fireEvent.input(held.input, { target: { value: '1.2.3' } });
    fireEvent.blur(held.input);
    expect(held.input.value).toBe('1.2.3');
    expect(held.input.getAttribute('aria-invalid')).toBe('true');
    cleanup();
    const loose = field();
    fireEvent.input(loose.input, { target: { value: '1.2.3' } });
    fireEvent.blur(loose.input);
    expect(loose.input.value).toBe('1.2');
    expect(loose.got).toEqual([]);
  });

  it('follows a value changed from outside while not focused', async () => {
    const { input, value } = field();
    value.value = 3.14159;
    await waitFor(() => expect(input.value).toBe('3.1'));
  });

  it('offers a sign toggle unless the minimum rules out negatives', () => {
    const signed = field();
    const toggle = signed.view.container.querySelector('button[data-sign-toggle]') as HTMLButtonElement;
    expect(toggle.getAttribute('aria-label')).toBe('Speed, negative');
    fireEvent.click(toggle);
    expect(signed.got.at(-1)).toBe(-1.2);
    expect(toggle.getAttribute('aria-pressed')).toBe('true');
    expect(signed.view.container.querySelector('[role="status"]')!.textContent).toBe('Speed: minus sign added, -1.2.');
    cleanup();
    expect(field({ min: 0 }).view.container.querySelector('[data-sign-toggle]')).toBeNull();
  });

  it('turns a comma typed on a German desktop into the book’s point, with the note once per book', () => {
    const sources = { regionKeysHidden: false, platformMark: ',' };
    const { input, got, view } = field({ decimalSources: sources, bookId: 'b1' });
    fireEvent.focus(input);
    input.value = '1,';
    input.setSelectionRange(2, 2);
    fireEvent.input(input, { data: ',', inputType: 'insertText' });
    expect(input.value).toBe('1.');
    expect(view.container.querySelector('.fenn-decimal-note')!.textContent).toBe(
      'In this book, decimals are written with a point.',
    );
    input.value = '1.5';
    fireEvent.input(input, { data: '5' });
    expect(got.at(-1)).toBe(1.5);
    cleanup();
    const again = field({ decimalSources: sources, bookId: 'b1' });
    fireEvent.focus(again.input);
    again.input.value = '2,';
    again.input.setSelectionRange(2, 2);
    fireEvent.input(again.input, { data: ',' });
    expect(again.input.value).toBe('2.');
    expect(again.view.container.querySelector('.fenn-decimal-note')).toBeNull();
  });
});

describe('slider and segmented choice', () => {
  it('reports finite slider values and carries the spoken value', () => {
    const got: number[] = [];
    const { container } = render(
      <Slider id="s" label="Angle" value={30} min={0} max={90} valueText="30 degrees" onValue={(n) => got.push(n)} />,
    );
    const input = container.querySelector('input.fenn-slider') as HTMLInputElement;
    expect(input.getAttribute('aria-valuetext')).toBe('30 degrees');
    fireEvent.input(input, { target: { value: '45' } });
    expect(got).toEqual([45]);
  });

  it('checks the selected option and reports the chosen index', () => {
    const got: number[] = [];
    const { container } = render(
      <SegmentedChoice
        name="shape"
        groupId="g1"
        legend="Shape"
        options={['line', 'curve']}
        selected={1}
        onSelect={(i) => got.push(i)}
      />,
    );
    const radios = container.querySelectorAll('input[type=radio]');
    expect(container.querySelector('fieldset')!.getAttribute('data-param')).toBe('shape');
    expect((radios[1] as HTMLInputElement).checked).toBe(true);
    fireEvent.click(radios[0]);
    expect(got).toEqual([0]);
  });
});

describe('block frame', () => {
  it('labels a block by its label paragraph and makes it focusable', () => {
    const { container } = render(
      <BlockFrame kind="explore" id="explore-a" label="Figure 2" tag="Explore" name="Falling" />,
    );
    const section = container.querySelector('section')!;
    expect(section.className).toBe('fenn-block fenn-block--explore');
    expect(section.getAttribute('tabindex')).toBe('-1');
    expect(section.getAttribute('aria-labelledby')).toBe('explore-a-label');
    expect(container.querySelector('#explore-a-label')!.textContent).toBe('Figure 2 · , Explore: Falling');
  });

  it('names a block without an id by its text', () => {
    const { container } = render(<BlockFrame kind="gate" label="Checkpoint" name="Speed" />);
    const section = container.querySelector('section')!;
    expect(section.getAttribute('aria-label')).toBe('Checkpoint: Speed');
    expect(section.hasAttribute('tabindex')).toBe(false);
  });
});
